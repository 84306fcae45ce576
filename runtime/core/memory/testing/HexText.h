#pragma once
// Test support (header only): a byte block as lower-case hexadecimal text, two digits a byte,
// high nibble first, as published digests and hash vectors are written.
#include <cstddef>
#include <cstdint>
#include <string>

inline std::string HexText(const void* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[at[i] >> 4];
        text += kDigits[at[i] & 15];
    }
    return text;
}
