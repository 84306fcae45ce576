#pragma once
// Public hash functions and a case-insensitive comparison shared across the engine.
//
// HashMurmur2 is defined here, inline, because the string collection hashes every text it
// interns with it (seed kStringCollectionHashSeed) and should not need a link to this module.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
        uint32_t k;
        memcpy(&k, data, 4); // x86-64 is little-endian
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

// MurmurHash3, x64 128-bit variant, of length bytes with a 32-bit seed. Writes the two 64-bit
// halves in order (h1 then h2, each in the machine's little-endian order) to out[16]. bytes may
// be null when length is 0.
void HashMurmur3_128(const void* bytes, size_t length, uint32_t seed, void* out);

// Compares two zero-terminated texts with 'A'-'Z' folded to 'a'-'z'. At the first difference
// returns the difference of the folded characters taken as signed bytes; when a ends first -1,
// when b ends first 1, when both end together 0. A null text compares as the empty text.
int32_t CompareNoCase(const char* a, const char* b);
