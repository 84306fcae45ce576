#include "system/shared/ZGameTime.h"

#include <cinttypes>
#include <cstdio>

#include "runtime/core/string/FormatToBuffer.h"

ZGameTime ZGameTime::FromSeconds(double seconds) {
    const double ticks = seconds * double(kTicksPerSecond);
    if (!(ticks == ticks)) return ZGameTime{0};
    if (ticks >= 9223372036854775807.0) return ZGameTime{INT64_MAX};
    if (ticks <= -9223372036854775808.0) return ZGameTime{INT64_MIN};
    return ZGameTime{int64_t(ticks)};
}

ZString FormatGameTime(const ZGameTime& time) {
    if (time.m_nTicks == ZGameTime::kForever) return "FOREVER"_zs;
    float seconds = float(time.m_nTicks) * (1.0f / float(ZGameTime::kTicksPerSecond));
    uint32_t hours = 0;
    uint32_t minutes = 0;
    uint32_t wholeSeconds = 0;
    if (seconds != 0.0f) {
        // Whole numbers are taken as 64-bit integers: a float count of seconds can exceed 32 bits.
        const int64_t h = int64_t(seconds) / 3600;
        seconds -= float(h * 3600);
        const int64_t m = int64_t(seconds) / 60;
        const int64_t s = int64_t(seconds - float(m * 60));
        hours = uint32_t(h);
        minutes = uint32_t(m);
        wholeSeconds = uint32_t(s);
    }
    // The text of the pattern "{0,02d}:{1,02d}:{2,02d}" with the three uint32 values.
    char buffer[40];
    FormatToBuffer(buffer, sizeof buffer, "%02u:%02u:%02u", unsigned(hours), unsigned(minutes), unsigned(wholeSeconds));
    return ZString::FromCString(buffer);
}

ZString GameTimeToText(const ZGameTime& time) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, time.m_nTicks);
    return ZString::FromCString(buffer);
}

bool ParseGameTime(const char* text, uint32_t length, ZGameTime* out) {
    if (text == nullptr || out == nullptr) return false;
    uint32_t i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative) ++i;
    if (i == length) return false; // empty, or a sign alone
    const uint64_t limit = negative ? uint64_t(1) << 63 : uint64_t(INT64_MAX);
    uint64_t magnitude = 0;
    for (; i < length; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    out->m_nTicks = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}
