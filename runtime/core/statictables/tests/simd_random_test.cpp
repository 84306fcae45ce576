// The shared four-lane random generator: its state at start, the step, the values a draw yields,
// and that callers may take the state, step it themselves and put it back.
#include <gtest/gtest.h>

#include "runtime/core/statictables/SimdRandom.h"

namespace {

// Read by a static initialiser, before main: the state is in place before any code runs.
const SSimdRandomState g_StateSeenBeforeMain = LoadSimdRandomState();

// Tests that draw put the state back, so that every test of this program sees the start state.
class SimdRandomTest : public testing::Test {
protected:
    void SetUp() override { m_Saved = LoadSimdRandomState(); }
    void TearDown() override { StoreSimdRandomState(m_Saved); }
    SSimdRandomState m_Saved{};
};

void ExpectLanes(const SSimdRandomState& state, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    EXPECT_EQ(state.m_aLanes[0], a);
    EXPECT_EQ(state.m_aLanes[1], b);
    EXPECT_EQ(state.m_aLanes[2], c);
    EXPECT_EQ(state.m_aLanes[3], d);
}

TEST(SimdRandom, TheStateIsTheSeedBeforeAnyCodeRuns) {
    ExpectLanes(g_StateSeenBeforeMain, 0x1234256Bu, 0x256B1234u, 0x34256B12u, 0xBABE0ABEu);
}

TEST_F(SimdRandomTest, TheFirstDrawsAreTheSameOnEveryRun) {
    StoreSimdRandomState(kSimdRandomSeed);
    // Lane 0: 0x1234256B + (0x256B0000 | 0x256B) + 1.
    ExpectLanes(SimdRandomNext(), 0x379F4AD7u, 0x379F465Bu, 0x9F3825D3u, 0xC57C1CF6u);
    ExpectLanes(LoadSimdRandomState(), 0x379F4AD7u, 0x379F465Bu, 0x9F3825D3u, 0xC57C1CF6u);
    ExpectLanes(SimdRandomNext(), 0x82768277u, 0x7DFAE595u, 0xC50BEB52u, 0xE2725499u);
}

TEST_F(SimdRandomTest, ADrawYieldsTheNewLanesTimesTwoToTheMinus31) {
    StoreSimdRandomState(kSimdRandomSeed);
    const float4 values = SimdRandom();
    EXPECT_FLOAT_EQ(values.x, float(int32_t(0x379F4AD7u)) / 2147483648.0f);
    EXPECT_FLOAT_EQ(values.y, float(int32_t(0x379F465Bu)) / 2147483648.0f);
    EXPECT_FLOAT_EQ(values.z, float(int32_t(0x9F3825D3u)) / 2147483648.0f); // negative lane
    EXPECT_FLOAT_EQ(values.w, float(int32_t(0xC57C1CF6u)) / 2147483648.0f);
    EXPECT_LT(values.z, 0.0f);
    // The draw stored its state: the next draw continues from it.
    ExpectLanes(LoadSimdRandomState(), 0x379F4AD7u, 0x379F465Bu, 0x9F3825D3u, 0xC57C1CF6u);
}

TEST(SimdRandom, LaneValuesLieInMinusOneToOne) {
    EXPECT_EQ(SimdRandomLaneToFloat(0x80000000u), -1.0f);
    EXPECT_EQ(SimdRandomLaneToFloat(0u), 0.0f);
    EXPECT_EQ(SimdRandomLaneToFloat(0x40000000u), 0.5f);
    EXPECT_LE(SimdRandomLaneToFloat(0x7FFFFFFFu), 1.0f);
}

TEST_F(SimdRandomTest, CallersMayStepAStateOfTheirOwnAndStoreItBack) {
    constexpr SSimdRandomState second = SimdRandomStep(SimdRandomStep(kSimdRandomSeed));
    static_assert(second.m_aLanes[0] == 0x82768277u && second.m_aLanes[3] == 0xE2725499u);
    StoreSimdRandomState(second);
    const SSimdRandomState third = SimdRandomNext();
    StoreSimdRandomState(kSimdRandomSeed);
    SimdRandomNext();
    SimdRandomNext();
    const SSimdRandomState drawnThird = SimdRandomNext();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(third.m_aLanes[i], drawnThird.m_aLanes[i]) << i;
}

TEST(SimdRandom, TheStepWrapsAroundAndMixesTheNeighbourLane) {
    const SSimdRandomState ones{{0xFFFFFFFFu, 0u, 0u, 0u}};
    const SSimdRandomState next = SimdRandomStep(ones);
    // Lane 0: 0xFFFFFFFF + 0xFFFF0000 + 1 (wraps); lane 3 takes lane 0's top half.
    ExpectLanes(next, 0xFFFF0000u, 2u, 3u, 0x0000FFFFu + 4u);
}

} // namespace
