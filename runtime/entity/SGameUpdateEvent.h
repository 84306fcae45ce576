#pragma once
// The argument of every frame update delegate, and the two keys of a frame update registration:
// its priority (lower runs first) and its update mode.
//
// Times are game-time ticks, 2^20 a second. In a per-frame pass the record describes the frame:
// the game time advanced this frame (0 while paused), the real time elapsed, and the clock's time
// scale when its scaling switch is on (else 1). In a fixed-step pass both deltas are the fixed
// step, the previous times are the frame's times less one step, and the scale is 1.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"

struct SGameUpdateEvent {
    int64_t m_nGameTimeDelta = 0;
    int64_t m_nGameTime = 0;
    int64_t m_nPreviousGameTime = 0;
    int64_t m_nRealTimeDelta = 0;
    int64_t m_nRealTime = 0;
    int64_t m_nPreviousRealTime = 0;
    float m_fTimeScale = 1.0f;
};
static_assert(offsetof(SGameUpdateEvent, m_nGameTimeDelta) == 0 && offsetof(SGameUpdateEvent, m_nGameTime) == 8 &&
                  offsetof(SGameUpdateEvent, m_nPreviousGameTime) == 16 &&
                  offsetof(SGameUpdateEvent, m_nRealTimeDelta) == 24 && offsetof(SGameUpdateEvent, m_nRealTime) == 32 &&
                  offsetof(SGameUpdateEvent, m_nPreviousRealTime) == 40 &&
                  offsetof(SGameUpdateEvent, m_fTimeScale) == 48 && sizeof(SGameUpdateEvent) == 56,
              "six 64-bit times and the time scale");

// Any int32 value; the program uses 0-111, 200-206, 500-502, 1000 and 1001. The game mode manager
// and many entities update at 104.
enum EEngineFrameUpdatePriority : int32_t {
    eFrameUpdatePriority_GameMode = 104,
};

// Which passes run a registration, by the pass's play-state argument (3 = playing).
enum EUpdateMode : uint8_t {
    eUpdateMode_WhilePlaying = 0,    // only in passes whose play state is 3
    eUpdateMode_WhileNotPlaying = 1, // only in passes whose play state is not 3
    eUpdateMode_Always = 2,          // in every pass
};

using FrameUpdateDelegate = ZDelegate<void(const SGameUpdateEvent&)>;
