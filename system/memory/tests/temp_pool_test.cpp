#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "system/memory/TempAllocator.h"
#include "system/memory/ZAllocatorTempManager.h"

namespace {

// Hands out page runs from a plain buffer, each run under a new backing id, and answers the
// completed fence of kind 7 from a counter the test moves.
struct SRenderDevice {
    STempPageRun Provide(uint8_t pool, int32_t count) {
        m_aCalls.push_back({pool, count});
        if (m_bRefuse || m_nUsed + size_t(count) * m_nPageSize > m_aMemory.size())
            return {reinterpret_cast<void*>(~uintptr_t(0)), 0};
        void* base = m_aMemory.data() + m_nUsed;
        m_nUsed += size_t(count) * m_nPageSize;
        return {base, ++m_nBacking};
    }
    uint64_t Query(uint32_t kind) {
        EXPECT_EQ(kind, 7u);
        ++m_nQueries;
        if (m_nAdvanceAfter > 0 && m_nQueries >= m_nAdvanceAfter) m_nFence = m_nAdvanceTo;
        return m_nFence;
    }
    void Close(uint8_t* current, uint32_t tail) { m_aClosed.push_back({current, tail}); }

    size_t m_nPageSize = 2048;
    std::vector<uint8_t> m_aMemory = std::vector<uint8_t>(size_t(2048) * 4096);
    size_t m_nUsed = 0;
    int32_t m_nBacking = 0;
    bool m_bRefuse = false;
    std::vector<std::pair<uint8_t, int32_t>> m_aCalls;
    uint64_t m_nFence = 0;
    int m_nQueries = 0;
    int m_nAdvanceAfter = 0;
    uint64_t m_nAdvanceTo = 0;
    std::vector<std::pair<uint8_t*, uint32_t>> m_aClosed;
};

class TempPoolFixture : public testing::Test {
protected:
    void SetUp() override {
        m_manager.ConfigurePool(2, TempPageProvider(&m_device, &SRenderDevice::Provide), {}, 2048, {});
        m_manager.SetFenceSource(0, TempFenceQuery(&m_device, &SRenderDevice::Query), {});
        m_pool = m_manager.GetPool(2);
        m_pool->SetWaitLimit(3);
    }
    TempAllocator* NewAllocator(uint32_t tail = 64) {
        m_aAllocators.push_back(std::make_unique<TempAllocator>(&m_manager, uint8_t(2), tail,
                                                                TempBlockCloser(&m_device, &SRenderDevice::Close)));
        return m_aAllocators.back().get();
    }

