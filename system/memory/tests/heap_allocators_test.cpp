#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/ZSystemAllocator.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace {

// Real pages, but reservations above a limit are refused and the owner table can be made small.
class ZLimitedPages final : public IPageAllocator {
public:
    explicit ZLimitedPages(size_t maxReserve, int32_t maxOwners = 256) : m_nMaxReserve(maxReserve), m_nMaxOwners(maxOwners) {}
    size_t GetPageSize() override { return 65536; }
    void* Reserve(size_t size, uint32_t flags) override {
        m_aRequests.push_back(size);
        return size > m_nMaxReserve ? nullptr : m_real.Reserve(size, flags);
    }
    bool Release(void* base) override {
        ++m_nReleases;
        return m_real.Release(base);
    }
    bool Commit(void* address, size_t size, uint32_t flags) override { return m_real.Commit(address, size, flags); }
    bool Decommit(void* address, size_t size) override { return m_real.Decommit(address, size); }
    bool RegisterOwner(void* base, size_t size, IAllocator* owner) override {
        if (m_real.GetOwnerCount() >= m_nMaxOwners) return false;
        return m_real.RegisterOwner(base, size, owner);
    }
    void UnregisterOwner(void* base) override { m_real.UnregisterOwner(base); }
    IAllocator* FindOwner(const void* address) override { return m_real.FindOwner(address); }

    size_t m_nMaxReserve;
    int32_t m_nMaxOwners;
    int m_nReleases = 0;
    std::vector<size_t> m_aRequests;
    ZPageAllocator_WindowsBase<16> m_real;
};

// Puts an allocator set into the memory manager for one test and restores the record after it.
class InstalledRecord {
public:
    InstalledRecord(IPageAllocator* pages, IAllocator* defaultAllocator) : m_saved(*GetMemoryManager()) {
        SMemoryManager* record = GetMemoryManager();
        record->m_pPageAllocator = pages;
        record->m_pSecondPageAllocator = pages;
        record->m_pDefaultAllocator = defaultAllocator;
    }
    ~InstalledRecord() { *GetMemoryManager() = m_saved; }

private:
    SMemoryManager m_saved;
};

TEST(DefaultHeap, OneByteBlockAnswers24AndStatisticsFollowTheBlocks) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual_Fragmented heap;
    ASSERT_TRUE(heap.Initialize(pages.get()));
    EXPECT_EQ(heap.GetDefaultAlignment(), 16u);
    EXPECT_TRUE(heap.IsThreadSafe());
    EXPECT_EQ(heap.AddRef(), -1);
    EXPECT_GE(heap.GetCommittedSize(), 65536u);

    void* one = heap.Allocate(1, &g_ZeroAllocationTag, 0);
    EXPECT_EQ(heap.GetSize(one), 24u);
    EXPECT_EQ(heap.GetSize(nullptr), 0u);
    void* big = heap.Allocate(100000, &g_ZeroAllocationTag, 0);
    EXPECT_EQ(heap.GetUsedSize(), (24u + 8) + (heap.GetSize(big) + 8));
    EXPECT_GE(heap.GetCommittedSize(), 100000u);
    heap.Free(one);
    heap.Free(big);
    heap.Free(nullptr);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), heap.GetFreeCount());
}

TEST(DefaultHeap, RefusedReservationsAreRetriedAtHalfTheSize) {
    ZLimitedPages pages(size_t(1) << 20);
    ZAllocator_DLMalloc_Virtual_Fragmented heap;
    ASSERT_TRUE(heap.Initialize(&pages));
    // 64 GiB, 32 GiB, ... down to the 1 MiB that is granted, then 1 MiB until 16 ranges exist.
    ASSERT_GE(pages.m_aRequests.size(), 17u);
    for (size_t i = 0; i < 17; ++i) EXPECT_EQ(pages.m_aRequests[i], (uint64_t(64) << 30) >> i) << i;
    EXPECT_EQ(heap.GetRangeCount(), ZAllocator_DLMalloc_Virtual_Fragmented::kMaxRanges);
    for (int32_t i = 0; i < heap.GetRangeCount(); ++i) EXPECT_EQ(heap.GetRange(i).m_nReservedSize, 1u << 20);
}

TEST(DefaultHeap, ReservingStopsWhenTheOwnerTableIsFull) {
    ZLimitedPages pages(size_t(1) << 20, 3);
    {
        ZAllocator_DLMalloc_Virtual_Fragmented heap;
        ASSERT_TRUE(heap.Initialize(&pages));
        EXPECT_EQ(heap.GetRangeCount(), 3);
        EXPECT_EQ(pages.m_nReleases, 1); // the range that could not be registered
        EXPECT_EQ(pages.m_real.GetOwnerCount(), 3);
    }
    EXPECT_EQ(pages.m_real.GetOwnerCount(), 0);
    EXPECT_EQ(pages.m_nReleases, 4);
}

TEST(DefaultHeap, NoAddressSpaceMeansNoHeap) {
    ZLimitedPages pages(0);
    ZAllocator_DLMalloc_Virtual_Fragmented heap;
    EXPECT_FALSE(heap.Initialize(&pages));
    EXPECT_FALSE(heap.IsInitialized());
    EXPECT_EQ(pages.m_real.GetOwnerCount(), 0);
}

