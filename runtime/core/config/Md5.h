#pragma once
// The MD5 message digest (RFC 1321). Resource ids take the first 8 bytes of the MD5 of a
// resource path; render and online code digest their own data.
//
//   SMd5Context ctx;
//   Md5Init(&ctx);
//   Md5Update(&ctx, data, size);    // any number of times
//   uint8_t digest[16];
//   Md5Final(&ctx, digest);
#include <cstddef>
#include <cstdint>

struct SMd5Context {
    uint32_t m_aState[4];  // A, B, C, D; the MD5 initial values after Md5Init
    uint32_t m_aCount[2];  // number of bits fed so far, low word first
    uint8_t m_aBuffer[64]; // input of the block not yet complete
};
static_assert(sizeof(SMd5Context) == 88);
static_assert(offsetof(SMd5Context, m_aCount) == 16);
static_assert(offsetof(SMd5Context, m_aBuffer) == 24);

inline constexpr size_t kMd5DigestSize = 16;

// Sets the standard initial state and a zero bit count.
void Md5Init(SMd5Context* context);

// Feeds length bytes; bytes may be null when length is 0.
void Md5Update(SMd5Context* context, const void* bytes, size_t length);

// Pads, appends the bit count and writes the 16-byte digest. The context must be set up again
// with Md5Init before it is used for another message.
void Md5Final(SMd5Context* context, uint8_t* digest);

// Processes one 64-byte block into the four state words.
void Md5Transform(uint32_t* state, const uint8_t* block);

// The digest of one buffer in a single call.
void Md5(const void* bytes, size_t length, uint8_t* digest);
