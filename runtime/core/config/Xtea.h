#pragma once
// XTEA, 32 rounds, on one 8-byte block held as two uint32 words (the first word at the lower
// address) under a key of four uint32 words. Enciphered text containers and the localized text
// resources use it, each with its own key.
#include <cstdint>

inline constexpr uint32_t kXteaDelta = 0x9E3779B9u;
inline constexpr int32_t kXteaRounds = 32;

// Deciphers one block in place.
void XteaDecipherBlock(uint32_t* block, const uint32_t* key);

// Enciphers one block in place; the inverse of XteaDecipherBlock. Only the tools that write
// containers, and tests, need it.
void XteaEncipherBlock(uint32_t* block, const uint32_t* key);
