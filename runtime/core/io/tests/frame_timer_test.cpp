#include <gtest/gtest.h>

#include "runtime/core/io/FrameTimer.h"

namespace {

// A timer at 1,000,000 ticks per second: one millisecond is 1000 ticks.
constexpr int64_t kMs = 1000;

struct STimerFixture {
    STimerFixture() { m_Timer.Reset(0, 1000000); }
    // One main-loop pass: the main thread works for workMs, then waits waitMs for the render
    // thread (the render manager sets the marker as the wait begins), then polls.
    void Frame(double workMs, double waitMs = 0.0) {
        m_nNow += static_cast<int64_t>(workMs * kMs);
        m_Timer.SetMarkerAt(m_nNow);
        m_nNow += static_cast<int64_t>(waitMs * kMs);
        m_Timer.PollAt(m_nNow);
    }
    FrameTimer m_Timer{};
    int64_t m_nNow = 0;
};

TEST(FrameTimer, RingsMeasureFramesAndMainThreadWorkSeparately) {
    STimerFixture f;
    f.Frame(10.0, 6.0);
    EXPECT_EQ(f.m_Timer.m_FrameRing.m_nLastDelta, 16 * kMs);
    EXPECT_EQ(f.m_Timer.m_MarkerRing.m_nLastDelta, 10 * kMs);
    EXPECT_FLOAT_EQ(f.m_Timer.m_FrameRing.m_fLastDeltaMs, 16.0f);
    for (int i = 0; i < 40; ++i) f.Frame(1.0 + i, 0.0);
    // The sums cover the 30 most recent samples: 11 + ... + 40 ms.
    EXPECT_EQ(f.m_Timer.m_MarkerRing.m_nSum, (11 + 40) * 30 / 2 * kMs);
    EXPECT_FLOAT_EQ(f.m_Timer.m_MarkerRing.m_fSumMs, 765.0f);
    EXPECT_EQ(FrameTimer::SumLast(f.m_Timer.m_MarkerRing, 2), 79 * kMs);
    EXPECT_EQ(f.m_Timer.m_nPollCount.load(), 41u);
}

TEST(FrameTimer, SumLastWrapsAroundTheRing) {
    FrameTimer::SSampleRing ring{};
    for (uint32_t i = 0; i < FrameTimer::kRingSize; ++i) ring.m_aSamples[i] = i;
    ring.m_nNext = 2; // the most recent samples are slots 1, 0, 119, 118, ...
    EXPECT_EQ(FrameTimer::SumLast(ring, 4), 1 + 0 + 119 + 118);
    EXPECT_EQ(FrameTimer::SumLast(ring, 0), 0);
}

TEST(FrameTimer, AMarkerDeltaOfExactly32AndAHalfMsIsSlowAndLastsTenPolls) {
    STimerFixture f;
    f.Frame(16.0);
    f.Frame(32.4);
    EXPECT_FALSE(f.m_Timer.IsSlow());
    f.Frame(32.5);
    EXPECT_TRUE(f.m_Timer.IsSlow());
    EXPECT_EQ(f.m_Timer.m_nSlowSince, 2u);
    EXPECT_EQ(f.m_Timer.m_nLastSlowPoll, 2u);
    for (int i = 0; i < 8; ++i) {
        f.Frame(1.0);
        EXPECT_TRUE(f.m_Timer.IsSlow()) << "poll " << i + 1 << " after the slow frame";
    }
    // Ten polls after the slow frame the recent work is far below the keep threshold.
    f.Frame(1.0);
    EXPECT_FALSE(f.m_Timer.IsSlow());
    EXPECT_EQ(f.m_Timer.m_nSlowSince, 0u);
    EXPECT_EQ(f.m_Timer.m_nLastSlowPoll, 2u);
}

TEST(FrameTimer, ASlowPeriodLastsWhileTheRecentWorkAveragesAboveTheKeepThreshold) {
    STimerFixture f;
    f.Frame(40.0);
    ASSERT_TRUE(f.m_Timer.IsSlow());
    // Frames of 31.5 ms are not slow on their own, but keep an ongoing slow period alive.
    for (int i = 0; i < 30; ++i) f.Frame(31.5);
    EXPECT_TRUE(f.m_Timer.IsSlow());
    // The 30-sample window must drop to 30 x 31 ms before the period ends: with 30 ms frames
    // that takes ten of them (945 - 1.5 x 10 = 930).
    int polls = 0;
    while (f.m_Timer.IsSlow() && polls < 100) {
        f.Frame(30.0);
        ++polls;
    }
    EXPECT_FALSE(f.m_Timer.IsSlow());
    EXPECT_EQ(polls, 10);
}

TEST(FrameTimer, TheWaitForTheRenderThreadDoesNotMakeAFrameSlow) {
    STimerFixture f;
    for (int i = 0; i < 5; ++i) f.Frame(5.0, 45.0);
    EXPECT_FALSE(f.m_Timer.IsSlow());
    EXPECT_EQ(f.m_Timer.m_FrameRing.m_nLastDelta, 50 * kMs);
}

TEST(FrameTimer, MicrosecondsToTicksUsesThePerformanceCounterFrequency) {
    EXPECT_EQ(MicrosecondsToTicks(0), 0);
    EXPECT_EQ(MicrosecondsToTicks(2000), 2000 * 1000); // a nanosecond counter
}

TEST(FrameTimer, TheProcessWideTimerPollsOnTheRealClock) {
    FrameTimer& timer = GetFrameTimer();
    timer.Reset();
    timer.Poll();
    timer.Poll();
    EXPECT_EQ(timer.m_nPollCount.load(), 2u);
    EXPECT_GE(timer.m_FrameRing.m_nLastDelta, 0);
    EXPECT_FALSE(timer.IsSlow());
}

} // namespace
