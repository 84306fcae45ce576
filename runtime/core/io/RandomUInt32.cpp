#include "runtime/core/io/RandomUInt32.h"

uint32_t g_nRandomState = 0;

uint32_t RandomUInt32() {
    const uint32_t x1 = RandomStep(g_nRandomState);
    const uint32_t x2 = RandomStep(x1);
    g_nRandomState = x2;
    return (x2 & 0xFFFF0000u) | (x1 >> 16);
}
