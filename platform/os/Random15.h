#pragma once
// The classic C-runtime random generator with its 15-bit results: the state steps as
// state = state * 214013 + 2531011 (modulo 2^32) and each result is (state >> 16) & 0x7FFF.
// The system's own rand has a wider range and another sequence; code that relies on the
// classic sequence or range uses this one.
#include <cstdint>

namespace platform {

inline constexpr int32_t kRandom15Max = 0x7FFF;

// A generator with explicit state, for callers that keep their own sequence.
class Random15Generator {
public:
    explicit Random15Generator(uint32_t seed = 1) : m_state(seed) {}

    void Seed(uint32_t seed) { m_state = seed; }
    int32_t Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int32_t>((m_state >> 16) & 0x7FFF);
    }
    uint32_t GetState() const { return m_state; }

private:
    uint32_t m_state;
};

// The per-thread generator, as the C runtime keeps one per thread: every thread starts from
// seed 1 until it seeds its own.
void SeedRandom15(uint32_t seed);
// The next value of the calling thread's sequence, 0 to kRandom15Max.
int32_t Random15();

} // namespace platform
