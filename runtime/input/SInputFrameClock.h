#pragma once
// The frame clock as the input subsystem reads it: the application's input step publishes the
// engine clock here once per frame, before the devices are polled (ApplicationInputStep). Devices
// stamp button changes with the current time; the action evaluator measures its windows against
// it; the haptics mix with the two steps.
//
// Times are ticks of 2^-20 s of the engine's real time, which runs on while the game is paused
// (menus read input then too). Main thread only.
#include <cstdint>

struct SInputFrameClock {
    static constexpr int64_t kTicksPerSecond = int64_t(1) << 20;

    int64_t m_tNow = 0;         // the current frame time
    int64_t m_tPrevious = 0;    // the previous frame time
    int64_t m_tRealStep = 0;    // real time step of the frame
    int64_t m_tGameStep = 0;    // game time step of the frame; 0 while the game is paused
    bool m_bScaleEnabled = false;
    float m_fScale = 1.0f;      // the time scale is the product of the two factors
    float m_fSecondScale = 1.0f;

    float GetTimeScale() const { return m_fScale * m_fSecondScale; }
    // The scale while scaling is on, else 1. A scale that is not a positive number also gives 1:
    // the windows that divide by it would otherwise have no length.
    float GetActiveTimeScale() const {
        const float scale = GetTimeScale();
        return m_bScaleEnabled && scale > 0.0f && scale <= 3.0e38f ? scale : 1.0f;
    }
    // Seconds times 2^20 held as a float, truncated (windows beyond the int64 range are cut).
    static int64_t SecondsToTicks(float seconds) {
        const float ticks = seconds * float(kTicksPerSecond);
        if (!(ticks > -9.0e18f)) return ticks != ticks ? 0 : int64_t(-9.0e18);
        if (!(ticks < 9.0e18f)) return int64_t(9.0e18);
        return int64_t(ticks);
    }
    // Seconds of a tick count, as the haptics and the action windows use them.
    static double ToSeconds(int64_t ticks) { return double(ticks) * (1.0 / double(kTicksPerSecond)); }
};

// The process's input clock.
SInputFrameClock& GetInputFrameClock();
