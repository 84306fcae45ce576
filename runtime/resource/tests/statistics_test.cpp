// The streaming statistics: seeks of the IO statistics, and the device statistics' display lines
// over their three-second window.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/resource/ResourceStatistics.h"

namespace {

struct SRead {
    const void* m_pFile;
    int64_t m_nOffset;
    int64_t m_nSize;
};

TEST(ResourceIOStatisticsTest, SeeksAndBackwardSeeksFollowWherePreviousReadsEnded) {
    int fileA = 0;
    int fileB = 0;
    struct SCase {
        std::vector<SRead> m_aReads;
        uint32_t m_nSeeks;
        uint32_t m_nBackward;
    };
    const SCase cases[] = {
        {{{&fileA, 0, 100}, {&fileA, 100, 50}}, 1, 0},  // the first read always seeks; the second continues
        {{{&fileA, 0, 100}, {&fileA, 200, 10}}, 2, 0},
        {{{&fileA, 300, 10}, {&fileA, 0, 10}}, 2, 1},
        {{{&fileA, 0, 100}, {&fileB, 100, 10}}, 2, 0},  // another file: a seek, never backward
    };
    for (const SCase& c : cases) {
        SResourceIOStatistics statistics;
        for (const SRead& read : c.m_aReads) statistics.BeginRead(7, read.m_nSize);
        EXPECT_EQ(statistics.GetTotals().m_nReadsInFlight, uint32_t(c.m_aReads.size()));
        for (const SRead& read : c.m_aReads) statistics.EndRead(7, read.m_pFile, read.m_nOffset, read.m_nSize);
        EXPECT_EQ(statistics.GetSeeks(), c.m_nSeeks);
        EXPECT_EQ(statistics.GetBackwardSeeks(), c.m_nBackward);
        const SResourceIOCategoryStats category = statistics.GetCategory(7);
        EXPECT_EQ(category.m_nCompletedReads, uint32_t(c.m_aReads.size()));
        EXPECT_EQ(category.m_nReadsInFlight, 0u);
        EXPECT_EQ(category.m_nBytesInFlight, 0);
    }
}

TEST(DeviceStatisticsTest, LinesShowBusyShareRateAndLatencyPerClass) {
    constexpr int64_t kFrequency = 1000000; // ticks of a microsecond
    SDeviceStatistics statistics;
    const int64_t t = 10 * kFrequency;
    // Class 0 (handle 2): queued at t, started 2 ms later, finished 6 ms after t, 1 MiB.
    statistics.BeginRequest(2, 1 << 20, t, t + 2000);
    statistics.EndRequest(t + 6000);
    // Class 1 (handle 3): 1 ms queued, 1 ms busy.
    statistics.BeginRequest(3, 1024, t + 6000, t + 7000);
    statistics.EndRequest(t + 8000);
    statistics.Recompute(t + 8000, kFrequency);
    const TArray<ZString> zero = statistics.GetLines(0);
    ASSERT_EQ(zero.Size(), SDeviceStatistics::kLineCount);
    EXPECT_STREQ(zero[0].CStr(), "1");
    EXPECT_STREQ(zero[1].CStr(), "66.7 %"); // 4 ms busy of a 6 ms window
    EXPECT_STREQ(zero[2].CStr(), "250.0 mb/s");
    EXPECT_STREQ(zero[3].CStr(), "6 ms");
    EXPECT_STREQ(zero[4].CStr(), "6 ms");
    const TArray<ZString> one = statistics.GetLines(1);
    EXPECT_STREQ(one[0].CStr(), "1");
    EXPECT_STREQ(one[3].CStr(), "2 ms");

    // Three seconds later nothing is left in the window.
    statistics.Recompute(t + 8000 + 3 * kFrequency, kFrequency);
    for (int32_t c = 0; c < 2; ++c) {
        const TArray<ZString> lines = statistics.GetLines(c);
        EXPECT_STREQ(lines[0].CStr(), "0");
        EXPECT_STREQ(lines[1].CStr(), "0.0 %");
        EXPECT_STREQ(lines[2].CStr(), "0.0 mb/s");
        EXPECT_STREQ(lines[3].CStr(), "0 ms");
    }
}

TEST(DeviceStatisticsTest, TheLinesAreRecomputedOnTheFirstAndEveryEighthUpdate) {
    SDeviceStatistics statistics;
    std::vector<int> recomputed;
    for (int call = 1; call <= 17; ++call) {
        if (statistics.CountUpdate()) recomputed.push_back(call);
    }
    EXPECT_EQ(recomputed, (std::vector<int>{1, 9, 17}));
}

} // namespace
