#include <gtest/gtest.h>

#include <time.h>

#include "platform/os/Clock.h"
#include "platform/os/FileTime.h"

namespace {

using platform::SCalendarTime;

SCalendarTime Calendar(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0,
                       int32_t ms = 0) {
    SCalendarTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.milliseconds = ms;
    return t;
}

TEST(Clock, CounterIsMonotonicInNanoseconds) {
    EXPECT_EQ(platform::GetPerformanceFrequency(), 1000000000);
    int64_t previous = platform::GetPerformanceCounter();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = platform::GetPerformanceCounter();
        ASSERT_GE(now, previous);
        previous = now;
    }
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t reference = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    EXPECT_LE(previous, reference);
}

TEST(FileTime, KnownMomentsConvertBothWays) {
    struct SCase {
        SCalendarTime time;
        uint64_t fileTime;
        int32_t dayOfWeek;
    };
    const SCase cases[] = {
        {Calendar(1601, 1, 1), 0, 1},                                   // a Monday
        {Calendar(1970, 1, 1), 116444736000000000ull, 4},               // Thursday
        {Calendar(2000, 2, 29, 12), 125962992000000000ull, 2},          // leap day, Tuesday
        {Calendar(2021, 3, 4, 5, 6, 7, 500), 132593079675000000ull, 4}, // Thursday
        {Calendar(2100, 12, 31, 23, 59, 59, 999), 157784543999990000ull, 5},
        {Calendar(30827, 12, 31, 23, 59, 59, 999), 9223149887999990000ull, 5},
    };
    for (const SCase& c : cases) {
        uint64_t fileTime = 1;
        ASSERT_TRUE(platform::CalendarTimeToFileTime(c.time, &fileTime)) << c.time.year;
        EXPECT_EQ(fileTime, c.fileTime) << c.time.year;
        SCalendarTime back;
        ASSERT_TRUE(platform::FileTimeToCalendarTime(c.fileTime, &back));
        EXPECT_EQ(back.year, c.time.year);
        EXPECT_EQ(back.month, c.time.month);
        EXPECT_EQ(back.day, c.time.day);
        EXPECT_EQ(back.hour, c.time.hour);
        EXPECT_EQ(back.minute, c.time.minute);
        EXPECT_EQ(back.second, c.time.second);
        EXPECT_EQ(back.milliseconds, c.time.milliseconds);
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek) << c.time.year;
    }
}

TEST(FileTime, InvalidCalendarTimesAreRefused) {
    const SCalendarTime invalid[] = {
        Calendar(2023, 2, 29),   Calendar(1900, 2, 29), Calendar(2024, 2, 30), Calendar(2024, 4, 31),
        Calendar(2024, 13, 1),   Calendar(2024, 0, 1),  Calendar(2024, 1, 0),  Calendar(2024, 1, 32),
        Calendar(1600, 12, 31),  Calendar(30828, 1, 1), Calendar(2024, 1, 1, 24),
        Calendar(2024, 1, 1, -1), Calendar(2024, 1, 1, 0, 60), Calendar(2024, 1, 1, 0, 0, 60),
        Calendar(2024, 1, 1, 0, 0, 0, 1000), Calendar(2024, 1, 1, 0, 0, 0, -1),
    };
    for (const SCalendarTime& t : invalid) {
        uint64_t fileTime = 42;
        EXPECT_FALSE(platform::CalendarTimeToFileTime(t, &fileTime))
            << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
            << t.second << "." << t.milliseconds;
        EXPECT_EQ(fileTime, 42u);
    }
    uint64_t fileTime;
    EXPECT_TRUE(platform::CalendarTimeToFileTime(Calendar(2024, 2, 29), &fileTime));
    EXPECT_TRUE(platform::CalendarTimeToFileTime(Calendar(1600 + 400, 2, 29), &fileTime));
}

TEST(FileTime, EveryDayRoundTripsAcrossCenturyBoundaries) {
    // Day by day from 1601 through 2401 covers every kind of leap and century year.
    uint64_t expected = 0;
    const uint64_t kDay = 86400ull * platform::kFileTimeTicksPerSecond;
    for (int32_t year = 1601; year <= 2401; ++year) {
        for (int32_t month = 1; month <= 12; ++month) {
            for (int32_t day = 1; day <= 31; ++day) {
                if (!platform::IsValidCalendarDate(year, month, day)) continue;
                uint64_t fileTime;
                ASSERT_TRUE(platform::CalendarTimeToFileTime(Calendar(year, month, day), &fileTime));
                ASSERT_EQ(fileTime, expected) << year << "-" << month << "-" << day;
                SCalendarTime back;
                ASSERT_TRUE(platform::FileTimeToCalendarTime(fileTime + kDay - 1, &back));
                ASSERT_EQ(back.year, year);
                ASSERT_EQ(back.month, month);
                ASSERT_EQ(back.day, day);
                ASSERT_EQ(back.hour, 23);
                expected += kDay;
            }
        }
    }
}

TEST(FileTime, FileTimesFromTheTopBitOnAreRefused) {
    SCalendarTime t;
    EXPECT_FALSE(platform::FileTimeToCalendarTime(1ull << 63, &t));
    EXPECT_TRUE(platform::FileTimeToCalendarTime((1ull << 63) - 1, &t));
    EXPECT_EQ(t.year, 30828);
}

TEST(FileTime, UnixTimeAndTheSystemClock) {
    EXPECT_EQ(platform::FileTimeFromUnixTime(0, 0), platform::kFileTimeOfUnixEpoch);
    EXPECT_EQ(platform::FileTimeFromUnixTime(1, 250), platform::kFileTimeOfUnixEpoch + 10000002);
    EXPECT_EQ(platform::FileTimeFromUnixTime(0, -100), platform::kFileTimeOfUnixEpoch - 1);
    EXPECT_EQ(platform::FileTimeFromUnixTime(-11644473600LL, 0), 0u);
    EXPECT_EQ(platform::FileTimeFromUnixTime(-11644473601LL, 0), 0u); // before 1601
    const uint64_t now = platform::GetSystemTimeAsFileTime();
    const uint64_t reference = platform::FileTimeFromUnixTime(time(nullptr), 0);
    EXPECT_LE(reference, now + platform::kFileTimeTicksPerSecond);
    EXPECT_LE(now, reference + 5 * platform::kFileTimeTicksPerSecond);
}

} // namespace
