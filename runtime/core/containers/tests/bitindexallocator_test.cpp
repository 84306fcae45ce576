#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/core/containers/ZBitIndexAllocator.h"

namespace {

TEST(ZBitIndexAllocator, InitMarksTheIndicesPastTheCountUsed) {
    ZBitIndexAllocator bits;
    bits.Init(100);
    EXPECT_EQ(bits.GetWordCount(), 2u);
    EXPECT_EQ(bits.GetWords()[1], 0x000000000FFFFFFFull) << "indices 100..127 are the low 28 bits";
    EXPECT_EQ(bits.GetUsedCount(), 0u);
    uint32_t start = 0;
    ASSERT_TRUE(bits.Allocate(36, &start, 64));
    EXPECT_EQ(start, 64u);
    EXPECT_FALSE(bits.Allocate(1, &start, 64)) << "nothing may reach index 100";
    EXPECT_FALSE(bits.Allocate(101, &start));
}

TEST(ZBitIndexAllocator, FirstFitFromTheFront) {
    ZBitIndexAllocator bits;
    bits.Init(256);
    uint32_t a = 99, b = 99, c = 99;
    ASSERT_TRUE(bits.Allocate(3, &a));
    ASSERT_TRUE(bits.Allocate(3, &b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 3u);
    EXPECT_TRUE(bits.IsUsed(5));
    EXPECT_FALSE(bits.IsUsed(6));
    // A run of 70 spans two words.
    ASSERT_TRUE(bits.Allocate(70, &c));
    EXPECT_EQ(c, 6u);
    EXPECT_TRUE(bits.IsUsed(75));
    EXPECT_FALSE(bits.IsUsed(76));
    EXPECT_EQ(bits.GetUsedCount(), 76u);
    bits.Free(b, 3);
    ASSERT_TRUE(bits.Allocate(2, &b));
    EXPECT_EQ(b, 3u);
    EXPECT_EQ(bits.GetUsedCount(), 75u);
}

TEST(ZBitIndexAllocator, LastFitFromTheEnd) {
    ZBitIndexAllocator bits;
    bits.Init(200);
    uint32_t a = 0, b = 0;
    ASSERT_TRUE(bits.AllocateFromEnd(5, &a));
    EXPECT_EQ(a, 195u);
    ASSERT_TRUE(bits.AllocateFromEnd(130, &b));
    EXPECT_EQ(b, 65u);
    EXPECT_FALSE(bits.AllocateFromEnd(66, &b));
    ASSERT_TRUE(bits.AllocateFromEnd(65, &b));
    EXPECT_EQ(b, 0u);
}

TEST(ZBitIndexAllocator, RunsFillingWholeWords) {
    struct {
        uint32_t n, length;
    } cases[] = {{64, 64}, {128, 128}, {128, 64}, {192, 100}, {64, 63}};
    for (const auto& c : cases) {
        for (bool fromEnd : {false, true}) {
            ZBitIndexAllocator bits;
            bits.Init(c.n);
            uint32_t start = 999;
            ASSERT_TRUE(fromEnd ? bits.AllocateFromEnd(c.length, &start) : bits.Allocate(c.length, &start))
                << c.n << " " << c.length << " " << fromEnd;
            EXPECT_EQ(start, fromEnd ? c.n - c.length : 0u);
        }
    }
}

TEST(ZBitIndexAllocator, RunStarts) {
    struct {
        uint64_t word;
        uint32_t n;
        uint64_t starts;
    } cases[] = {
        {0b111, 3, 0b001},          {0b1111, 3, 0b0011},        {0b11011, 2, 0b01001},
        {0b1111111, 5, 0b0000111},  {0b1110111, 3, 0b0010001},  {~0ull, 63, 0b11},
        {0xFFull << 56, 8, 1ull << 56}, {0, 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ZBitIndexAllocator::RunStarts(c.word, c.n), c.starts) << c.n;
}

TEST(ZBitIndexAllocator, GivenWordsStayTheCallers) {
    uint64_t words[3] = {1, 2, 3};
    {
        ZBitIndexAllocator bits;
        bits.Init(150, words);
        EXPECT_EQ(bits.GetWords(), words);
        EXPECT_EQ(words[0], 0u);
        EXPECT_EQ(words[2], ~0ull >> 22);
    }
    EXPECT_EQ(words[2], ~0ull >> 22); // not freed, not cleared
}

// Random allocations and frees against a plain model of first fit and last fit.
TEST(ZBitIndexAllocator, MatchesAModel) {
    std::mt19937 random(11);
    for (uint32_t n : {64u, 100u, 320u, 1000u}) {
        ZBitIndexAllocator bits;
        bits.Init(n);
        std::vector<bool> used(n, false);
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        auto modelFit = [&](uint32_t length, uint32_t from, bool fromEnd) -> int64_t {
            int64_t best = -1;
            for (uint32_t s = from; s + length <= n; ++s) {
                bool free = true;
                for (uint32_t i = s; i < s + length && free; ++i) free = !used[i];
                if (free) {
                    best = s;
                    if (!fromEnd) break;
                }
            }
            return best;
        };
        for (int step = 0; step < 3000; ++step) {
            if (!runs.empty() && random() % 3 == 0) {
                const size_t pick = random() % runs.size();
                bits.Free(runs[pick].first, runs[pick].second);
                for (uint32_t i = 0; i < runs[pick].second; ++i) used[runs[pick].first + i] = false;
                runs.erase(runs.begin() + pick);
                continue;
            }
            const uint32_t length = 1 + (random() % 4 == 0 ? random() % 150 : random() % 20);
            const bool fromEnd = random() % 2 == 0;
            const uint32_t hint = random() % 2 == 0 ? 0 : uint32_t(random() % n);
            const uint32_t from = fromEnd || length >= 64 ? 0 : hint / 64 * 64;
            const int64_t expected = modelFit(length, from, fromEnd);
            uint32_t start = 0;
            const bool ok = fromEnd ? bits.AllocateFromEnd(length, &start) : bits.Allocate(length, &start, hint);
            ASSERT_EQ(ok, expected >= 0) << n << " step " << step << " length " << length << " end " << fromEnd;
            if (!ok) continue;
            ASSERT_EQ(int64_t(start), expected) << n << " step " << step << " length " << length;
            for (uint32_t i = 0; i < length; ++i) used[start + i] = true;
            runs.push_back({start, length});
            uint32_t count = 0;
            for (bool u : used) count += u;
            ASSERT_EQ(bits.GetUsedCount(), count);
            for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(bits.IsUsed(i), used[i]) << i;
        }
    }
}

} // namespace
