#pragma once
// The engine's byte hash: 32-bit FNV-1a with every byte taken as a signed value and sign-extended
// before the XOR (bytes 0x80-0xFF also flip the upper 24 bits). ZString::Hash and the hash maps'
// string and integer keys use it. Header-only, so that the containers need no link to the string
// library for it.
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kFnv1aOffsetBasis = 0x811C9DC5u;
inline constexpr uint32_t kFnv1aPrime = 16777619u;

// The byte hash of size bytes, continued from hash. The empty run gives hash itself.
inline uint32_t HashBytesFnv1a(const void* data, size_t size, uint32_t hash = kFnv1aOffsetBasis) {
    const auto* bytes = static_cast<const int8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ uint32_t(int32_t(bytes[i]))) * kFnv1aPrime;
    return hash;
}
