#include "runtime/core/io/RandomUInt32.h"

std::atomic<uint32_t> g_nRandomState{0};

uint32_t RandomUInt32() {
    uint32_t state = g_nRandomState.load(std::memory_order_relaxed);
    uint32_t x1, x2;
    do {
        x1 = RandomStep(state);
        x2 = RandomStep(x1);
    } while (!g_nRandomState.compare_exchange_weak(state, x2, std::memory_order_relaxed));
    return (x2 & 0xFFFF0000u) | (x1 >> 16);
}
