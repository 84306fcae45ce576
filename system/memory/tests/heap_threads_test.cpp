#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "runtime/core/memory/MemoryManager.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"
#include "system/memory/ZAllocator_Segmented.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace {

// Many threads allocating and freeing through the memory manager's default heap, and through a
// heap of their own kind; blocks change hands between threads. Meant to run under
// ThreadSanitizer too.
class HeapThreads : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heap.Initialize(m_pages.get()));
        SMemoryManager* record = GetMemoryManager();
        m_saved = *record;
        record->m_pPageAllocator = m_pages.get();
        record->m_pSecondPageAllocator = m_pages.get();
        record->m_pDefaultAllocator = &m_heap;
        m_pOther = std::make_unique<ZAllocator_DLMalloc_Virtual>(m_pages.get(), size_t(1) << 30);
        const SSegmentDescriptor segments[] = {{"small", size_t(256) << 20, 0, 128}, {"large", size_t(1) << 30, 129, 8192}};
        m_pSegmented = std::make_unique<ZAllocator_Segmented>(m_pages.get(), segments, 2);
    }
    void TearDown() override {
        m_pSegmented.reset();
        m_pOther.reset();
        *GetMemoryManager() = m_saved;
    }

    std::unique_ptr<ZPageAllocator_WindowsBase<16>> m_pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual_Fragmented m_heap;
    std::unique_ptr<ZAllocator_DLMalloc_Virtual> m_pOther;
    std::unique_ptr<ZAllocator_Segmented> m_pSegmented;
    SMemoryManager m_saved{};
};

struct SBlock {
    uint8_t* m_pData;
    size_t m_nSize;
    uint8_t m_nSeed;
    IAllocator* m_pOwner;
};

TEST_F(HeapThreads, ManyThreadsAllocateAndFreeWithoutRacesAndOwnersAreFound) {
    constexpr int kThreads = 8;
    constexpr int kSteps = 20000;
    std::mutex exchangeLock;
    std::vector<SBlock> exchange; // blocks handed from one thread to another
    std::atomic<int> wrongOwners{0}, damaged{0};

    auto worker = [&](int id) {
        std::mt19937 random(uint32_t(id) * 7919u + 1);
        std::vector<SBlock> mine;
        auto release = [&](const SBlock& b) {
            for (size_t i = 0; i < b.m_nSize; i += 61)
                if (b.m_pData[i] != uint8_t(b.m_nSeed + i)) ++damaged;
            if (m_pages->FindOwner(b.m_pData) != b.m_pOwner) ++wrongOwners;
            if (random() % 2 == 0) MemFreeAny(b.m_pData);
            else b.m_pOwner->Free(b.m_pData);
        };
        for (int step = 0; step < kSteps; ++step) {
            const uint32_t r = random() % 16;
            if (r < 8 || mine.empty()) {
                const size_t size = random() % 8 == 0 ? 1024 + random() % 30000 : 1 + random() % 400;
                SBlock b{nullptr, size, uint8_t(random()), nullptr};
                const uint32_t which = random() % 8;
                if (which < 5) {
                    b.m_pData = static_cast<uint8_t*>(random() % 4 == 0 ? MemAllocAligned(size, 64) : MemAlloc(size));
                    b.m_pOwner = &m_heap;
                } else if (which < 7) {
                    b.m_pData = static_cast<uint8_t*>(m_pOther->Allocate(size, &g_ZeroAllocationTag, 0));
                    b.m_pOwner = m_pOther.get();
                } else {
                    b.m_pData = static_cast<uint8_t*>(m_pSegmented->Allocate(size, &g_ZeroAllocationTag, 0));
                    b.m_pOwner = &m_pSegmented->GetHeap(size <= 128 ? 0 : 1);
                    if (size > 8192) b.m_pOwner = &m_heap; // past every segment: the default heap
                }
                for (size_t i = 0; i < size; i += 61) b.m_pData[i] = uint8_t(b.m_nSeed + i);
                if (m_pages->FindOwner(b.m_pData) != b.m_pOwner) ++wrongOwners;
                mine.push_back(b);
            } else if (r < 12) {
                const size_t i = random() % mine.size();
                release(mine[i]);
                mine[i] = mine.back();
                mine.pop_back();
            } else if (r < 14) {
                // Hand a block to whichever thread picks it up next.
                const size_t i = random() % mine.size();
                std::lock_guard<std::mutex> guard(exchangeLock);
                exchange.push_back(mine[i]);
                mine[i] = mine.back();
                mine.pop_back();
            } else {
                SBlock b{};
                {
                    std::lock_guard<std::mutex> guard(exchangeLock);
                    if (exchange.empty()) continue;
                    b = exchange.back();
                    exchange.pop_back();
                }
                if (b.m_pOwner == &m_heap && random() % 2 == 0) {
                    // Reallocation on a thread other than the one that allocated.
                    const size_t size = 1 + random() % 2000;
                    const size_t kept = size < b.m_nSize ? size : b.m_nSize;
                    auto* p = static_cast<uint8_t*>(m_heap.Reallocate(b.m_pData, size, &g_ZeroAllocationTag, 0));
                    for (size_t i = 0; i < kept; i += 61)
                        if (p[i] != uint8_t(b.m_nSeed + i)) ++damaged;
                    for (size_t i = 0; i < size; i += 61) p[i] = uint8_t(b.m_nSeed + i);
                    b.m_pData = p;
                    b.m_nSize = size;
                }
                release(b);
            }
        }
        for (const SBlock& b : mine) release(b);
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
    for (std::thread& t : threads) t.join();
    for (const SBlock& b : exchange) b.m_pOwner->Free(b.m_pData);

    EXPECT_EQ(wrongOwners.load(), 0);
    EXPECT_EQ(damaged.load(), 0);
    // Every thread has ended, so every cached block is back in its heap.
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
    EXPECT_EQ(m_pOther->GetUsedSize(), 0u);
    EXPECT_EQ(m_pSegmented->GetUsedSize(), 0u);
    EXPECT_EQ(m_heap.GetAllocationCount(), m_heap.GetFreeCount());
    for (ZAllocatorDL* heap : {static_cast<ZAllocatorDL*>(&m_heap), static_cast<ZAllocatorDL*>(m_pOther.get())}) {
        heap->GetHeap()->FlushThreadCache(); // this thread freed the blocks left in the exchange
        const SChunkHeapCheck check = heap->GetHeap()->Check();
        EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
        EXPECT_EQ(check.m_nUsedChunks, 0u);
    }
}

TEST_F(HeapThreads, OwnerLookupWhileHeapsComeAndGo) {
    // Readers look blocks up while other heaps register and unregister their ranges.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    void* block = m_heap.Allocate(100, &g_ZeroAllocationTag, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed))
                if (m_pages->FindOwner(block) != &m_heap) ++wrong;
        });
    for (int i = 0; i < 200; ++i) {
        ZAllocator_DLMalloc_Virtual transient(m_pages.get(), size_t(1) << 20);
        void* p = transient.Allocate(64, &g_ZeroAllocationTag, 0);
        if (m_pages->FindOwner(p) != &transient) ++wrong;
        transient.Free(p);
    }
    stop = true;
    for (std::thread& t : readers) t.join();
    m_heap.Free(block);
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
