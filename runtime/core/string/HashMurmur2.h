#pragma once
// 32-bit MurmurHash2, inline and header-only: the string collection hashes every text it interns
// with it, and the reflection library offers it as a public hash (runtime/core/reflection/Hashes.h),
// without either linking the other.
#include <cstddef>
#include <cstdint>

#include "runtime/core/memory/ByteOrder.h"

// The seed the string collection hashes its texts with.
inline constexpr uint32_t kStringCollectionHashSeed = 0xC58F1A7Bu;

// 32-bit MurmurHash2 (multiplier 0x5BD1E995, shift 24) of length bytes; the four-byte words are
// read little-endian. bytes may be null when length is 0. Lengths beyond 32 bits enter the
// initial mix modulo 2^32.
inline uint32_t HashMurmur2(const void* bytes, size_t length, uint32_t seed) {
    constexpr uint32_t m = 0x5BD1E995u;
    constexpr int r = 24;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint32_t h = seed ^ static_cast<uint32_t>(length);
    while (length >= 4) {
        uint32_t k = LoadLittleEndian32(data);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        length -= 4;
    }
    switch (length) {
    case 3: h ^= static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
    case 2: h ^= static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
    case 1:
        h ^= data[0];
        h *= m;
        break;
    default: break;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}
