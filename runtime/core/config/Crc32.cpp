#include "runtime/core/config/Crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();
static_assert(kCrc32Table[0] == 0x00000000u && kCrc32Table[1] == 0x77073096u &&
              kCrc32Table[2] == 0xEE0E612Cu && kCrc32Table[255] == 0x2D02EF8Du);

} // namespace

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i) c = kCrc32Table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

uint32_t Crc32(const void* bytes, size_t length) { return Crc32Update(0, bytes, length); }
