#include "runtime/core/reflection/SLocaleTag.h"

#include <cstring>

namespace {

inline bool IsSeparator(char c) { return c == '-' || c == '/' || c == '_'; }
inline bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
inline bool IsAsciiAlphaNumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The part of [begin, end) up to the first separator, without the blanks at its ends; next
// receives the position of that separator (end when there is none).
void TakePart(const char* begin, const char* end, const char** partBegin, const char** partEnd, const char** next) {
    const char* p = begin;
    while (p != end && !IsSeparator(*p)) ++p;
    *next = p;
    const char* b = begin;
    const char* e = p;
    while (b != e && IsBlank(*b)) ++b;
    while (e != b && IsBlank(e[-1])) --e;
    *partBegin = b;
    *partEnd = e;
}

bool IsAlphaNumericRun(const char* begin, const char* end) {
    for (const char* p = begin; p != end; ++p) {
        if (!IsAsciiAlphaNumeric(*p)) return false;
    }
    return true;
}

} // namespace

void ParseLocaleTag(SLocaleTag& out, const char* text, size_t length) {
    memset(&out, 0, sizeof out);
    if (text == nullptr) return;
    const char* const end = text + length;

    const char* languageBegin;
    const char* languageEnd;
    const char* next;
    TakePart(text, end, &languageBegin, &languageEnd, &next);
    if (languageEnd - languageBegin != 2 || !IsAlphaNumericRun(languageBegin, languageEnd)) return;
    out.m_aLanguage[0] = languageBegin[0];
    out.m_aLanguage[1] = languageBegin[1];

    if (next == end) return; // no separator: no region
    const char* regionBegin;
    const char* regionEnd;
    TakePart(next + 1, end, &regionBegin, &regionEnd, &next);
    if (regionBegin == regionEnd || !IsAlphaNumericRun(regionBegin, regionEnd)) return;
    const size_t regionLength = static_cast<size_t>(regionEnd - regionBegin) < 4 ? static_cast<size_t>(regionEnd - regionBegin) : 4;
    memcpy(out.m_aRegion, regionBegin, regionLength);
}

void ParseLocaleTag(SLocaleTag& out, const char* text) {
    ParseLocaleTag(out, text, text != nullptr ? strlen(text) : 0);
}
