#pragma once
// File times: 100-nanosecond ticks since 1601-01-01 00:00:00 UTC, the engine's time stamp form,
// and their checked conversion to and from calendar time (UTC, proleptic Gregorian calendar).
#include <cstdint>

namespace platform {

// Ticks per second of a file time.
inline constexpr uint64_t kFileTimeTicksPerSecond = 10000000;
// The file time of 1970-01-01 00:00:00 UTC.
inline constexpr uint64_t kFileTimeOfUnixEpoch = 116444736000000000ull;

// A calendar date and time of day, UTC.
struct SCalendarTime {
    int32_t year = 1601;      // 1601 to 30827
    int32_t month = 1;        // 1 to 12
    int32_t day = 1;          // 1 to the length of the month
    int32_t hour = 0;         // 0 to 23
    int32_t minute = 0;       // 0 to 59
    int32_t second = 0;       // 0 to 59
    int32_t milliseconds = 0; // 0 to 999
    int32_t dayOfWeek = 1;    // 0 = Sunday; filled by FileTimeToCalendarTime, ignored as input
};

// The current time as a file time.
uint64_t GetSystemTimeAsFileTime();

// Converts a calendar time to a file time. False, leaving `fileTime` alone, when any field is out
// of its range, including days that the month does not have (February 30, February 29 outside
// leap years).
bool CalendarTimeToFileTime(const SCalendarTime& time, uint64_t* fileTime);

// Converts a file time to a calendar time, with the day of the week. False for file times of
// 2^63 and above.
bool FileTimeToCalendarTime(uint64_t fileTime, SCalendarTime* time);

// Whether the date exists in the calendar (years 1601 to 30827).
bool IsValidCalendarDate(int32_t year, int32_t month, int32_t day);

// A file time from Unix time (seconds and nanoseconds since 1970-01-01 UTC). Times before 1601
// give 0.
uint64_t FileTimeFromUnixTime(int64_t seconds, int64_t nanoseconds);

} // namespace platform
