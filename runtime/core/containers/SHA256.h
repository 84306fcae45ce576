#pragma once
// The SHA-256 compression step over one 64-byte block, plus the small padding helpers that turn
// it into a whole-message hash. The caller owns the digest state.
#include <cstddef>
#include <cstdint>

// Digest state of one message being hashed.
struct SSHA256Context {
    uint64_t m_nBitCount;    // bits already hashed (kept by the caller)
    uint32_t m_aState[8];    // H0 ... H7
    uint8_t m_aBuffer[64];   // the caller's partial block
    uint32_t m_nBufferSize;  // bytes in m_aBuffer
};
static_assert(offsetof(SSHA256Context, m_nBitCount) == 0);
static_assert(offsetof(SSHA256Context, m_aState) == 8);
static_assert(offsetof(SSHA256Context, m_aBuffer) == 40);
static_assert(offsetof(SSHA256Context, m_nBufferSize) == 104);
static_assert(sizeof(SSHA256Context) == 112);

// Processes one 64-byte block: updates m_aState only.
void SHA256Transform(SSHA256Context* state, const uint8_t* block);

// Sets the initial hash value, an empty buffer and a zero bit count.
void SHA256Init(SSHA256Context* state);
// Feeds bytes; whole blocks go through SHA256Transform.
void SHA256Update(SSHA256Context* state, const void* data, size_t size);
// Pads the message, processes the last block(s) and writes the 32-byte digest (big-endian words).
void SHA256Final(SSHA256Context* state, uint8_t digest[32]);
