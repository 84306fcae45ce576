#pragma once
// The engine's byte hash: 32-bit FNV-1a with every byte taken as a signed value and sign-extended
// before the XOR (bytes 0x80-0xFF also flip the upper 24 bits). ZString::Hash and the hash maps'
// string and integer keys use it. Header-only, so that the containers need no link to the string
// library for it.
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr uint32_t kFnv1aOffsetBasis = 0x811C9DC5u;
inline constexpr uint32_t kFnv1aPrime = 16777619u;

// One step of the byte hash: the byte sign-extended, XORed in, then multiplied by the prime.
constexpr uint32_t HashByteFnv1a(uint32_t hash, char byte) {
    return (hash ^ uint32_t(int32_t(int8_t(byte)))) * kFnv1aPrime;
}

// The byte hash of size bytes, continued from hash. The empty run gives hash itself.
inline uint32_t HashBytesFnv1a(const void* data, size_t size, uint32_t hash = kFnv1aOffsetBasis) {
    const auto* bytes = static_cast<const char*>(data);
    for (size_t i = 0; i < size; ++i) hash = HashByteFnv1a(hash, bytes[i]);
    return hash;
}

// The byte hash of a text's characters (HashBytesFnv1a over them), usable at compile time.
constexpr uint32_t HashTextFnv1a(std::string_view text, uint32_t hash = kFnv1aOffsetBasis) {
    for (const char c : text) hash = HashByteFnv1a(hash, c);
    return hash;
}
static_assert(HashTextFnv1a("") == kFnv1aOffsetBasis && HashTextFnv1a("a") == 0xE40C292Cu &&
              HashTextFnv1a("\x80") == 0x04F3B29Fu);
