#include "platform/os/Utf.h"

#include <cstdint>

namespace platform {
namespace {

bool InRange(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

} // namespace

char32_t DecodeUtf8(const char* text, size_t length, size_t* consumed) {
    size_t dummy;
    if (consumed == nullptr) consumed = &dummy;
    if (length == 0 || text == nullptr) {
        *consumed = 0;
        return kReplacementCharacter;
    }
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    const uint8_t lead = s[0];
    *consumed = 1;
    if (lead < 0x80) return lead;

    // The number of continuation bytes, the range the first of them must lie in (which rules out
    // overlong forms, surrogates and values above U+10FFFF), and the lead's payload bits.
    size_t more;
    uint8_t low = 0x80, high = 0xBF;
    char32_t value;
    if (InRange(lead, 0xC2, 0xDF)) {
        more = 1;
        value = lead & 0x1F;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        more = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        more = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacementCharacter; // 80-C1, F5-FF: never a valid lead
    }
    for (size_t i = 1; i <= more; ++i) {
        if (i >= length || !InRange(s[i], low, high)) {
            *consumed = i; // the maximal ill-formed part ends before this byte
            return kReplacementCharacter;
        }
        value = (value << 6) | (s[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    *consumed = more + 1;
    return value;
}

size_t EncodeUtf8(char32_t c, char out[4]) {
    if (IsSurrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

size_t Utf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity) {
    size_t needed = 0;
    bool full = false;
    size_t i = 0;
    while (i < length) {
        size_t used;
        const char32_t c = DecodeUtf8(text + i, length - i, &used);
        i += used;
        const size_t units = c >= 0x10000 ? 2 : 1;
        if (!full && needed + units <= capacity) {
            if (units == 2) {
                const char32_t v = c - 0x10000;
                out[needed] = static_cast<char16_t>(0xD800 | (v >> 10));
                out[needed + 1] = static_cast<char16_t>(0xDC00 | (v & 0x3FF));
            } else {
                out[needed] = static_cast<char16_t>(c);
            }
        } else {
            full = true;
        }
        needed += units;
    }
    return needed;
}

size_t Utf16ToUtf8(const char16_t* text, size_t length, char* out, size_t capacity) {
    size_t needed = 0;
    bool full = false;
    size_t i = 0;
    while (i < length) {
        char32_t c = text[i++];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i] - 0xDC00);
                ++i;
            } else {
                c = kReplacementCharacter; // high surrogate without its low half
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacementCharacter; // low surrogate without a high half before it
        }
        char bytes[4];
        const size_t n = EncodeUtf8(c, bytes);
        if (!full && needed + n <= capacity) {
            for (size_t k = 0; k < n; ++k) out[needed + k] = bytes[k];
        } else {
            full = true;
        }
        needed += n;
    }
    return needed;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string result(Utf8ToUtf16(text.data(), text.size(), nullptr, 0), u'\0');
    Utf8ToUtf16(text.data(), text.size(), result.data(), result.size());
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string result(Utf16ToUtf8(text.data(), text.size(), nullptr, 0), '\0');
    Utf16ToUtf8(text.data(), text.size(), result.data(), result.size());
    return result;
}

} // namespace platform
