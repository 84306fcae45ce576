#pragma once
// The wind manager's current wind, as the physics backend hands it to the particle system before
// each step: a count and three values.
#include <cstdint>

struct SWindDescription {
    int32_t m_nCount = 0;
    float m_afValues[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(SWindDescription) == 16);

class ZWindManager {
public:
    const SWindDescription& GetCurrentWind() const { return m_CurrentWind; }
    void SetCurrentWind(const SWindDescription& wind) { m_CurrentWind = wind; }

private:
    SWindDescription m_CurrentWind;
};

// The process's wind manager (main thread only).
ZWindManager& GetWindManager();
