#include "platform/os/FileTime.h"

#include <time.h>

namespace platform {
namespace {

constexpr int32_t kFirstYear = 1601;
constexpr int32_t kLastYear = 30827;
constexpr uint64_t kTicksPerMillisecond = 10000;
constexpr uint64_t kTicksPerDay = 86400ull * kFileTimeTicksPerSecond;

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the given date. 1601 starts a 400-year cycle of the Gregorian
// calendar, which keeps the arithmetic free of negative numbers.
int64_t DaysSince1601(int32_t year, int32_t month, int32_t day) {
    const int64_t y = year - kFirstYear;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int32_t m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days + day - 1;
}

} // namespace

bool IsValidCalendarDate(int32_t year, int32_t month, int32_t day) {
    return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

uint64_t GetSystemTimeAsFileTime() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return FileTimeFromUnixTime(now.tv_sec, now.tv_nsec);
}

uint64_t FileTimeFromUnixTime(int64_t seconds, int64_t nanoseconds) {
    constexpr int64_t kEpochSeconds = static_cast<int64_t>(kFileTimeOfUnixEpoch / kFileTimeTicksPerSecond);
    // Normalise the nanoseconds into [0, 1e9) first.
    seconds += nanoseconds / 1000000000;
    nanoseconds %= 1000000000;
    if (nanoseconds < 0) {
        nanoseconds += 1000000000;
        --seconds;
    }
    if (seconds < -kEpochSeconds) return 0;
    const uint64_t since1601 = static_cast<uint64_t>(seconds + kEpochSeconds);
    return since1601 * kFileTimeTicksPerSecond + static_cast<uint64_t>(nanoseconds / 100);
}

bool CalendarTimeToFileTime(const SCalendarTime& time, uint64_t* fileTime) {
    if (fileTime == nullptr || !IsValidCalendarDate(time.year, time.month, time.day)) return false;
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 59 || time.milliseconds < 0 || time.milliseconds > 999) {
        return false;
    }
    const uint64_t days = static_cast<uint64_t>(DaysSince1601(time.year, time.month, time.day));
    const uint64_t seconds = static_cast<uint64_t>(time.hour) * 3600 +
                             static_cast<uint64_t>(time.minute) * 60 +
                             static_cast<uint64_t>(time.second);
    *fileTime = days * kTicksPerDay + seconds * kFileTimeTicksPerSecond +
                static_cast<uint64_t>(time.milliseconds) * kTicksPerMillisecond;
    return true;
}

bool FileTimeToCalendarTime(uint64_t fileTime, SCalendarTime* time) {
    if (time == nullptr || fileTime >= (1ull << 63)) return false;
    uint64_t days = fileTime / kTicksPerDay;
    const uint64_t ticksOfDay = fileTime % kTicksPerDay;

    SCalendarTime result;
    result.dayOfWeek = static_cast<int32_t>((days + 1) % 7); // 1601-01-01 was a Monday

    // Whole 400-year cycles, then centuries, four-year groups and single years.
    constexpr uint64_t kDaysPer400 = 146097, kDaysPer100 = 36524, kDaysPer4 = 1461;
    int64_t year = kFirstYear + static_cast<int64_t>(days / kDaysPer400) * 400;
    days %= kDaysPer400;
    uint64_t centuries = days / kDaysPer100;
    if (centuries == 4) centuries = 3; // the last day of a leap 400th year
    year += static_cast<int64_t>(centuries) * 100;
    days -= centuries * kDaysPer100;
    year += static_cast<int64_t>(days / kDaysPer4) * 4;
    days %= kDaysPer4;
    uint64_t years = days / 365;
    if (years == 4) years = 3; // the last day of a leap year
    year += static_cast<int64_t>(years);
    days -= years * 365;

    result.year = static_cast<int32_t>(year);
    int32_t month = 1;
    while (days >= static_cast<uint64_t>(DaysInMonth(result.year, month))) {
        days -= static_cast<uint64_t>(DaysInMonth(result.year, month));
        ++month;
    }
    result.month = month;
    result.day = static_cast<int32_t>(days) + 1;

    const uint64_t milliseconds = ticksOfDay / kTicksPerMillisecond;
    result.milliseconds = static_cast<int32_t>(milliseconds % 1000);
    const uint64_t seconds = milliseconds / 1000;
    result.second = static_cast<int32_t>(seconds % 60);
    result.minute = static_cast<int32_t>((seconds / 60) % 60);
    result.hour = static_cast<int32_t>(seconds / 3600);
    *time = result;
    return true;
}

} // namespace platform
