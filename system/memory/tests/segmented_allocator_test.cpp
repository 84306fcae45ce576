#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "runtime/core/memory/MemoryManager.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"
#include "system/memory/ZAllocator_Segmented.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

namespace {

class SegmentedFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heap.Initialize(m_pages.get(), size_t(1) << 30));
        SMemoryManager* record = GetMemoryManager();
        m_saved = *record;
        record->m_pPageAllocator = m_pages.get();
        record->m_pSecondPageAllocator = m_pages.get();
        record->m_pDefaultAllocator = &m_heap;
        const SSegmentDescriptor descriptors[] = {
            {"small", size_t(16) << 20, 0, 256},
            {"medium", size_t(64) << 20, 257, 65536},
        };
        m_pSegmented = std::make_unique<ZAllocator_Segmented>(m_pages.get(), descriptors, 2);
        ASSERT_TRUE(m_pSegmented->IsInitialized());
    }
    void TearDown() override {
        m_pSegmented.reset();
        *GetMemoryManager() = m_saved;
    }

    std::unique_ptr<ZPageAllocator_WindowsBase<16>> m_pages = std::make_unique<ZPageAllocator_WindowsBase<16>>();
    ZAllocator_DLMalloc_Virtual_Fragmented m_heap;
    std::unique_ptr<ZAllocator_Segmented> m_pSegmented;
    SMemoryManager m_saved{};
};

TEST_F(SegmentedFixture, RequestsGoToTheSegmentThatCoversTheirSize) {
    ZAllocator_Segmented& s = *m_pSegmented;
    const struct {
        size_t size;
        IAllocator* expected;
    } cases[] = {
        {1, &s.GetHeap(0)},     {256, &s.GetHeap(0)},    {257, &s.GetHeap(1)},
        {65536, &s.GetHeap(1)}, {65537, &m_heap},        {size_t(1) << 20, &m_heap},
    };
    for (const auto& c : cases) {
        void* p = s.Allocate(c.size, &g_ZeroAllocationTag, 0);
        EXPECT_EQ(m_pages->FindOwner(p), c.expected) << c.size;
        EXPECT_GE(s.GetSize(p), c.size);
        void* q = s.AllocateAligned(c.size, 128, &g_ZeroAllocationTag, 0);
        EXPECT_EQ(m_pages->FindOwner(q), c.expected) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 128, 0u);
        s.Free(p);
        s.Free(q);
    }
    EXPECT_EQ(s.GetUsedSize(), 0u);
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
    EXPECT_EQ(s.FindSegment(nullptr), 0u);
    EXPECT_EQ(s.GetDefaultAlignment(), 16u);
    EXPECT_TRUE(s.IsThreadSafe());
}

TEST_F(SegmentedFixture, BlocksFreedThroughTheMemoryManagerReturnToTheirSegmentHeap) {
    ZAllocator_Segmented& s = *m_pSegmented;
    void* small = s.Allocate(100, &g_ZeroAllocationTag, 0);
    void* medium = s.Allocate(1000, &g_ZeroAllocationTag, 0);
    EXPECT_EQ(s.FindSegment(medium), 1u);
    MemFreeAny(small);
    MemFreeAny(medium);
    EXPECT_EQ(s.GetHeap(0).GetFreeCount(), 1u);
    EXPECT_EQ(s.GetHeap(1).GetFreeCount(), 1u);
    EXPECT_EQ(m_heap.GetFreeCount(), 0u);
    EXPECT_EQ(s.GetUsedSize(), 0u);
}

TEST_F(SegmentedFixture, ReallocationStaysInItsSegmentOrMovesWithTheContents) {
    ZAllocator_Segmented& s = *m_pSegmented;
    auto* p = static_cast<char*>(s.Allocate(100, &g_ZeroAllocationTag, 0));
    strcpy(p, "segment data");
    p = static_cast<char*>(s.Reallocate(p, 200, &g_ZeroAllocationTag, 0));
    EXPECT_EQ(s.FindSegment(p), 0u);
    EXPECT_EQ(m_pages->FindOwner(p), &s.GetHeap(0));
    p = static_cast<char*>(s.Reallocate(p, 5000, &g_ZeroAllocationTag, 0));
    EXPECT_EQ(m_pages->FindOwner(p), &s.GetHeap(1));
    EXPECT_STREQ(p, "segment data");
    p = static_cast<char*>(s.Reallocate(p, 100000, &g_ZeroAllocationTag, 0));
    EXPECT_EQ(m_pages->FindOwner(p), &m_heap);
    EXPECT_STREQ(p, "segment data");
    p = static_cast<char*>(s.Reallocate(p, 10, &g_ZeroAllocationTag, 0));
    EXPECT_EQ(m_pages->FindOwner(p), &s.GetHeap(0));
    EXPECT_EQ(memcmp(p, "segment da", 10), 0);
    EXPECT_EQ(s.Reallocate(p, 0, &g_ZeroAllocationTag, 0), nullptr); // size 0 frees
    EXPECT_EQ(s.GetUsedSize(), 0u);
    EXPECT_EQ(m_heap.GetUsedSize(), 0u);
}

TEST_F(SegmentedFixture, DescriptorsFromAnArrayAndStatisticsAddUp) {
    TArray<SSegmentDescriptor> list;
    list.PushBack({"only", size_t(8) << 20, 0, 1024});
    ZAllocator_Segmented s(m_pages.get(), list);
    ASSERT_TRUE(s.IsInitialized());
    EXPECT_EQ(s.GetSegmentCount(), 1u);
    void* p = s.Allocate(500, &g_ZeroAllocationTag, 0);
    EXPECT_EQ(s.GetUsedSize(), s.GetHeap(0).GetUsedSize());
    EXPECT_EQ(s.GetCommittedSize(), s.GetHeap(0).GetCommittedSize());
    s.Maintain();
    s.Free(p);
}

} // namespace