TEST(DefaultHeap, GrowsAcrossItsRangesAndOwnsEveryBlock) {
    ZLimitedPages pages(size_t(1) << 20);
    ZAllocator_DLMalloc_Virtual_Fragmented heap;
    ASSERT_TRUE(heap.Initialize(&pages));
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) {
        void* p = heap.Allocate(200000, &g_ZeroAllocationTag, 0);
        memset(p, i, 200000);
        blocks.push_back(p);
        EXPECT_EQ(pages.FindOwner(p), &heap);
        EXPECT_EQ(pages.FindOwner(static_cast<uint8_t*>(p) + 199999), &heap);
    }
    EXPECT_GE(heap.GetCurrentRange(), 7);
    // Small blocks, once they come from beyond the first range, still go back through the
    // thread cache and are found as the heap's.
    const uint8_t* first = heap.GetRange(0).m_pBase;
    const uint64_t firstSize = heap.GetRange(0).m_nReservedSize;
    std::vector<void*> small;
    size_t outside = 0;
    while (outside < 100 && small.size() < 200000) {
        auto* p = static_cast<uint8_t*>(heap.Allocate(40, &g_ZeroAllocationTag, 0));
        small.push_back(p);
        if (uint64_t(p - first) >= firstSize) {
            ++outside;
            EXPECT_EQ(pages.FindOwner(p), &heap);
            EXPECT_EQ(heap.GetSize(p), 40u);
        }
    }
    EXPECT_EQ(outside, 100u);
    const SChunkHeapCheck check = heap.GetHeap()->Check();
    EXPECT_TRUE(check.m_bValid) << check.m_pProblem;
    for (void* p : small) heap.Free(p);
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(static_cast<uint8_t*>(blocks[i])[123], uint8_t(i));
        heap.Free(blocks[i]);
    }
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), heap.GetFreeCount());
}

TEST(DefaultHeap, DestructionReleasesAndUnregistersEveryRange) {
    ZLimitedPages pages(size_t(4) << 20);
    {
        ZAllocator_DLMalloc_Virtual_Fragmented heap;
        ASSERT_TRUE(heap.Initialize(&pages));
        EXPECT_EQ(pages.m_real.GetOwnerCount(), 16);
    }
    EXPECT_EQ(pages.m_real.GetOwnerCount(), 0);
    EXPECT_EQ(pages.m_nReleases, 16);
}

// Static initialisers allocate from the system allocator before start-up installs the default
// heap; those blocks later reach the heap through MemFree and MemFreeAny.
TEST(DefaultHeap, BlocksOfTheSystemAllocatorGoBackToIt) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual_Fragmented heap;
    ASSERT_TRUE(heap.Initialize(pages.get()));
    EXPECT_EQ(heap.GetUnownedBlockAllocator(), GetSystemAllocator());
    ZCountingAllocator counting(GetSystemAllocator(), kRecordFrees); // counts what reaches the system allocator
    heap.SetUnownedBlockAllocator(&counting);

    InstalledRecord record(pages.get(), GetSystemAllocator());
    auto* early = static_cast<char*>(MemAlloc(100));
    auto* early2 = static_cast<char*>(MemAlloc(300));
    auto* early3 = static_cast<char*>(MemAlloc(50));
    strcpy(early3, "kept across the move");
    GetMemoryManager()->m_pDefaultAllocator = &heap; // start-up installs the heap

    EXPECT_EQ(heap.GetSize(early), GetSystemAllocator()->GetSize(early));
    EXPECT_EQ(counting.m_nSizeQueries, 1);
    MemFree(early);
    MemFreeAny(early2);
    ASSERT_EQ(counting.Freed().size(), 2u);
    EXPECT_EQ(counting.Freed()[0], early);
    EXPECT_EQ(counting.Freed()[1], early2);

    // Reallocation moves the block into the heap and frees the old one where it came from.
    auto* moved = static_cast<char*>(heap.Reallocate(early3, 4000, &g_ZeroAllocationTag, 0));
    EXPECT_TRUE(heap.OwnsAddress(moved));
    EXPECT_STREQ(moved, "kept across the move");
    ASSERT_EQ(counting.Freed().size(), 3u);
    EXPECT_EQ(counting.Freed()[2], early3);
    MemFree(moved);
    EXPECT_EQ(counting.Freed().size(), 3u);
    EXPECT_EQ(heap.GetUsedSize(), 0u);
    EXPECT_EQ(heap.GetFreeCount(), 1u);
}

