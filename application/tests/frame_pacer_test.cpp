// The frame times of a main loop without a present to wait on.
#include <gtest/gtest.h>

#include <vector>

#include "application/FramePacer.h"

namespace {

constexpr int64_t kFrequency = 1000000000;  // counter ticks a second
constexpr int64_t kPeriod = kFrequency / 50;

TEST(FramePacer, FramesWaitForTheirDueTimeOnAFixedSchedule) {
    struct SStep {
        const char* m_pName;
        int64_t m_nNow;   // counter value when the loop asks
        int64_t m_nWait;  // ticks it is told to wait
    };
    const int64_t t = 5 * kFrequency;
    const SStep steps[] = {
        {"the first frame runs at once", t, 0},
        {"the next waits for its due time", t + kPeriod / 4, kPeriod * 3 / 4},
        // After the wait it asks at its due time; the one after is due a period later.
        {"the schedule holds however long a frame took", t + kPeriod + kPeriod / 2, kPeriod / 2},
        {"a frame a little late runs at once, keeping the schedule", t + 3 * kPeriod + kPeriod / 2, 0},
        {"the next is due on the old schedule", t + 3 * kPeriod + kPeriod * 3 / 4, kPeriod / 4},
        {"more than a period late: it runs at once", t + 10 * kPeriod, 0},
        {"and the schedule restarts from there", t + 10 * kPeriod + 1, kPeriod - 1},
    };
    SFramePacer pacer;
    pacer.SetFrameRate(50, kFrequency);
    EXPECT_EQ(pacer.m_nPeriod, kPeriod);
    for (const SStep& step : steps) EXPECT_EQ(pacer.TakeWait(step.m_nNow), step.m_nWait) << step.m_pName;
}

TEST(FramePacer, AnUnknownRateIsTheDefaultAndWaitsRoundUpToWholeMilliseconds) {
    SFramePacer pacer;
    for (int32_t rate : {-1, 0, 5000}) {
        pacer.SetFrameRate(rate, kFrequency);
        EXPECT_EQ(pacer.m_nPeriod, kFrequency / kDefaultPacedFrameRate) << rate;
    }
    EXPECT_EQ(WaitInMilliseconds(0, kFrequency), 0u);
    EXPECT_EQ(WaitInMilliseconds(-5, kFrequency), 0u);
    EXPECT_EQ(WaitInMilliseconds(1, kFrequency), 1u);
    EXPECT_EQ(WaitInMilliseconds(1000000, kFrequency), 1u);
    EXPECT_EQ(WaitInMilliseconds(1000001, kFrequency), 2u);
    EXPECT_EQ(WaitInMilliseconds(16666666, kFrequency), 17u);
    EXPECT_EQ(WaitInMilliseconds(5 * kFrequency, kFrequency), 1000u);
}

} // namespace
