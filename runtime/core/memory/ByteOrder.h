#pragma once
// Loads and stores of fixed-width words in a stated byte order, from and to byte buffers of any
// alignment. They read and write the bytes one by one, so they give the same answer on any
// machine; the compiler turns each into a single move (and a byte swap for the big-endian ones).
// For rotations use std::rotl / std::rotr from <bit>.
#include <cstdint>

inline uint32_t LoadLittleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t LoadLittleEndian64(const uint8_t* p) {
    return static_cast<uint64_t>(LoadLittleEndian32(p)) | (static_cast<uint64_t>(LoadLittleEndian32(p + 4)) << 32);
}

inline void StoreLittleEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void StoreLittleEndian64(uint8_t* p, uint64_t v) {
    StoreLittleEndian32(p, static_cast<uint32_t>(v));
    StoreLittleEndian32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline uint32_t LoadBigEndian32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void StoreBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline void StoreBigEndian64(uint8_t* p, uint64_t v) {
    StoreBigEndian32(p, static_cast<uint32_t>(v >> 32));
    StoreBigEndian32(p + 4, static_cast<uint32_t>(v));
}
