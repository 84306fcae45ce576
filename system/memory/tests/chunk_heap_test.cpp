#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/os/VirtualMemory.h"
#include "system/memory/ZChunkHeap.h"

namespace {

// A heap over address space of its own, grown and shrunk through the more-core hook. Optionally
// it answers every growth from a fresh reservation, so that no two segments touch.
class HeapFixture {
public:
    explicit HeapFixture(size_t reserve = size_t(256) << 20, size_t granule = 65536, bool scattered = false)
        : m_nReserve(reserve), m_nGranule(granule), m_bScattered(scattered) {
        m_pBase = static_cast<uint8_t*>(platform::ReserveAddressSpace(reserve, granule));
        m_pEnd = m_pBase;
        Commit(RoundUp(ZChunkHeap::GetBookkeepingSize() + 4096));
        SChunkHeapHooks hooks{&MoreCore, m_bWithHook ? &FreeRange : nullptr, this};
        m_pHeap = ZChunkHeap::Create(m_pBase, size_t(m_pEnd - m_pBase), granule, hooks);
    }
    ~HeapFixture() {
        m_pHeap->Destroy();
        platform::ReleaseAddressSpace(m_pBase);
        for (uint8_t* r : m_aExtra) platform::ReleaseAddressSpace(r);
    }
    HeapFixture(const HeapFixture&) = delete;
    HeapFixture& operator=(const HeapFixture&) = delete;

    ZChunkHeap* operator->() { return m_pHeap; }
    ZChunkHeap* Heap() { return m_pHeap; }

    size_t RoundUp(size_t n) const { return (n + m_nGranule - 1) & ~(m_nGranule - 1); }
    void Commit(size_t n) {
        ASSERT_TRUE(platform::CommitPages(m_pEnd, n));
        m_pEnd += n;
    }

    static bool MoreCore(void* context, intptr_t increment, uint8_t** previousEnd) {
        auto* self = static_cast<HeapFixture*>(context);
        ++self->m_nMoreCoreCalls;
        if (self->m_bFailGrowth && increment > 0) return false;
        if (increment < 0) {
            const size_t n = size_t(-increment);
            self->m_nReleased += n;
            *previousEnd = self->m_pEnd;
            self->m_pEnd -= n;
            return platform::DecommitPages(self->m_pEnd, n);
        }
        if (self->m_bScattered && increment > 0) {
            auto* r = static_cast<uint8_t*>(platform::ReserveAddressSpace(size_t(increment) * 4, self->m_nGranule));
            if (r == nullptr || !platform::CommitPages(r, size_t(increment))) return false;
            self->m_aExtra.push_back(r);
            *previousEnd = r;
            return true;
        }
        if (size_t(self->m_pEnd - self->m_pBase) + size_t(increment) > self->m_nReserve) return false;
        *previousEnd = self->m_pEnd;
        if (!platform::CommitPages(self->m_pEnd, size_t(increment))) return false;
        self->m_pEnd += increment;
        return true;
    }
    static void FreeRange(void* context, void*, size_t size) {
        auto* self = static_cast<HeapFixture*>(context);
        ++self->m_nFreeRanges;
        self->m_nLastFreeRange = size;
    }

    size_t m_nReserve;
    size_t m_nGranule;
    bool m_bScattered;
    bool m_bWithHook = false;
    bool m_bFailGrowth = false;
    uint8_t* m_pBase = nullptr;
    uint8_t* m_pEnd = nullptr;
    ZChunkHeap* m_pHeap = nullptr;
    std::vector<uint8_t*> m_aExtra;
    int m_nMoreCoreCalls = 0;
    size_t m_nReleased = 0;
    int m_nFreeRanges = 0;
    size_t m_nLastFreeRange = 0;
};

void ExpectValid(ZChunkHeap* heap) {
    const SChunkHeapCheck check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
}

void Fill(void* block, size_t size, uint8_t seed) {
    auto* p = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) p[i] = uint8_t(seed + i * 7);
}
bool Holds(const void* block, size_t size, uint8_t seed) {
    const auto* p = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        if (p[i] != uint8_t(seed + i * 7)) return false;
    return true;
}

