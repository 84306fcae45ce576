#pragma once
// CRC-32 as zlib computes it: reflected polynomial 0xEDB88320, start value 0xFFFFFFFF, result
// inverted. Checks the plain text of enciphered text containers; the type registry's member ids
// and the hashed identifiers of property, pin and class names are the CRC-32 of those names
// (Crc32Of, usable at compile time).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace crc32_detail {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

inline constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();
static_assert(kCrc32Table[0] == 0x00000000u && kCrc32Table[1] == 0x77073096u &&
              kCrc32Table[2] == 0xEE0E612Cu && kCrc32Table[255] == 0x2D02EF8Du);

} // namespace crc32_detail

// The CRC-32 of the characters of a text (no terminating zero); "" gives 0. Usable at compile time.
constexpr uint32_t Crc32Of(std::string_view text) {
    uint32_t c = 0xFFFFFFFFu;
    for (const char ch : text) c = crc32_detail::kCrc32Table[(c ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (c >> 8);
    return ~c;
}
static_assert(Crc32Of("123456789") == 0xCBF43926u && Crc32Of("") == 0u);

// The CRC-32 of length bytes; no bytes give 0. bytes may be null when length is 0.
uint32_t Crc32(const void* bytes, size_t length);

// Continues a CRC over more bytes: Crc32Update(Crc32(a), b) == Crc32(a followed by b), and
// Crc32Update(0, b) == Crc32(b). Lets callers checksum data that arrives in pieces.
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length);
