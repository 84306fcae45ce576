#pragma once
// The frame times of a main loop that has no present to wait on: without a renderer's present
// (which waits for the display) the loop would run its next frame at once and spin a core. The
// pacer keeps a schedule of due times one frame period apart and tells the loop how long to wait
// before each frame; the loop sleeps that long. Frames never start before they are due, and a
// loop that fell behind by more than a period starts a new schedule rather than hurry.
//
// The engine clock still measures each frame's real time from the performance counter: pacing
// decides only when a frame starts, never the time it is told has passed.
#include <cstdint>

// The frame rate used when no refresh rate is known.
inline constexpr int32_t kDefaultPacedFrameRate = 60;

struct SFramePacer {
    int64_t m_nPeriod = 0;   // counter ticks between frames
    int64_t m_nNextDue = 0;  // counter value the next frame is due at; 0 before the first frame

    // Sets the period for a frame rate (frames a second; one outside 1 to 1000 gives
    // kDefaultPacedFrameRate) and a counter frequency (ticks a second).
    void SetFrameRate(int32_t framesPerSecond, int64_t counterFrequency);

    // The counter ticks to wait at `now` before the next frame, and that frame's place in the
    // schedule taken. The first frame is due at once.
    int64_t TakeWait(int64_t now);
};

// The wait in whole milliseconds, rounded up so that a frame never starts before it is due; at
// most a second.
uint32_t WaitInMilliseconds(int64_t ticks, int64_t counterFrequency);
