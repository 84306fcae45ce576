#include "runtime/core/config/Crc32.h"

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i) c = crc32_detail::kCrc32Table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

uint32_t Crc32(const void* bytes, size_t length) { return Crc32Update(0, bytes, length); }
