#pragma once
// The particle manager's wind: the wind description (a count and three values) that the physics
// step hands to the particle system before each step, for the particles to drift by.
#include <cstdint>

struct SParticleWind {
    int32_t m_nCount = 0;
    float m_afValues[3] = {0.0f, 0.0f, 0.0f};
};

// Sets the wind the particles use (main thread, before each physics step).
void SetParticleManagerWind(int32_t count, float value0, float value1, float value2);
// The wind last set.
SParticleWind GetParticleManagerWind();
