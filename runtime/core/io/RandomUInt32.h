#pragma once
// The engine's linear congruential random generator. Its state is one 32-bit value, 0 when the
// process starts and never seeded here; other code steps the same state with the same formula
// and saves and restores it directly to repeat a sequence.
//
// Grid jobs draw from it on several job-queue workers at once, so one call's two steps are one
// atomic change of the state: concurrent calls each get a distinct pair of steps of the one
// sequence, and no step is lost or repeated.
#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> g_nRandomState;

// One step of the generator: x -> x * 69069 + 1 (modulo 2^32).
constexpr uint32_t RandomStep(uint32_t x) { return x * 69069u + 1u; }

// Two steps: x1 = step(state), x2 = step(x1); the state becomes x2 and the result is the high
// half of x2 above the high half of x1. From state 0: 0x10000, 0xC3591C59, 0xE7232E13, ...
uint32_t RandomUInt32();