TEST(ChunkHeap, UsableSizeFollowsTheChunkHeader) {
    HeapFixture heap;
    const struct {
        size_t request, usable;
    } cases[] = {{0, 24}, {1, 24}, {24, 24}, {25, 40}, {40, 40}, {41, 56}, {1016, 1016}, {1017, 1032}, {5000, 5000}, {5001, 5016}};
    for (const auto& c : cases) {
        void* p = heap->Allocate(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(ZChunkHeap::UsableSize(p), c.usable) << "request " << c.request;
        heap->Free(p);
    }
    EXPECT_EQ(ZChunkHeap::UsableSize(nullptr), 0u);
}

TEST(ChunkHeap, FreedNeighboursCoalesceBackIntoTheTop) {
    HeapFixture heap;
    // Larger than the thread caches take, so every free reaches the heap at once.
    void* a = heap->Allocate(4000);
    void* b = heap->Allocate(4000);
    void* c = heap->Allocate(4000);
    void* fence = heap->Allocate(4000);
    heap->Free(a);
    heap->Free(c);
    SChunkHeapCheck check = heap->Check();
    ASSERT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nFreeChunks, 2u);
    heap->Free(b); // joins both neighbours
    check = heap->Check();
    ASSERT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nFreeChunks, 1u);
    EXPECT_EQ(check.m_nFreeBytes, 3u * 4016);
    heap->Free(fence); // the last block: everything is top again
    check = heap->Check();
    EXPECT_EQ(check.m_nFreeChunks, 0u);
    EXPECT_EQ(check.m_nUsedChunks, 0u);
}

TEST(ChunkHeap, AFreedChunkIsReusedForALaterRequestThatFits) {
    HeapFixture heap;
    void* a = heap->Allocate(10000);
    void* keep = heap->Allocate(100000);
    heap->Free(a);
    void* b = heap->Allocate(9000); // fits into a's chunk: no new memory
    EXPECT_EQ(b, a);
    heap->Free(b);
    heap->Free(keep);
}

TEST(ChunkHeap, AlignedBlocksAreAlignedAndLeaveTheHeapValid) {
    HeapFixture heap;
    std::vector<void*> blocks;
    for (size_t alignment : {32u, 64u, 128u, 256u, 4096u, 65536u}) {
        for (size_t size : {1u, 17u, 100u, 1000u, 70000u}) {
            void* p = heap->AllocateAligned(size, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << size << " " << alignment;
            EXPECT_GE(ZChunkHeap::UsableSize(p), size);
            Fill(p, size, uint8_t(size));
            blocks.push_back(p);
        }
    }
    ExpectValid(heap.Heap());
    for (void* p : blocks) heap->Free(p);
    heap->FlushThreadCache();
    const SChunkHeapCheck check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nUsedChunks, 0u);
}

TEST(ChunkHeap, ReallocationGrowsInPlaceShrinksAndMovesKeepingTheContents) {
    HeapFixture heap;
    auto* p = static_cast<uint8_t*>(heap->Allocate(2000));
    Fill(p, 2000, 3);
    // The block borders the top: it grows where it is.
    auto* q = static_cast<uint8_t*>(heap->ReallocateAligned(p, 50000, 16));
    EXPECT_EQ(q, p);
    EXPECT_TRUE(Holds(q, 2000, 3));
    EXPECT_GE(ZChunkHeap::UsableSize(q), 50000u);
    // Shrinking keeps the address and gives the tail back.
    q = static_cast<uint8_t*>(heap->ReallocateAligned(q, 1500, 16));
    EXPECT_EQ(q, p);
    EXPECT_EQ(ZChunkHeap::UsableSize(q), 1512u);
    // A neighbour in the way: the block moves.
    void* wall = heap->Allocate(5000);
    auto* r = static_cast<uint8_t*>(heap->ReallocateAligned(q, 200000, 16));
    EXPECT_NE(r, q);
    EXPECT_TRUE(Holds(r, 1500, 3));
    // A new alignment the block does not have moves it too.
    auto* s = static_cast<uint8_t*>(heap->ReallocateAligned(r, 200000, 8192));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 8192, 0u);
    EXPECT_TRUE(Holds(s, 1500, 3));
    // Null reallocates as an allocation.
    void* t = heap->ReallocateAligned(nullptr, 10, 16);
    EXPECT_NE(t, nullptr);
    heap->Free(t);
    heap->Free(s);
    heap->Free(wall);
    ExpectValid(heap.Heap());
}