    SRenderDevice m_device;
    std::unique_ptr<ZAllocatorTempManager> m_pManagerStorage = std::make_unique<ZAllocatorTempManager>();
    ZAllocatorTempManager& m_manager = *m_pManagerStorage;
    ZTempPagePool* m_pool = nullptr;
    std::vector<std::unique_ptr<TempAllocator>> m_aAllocators;
};

TEST_F(TempPoolFixture, FirstAllocationTakesOnePageAndKeepsTheTail) {
    TempAllocator* a = NewAllocator();
    auto* p = static_cast<uint8_t*>(a->Allocate(100, 16));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(m_device.m_aCalls.size(), 1u);
    EXPECT_EQ(m_device.m_aCalls[0], std::make_pair(uint8_t(2), 1));
    EXPECT_EQ(a->GetEnd(), p + 1984);
    EXPECT_EQ(a->GetCurrent(), p + 100);
    // Further requests are a pointer bump inside the block.
    auto* q = static_cast<uint8_t*>(a->Allocate(10, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q), (reinterpret_cast<uintptr_t>(p) + 100 + 63) & ~uintptr_t(63));
    EXPECT_EQ(m_pool->GetHandedOutCount(), 1);
    EXPECT_EQ(m_pool->GetRecordCount(), 1);
}

TEST_F(TempPoolFixture, AnAllocationLargerThanTheRestClosesTheBlockAndTakesEnoughPages) {
    TempAllocator* a = NewAllocator();
    auto* p = static_cast<uint8_t*>(a->Allocate(100, 16));
    auto* big = static_cast<uint8_t*>(a->Allocate(3000, 16));
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(m_device.m_aClosed.size(), 1u);
    EXPECT_EQ(m_device.m_aClosed[0].first, p + 100);
    EXPECT_EQ(m_device.m_aClosed[0].second, 64u);
    EXPECT_EQ(m_device.m_aCalls.back().second, 2); // 3000 bytes and the tail need two pages
    EXPECT_EQ(a->GetEnd(), big + 2 * 2048 - 64);
    EXPECT_EQ(a->GetCurrent(), big + 3000);
    EXPECT_EQ(m_pool->GetHandedOutCount(), 3);
    // The holder's chain: the new run first, then the old page.
    const int32_t head = a->GetChainHead();
    EXPECT_EQ(head, 1);
    EXPECT_EQ(m_pool->GetRecord(1).m_nNextInChain, 2);
    EXPECT_EQ(m_pool->GetRecord(2).m_nNextInChain, 0);
    EXPECT_EQ(m_pool->GetRecord(0).m_nNextInChain, ZTempPagePool::kNone);
    EXPECT_EQ(m_pool->GetRecord(1).m_nRunLength, 2);
    EXPECT_EQ(m_pool->GetRecord(2).m_nRunLength, 0);
}

TEST_F(TempPoolFixture, AnEmptyChainQueuesNothing) {
    TempAllocator* a = NewAllocator();
    m_pool->ReleaseChain(5, ZTempPagePool::kNone, a);
    a->ReleasePages(5);
    EXPECT_EQ(m_pool->GetQueuedReleaseCount(), 0);
}

TEST_F(TempPoolFixture, ReleasesWaitForTheirFence) {
    TempAllocator* a = NewAllocator();
    a->Allocate(100, 16);
    a->ReleasePages(10);
    EXPECT_EQ(a->GetChainHead(), ZTempPagePool::kNone);
    EXPECT_EQ(m_pool->GetQueuedReleaseCount(), 1);
    EXPECT_EQ(m_pool->GetHandedOutCount(), 0);
    m_manager.UpdateFence(7, 9);
    EXPECT_EQ(m_pool->GetFreePageCount(), 0);
    EXPECT_EQ(m_pool->GetQueuedReleaseCount(), 1);
    m_manager.UpdateFence(7, 10);
    EXPECT_EQ(m_pool->GetFreePageCount(), 1);
    EXPECT_EQ(m_pool->GetQueuedReleaseCount(), 0);
}

TEST_F(TempPoolFixture, ReleasedPagesComeBackInAddressOrderAndServeALaterRun) {
    TempAllocator* a = NewAllocator(0);
    auto* run = static_cast<uint8_t*>(a->Allocate(2 * 2048, 16)); // one run of two pages
    TempAllocator* b = NewAllocator(0);
    b->Allocate(100, 16); // a third page from another backing block
    b->ReleasePages(1);
    a->ReleasePages(1);
    m_manager.UpdateFence(7, 1);
    ASSERT_EQ(m_pool->GetFreePageCount(), 3);
    uint64_t previous = 0;
    int32_t free = 0;
    for (int32_t i = m_pool->GetFirstFree(); i != ZTempPagePool::kFreeTail; i = m_pool->GetNextFree(i), ++free) {
        EXPECT_GT(m_pool->GetRecord(i).m_nAddress, previous);
        previous = m_pool->GetRecord(i).m_nAddress;
    }
    EXPECT_EQ(free, 3);
    const size_t calls = m_device.m_aCalls.size();
    TempAllocator* c = NewAllocator(0);
    EXPECT_EQ(c->Allocate(4096, 16), run);
    EXPECT_EQ(m_device.m_aCalls.size(), calls); // no new pages were needed
    EXPECT_EQ(m_pool->GetFreePageCount(), 1);
}

TEST_F(TempPoolFixture, PagesOfDifferentBackingBlocksAreNotJoined) {
    TempAllocator* a = NewAllocator(0);
    TempAllocator* b = NewAllocator(0);
    a->Allocate(100, 16);
    b->Allocate(100, 16); // adjacent in memory, but another backing block
    a->ReleasePages(1);
    b->ReleasePages(1);
    m_manager.UpdateFence(7, 1);
    const size_t calls = m_device.m_aCalls.size();
    TempAllocator* c = NewAllocator(0);
    c->Allocate(4000, 16);
    EXPECT_EQ(m_device.m_aCalls.size(), calls + 1);
}

TEST_F(TempPoolFixture, AProviderWithoutPagesFailsInsteadOfWaitingForever) {
    m_device.m_bRefuse = true;
    TempAllocator* a = NewAllocator();
    EXPECT_EQ(a->Allocate(100, 16), nullptr); // nothing handed out or queued: fails at once
    EXPECT_EQ(m_device.m_nQueries, 0);
    m_device.m_bRefuse = false;
    ASSERT_NE(a->Allocate(100, 16), nullptr);
    m_device.m_bRefuse = true;
    EXPECT_EQ(a->Allocate(5000, 16), nullptr); // pages are out, but none come back in time
    EXPECT_EQ(m_device.m_nQueries, 3);
}

TEST_F(TempPoolFixture, AWaitingRequestIsServedOnceTheFenceCompletes) {
    TempAllocator* a = NewAllocator(0);
    auto* first = static_cast<uint8_t*>(a->Allocate(100, 16));
    a->ReleasePages(4);
    m_device.m_bRefuse = true;
    m_device.m_nAdvanceAfter = 2; // the second query sees the fence done
    m_device.m_nAdvanceTo = 4;
    TempAllocator* b = NewAllocator(0);
    EXPECT_EQ(b->Allocate(100, 16), first);
}

TEST_F(TempPoolFixture, TheRecordLimitIsChecked) {
    m_device.m_aMemory.resize(size_t(2048) * 2100);
    TempAllocator* a = NewAllocator(0);
    ASSERT_NE(a->Allocate(size_t(2040) * 2048, 16), nullptr); // 2040 records
    const size_t calls = m_device.m_aCalls.size();
    TempAllocator* b = NewAllocator(0);
    EXPECT_EQ(b->Allocate(size_t(10) * 2048, 16), nullptr); // 10 more would pass 2048
    EXPECT_EQ(m_device.m_aCalls.size(), calls);
    EXPECT_NE(b->Allocate(size_t(8) * 2048, 16), nullptr); // 8 still fit
    EXPECT_EQ(m_pool->GetRecordCount(), 2048);
}

TEST_F(TempPoolFixture, RegisteredAllocatorsAreLimitedAndCanBeRemoved) {
    std::vector<std::unique_ptr<TempAllocator>> many;
    for (int i = 0; i < 256; ++i) {
        many.push_back(std::make_unique<TempAllocator>(&m_manager, uint8_t(2)));
        ASSERT_TRUE(m_manager.RegisterAllocator(many.back().get()));
    }
    TempAllocator extra(&m_manager, 2);
    EXPECT_FALSE(m_manager.RegisterAllocator(&extra));
    EXPECT_TRUE(m_manager.UnregisterAllocator(many[10].get()));
    EXPECT_FALSE(m_manager.UnregisterAllocator(many[10].get()));
    EXPECT_EQ(m_pool->GetAllocatorCount(), 255);
    EXPECT_TRUE(m_manager.RegisterAllocator(&extra));
    TempAllocator wrongPool(&m_manager, 9);
    EXPECT_FALSE(m_manager.RegisterAllocator(&wrongPool));
}

TEST_F(TempPoolFixture, FenceUpdatesSetEachKindAndQueryKindSeven) {
    m_device.m_nFence = 42;
    const ZAllocatorTempManager::SFenceUpdate updates[] = {{1, 100}, {3, 300}, {12, 5}};
    m_manager.UpdateFences(updates, 3);
    EXPECT_EQ(m_manager.GetCompletedFence(7), 42u);
    EXPECT_EQ(m_manager.GetCompletedFence(1), 100u);
    EXPECT_EQ(m_manager.GetCompletedFence(3), 300u);
    EXPECT_EQ(m_manager.GetCompletedFence(12), 0u);
    EXPECT_FALSE(m_manager.ConfigurePool(5, {}, {}, 4096, {}));
    EXPECT_EQ(m_manager.GetPool(5), nullptr);
}

} // namespace
