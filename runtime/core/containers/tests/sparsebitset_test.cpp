#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/containers/ZBitArray.h"
#include "runtime/core/containers/ZSparseBitSet.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"

namespace {

std::vector<uint32_t> Bits(const ZSparseBitSet& set) {
    std::vector<uint32_t> bits;
    for (uint32_t bit : set) bits.push_back(bit);
    return bits;
}

TEST(ZSparseBitSet, ResizeRoundsUpAndKeepsStorage) {
    ZScopedCountingAllocator counter;
    ZSparseBitSet set;
    EXPECT_EQ(set.Capacity(), 0u);
    EXPECT_EQ(Bits(set), std::vector<uint32_t>{});
    set.Resize(1);
    EXPECT_EQ(set.Capacity(), 128u);
    EXPECT_EQ(counter->m_nLastAlignment, 16u);
    set.Resize(8192);
    EXPECT_EQ(set.GetBlockCount(), 64u);
    const int64_t allocations = counter->m_nAllocations;
    set.Resize(0);
    EXPECT_EQ(set.Capacity(), 0u);
    EXPECT_EQ(set.GetAllocatedCapacity(), 8192u);
    set.Resize(5000);
    set.Resize(8192);
    EXPECT_EQ(counter->m_nAllocations, allocations) << "smaller or equal capacities reuse the storage";
    set.Set(8191);
    EXPECT_EQ(Bits(set), std::vector<uint32_t>{8191});
}

TEST(ZSparseBitSet, ResizeClearsAndBlocksStartZeroed) {
    ZSparseBitSet set;
    set.Resize(256);
    for (uint32_t i = 0; i < 256; ++i) set.Set(i);
    EXPECT_EQ(set.Count(), 256u);
    set.Resize(256); // clears only the mask: the old words are still in the storage
    EXPECT_EQ(set.Count(), 0u);
    set.Set(200);
    EXPECT_EQ(Bits(set), std::vector<uint32_t>{200});
    EXPECT_FALSE(set.Test(199));
    EXPECT_FALSE(set.Test(130));
}

TEST(ZSparseBitSet, ClearingTheOnlyBitLeavesAnEmptyMarkedBlock) {
    ZSparseBitSet set;
    set.Resize(1024);
    set.Set(300);
    set.Clear(300);
    EXPECT_TRUE(set.IsBlockMarked(2));
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(set.NextSetBit(-1), 1024u);
    // The search passes the empty marked block and the unmarked ones after it.
    set.Set(900);
    EXPECT_EQ(set.NextSetBit(-1), 900u);
    EXPECT_EQ(set.FirstBlockFrom(0), 256u);
    EXPECT_EQ(set.FirstBlockFrom(260), 260u);
    EXPECT_EQ(set.FirstBlockFrom(400), 896u);
    EXPECT_EQ(set.FirstBlockFrom(1000), 1000u);
    EXPECT_EQ(set.FirstBlockFrom(1024), 1024u);
}

TEST(ZSparseBitSet, IterationVisitsExactlyTheSetBits) {
    ZSparseBitSet set;
    set.Resize(8192);
    for (uint32_t bit : {8191u, 128u, 0u, 127u, 63u, 64u}) set.Set(bit);
    EXPECT_EQ(Bits(set), (std::vector<uint32_t>{0, 63, 64, 127, 128, 8191}));
    ZSparseBitSet::Iterator it = set.begin();
    for (int i = 0; i < 6; ++i) it.Next();
    EXPECT_EQ(*it, 8192u);
    it.Next();
    EXPECT_EQ(it, set.end()) << "the end stays the end";
    EXPECT_EQ(*ZSparseBitSet::Iterator(&set, 64), 127u) << "starts above the start value";
}

TEST(ZSparseBitSet, BitsOutsideTheCapacityFailClearly) {
    platform::DebugOutputCapture capture;
    ZSparseBitSet empty;
    EXPECT_FALSE(empty.Set(0));
    EXPECT_FALSE(empty.Clear(5));
    ZSparseBitSet set;
    set.Resize(200); // capacity 256
    EXPECT_TRUE(set.Set(255));
    EXPECT_FALSE(set.Set(256));
    EXPECT_FALSE(set.Set(1u << 30));
    EXPECT_FALSE(set.Clear(300));
    EXPECT_FALSE(set.Test(256));
    EXPECT_EQ(Bits(set), std::vector<uint32_t>{255});
    EXPECT_NE(capture.Text().find("bit 256 is outside the capacity 256"), std::string::npos) << capture.Text();
}

TEST(ZSparseBitSet, ResizeKeepDropsOnlyBitsBeyondTheNewCapacity) {
    ZSparseBitSet set;
    set.Resize(1000);
    for (uint32_t bit : {5u, 383u, 384u, 999u}) set.Set(bit);
    set.ResizeKeep(300); // capacity 384
    EXPECT_EQ(set.Capacity(), 384u);
    EXPECT_EQ(Bits(set), (std::vector<uint32_t>{5, 383}));
    set.ResizeKeep(5000);
    EXPECT_EQ(set.Capacity(), 5120u);
    EXPECT_EQ(Bits(set), (std::vector<uint32_t>{5, 383}));
    set.Set(5000);
    EXPECT_EQ(set.Count(), 3u);
}

TEST(ZSparseBitSet, IntersectUnmarksBlocksThatBecomeEmpty) {
    ZSparseBitSet a, b;
    a.Resize(512);
    b.Resize(512);
    a.Set(10);
    a.Set(140);
    a.Set(300);
    b.Set(11);
    b.Set(140);
    a.Intersect(b);
    EXPECT_EQ(Bits(a), std::vector<uint32_t>{140});
    EXPECT_FALSE(a.IsBlockMarked(0));
    EXPECT_FALSE(a.IsBlockMarked(2));
    a.Set(12);
    EXPECT_EQ(Bits(a), (std::vector<uint32_t>{12, 140}));
}

TEST(ZSparseBitSet, MergingALargerSetTakesOnlyTheBlocksThatFit) {
    ZSparseBitSet small, large;
    small.Resize(256);
    large.Resize(1024);
    large.Set(3);
    large.Set(255);
    large.Set(256);
    large.Set(1000);
    small.Set(4);
    MergeMaskedEntries(small, large);
    EXPECT_EQ(Bits(small), (std::vector<uint32_t>{3, 4, 255}));
    const ZSparseBitSet* sets[] = {&large};
    ZSparseBitSet other;
    other.Resize(128);
    other.UnionMany(sets, 1);
    EXPECT_EQ(Bits(other), std::vector<uint32_t>{3});
    EXPECT_FALSE(small.Intersects(large)) << "different capacities never intersect";
}

TEST(ZSparseBitSet, OperationsOnSetsOfOtherCapacitiesStayInBounds) {
    ZSparseBitSet a, b;
    a.Resize(1024);
    b.Resize(256);
    for (uint32_t bit : {1u, 200u, 700u}) a.Set(bit);
    for (uint32_t bit : {1u, 2u}) b.Set(bit);
    ZSparseBitSet c = a;
    c.Subtract(b);
    EXPECT_EQ(Bits(c), (std::vector<uint32_t>{200, 700}));
    a.Intersect(b);
    EXPECT_EQ(Bits(a), std::vector<uint32_t>{1});
    b.Intersect(c);
    EXPECT_EQ(Bits(b), std::vector<uint32_t>{});
}

// Every operation against a plain set model, over sets sized across mask-word boundaries.
TEST(ZSparseBitSet, MatchesAModel) {
    std::mt19937 random(5);
    const uint32_t capacity = 128 * 150; // 150 blocks: three mask words
    for (int round = 0; round < 40; ++round) {
        ZSparseBitSet sets[3];
        std::set<uint32_t> models[3];
        for (int s = 0; s < 3; ++s) {
            sets[s].Resize(capacity);
            // Clustered bits, so that some blocks are full and most are empty.
            const uint32_t clusters = 1 + random() % 6;
            for (uint32_t c = 0; c < clusters; ++c) {
                const uint32_t base = random() % capacity;
                for (int i = 0; i < 60; ++i) {
                    const uint32_t bit = (base + random() % 300) % capacity;
                    sets[s].Set(bit);
                    models[s].insert(bit);
                }
            }
            for (int i = 0; i < 20; ++i) {
                auto it = models[s].begin();
                std::advance(it, random() % models[s].size());
                sets[s].Clear(*it);
                models[s].erase(it);
            }
        }
        const int op = round % 4;
        std::set<uint32_t> expected;
        if (op == 0) {
            const ZSparseBitSet* others[] = {&sets[1], &sets[2]};
            sets[0].UnionMany(others, 2);
            expected = models[0];
            expected.insert(models[1].begin(), models[1].end());
            expected.insert(models[2].begin(), models[2].end());
        } else if (op == 1) {
            sets[0].Intersect(sets[1]);
            for (uint32_t bit : models[0])
                if (models[1].count(bit)) expected.insert(bit);
        } else if (op == 2) {
            sets[0].Subtract(sets[1]);
            for (uint32_t bit : models[0])
                if (!models[1].count(bit)) expected.insert(bit);
        } else {
            ZSparseBitSet copy;
            copy = sets[1];
            MergeMaskedEntries(sets[0], copy);
            expected = models[0];
            expected.insert(models[1].begin(), models[1].end());
        }
        bool share = false;
        for (uint32_t bit : models[1]) share = share || models[2].count(bit) != 0;
        EXPECT_EQ(sets[1].Intersects(sets[2]), share) << round;
        EXPECT_EQ(Bits(sets[0]), std::vector<uint32_t>(expected.begin(), expected.end())) << "op " << op;
        EXPECT_EQ(sets[0].Count(), expected.size()) << "op " << op;
    }
}

TEST(ZBitArray, ResizeAndSetBit) {
    ZBitArray bits;
    bits.Resize(9);
    ASSERT_EQ(bits.GetBytes().Size(), 2u);
    EXPECT_EQ(bits.GetBytes()[0], 0);
    EXPECT_EQ(bits.GetBytes()[1], 0);
    EXPECT_TRUE(bits.SetBit(8, 1));
    EXPECT_EQ(bits.GetBytes()[1], 1);
    EXPECT_TRUE(bits.SetBit(3, 0x100)) << "only the low byte of the value counts";
    EXPECT_FALSE(bits.GetBit(3));
    EXPECT_TRUE(bits.SetBit(15, 1)); // inside the stored bytes, past the bit count
    bits.Resize(10);
    EXPECT_EQ(bits.GetBytes()[1], 0x81) << "shrinking keeps the bits of the last byte";
    platform::DebugOutputCapture capture;
    EXPECT_FALSE(bits.SetBit(16, 1));
    EXPECT_NE(capture.Text().find("outside"), std::string::npos);
}

TEST(ZBitArray, CopiesAndEquality) {
    ZBitArray a;
    a.Resize(20);
    a.SetBit(17, 1);
    ZBitArray b(a);
    EXPECT_EQ(a, b);
    b.Resize(21); // same bytes, different bit count
    EXPECT_NE(a, b);
    ZBitArray c;
    c = a;
    EXPECT_EQ(c, a);
    c.SetBit(0, 1);
    EXPECT_NE(c, a);
    ZBitArray moved(std::move(c));
    EXPECT_TRUE(moved.GetBit(0));
    EXPECT_EQ(c.GetBitCount(), 0u);
}

} // namespace
