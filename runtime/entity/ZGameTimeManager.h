#pragma once
// The process-wide game clock: game time, real time and their deltas in ticks of 2^-20 s, the
// time scale and multiplier, the paused flag and the frame counter. The whole program reads and
// writes the fields directly; the application's frame advances the clock once per frame
// (AdvanceGameClock) and the game loop manager resets it when play starts and stops.
#include <cstdint>

#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TProcessComponent.h"

class ZGameTimeManager final : public TProcessComponent<ZGameTimeManager> {
public:
    static constexpr int64_t kTicksPerSecond = int64_t(1) << 20;
    // An advance must measure more than this (2^20 / 3000 truncated): at most 3000 frames a second.
    static constexpr int64_t kMinimumStepTicks = 349;

    // Reads the counter frequency and resets the clock; scaling on, not paused.
    ZGameTimeManager();

    // All times, deltas, the last counter reading and the frame counter to 0; time scale and time
    // multiplier to 1. The paused flag and the scaling switch keep their values.
    void Reset();

    // One try at an advance with the performance-counter reading `counter`: false, and nothing
    // advanced, while the real time since the last advance is at most kMinimumStepTicks (the
    // first call of a reset clock takes the reading as the last counter first). One advance never
    // measures more than 0.1 s of real time. While paused the game time stands still (delta 0);
    // otherwise it advances by the real delta, times multiplier x scale when the scaling switch is
    // on.
    bool TryAdvance(int64_t counter);
    // Reads the performance counter until an advance is made (busy-polls; a frame takes at least
    // 1/3000 s).
    void AdvanceGameClock();

    // The argument of the per-frame update pass: this frame's times; the time scale when the
    // scaling switch is on, else 1.
    SGameUpdateEvent GetFrameUpdateEvent() const;
    // The argument of a fixed-step pass of the frame: both deltas the fixed step, the previous
    // times one step before the frame's times, time scale 1.
    SGameUpdateEvent GetFixedStepUpdateEvent(int64_t fixedStep) const;

    int64_t m_nCounterFrequency = 0; // performance-counter ticks a second
    int64_t m_nLastCounter = 0;      // the reading at the last advance; 0 = none yet
    int64_t m_nGameTime = 0;
    int64_t m_nPreviousGameTime = 0;
    int64_t m_nGameTimeDelta = 0;
    int64_t m_nRealTime = 0;
    int64_t m_nPreviousRealTime = 0;
    int64_t m_nRealTimeDelta = 0;
    float m_fTimeScale = 1.0f;      // written by gameplay code
    float m_fTimeMultiplier = 1.0f; // written by gameplay code
    bool m_bScalingEnabled = true;  // game time follows multiplier x scale; the sniper mode switches it
    bool m_bPaused = false;         // set by the game loop's Pause, cleared by Resume
    int32_t m_nFrameCounter = 0;    // advances since the last reset
};
