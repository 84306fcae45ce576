#include "runtime/core/statictables/SimdRandom.h"

#include <atomic>

namespace {

// Constant-initialised: ready before any static initialiser of any unit runs. The lanes are
// atomics only so that unlocked draws from several threads are well defined; a draw is still a
// plain load, step and store.
struct SSharedSimdRandomState {
    alignas(16) std::atomic<uint32_t> m_aLanes[4];
};
constinit SSharedSimdRandomState g_SimdRandomState{{kSimdRandomSeed.m_aLanes[0], kSimdRandomSeed.m_aLanes[1],
                                                    kSimdRandomSeed.m_aLanes[2], kSimdRandomSeed.m_aLanes[3]}};

} // namespace

SSimdRandomState LoadSimdRandomState() {
    SSimdRandomState state;
    for (int i = 0; i < 4; ++i) state.m_aLanes[i] = g_SimdRandomState.m_aLanes[i].load(std::memory_order_relaxed);
    return state;
}

void StoreSimdRandomState(const SSimdRandomState& state) {
    for (int i = 0; i < 4; ++i) g_SimdRandomState.m_aLanes[i].store(state.m_aLanes[i], std::memory_order_relaxed);
}

SSimdRandomState SimdRandomNext() {
    const SSimdRandomState next = SimdRandomStep(LoadSimdRandomState());
    StoreSimdRandomState(next);
    return next;
}

float4 SimdRandom() {
    const SSimdRandomState next = SimdRandomNext();
    const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(next.m_aLanes));
    return float4(_mm_mul_ps(_mm_cvtepi32_ps(lanes), _mm_set1_ps(1.0f / 2147483648.0f)));
}