TEST(ChunkHeap, GrowingIntoAFreeNeighbour) {
    HeapFixture heap;
    void* a = heap->Allocate(3000);
    void* b = heap->Allocate(3000);
    void* wall = heap->Allocate(3000);
    heap->Free(b);
    EXPECT_EQ(heap->ReallocateAligned(a, 5000, 16), a);
    ExpectValid(heap.Heap());
    heap->Free(a);
    heap->Free(wall);
}

TEST(ChunkHeap, RandomWorkKeepsContentsAndInvariants) {
    HeapFixture heap;
    std::mt19937 random(12345);
    struct SLive {
        void* block;
        size_t size;
        uint8_t seed;
    };
    std::vector<SLive> live;
    for (int step = 0; step < 40000; ++step) {
        const uint32_t action = random() % 10;
        if (action < 5 || live.empty()) {
            const size_t size = random() % 4 == 0 ? random() % 70000 : random() % 600;
            void* p = random() % 8 == 0 ? heap->AllocateAligned(size, size_t(32) << (random() % 6)) : heap->Allocate(size);
            ASSERT_NE(p, nullptr);
            const uint8_t seed = uint8_t(random());
            Fill(p, size, seed);
            live.push_back({p, size, seed});
        } else if (action < 8) {
            const size_t i = random() % live.size();
            ASSERT_TRUE(Holds(live[i].block, live[i].size, live[i].seed)) << "step " << step;
            heap->Free(live[i].block);
            live[i] = live.back();
            live.pop_back();
        } else {
            const size_t i = random() % live.size();
            const size_t size = random() % 3 == 0 ? random() % 100000 : random() % 800;
            void* p = heap->ReallocateAligned(live[i].block, size, 16);
            ASSERT_NE(p, nullptr);
            const size_t kept = size < live[i].size ? size : live[i].size;
            ASSERT_TRUE(Holds(p, kept, live[i].seed)) << "step " << step;
            Fill(p, size, live[i].seed);
            live[i] = {p, size, live[i].seed};
        }
        if (step % 5000 == 0) ExpectValid(heap.Heap());
    }
    for (const SLive& l : live) heap->Free(l.block);
    heap->FlushThreadCache();
    const SChunkHeapCheck check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nUsedChunks, 0u);
    EXPECT_EQ(heap->GetUsedBytes(), 0);
    EXPECT_EQ(heap->GetAllocationCount(), heap->GetFreeCount());
}

TEST(ChunkHeap, SegmentsThatDoNotTouchAreClosedAndStillUsable) {
    HeapFixture heap(size_t(1) << 20, 65536, /*scattered=*/true);
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) {
        void* p = heap->Allocate(50000);
        ASSERT_NE(p, nullptr);
        Fill(p, 50000, uint8_t(i));
        blocks.push_back(p);
    }
    SChunkHeapCheck check = heap->Check();
    ASSERT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_GT(check.m_nSegments, 10u);
    for (size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(Holds(blocks[i], 50000, uint8_t(i)));
    for (size_t i = 0; i < blocks.size(); i += 2) heap->Free(blocks[i]);
    // The rests of closed segments are found again.
    for (size_t i = 0; i < blocks.size(); i += 2) blocks[i] = heap->Allocate(40000);
    check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    for (void* p : blocks) heap->Free(p);
    check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nUsedChunks, 0u);
}

