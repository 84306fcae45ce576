#include "runtime/core/config/Md5.h"

#include <bit>
#include <cstring>

#include "runtime/core/memory/ByteOrder.h"

namespace {

// The sine-derived additive constants T[i] = floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kT[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// Per-round rotation amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

} // namespace

void Md5Init(SMd5Context* context) {
    context->m_aState[0] = 0x67452301u;
    context->m_aState[1] = 0xEFCDAB89u;
    context->m_aState[2] = 0x98BADCFEu;
    context->m_aState[3] = 0x10325476u;
    context->m_aCount[0] = 0;
    context->m_aCount[1] = 0;
    memset(context->m_aBuffer, 0, sizeof context->m_aBuffer);
}

void Md5Transform(uint32_t* state, const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian32(block + 4 * i);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i >> 4;
        uint32_t f;
        int k;
        switch (round) {
        case 0: f = (b & c) | (~b & d); k = i; break;
        case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) & 15; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) & 15; break;
        default: f = c ^ (b | ~d); k = (7 * i) & 15; break;
        }
        const uint32_t next = b + std::rotl(a + f + x[k] + kT[i], kShift[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5Update(SMd5Context* context, const void* bytes, size_t length) {
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    size_t index = (context->m_aCount[0] >> 3) & 0x3Fu;

    // The bit count is 64 bits kept as two words; it wraps like the standard's.
    const uint64_t bits = (static_cast<uint64_t>(context->m_aCount[1]) << 32 | context->m_aCount[0]) +
                          (static_cast<uint64_t>(length) << 3);
    context->m_aCount[0] = static_cast<uint32_t>(bits);
    context->m_aCount[1] = static_cast<uint32_t>(bits >> 32);

    size_t i = 0;
    const size_t partLength = 64 - index;
    if (length >= partLength) {
        memcpy(context->m_aBuffer + index, input, partLength);
        Md5Transform(context->m_aState, context->m_aBuffer);
        for (i = partLength; i + 63 < length; i += 64) Md5Transform(context->m_aState, input + i);
        index = 0;
    }
    if (length > i) memcpy(context->m_aBuffer + index, input + i, length - i);
}

void Md5Final(SMd5Context* context, uint8_t* digest) {
    uint8_t countBytes[8];
    StoreLittleEndian32(countBytes, context->m_aCount[0]);
    StoreLittleEndian32(countBytes + 4, context->m_aCount[1]);

    // One 0x80 byte, then zeros up to 56 bytes modulo 64, then the bit count.
    static const uint8_t kPadding[64] = {0x80};
    const size_t index = (context->m_aCount[0] >> 3) & 0x3Fu;
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    Md5Update(context, kPadding, padLength);
    Md5Update(context, countBytes, 8);

    for (int i = 0; i < 4; ++i) StoreLittleEndian32(digest + 4 * i, context->m_aState[i]);
    memset(context, 0, sizeof *context);
}

void Md5(const void* bytes, size_t length, uint8_t* digest) {
    SMd5Context context;
    Md5Init(&context);
    Md5Update(&context, bytes, length);
    Md5Final(&context, digest);
}
