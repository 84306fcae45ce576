#include "runtime/core/config/Xtea.h"

void XteaDecipherBlock(uint32_t* block, const uint32_t* key) {
    uint32_t y = block[0];
    uint32_t z = block[1];
    uint32_t sum = kXteaDelta * static_cast<uint32_t>(kXteaRounds); // 0xC6EF3720
    for (int32_t i = 0; i < kXteaRounds; ++i) {
        z -= (((y << 4) ^ (y >> 5)) + y) ^ (sum + key[(sum >> 11) & 3u]);
        sum -= kXteaDelta;
        y -= (((z << 4) ^ (z >> 5)) + z) ^ (sum + key[sum & 3u]);
    }
    block[0] = y;
    block[1] = z;
}

void XteaEncipherBlock(uint32_t* block, const uint32_t* key) {
    uint32_t y = block[0];
    uint32_t z = block[1];
    uint32_t sum = 0;
    for (int32_t i = 0; i < kXteaRounds; ++i) {
        y += (((z << 4) ^ (z >> 5)) + z) ^ (sum + key[sum & 3u]);
        sum += kXteaDelta;
        z += (((y << 4) ^ (y >> 5)) + y) ^ (sum + key[(sum >> 11) & 3u]);
    }
    block[0] = y;
    block[1] = z;
}
