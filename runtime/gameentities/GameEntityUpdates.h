#pragma once
// What the game entities share around their frame updates: registration with the game loop manager's
// frame update registry (nothing without a game loop manager), the conversion of frame ticks to
// seconds, and the argument of numeric output pins.
#include <cstdint>

#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/ZEntityImpl.h"

// Frame ticks (2^-20 s) as seconds.
inline float TicksToSeconds(int64_t ticks) { return float(double(ticks) * (1.0 / 1048576.0)); }

// The game loop manager's frame update registry, or null.
FrameUpdateRegistry* GetGameFrameUpdateRegistry();
// Registers or unregisters with that registry; false when there is none.
bool RegisterGameFrameUpdate(const FrameUpdateDelegate& delegate, int32_t priority, EUpdateMode mode);
void UnregisterGameFrameUpdate(const FrameUpdateDelegate& delegate, int32_t priority, EUpdateMode mode);

// A frame update a member function of an entity runs, registered at most once.
class ZGameFrameUpdate {
public:
    ZGameFrameUpdate(int32_t priority, EUpdateMode mode) : m_nPriority(priority), m_eMode(mode) {}
    ~ZGameFrameUpdate() { Unregister(); }
    ZGameFrameUpdate(const ZGameFrameUpdate&) = delete;
    ZGameFrameUpdate& operator=(const ZGameFrameUpdate&) = delete;

    template <typename T>
    void Register(T* owner, void (T::*method)(const SGameUpdateEvent&)) {
        if (m_bRegistered) return;
        m_Delegate = FrameUpdateDelegate(owner, method);
        m_bRegistered = RegisterGameFrameUpdate(m_Delegate, m_nPriority, m_eMode);
    }
    void Unregister() {
        if (!m_bRegistered) return;
        UnregisterGameFrameUpdate(m_Delegate, m_nPriority, m_eMode);
        m_bRegistered = false;
    }
    bool IsRegistered() const { return m_bRegistered; }

private:
    FrameUpdateDelegate m_Delegate;
    int32_t m_nPriority;
    EUpdateMode m_eMode;
    bool m_bRegistered = false;
};

// Signals the output pin with a float32 argument (through the pin signalling switch).
void SignalFloatPin(ZEntityImpl& entity, uint32_t pin, float value);
