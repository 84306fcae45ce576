#pragma once
// UTF-8 <-> UTF-16 conversion.
//
// Every ill-formed sequence becomes U+FFFD, one replacement for each maximal ill-formed part, as
// Unicode recommends: overlong forms, encoded surrogates, code points above U+10FFFF, bytes that
// can never occur (C0, C1, F5 to FF), stray continuation bytes and sequences cut short by the end
// of the text or by a byte that does not continue them. In UTF-16 every unpaired surrogate
// becomes U+FFFD. Zero units are ordinary characters: the lengths are explicit.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at the start of `text` (`length` > 0 bytes). `consumed` receives the
// number of bytes used: the whole sequence, or the ill-formed part replaced by U+FFFD (at least
// 1). Returns U+FFFD for an ill-formed part, and for length 0 (consuming nothing).
char32_t DecodeUtf8(const char* text, size_t length, size_t* consumed);

// Writes the UTF-8 form of `codePoint` (1 to 4 bytes) and returns its length. Surrogates and
// values above U+10FFFF are written as U+FFFD.
size_t EncodeUtf8(char32_t codePoint, char out[4]);

// Converts `length` bytes of UTF-8 to UTF-16 into `out` (room for `capacity` units; may be null
// when `capacity` is 0) and returns the number of units the whole text needs. When that is more
// than `capacity`, the output holds the characters that fitted whole (never half of a surrogate
// pair). No terminating zero is written.
size_t Utf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity);

// Converts `length` units of UTF-16 to UTF-8 into `out` (room for `capacity` bytes; may be null
// when `capacity` is 0) and returns the number of bytes the whole text needs. When that is more
// than `capacity`, the output holds the characters that fitted whole. No terminating zero.
size_t Utf16ToUtf8(const char16_t* text, size_t length, char* out, size_t capacity);

// Whole-string forms on std containers.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace platform
