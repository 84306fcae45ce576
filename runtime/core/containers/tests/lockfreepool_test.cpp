#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/containers/LockFreePool.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace {

// Pools reserve through the memory manager's second page allocator, which start-up installs;
// the tests install one of their own and put the previous one back afterwards.
class LockFreePoolTest : public testing::Test {
protected:
    void SetUp() override {
        m_pPrevious = GetMemoryManager()->m_pSecondPageAllocator;
        GetMemoryManager()->m_pSecondPageAllocator = &m_pages;
    }
    void TearDown() override {
        m_pool.Reset();
        GetMemoryManager()->m_pSecondPageAllocator = m_pPrevious;
    }

    std::vector<uint32_t> FreeList() {
        uint32_t count = 12345;
        uint32_t* numbers = m_pool.ListFreeBlocks(&count);
        std::vector<uint32_t> list(numbers, numbers + (numbers != nullptr ? count : 0));
        if (numbers == nullptr) {
            EXPECT_EQ(count, 0u);
        }
        MemFree(numbers);
        return list;
    }

    ZPageAllocator_WindowsBase<16> m_pages;
    IPageAllocator* m_pPrevious = nullptr;
    LockFreePool m_pool;
};

TEST_F(LockFreePoolTest, InitReservesTheWholeRangeAndCommitsNothing) {
    ASSERT_TRUE(m_pool.Init(10, 100000, 4));
    EXPECT_EQ(m_pool.GetBlockSize(), 12u); // rounded up to a multiple of 4
    EXPECT_EQ(m_pool.GetRange().m_nReserved, 1245184u); // 1,200,000 rounded up to 64 KiB
    EXPECT_EQ(m_pool.GetRange().m_nCommitted, 0u);
    EXPECT_EQ(FreeList(), std::vector<uint32_t>{});
}

