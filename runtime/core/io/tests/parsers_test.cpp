#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/FileTime.h"
#include "runtime/core/io/BoxesOverlap.h"
#include "runtime/core/io/RandomUInt32.h"
#include "runtime/core/io/TextParsers.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

TEST(RandomUInt32, FirstResultsFromStateZeroAndRepeatability) {
    g_nRandomState = 0;
    EXPECT_EQ(RandomUInt32(), 0x10000u);
    EXPECT_EQ(RandomUInt32(), 0xC3591C59u);
    const uint32_t saved = g_nRandomState;
    EXPECT_EQ(RandomUInt32(), 0xE7232E13u);
    g_nRandomState = saved;
    EXPECT_EQ(RandomUInt32(), 0xE7232E13u);
}

TEST(RandomUInt32, ConcurrentDrawsShareOneSequenceWithoutLosingOrRepeatingSteps) {
    // Drawn on four threads at once, the results are exactly those of the same number of draws on
    // one thread: every call took its own two steps of the one sequence.
    constexpr int kThreads = 4, kDraws = 20000;
    g_nRandomState = 12345;
    std::vector<uint32_t> expected;
    for (int i = 0; i < kThreads * kDraws; ++i) expected.push_back(RandomUInt32());
    const uint32_t end = g_nRandomState;
    g_nRandomState = 12345;
    std::vector<std::vector<uint32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kDraws; ++i) drawn[t].push_back(RandomUInt32());
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<uint32_t> all;
    for (const std::vector<uint32_t>& part : drawn) all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(g_nRandomState.load(), end);
}

TEST(ParseIso8601Time, Cases) {
    platform::SCalendarTime moment;
    moment.year = 2021;
    moment.month = 3;
    moment.day = 4;
    moment.hour = 5;
    moment.minute = 6;
    moment.second = 7;
    moment.milliseconds = 500;
    uint64_t expected = 0;
    ASSERT_TRUE(platform::CalendarTimeToFileTime(moment, &expected));
    EXPECT_EQ(ParseIso8601Time(ZString::FromCString("2021-03-04T05:06:07.5Z")), expected);
    EXPECT_EQ(ParseIso8601Time(ZString::FromCString("2021-03-04T05:06:07Z")), expected - 5000000);
    // The Unix epoch, with its well-known file time.
    EXPECT_EQ(ParseIso8601Time(ZString::FromCString("1970-01-01T00:00:00Z")), platform::kFileTimeOfUnixEpoch);

    const char* zero[] = {"", "2021-03-04", "2021-02-30T00:00:00Z", "2021-03-04T24:00:00Z",
                          "2021-03-04T05:06:60Z", "2021-03-04T05:06:-0.5Z", "2021-03-04T05:06:nanZ",
                          "1600-12-31T23:59:59Z", "garbage"};
    for (const char* text : zero) EXPECT_EQ(ParseIso8601Time(ZString::FromCString(text)), 0u) << text;
}

TEST(ParseVersionNumber, Cases) {
    const struct {
        const char* m_pText;
        bool m_bOk;
        uint16_t m_aNumbers[4];
    } cases[] = {
        {"1.2", true, {1, 2, 0, 0}},
        {"1.2.3", true, {1, 2, 3, 0}},
        {"1.2.3.4", true, {1, 2, 3, 4}},
        {"1.2.3.4.5x", true, {1, 2, 3, 4}},
        {"1.2x", true, {1, 2, 0, 0}},
        {" +7. 8", true, {7, 8, 0, 0}},
        {"65535.0", true, {65535, 0, 0, 0}},
        {"1", false, {0, 0, 0, 0}},
        {"1.", false, {0, 0, 0, 0}},
        {"1.-2", false, {0, 0, 0, 0}},
        {"-0.1", false, {0, 0, 0, 0}},
        {"3.0.70000", false, {0, 0, 0, 0}},
        {"1.2.99999999999999999999999", false, {0, 0, 0, 0}},
        {"", false, {0, 0, 0, 0}},
        {"x.1", false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        uint16_t numbers[4] = {9, 9, 9, 9};
        EXPECT_EQ(ParseVersionNumber(c.m_pText, numbers), c.m_bOk) << c.m_pText;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(numbers[i], c.m_aNumbers[i]) << c.m_pText << " [" << i << "]";
    }
}

std::vector<std::string> Split(const char* text) {
    int32_t count = -1;
    char** list = SplitCommandLine(text, &count);
    std::vector<std::string> out;
    if (list == nullptr) return out;
    for (int32_t i = 0; i < count; ++i) out.emplace_back(list[i]);
    EXPECT_EQ(list[count], nullptr);
    MemFree(list);
    return out;
}

TEST(SplitCommandLine, QuotingAndBackslashRules) {
    using V = std::vector<std::string>;
    const struct {
        const char* m_pText;
        V m_Expected;
    } cases[] = {
        {"a \"b c\" d\\\"e", V{"a", "b c", "d\"e"}},
        {"\"a\"\"b\"", V{"a\"b"}},
        {"", V{}},
        {" \t\r\n ", V{}},
        {"  one\ttwo  ", V{"one", "two"}},
        {"a\\\\b", V{"a\\\\b"}},            // backslashes not before a quote stay as they are
        {"a\\\\\"b c\"", V{"a\\b c"}},      // two backslashes and a quote: one backslash, quoting on
        {"a\\\\\\\"b", V{"a\\\"b"}},        // three backslashes and a quote: one backslash, a quote
        {"\"\" x", V{"", "x"}},             // an empty quoted argument
        {"\"open quote runs to the end", V{"open quote runs to the end"}},
        {"x\\", V{"x\\"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.m_pText), c.m_Expected) << c.m_pText;
}

TEST(SplitCommandLine, TheMostArgumentsATextCanHoldFitTheBlock) {
    // "a b c ... " and runs of empty quoted arguments use every pointer and byte the block has.
    EXPECT_EQ(Split("a b c d e").size(), 5u);
    EXPECT_EQ(Split("\"\" \"\" \"\"").size(), 3u);
    EXPECT_EQ(Split("a").size(), 1u);
    int32_t count = -1;
    char** list = SplitCommandLine(nullptr, &count);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 0);
    MemFree(list);
}

TEST(BoxesOverlap, Cases) {
    const float o[4] = {0, 0, 0, 0}, one[4] = {1, 1, 1, 0};
    const float faceMin[4] = {1, 0, 0, 0}, faceMax[4] = {2, 1, 1, 0};
    const float apartMin[4] = {0, 0, 1.01f, 0}, apartMax[4] = {1, 1, 2, 0};
    const float insideMin[4] = {0.25f, 0.25f, 0.25f, 9}, insideMax[4] = {0.5f, 0.5f, 0.5f, -9};
    EXPECT_TRUE(BoxesOverlap(o, one, faceMin, faceMax)); // sharing a face
    EXPECT_TRUE(BoxesOverlap(faceMin, faceMax, o, one));
    EXPECT_FALSE(BoxesOverlap(o, one, apartMin, apartMax));
    EXPECT_FALSE(BoxesOverlap(apartMin, apartMax, o, one));
    EXPECT_TRUE(BoxesOverlap(o, one, insideMin, insideMax)); // the fourth value is ignored
}

} // namespace
