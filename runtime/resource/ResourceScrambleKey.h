#pragma once
// The scrambling of resource data in package files: each stored byte k is combined by exclusive
// or with byte (position + k) mod 8 of the key below. The engine descrambles what the package
// writer (tools/packagewriter) scrambled with it: this is the one place the key is defined. Like
// the text container key, it only keeps casual readers out of the shipped files; it protects
// nothing.
#include <cstdint>

inline constexpr uint8_t g_aResourceScrambleKey[8] = {0x3C, 0xA5, 0x19, 0xE2, 0x77, 0x4B, 0xD0, 0x8E};

// Descrambles (and, being its own inverse, scrambles) length bytes whose first byte lies at
// position of the stored data.
inline void DescrambleResourceData(uint8_t* buffer, uint64_t length, uint64_t position) {
    for (uint64_t k = 0; k < length; ++k) buffer[k] ^= g_aResourceScrambleKey[(position + k) & 7];
}
