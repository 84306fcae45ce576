#include "runtime/core/containers/SHA256.h"

#include <bit>
#include <cstring>

#include "runtime/core/memory/ByteOrder.h"

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t kInitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

} // namespace

void SHA256Transform(SSHA256Context* state, const uint8_t* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    uint32_t a = state->m_aState[0], b = state->m_aState[1], c = state->m_aState[2], d = state->m_aState[3];
    uint32_t e = state->m_aState[4], f = state->m_aState[5], g = state->m_aState[6], h = state->m_aState[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t S1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        const uint32_t ch = (e & f) ^ (~e & g);
        const uint32_t t1 = h + S1 + ch + kRoundConstants[i] + w[i];
        const uint32_t S0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = S0 + maj;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state->m_aState[0] += a;
    state->m_aState[1] += b;
    state->m_aState[2] += c;
    state->m_aState[3] += d;
    state->m_aState[4] += e;
    state->m_aState[5] += f;
    state->m_aState[6] += g;
    state->m_aState[7] += h;
}

void SHA256Init(SSHA256Context* state) {
    state->m_nBitCount = 0;
    std::memcpy(state->m_aState, kInitialHash, sizeof(kInitialHash));
    std::memset(state->m_aBuffer, 0, sizeof(state->m_aBuffer));
    state->m_nBufferSize = 0;
}

void SHA256Update(SSHA256Context* state, const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const size_t take = size < 64 - state->m_nBufferSize ? size : 64 - state->m_nBufferSize;
        std::memcpy(state->m_aBuffer + state->m_nBufferSize, bytes, take);
        state->m_nBufferSize += uint32_t(take);
        bytes += take;
        size -= take;
        if (state->m_nBufferSize == 64) {
            SHA256Transform(state, state->m_aBuffer);
            state->m_nBitCount += 512;
            state->m_nBufferSize = 0;
        }
    }
}

void SHA256Final(SSHA256Context* state, uint8_t digest[32]) {
    const uint64_t bits = state->m_nBitCount + uint64_t(state->m_nBufferSize) * 8;
    uint32_t n = state->m_nBufferSize;
    state->m_aBuffer[n++] = 0x80;
    if (n > 56) {
        std::memset(state->m_aBuffer + n, 0, 64 - n);
        SHA256Transform(state, state->m_aBuffer);
        n = 0;
    }
    std::memset(state->m_aBuffer + n, 0, 56 - n);
    StoreBigEndian64(state->m_aBuffer + 56, bits);
    SHA256Transform(state, state->m_aBuffer);
    state->m_nBitCount = bits;
    state->m_nBufferSize = 0;
    for (int i = 0; i < 8; ++i) StoreBigEndian32(digest + 4 * i, state->m_aState[i]);
}
