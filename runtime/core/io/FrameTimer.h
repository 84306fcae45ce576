#pragma once
// The frame timer: the main loop polls it once per pass; it keeps the recent frame times and
// raises a slow flag while the main thread's own work per frame takes too long, so that other
// subsystems can shrink their per-frame time budgets.
//
// Two rings of samples are kept: the frame ring (time between polls) and the marker ring (time
// from the previous poll to the marker, which the render manager sets when it starts waiting for
// the render thread, so the marker ring measures the main thread's work without that wait).
#include <atomic>
#include <cstdint>

class FrameTimer {
public:
    static constexpr uint32_t kRingSize = 120;
    static constexpr uint32_t kSumCount = 30;
    // A marker delta of at least this many milliseconds makes a frame slow.
    static constexpr double kEnterSlowMs = 32.5;
    // A slow period ends once the recent marker deltas average at most this much.
    static constexpr double kKeepSlowMs = 31.0;
    // Polls a slow period lasts at the least (counted from the poll that started it).
    static constexpr uint64_t kMinSlowPolls = 10;

    struct SSampleRing {
        int64_t m_nLastDelta;   // ticks
        int64_t m_nSum;         // the kSumCount most recent deltas, ticks
        float m_fLastDeltaMs;
        float m_fSumMs;
        int64_t m_aSamples[kRingSize];
        uint32_t m_nNext;       // slot of the next sample
    };

    // Zeroes the whole state and starts timing now, with the performance counter's frequency.
    // The application constructor calls it on the process-wide timer.
    void Reset();
    // The same with a given counter value and frequency (ticks per second).
    void Reset(int64_t now, int64_t tickFrequency);

    // Called by the main loop once per pass.
    void Poll();
    // Poll with a given counter value.
    void PollAt(int64_t now);

    // The render manager marks the start of its wait for the render thread.
    void SetMarker();
    void SetMarkerAt(int64_t now) { m_nMarkerTime.store(now, std::memory_order_relaxed); }

    // True while the game is running slowly; any thread may ask.
    bool IsSlow() const { return m_nSlow.load(std::memory_order_acquire) != 0; }

    // Sum of the n most recent samples of the ring (n at most kRingSize).
    static int64_t SumLast(const SSampleRing& ring, uint32_t n);

    int64_t m_nTickFrequency;
    std::atomic<uint64_t> m_nPollCount;
    std::atomic<int32_t> m_nSlow;
    uint64_t m_nSlowSince;     // poll number at which the current slow period began, 0 outside one
    uint64_t m_nLastSlowPoll;  // number of the latest poll that found a slow frame
    int64_t m_nLastPollTime;
    std::atomic<int64_t> m_nMarkerTime;
    SSampleRing m_FrameRing;
    SSampleRing m_MarkerRing;
};

// The process-wide frame timer.
FrameTimer& GetFrameTimer();

// Microseconds as performance-counter ticks: microseconds x (frequency / 1000000), the division
// done first in whole numbers.
int64_t MicrosecondsToTicks(int64_t microseconds);
