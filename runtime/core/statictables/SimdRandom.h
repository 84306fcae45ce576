#pragma once
// The engine's shared four-lane random generator: one process-wide state of four 32-bit lanes,
// set before any code runs to 0x1234256B, 0x256B1234, 0x34256B12, 0xBABE0ABE (lanes 0 to 3), so
// the sequence is the same on every run.
//
// One step computes every lane from the old state, with 32-bit wrap-around:
//   s'[i] = s[i] + ((s[i] << 16) | (s[(i + 1) mod 4] >> 16)) + (i + 1)
// A draw loads the state, steps it and stores the new state back. Draws take no lock: two
// threads drawing at once may both get the same values, which the callers accept (NPC, hero,
// world, door, camera, behaviour, decal and particle code). Callers that need several steps in a
// row may load the state, step it themselves and store the last state back.
#include <cstdint>

#include "runtime/core/math/float4.h"

struct alignas(16) SSimdRandomState {
    uint32_t m_aLanes[4];
};
static_assert(sizeof(SSimdRandomState) == 16);

inline constexpr SSimdRandomState kSimdRandomSeed{{0x1234256Bu, 0x256B1234u, 0x34256B12u, 0xBABE0ABEu}};

// One step of the generator.
constexpr SSimdRandomState SimdRandomStep(const SSimdRandomState& s) {
    SSimdRandomState next{};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t rotated = (s.m_aLanes[i] << 16) | (s.m_aLanes[(i + 1) & 3] >> 16);
        next.m_aLanes[i] = s.m_aLanes[i] + rotated + (i + 1);
    }
    return next;
}

// A lane read as a signed 32-bit number times 2^-31: a value in [-1, 1).
constexpr float SimdRandomLaneToFloat(uint32_t lane) { return float(int32_t(lane)) * (1.0f / 2147483648.0f); }

// The shared state as it stands, and replacing it.
SSimdRandomState LoadSimdRandomState();
void StoreSimdRandomState(const SSimdRandomState& state);

// One draw: the new state's lanes.
SSimdRandomState SimdRandomNext();

// One draw as four values in [-1, 1) (lane 0 in x).
float4 SimdRandom();
