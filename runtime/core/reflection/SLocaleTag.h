#pragma once
// A parsed locale tag such as "en-US" or "zh-Hans": a two-character language and a region or
// script of up to four characters.
#include <cstddef>
#include <cstdint>

struct SLocaleTag {
    char m_aLanguage[3]; // 2 letters or digits and a terminating zero
    char m_aRegion[5];   // up to 4 letters or digits and a terminating zero
};
static_assert(sizeof(SLocaleTag) == 8);
static_assert(offsetof(SLocaleTag, m_aRegion) == 3);

// Parses a locale tag into out, which is zeroed first (all zero when nothing was parsed).
// Separators are '-', '/' and '_'; white space (tab, line feed, carriage return, space) around
// each part is ignored.
// - The language runs from the start to the first separator or the end; it must be exactly two
//   ASCII letters or digits, else out stays all zero.
// - After one separator, the region runs to the next separator or the end; when it is empty or
//   holds anything but ASCII letters and digits it is left out (the language stays); otherwise
//   its first four characters are kept.
// Letters keep their case. A null text parses as empty.
void ParseLocaleTag(SLocaleTag& out, const char* text, size_t length);
void ParseLocaleTag(SLocaleTag& out, const char* text);
