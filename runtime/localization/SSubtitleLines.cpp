#include "runtime/localization/SSubtitleLines.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <cstdio>

namespace {

// Reads one number as "%f" does: white space skipped, an optional sign, then the longest number.
// The decimal separator is always the point. Returns the position after it, or null.
const char* ReadFloat(const char* at, const char* end, float& out) {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\f' || *at == '\v')) ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(at, end, value, std::chars_format::general);
    if (result.ec != std::errc()) return nullptr;
    out = negative ? -value : value;
    return result.ptr;
}

// "%f" or "%f,%f" over the marker's inside; values that do not read stay as they were.
void ReadTimes(const char* inside, const char* end, float& start, float& finish) {
    if (std::memchr(inside, ',', size_t(end - inside)) == nullptr) {
        ReadFloat(inside, end, start);
        finish = 0.0f;
        return;
    }
    const char* at = ReadFloat(inside, end, start);
    if (at == nullptr || at >= end || *at != ',') return;
    ReadFloat(at + 1, end, finish);
}

// The position of needle (length 2 or 3) in [from, end), or null.
const char* Find(const char* from, const char* end, const char* needle, size_t length) {
    if (end - from < ptrdiff_t(length)) return nullptr;
    for (const char* at = from; at + length <= end; ++at) {
        if (std::memcmp(at, needle, length) == 0) return at;
    }
    return nullptr;
}

} // namespace

SSubtitleLines ParseSubtitleMarkup(const ZString& markup) {
    SSubtitleLines lines;
    const char* const begin = markup.CStr();
    const char* const end = begin + markup.Length();
    ZString speaker;
    float start = 0.0f;
    float finish = 0.0f;
    ZString buffer;
    const char* at = begin;
    for (;;) {
        const char* marker = Find(at, end, "//", 2);
        while (marker != nullptr && (marker + 2 >= end || (marker[2] != '[' && marker[2] != '('))) {
            // No marker: the text up to and including the first slash, then on from the second.
            buffer += ZString::FromBytes(at, uint32_t(marker + 1 - at));
            at = marker + 1;
            marker = Find(at, end, "//", 2);
        }
        buffer += ZString::FromBytes(at, uint32_t((marker != nullptr ? marker : end) - at));
        const ZString text = buffer.Trim();
        if (!text.IsEmpty()) {
            SSubtitleLine line;
            line.m_nIndex = int32_t(lines.m_aLines.Size());
            line.m_sSpeaker = speaker;
            line.m_fStart = start;
            line.m_fEnd = finish;
            line.m_sText = text;
            lines.m_aLines.PushBack(line);
        }
        buffer = ZString();
        if (marker == nullptr) break;
        const char* inside = marker + 3;
        if (marker[2] == '[') {
            const char* close = Find(inside, end, "]\\\\", 3);
            if (close == nullptr) break;
            speaker = ZString::FromBytes(inside, uint32_t(close - inside)).Trim();
            at = close + 3;
        } else {
            const char* close = Find(inside, end, ")\\\\", 3);
            if (close == nullptr) break;
            ReadTimes(inside, close, start, finish);
            at = close + 3;
        }
    }
    return lines;
}

int32_t SSubtitleLines::IndexAt(float t) const {
    const uint32_t count = m_aLines.Size();
    for (uint32_t i = 0; i < count; ++i) {
        const SSubtitleLine& line = m_aLines[i];
        if (t < line.m_fStart) continue;
        if (line.m_fEnd > 0.0f) {
            if (t < line.m_fEnd) return int32_t(i);
        } else if (i + 1 == count || t < m_aLines[i + 1].m_fStart) {
            return int32_t(i);
        }
    }
    return -1;
}

SSubtitleLine SSubtitleLines::LineAt(float t) {
    const int32_t index = IndexAt(t);
    if (index < 0 || index < m_nLastIndex) return SSubtitleLine();
    m_nLastIndex = index;
    return m_aLines[uint32_t(index)];
}

int32_t SSubtitleLines::RemainingLines() const {
    if (m_fTime < 0.0f) return -1;
    const int32_t index = IndexAt(m_fTime);
    return index < 0 ? 0 : int32_t(m_aLines.Size()) - index;
}

ZString FormatDuration(double seconds, bool withMilliseconds) {
    // The string formatter's "{0,02d}" and "{0,03d}" forms: zero-padded decimals.
    const int32_t hours = int32_t(seconds / 3600.0);
    const int32_t minutes = int32_t(seconds / 60.0) % 60;
    const int32_t whole = int32_t(std::fmod(seconds, 60.0));
    char text[64];
    int length = std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, whole);
    if (withMilliseconds && length > 0 && size_t(length) < sizeof text) {
        const int32_t milliseconds = int32_t((seconds - std::trunc(seconds)) * 1000.0);
        length += std::snprintf(text + length, sizeof text - size_t(length), ":%03d", milliseconds);
    }
    return ZString::FromCString(text);
}
