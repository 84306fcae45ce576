#pragma once
// Two conversions of the application layer that other code uses for time stamps.
#include <cstdint>

#include "platform/os/FileTime.h"

// The performance counter's current value (platform::GetPerformanceFrequency ticks a second).
int64_t ReadPerformanceCounter();

// A calendar time (UTC) as a 64-bit file time: 100-nanosecond ticks since 1601-01-01. 0 when the
// time is not a valid calendar time.
uint64_t SystemTimeToFileTime64(const platform::SCalendarTime& systemTime);