TEST(ChunkHeap, ALargeFreedTopIsGivenBackAndFootprintFollows) {
    HeapFixture heap;
    const size_t before = heap->GetFootprint();
    void* big = heap->Allocate(size_t(8) << 20);
    EXPECT_GE(heap->GetFootprint(), before + (size_t(8) << 20));
    heap->Free(big);
    EXPECT_GT(heap.m_nReleased, size_t(7) << 20);
    EXPECT_LE(heap->GetFootprint(), before + ZChunkHeap::kTrimKeep + 65536);
    ExpectValid(heap.Heap());
}

TEST(ChunkHeap, FailedGrowthAnswersNullAndRequestsPastTheLimitAreRefused) {
    HeapFixture heap;
    heap.m_bFailGrowth = true;
    EXPECT_EQ(heap->Allocate(size_t(1) << 20), nullptr);
    EXPECT_EQ(heap->AllocateAligned(size_t(1) << 20, 4096), nullptr);
    heap.m_bFailGrowth = false;
    const int calls = heap.m_nMoreCoreCalls;
    EXPECT_EQ(heap->Allocate(ZChunkHeap::kMaxRequest + 1), nullptr);
    EXPECT_EQ(heap->Allocate(~size_t(0)), nullptr);
    EXPECT_EQ(heap.m_nMoreCoreCalls, calls);
    ExpectValid(heap.Heap());
}

TEST(ChunkHeap, UsedBytesCountChunkSizes) {
    HeapFixture heap;
    void* a = heap->Allocate(1);    // 32-byte chunk
    void* b = heap->Allocate(100);  // 112
    void* c = heap->Allocate(5000); // 5008
    EXPECT_EQ(heap->GetUsedBytes(), 32 + 112 + 5008);
    EXPECT_EQ(heap->GetAllocationCount(), 3u);
    heap->Free(b);
    EXPECT_EQ(heap->GetUsedBytes(), 32 + 5008);
    heap->Free(a);
    heap->Free(c);
    EXPECT_EQ(heap->GetUsedBytes(), 0);
    EXPECT_EQ(heap->GetFreeCount(), 3u);
}

// A thread cache refills a list from one run of chunks. When the only chunk that fits the run
// is 16 bytes longer (too little to split off), every chunk the list hands out must still have
// the list's size: the allocation fast path counts used bytes by the list, not by the head.
TEST(ChunkHeap, ARefillFromASlightlyLongerRunCachesOnlyChunksOfTheListsSize) {
    HeapFixture heap;
    // 64-byte chunks are refilled 64 at a time: a 4096-byte run. Leave a free 4112-byte chunk.
    void* run = heap->Allocate(4104);
    void* wall = heap->Allocate(5000);
    const int64_t wallBytes = heap->GetUsedBytes() - 4112;
    heap->Free(run);
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) {
        blocks.push_back(heap->Allocate(48));
        EXPECT_EQ(ZChunkHeap::UsableSize(blocks.back()), 56u) << i;
    }
    EXPECT_EQ(heap->GetUsedBytes(), wallBytes + 200 * 64);
    ExpectValid(heap.Heap());
    for (void* p : blocks) heap->Free(p);
    heap->Free(wall);
    EXPECT_EQ(heap->GetUsedBytes(), 0);
    heap->FlushThreadCache();
    const SChunkHeapCheck check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nUsedChunks, 0u);
}

TEST(ChunkHeap, TheFreeRangeHookSeesCoalescedRanges) {
    HeapFixture heap(size_t(64) << 20, 65536);
    // Rebuild with the hook bound.
    heap->Destroy();
    heap.m_bWithHook = true;
    SChunkHeapHooks hooks{&HeapFixture::MoreCore, &HeapFixture::FreeRange, &heap};
    heap.m_pHeap = ZChunkHeap::Create(heap.m_pBase, size_t(heap.m_pEnd - heap.m_pBase), 65536, hooks);
    void* a = heap->Allocate(3000);
    void* b = heap->Allocate(3000);
    void* wall = heap->Allocate(3000);
    heap->Free(a);
    EXPECT_EQ(heap.m_nFreeRanges, 1);
    EXPECT_EQ(heap.m_nLastFreeRange, 3008u);
    heap->Free(b);
    EXPECT_EQ(heap.m_nFreeRanges, 2);
    EXPECT_EQ(heap.m_nLastFreeRange, 6016u);
    heap->Free(wall);
}

