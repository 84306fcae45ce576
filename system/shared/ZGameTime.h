#pragma once
// ZGameTime: engine time as a signed count of ticks of 2^-20 s (1,048,576 ticks per second); the
// reflected type "ZGameTime" with its one member "m_nTicks".
//
// Conversions registered with the type: from an integer number of seconds (ticks = n << 20), from
// float or double seconds (ticks = seconds × 1,048,576, truncated), to text (the tick count in
// decimal) and from text (an optional '-' and decimal digits read as a tick count; anything else
// fails).
#include <cstdint>

#include "runtime/core/string/ZString.h"

struct ZGameTime {
    static constexpr int64_t kTicksPerSecond = int64_t(1) << 20;
    static constexpr int64_t kForever = INT64_MAX;

    int64_t m_nTicks = 0;

    static ZGameTime FromTicks(int64_t ticks) { return ZGameTime{ticks}; }
    static ZGameTime FromSeconds(int32_t seconds) { return ZGameTime{int64_t(seconds) * kTicksPerSecond}; }
    // Seconds outside the range of the tick count saturate (not a number gives 0).
    static ZGameTime FromSeconds(float seconds) { return FromSeconds(double(seconds)); }
    static ZGameTime FromSeconds(double seconds);

    double ToSeconds() const { return double(m_nTicks) / double(kTicksPerSecond); }

    bool operator==(const ZGameTime& other) const { return m_nTicks == other.m_nTicks; }
    bool operator<(const ZGameTime& other) const { return m_nTicks < other.m_nTicks; }
};
static_assert(sizeof(ZGameTime) == 8);

// The time as "hh:mm:ss" (hours not wrapped at 24, at least two digits each), or "FOREVER" for
// the largest tick count.
ZString FormatGameTime(const ZGameTime& time);

// The text form of the type: the tick count in decimal.
ZString GameTimeToText(const ZGameTime& time);
// Reads an optional '-' followed by decimal digits as a tick count; the magnitude may reach
// 0x7FFFFFFFFFFFFFFF (0x8000000000000000 with the sign). False, leaving out alone, for anything
// else (empty text, a lone sign, other characters, overflow).
bool ParseGameTime(const char* text, uint32_t length, ZGameTime* out);