// The same with the real system allocator behind the heap: the C heap accepts every block back
// (it stops the program on a block it does not know) and hands the same address out again.
TEST(DefaultHeap, TheCHeapTakesItsBlocksBack) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual_Fragmented heap;
    ASSERT_TRUE(heap.Initialize(pages.get()));
    InstalledRecord record(pages.get(), GetSystemAllocator());
    std::vector<void*> early;
    for (int i = 0; i < 100; ++i) early.push_back(MemAlloc(size_t(24) + i * 40));
    GetMemoryManager()->m_pDefaultAllocator = &heap;
    for (size_t i = 0; i < early.size(); ++i) {
        if (i % 2 == 0) MemFree(early[i]);
        else DeleteObject(static_cast<char*>(early[i]));
    }
    void* probe = GetSystemAllocator()->Allocate(64, &g_ZeroAllocationTag, 0);
    MemFree(probe);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_EQ(GetSystemAllocator()->Allocate(64, &g_ZeroAllocationTag, 0), probe);
    GetSystemAllocator()->Free(probe);
#endif
    EXPECT_EQ(heap.GetFreeCount(), 0u);
}

TEST(DefaultHeap, BlocksOfAnotherHeapGoBackToThatHeap) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual_Fragmented heap;
    ASSERT_TRUE(heap.Initialize(pages.get()));
    ZAllocator_DLMalloc_Virtual other(pages.get(), size_t(16) << 20);
    ASSERT_TRUE(other.IsInitialized());
    InstalledRecord record(pages.get(), &heap);

    void* block = other.Allocate(5000, &g_ZeroAllocationTag, 0);
    EXPECT_EQ(heap.GetSize(block), other.GetSize(block));
    MemFree(block); // through the default heap
    EXPECT_EQ(other.GetFreeCount(), 1u);
    EXPECT_EQ(other.GetUsedSize(), 0u);
    EXPECT_EQ(heap.GetFreeCount(), 0u);

    void* second = other.Allocate(64, &g_ZeroAllocationTag, 0);
    MemFreeAny(second);
    EXPECT_EQ(other.GetFreeCount(), 2u);
}

TEST(VirtualHeap, ItsRangeIsRegisteredAndGivenBack) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    void* block = nullptr;
    {
        ZAllocator_DLMalloc_Virtual heap(pages.get(), size_t(8) << 20);
        ASSERT_TRUE(heap.IsInitialized());
        EXPECT_EQ(pages->GetOwnerCount(), 1);
        EXPECT_EQ(pages->FindOwner(heap.GetRangeStart()), &heap);
        EXPECT_EQ(pages->FindOwner(heap.GetRangeStart() + heap.GetReservedSize()), nullptr);
        block = heap.Allocate(1000000, &g_ZeroAllocationTag, 0);
        EXPECT_EQ(pages->FindOwner(block), &heap);
        EXPECT_GE(size_t(heap.GetCommittedEnd() - heap.GetRangeStart()), 1000000u);
        heap.Free(block);
    }
    EXPECT_EQ(pages->GetOwnerCount(), 0);
    EXPECT_EQ(pages->FindOwner(block), nullptr);
}

TEST(VirtualHeap, MoreCoreStaysInsideTheReservation) {
    auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual heap(pages.get(), size_t(1) << 20);
    ASSERT_TRUE(heap.IsInitialized());
    void* end = nullptr;
    EXPECT_TRUE(heap.MoreCore(0, &end));
    EXPECT_EQ(end, heap.GetCommittedEnd());
    EXPECT_FALSE(heap.MoreCore(intptr_t(2) << 20, &end)); // past the reservation
    EXPECT_TRUE(heap.MoreCore(65536, &end));
    EXPECT_EQ(static_cast<uint8_t*>(end) + 65536, heap.GetCommittedEnd());
    EXPECT_TRUE(heap.MoreCore(-65536, &end));
    EXPECT_EQ(static_cast<uint8_t*>(end) - 65536, heap.GetCommittedEnd());
}

using HeapDeathTest = testing::Test;

void OutOfMemoryHook() { platform::DebugOutput("the out-of-memory hook ran\n"); }

TEST_F(HeapDeathTest, VirtualHeapReportsWhenItsReservationIsTooSmall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
            ZAllocator_DLMalloc_Virtual heap(pages.get(), size_t(1) << 20);
            GetMemoryManager()->m_pOutOfMemoryHook = &OutOfMemoryHook;
            heap.Allocate(size_t(2) << 20, &g_ZeroAllocationTag, 0);
        },
        "OUT OF MEMORY \\(Requesting: 2097152 bytes\\) ####\nVirtual address space size: 1048576\n"
        "(.|\n)*HINT: Is the virtual address space of this allocator too small\\?\n#+\nthe out-of-memory hook ran");
}

TEST_F(HeapDeathTest, VirtualHeapHintsAtUninitialisedSizes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
            ZAllocator_DLMalloc_Virtual heap(pages.get(), size_t(1) << 20);
            heap.Allocate(0x40000000, &g_ZeroAllocationTag, 0);
        },
        "HINT: Is the allocation invalid and caused by uninitialized memory\\?");
}

TEST_F(HeapDeathTest, DefaultHeapStopsWithItsOneLineMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
            ZAllocator_DLMalloc_Virtual_Fragmented heap;
            heap.Initialize(pages.get(), size_t(1) << 20);
            heap.Allocate(size_t(2) << 20, &g_ZeroAllocationTag, 0);
        },
        "OUT OF MEMORY!\n trying to allocate 2097152 bytes");
}

} // namespace
