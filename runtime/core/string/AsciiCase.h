#pragma once
// Case folding of ASCII letters only: 'A'-'Z' fold to 'a'-'z', every other byte stays as it is, as
// the C locale does. Shared by the string operations, the type registry and the module manager.
#include <cstddef>
#include <cstdint>

// The byte with 'A'-'Z' folded to 'a'-'z'.
constexpr char FoldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the first length bytes of a and b are equal with 'A'-'Z' folded.
inline bool EqualBytesNoCase(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    }
    return true;
}

// Compares two zero-terminated texts as the C runtime's case-insensitive comparison does: 'A'-'Z'
// folded, bytes taken unsigned, the difference at the first unequal byte (0 when both end together).
inline int32_t CompareTextNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int32_t x = static_cast<unsigned char>(FoldAsciiCase(*a));
        const int32_t y = static_cast<unsigned char>(FoldAsciiCase(*b));
        if (x != y || x == 0) return x - y;
    }
}