TEST(ChunkHeap, ThreadsThatEndGiveTheirCachedChunksBack) {
    HeapFixture heap;
    std::thread worker([&heap] {
        std::vector<void*> blocks;
        for (int i = 0; i < 2000; ++i) blocks.push_back(heap->Allocate(16 + i % 500));
        for (void* p : blocks) heap->Free(p);
    });
    worker.join();
    const SChunkHeapCheck check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nUsedChunks, 0u);
    EXPECT_EQ(heap->GetUsedBytes(), 0);
    EXPECT_EQ(heap->GetAllocationCount(), 2000u);
}

TEST(ChunkHeap, BlocksFreedOnAnotherThreadAreReused) {
    HeapFixture heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) blocks.push_back(heap->Allocate(64));
    std::thread([&] {
        for (void* p : blocks) heap->Free(p);
    }).join();
    EXPECT_EQ(heap->GetUsedBytes(), 0);
    heap->FlushThreadCache(); // what this thread's cache still holds from its last refill
    const SChunkHeapCheck check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nUsedChunks, 0u);
}

TEST(ChunkHeap, ThreadsWorkInArenasOfTheirOwnAndBlocksGoBackToTheirArena) {
    HeapFixture heap;
    constexpr int kThreads = 4;
    std::vector<void*> blocks(kThreads * 3);
    std::vector<int> arenas(kThreads);
    std::atomic<int> arrived{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            blocks[t * 3] = heap->Allocate(5000);             // from the arena directly
            blocks[t * 3 + 1] = heap->Allocate(100);          // through the thread's cache
            blocks[t * 3 + 2] = heap->AllocateAligned(300, 256);
            arenas[t] = ZChunkHeap::GetArenaIndex(blocks[t * 3]);
            for (int k = 1; k < 3; ++k) EXPECT_EQ(ZChunkHeap::GetArenaIndex(blocks[t * 3 + k]), arenas[t]);
            ++arrived;
            while (arrived.load() < kThreads) std::this_thread::yield(); // all alive at once
        });
    for (std::thread& t : threads) t.join();
    std::vector<int> sorted = arenas;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "two threads shared an arena";
    for (void* p : blocks) heap->Free(p); // on another thread than the one that allocated
    heap->FlushThreadCache();
    const SChunkHeapCheck check = heap->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    EXPECT_EQ(check.m_nUsedChunks, 0u);
    EXPECT_EQ(heap->GetUsedBytes(), 0);
}

TEST(ChunkHeap, MoreThanFourHeapsOnOneThread) {
    std::vector<std::unique_ptr<HeapFixture>> heaps;
    for (int i = 0; i < 7; ++i) heaps.push_back(std::make_unique<HeapFixture>(size_t(16) << 20));
    std::vector<std::pair<HeapFixture*, void*>> blocks;
    for (int round = 0; round < 50; ++round)
        for (auto& h : heaps) blocks.push_back({h.get(), (*h)->Allocate(48)});
    for (auto& [h, p] : blocks) (*h)->Free(p);
    for (auto& h : heaps) {
        (*h)->FlushThreadCache();
        const SChunkHeapCheck check = (*h)->Check();
        EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
        EXPECT_EQ(check.m_nUsedChunks, 0u);
        EXPECT_EQ((*h)->GetUsedBytes(), 0);
    }
}

using ChunkHeapDeathTest = testing::Test;

TEST_F(ChunkHeapDeathTest, SecondFreeStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            HeapFixture heap;
            void* small = heap->Allocate(40);
            heap->Free(small);
            heap->Free(small); // still in the thread's cache
        },
        "second free of a block");
    EXPECT_DEATH(
        {
            HeapFixture heap;
            void* large = heap->Allocate(5000);
            void* wall = heap->Allocate(5000);
            heap->Free(large);
            heap->Free(large);
            heap->Free(wall);
        },
        "not in use");
}

} // namespace