TEST_F(LockFreePoolTest, GrowthStepOfFourHandsOutTheFirstAndKeepsThree) {
    ASSERT_TRUE(m_pool.Init(16, 1000, 4));
    void* block = m_pool.Allocate();
    EXPECT_EQ(block, m_pool.GetBase());
    EXPECT_EQ(m_pool.GetRange().m_nCommitted, 65536u);
    EXPECT_EQ(FreeList(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(LockFreePoolTest, AReturnedBlockIsTheNextHandedOut) {
    ASSERT_TRUE(m_pool.Init(32, 1000, 8));
    void* a = m_pool.Allocate();
    void* b = m_pool.Allocate();
    m_pool.Free(a);
    EXPECT_EQ(m_pool.Allocate(), a);
    m_pool.Free(b);
    m_pool.Free(a);
    EXPECT_EQ(m_pool.Allocate(), a);
    EXPECT_EQ(m_pool.Allocate(), b);
}

TEST_F(LockFreePoolTest, AFullPoolReturnsNullAndCallersFallBack) {
    platform::DebugOutputCapture capture;
    // 16 KiB blocks: the 64 KiB reservation holds exactly four, reached by a step of 3 and then 1.
    ASSERT_TRUE(m_pool.Init(16384, 4, 3));
    std::set<void*> blocks;
    for (int i = 0; i < 4; ++i) {
        void* block = m_pool.Allocate();
        ASSERT_NE(block, nullptr) << i;
        std::memset(block, 0xAB, 16384); // committed and writable
        blocks.insert(block);
    }
    EXPECT_EQ(blocks.size(), 4u);
    EXPECT_EQ(m_pool.Allocate(), nullptr);
    EXPECT_EQ(m_pool.Allocate(), nullptr);
    EXPECT_NE(capture.Text().find("is full"), std::string::npos) << capture.Text();
    EXPECT_EQ(m_pool.GetRange().m_nCommitted, 65536u);

    // A caller's fallback block goes back to the default allocator through the pool's Free.
    ZScopedCountingAllocator counter;
    void* fallback = MemAlloc(16384);
    m_pool.Free(fallback);
    EXPECT_EQ(counter->m_nFrees, 1);

    void* some = *blocks.begin();
    m_pool.Free(some);
    EXPECT_EQ(m_pool.Allocate(), some);
}

TEST_F(LockFreePoolTest, InitFailsClearly) {
    platform::DebugOutputCapture capture;
    EXPECT_FALSE(m_pool.Init(0, 10, 1));
    EXPECT_FALSE(m_pool.Init(8, 0, 1));
    EXPECT_FALSE(m_pool.Init(1u << 20, 1u << 13, 16)) << "8 GiB is beyond the pool's limit";
    GetMemoryManager()->m_pSecondPageAllocator = nullptr;
    EXPECT_FALSE(m_pool.Init(8, 10, 1));
    EXPECT_NE(capture.Text().find("no page allocator"), std::string::npos);
    // A pool that never initialised hands out nothing and never touches memory.
    EXPECT_EQ(m_pool.Allocate(), nullptr);
    GetMemoryManager()->m_pSecondPageAllocator = &m_pages;
    ASSERT_TRUE(m_pool.Init(8, 10, 1));
    EXPECT_FALSE(m_pool.Init(8, 10, 1)) << "already initialised";
}

TEST_F(LockFreePoolTest, ResetReleasesEverythingAndThePoolCanStartAgain) {
    ASSERT_TRUE(m_pool.Init(64, 5000, 2000));
    for (int i = 0; i < 3000; ++i) ASSERT_NE(m_pool.Allocate(), nullptr);
    EXPECT_EQ(m_pool.GetRange().m_nCommitted, 4u * 65536u);
    m_pool.Reset();
    EXPECT_EQ(m_pool.GetBase(), nullptr);
    EXPECT_EQ(m_pool.GetBlockSize(), 0u);
    EXPECT_EQ(m_pool.GetRange().m_nCommitted, 0u);
    EXPECT_EQ(m_pool.GetRange().m_nReserved, 0u);
    EXPECT_EQ(m_pool.Allocate(), nullptr);
    EXPECT_EQ(FreeList(), std::vector<uint32_t>{});

    ASSERT_TRUE(m_pool.Init(8, 100, 10));
    void* block = m_pool.Allocate();
    EXPECT_EQ(block, m_pool.GetBase());
    EXPECT_EQ(*static_cast<uint32_t*>(block), 2u) << "fresh pages, linked to the next new block";
}

// Many threads take, fill, check and return blocks at once, while the pool grows and, with a
// small maximum, runs full. No block may ever be held by two threads.
TEST_F(LockFreePoolTest, ManyThreadsNeverShareABlock) {
    struct {
        uint32_t blockSize, maxBlocks;
        bool runsFull; // eight threads hold up to 312 blocks at once
    } cases[] = {{64, 100000, false}, {1024, 64, true}};
    for (const auto& c : cases) {
        const uint32_t kBlockSize = c.blockSize;
        const uint32_t maxBlocks = c.maxBlocks;
        ASSERT_TRUE(m_pool.Init(kBlockSize, maxBlocks, 16));
        const uint32_t capacity = m_pool.GetRange().m_nReserved / kBlockSize;
        std::vector<std::atomic<uint8_t>> owned(capacity);
        std::atomic<int> duplicates{0}, corrupted{0}, fallbacks{0};

        const int threads = 8;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                std::vector<uint64_t*> held;
                for (int round = 0; round < 4000; ++round) {
                    const size_t want = size_t(round * 7 + t) % 40;
                    while (held.size() < want) {
                        auto* block = static_cast<uint64_t*>(m_pool.Allocate());
                        if (block == nullptr) {
                            ++fallbacks;
                            block = static_cast<uint64_t*>(MemAlloc(kBlockSize));
                        } else if (owned[(reinterpret_cast<uint8_t*>(block) - m_pool.GetBase()) / kBlockSize]
                                       .exchange(1) != 0) {
                            ++duplicates;
                        }
                        const uint64_t mark = (uint64_t(t) << 32) | uint64_t(held.size());
                        for (uint32_t w = 0; w < kBlockSize / 8; ++w) block[w] = mark;
                        held.push_back(block);
                    }
                    while (held.size() > want / 2) {
                        uint64_t* block = held.back();
                        held.pop_back();
                        const uint64_t mark = (uint64_t(t) << 32) | uint64_t(held.size());
                        for (uint32_t w = 0; w < kBlockSize / 8; ++w) {
                            if (block[w] != mark) ++corrupted;
                        }
                        if (m_pool.Owns(block)) {
                            owned[(reinterpret_cast<uint8_t*>(block) - m_pool.GetBase()) / kBlockSize].store(0);
                        }
                        m_pool.Free(block);
                    }
                }
                for (uint64_t* block : held) {
                    if (m_pool.Owns(block)) {
                        owned[(reinterpret_cast<uint8_t*>(block) - m_pool.GetBase()) / kBlockSize].store(0);
                    }
                    m_pool.Free(block);
                }
            });
        }
        for (auto& worker : workers) worker.join();

        EXPECT_EQ(duplicates, 0) << maxBlocks;
        EXPECT_EQ(corrupted, 0) << maxBlocks;
        if (c.runsFull) {
            EXPECT_GT(fallbacks, 0);
        } else {
            EXPECT_EQ(fallbacks, 0);
        }
        // Every block came back: the free list holds each handed-out block exactly once.
        const std::vector<uint32_t> list = FreeList();
        EXPECT_EQ(list.size(), m_pool.GetHandedOutBytes() / kBlockSize);
        EXPECT_EQ(std::set<uint32_t>(list.begin(), list.end()).size(), list.size());
        m_pool.Reset();
    }
}

} // namespace
