// The entity slot table and weak entity handles, including the threads that share them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "EntityTestSupport.h"
#include "platform/os/DebugOutputCapture.h"

using namespace entity_test;

namespace {

using SlotTable = SlotTableTest;

} // namespace

TEST_F(SlotTable, HandsOutTheHighestFreeIndexOfTheNewestPageFirst) {
    ZEntityType record;
    ZPlainEntity first(&record);
    ZPlainEntity second(&record);
    SEntitySlot* a = AcquireEntitySlot(first.GetEntityRef());
    SEntitySlot* b = AcquireEntitySlot(second.GetEntityRef());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->m_nIndex, 0x3FFFu);
    EXPECT_EQ(b->m_nIndex, 0x3FFEu);
    EXPECT_EQ(first.m_nEntitySlot, 0x3FFFu);
    EXPECT_EQ(a->m_nRefCount.load(), 1); // the entity's own reference only
    EXPECT_EQ(AcquireEntitySlot(first.GetEntityRef()), a);
    EXPECT_EQ(a->m_nRefCount.load(), 1);
    EXPECT_EQ(AcquireEntitySlot(ZEntityRef()), nullptr);
}

TEST_F(SlotTable, AHandleAssignedTwiceKeepsOneReferenceAndTheSlotReturnsWithTheLastHandle) {
    ZEntityType record;
    ZAutoNullEntityRef handle;
    ZAutoNullEntityRef copy;
    uint32_t index = 0;
    const uint32_t freeBefore = GetEntitySlotTable()->GetFreeSlotCount();
    {
        ZPlainEntity entity(&record);
        handle.Assign(entity.GetEntityRef());
        handle.Assign(entity.GetEntityRef());
        ASSERT_NE(handle.GetSlot(), nullptr);
        index = handle.GetSlot()->m_nIndex;
        EXPECT_EQ(handle.GetSlot()->m_nRefCount.load(), 2);
        copy = handle;
        EXPECT_EQ(handle.GetSlot()->m_nRefCount.load(), 3);
        EXPECT_TRUE(copy == handle);
    }
    // The entity is gone: both handles read null, the slot is orphaned, not free.
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_TRUE(copy == ZAutoNullEntityRef()); // a destroyed entity compares as the empty handle
    EXPECT_EQ(GetEntitySlotTable()->GetFreeSlotCount(), freeBefore - 1);
    handle.Assign(ZEntityRef()); // releases the old slot, stays empty
    EXPECT_EQ(handle.GetSlot(), nullptr);
    EXPECT_EQ(GetEntitySlotTable()->GetFreeSlotCount(), freeBefore - 1);
    copy.Reset();
    EXPECT_EQ(GetEntitySlotTable()->GetFreeSlotCount(), freeBefore);

    // The freed index is the next one handed out.
    ZPlainEntity next(&record);
    EXPECT_EQ(AcquireEntitySlot(next.GetEntityRef())->m_nIndex, index);
}

TEST_F(SlotTable, AnEntityThatNeverHadAHandleKeepsNoSlot) {
    ZEntityType record;
    const uint32_t freeBefore = GetEntitySlotTable()->GetFreeSlotCount();
    {
        ZPlainEntity entity(&record);
        EXPECT_EQ(entity.m_nEntitySlot, ZEntityImpl::kNoEntitySlot);
    }
    EXPECT_EQ(GetEntitySlotTable()->GetFreeSlotCount(), freeBefore);
}

TEST(SlotTableLimit, AFullTableRefusesFurtherSlotsClearly) {
    ASSERT_TRUE(CreateEntitySlotTable(1));
    ZEntityType record;
    std::vector<std::unique_ptr<ZPlainEntity>> entities;
    std::vector<ZAutoNullEntityRef> handles(ZEntitySlotTable::kSlotsPerPage);
    for (uint32_t i = 0; i < ZEntitySlotTable::kSlotsPerPage; ++i) {
        entities.push_back(std::make_unique<ZPlainEntity>(&record));
        handles[i].Assign(entities.back()->GetEntityRef());
        ASSERT_NE(handles[i].GetSlot(), nullptr);
    }
    ZPlainEntity oneTooMany(&record);
    platform::DebugOutputCapture capture;
    ZAutoNullEntityRef refused(oneTooMany.GetEntityRef());
    EXPECT_EQ(refused.GetSlot(), nullptr);
    EXPECT_TRUE(refused.IsEmpty());
    EXPECT_EQ(oneTooMany.m_nEntitySlot, ZEntityImpl::kNoEntitySlot);
    EXPECT_NE(capture.Text().find("Entity slot table is full"), std::string::npos);
    EXPECT_EQ(GetEntitySlotTable()->GetPageCount(), 1u);

    // Freed slots are handed out again.
    handles[0].Reset();
    entities[0].reset();
    EXPECT_NE(AcquireEntitySlot(oneTooMany.GetEntityRef()), nullptr);
    handles.clear();
    entities.clear();
    DestroyEntitySlotTable();
}

TEST_F(SlotTable, AddsAPageWhenTheFirstIsUsedUp) {
    ZEntityType record;
    std::vector<std::unique_ptr<ZPlainEntity>> entities;
    std::vector<ZAutoNullEntityRef> handles;
    handles.reserve(ZEntitySlotTable::kSlotsPerPage + 1);
    for (uint32_t i = 0; i <= ZEntitySlotTable::kSlotsPerPage; ++i) {
        entities.push_back(std::make_unique<ZPlainEntity>(&record));
        handles.emplace_back(entities.back()->GetEntityRef());
    }
    EXPECT_EQ(GetEntitySlotTable()->GetPageCount(), 2u);
    EXPECT_EQ(handles.back().GetSlot()->m_nIndex, (1u << 16) | 0x3FFFu);
    EXPECT_EQ(GetEntitySlotTable()->GetSlot((1u << 16) | 0x3FFFu), handles.back().GetSlot());
    EXPECT_EQ(GetEntitySlotTable()->GetSlot(2u << 16), nullptr);
}

TEST_F(SlotTable, ThreadsAcquiringOneEntitysSlotAtOnceGetOneEntryCountedOnce) {
    ZEntityType record;
    for (int round = 0; round < 50; ++round) {
        ZPlainEntity entity(&record);
        const ZEntityRef ref = entity.GetEntityRef();
        std::atomic<int> ready{0};
        SEntitySlot* seen[4] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < 4) {
                }
                seen[t] = AcquireEntitySlot(ref);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (SEntitySlot* slot : seen) EXPECT_EQ(slot, seen[0]);
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0]->m_nRefCount.load(), 1);
    }
}

TEST_F(SlotTable, HandlesMadeAndDroppedOnManyThreadsPutEverySlotBackOnce) {
    ZEntityType record;
    constexpr int kEntities = 64;
    std::vector<std::unique_ptr<ZPlainEntity>> entities;
    for (int i = 0; i < kEntities; ++i) entities.push_back(std::make_unique<ZPlainEntity>(&record));
    const uint32_t freeBefore = GetEntitySlotTable()->GetFreeSlotCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            ZAutoNullEntityRef handle;
            for (int i = 0; i < 4000; ++i) {
                handle.Assign(entities[(i * 7 + t) % kEntities]->GetEntityRef());
                ZAutoNullEntityRef copy = handle;
                EXPECT_FALSE(copy.GetEntityRef().IsEmpty());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Every entity holds its own reference; all handles are gone.
    EXPECT_EQ(GetEntitySlotTable()->GetFreeSlotCount(), freeBefore - kEntities);
    for (const auto& entity : entities) {
        SEntitySlot* slot = GetEntitySlotTable()->GetSlot(entity->m_nEntitySlot);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->m_nRefCount.load(), 1);
    }
    entities.clear();
    EXPECT_EQ(GetEntitySlotTable()->GetFreeSlotCount(), freeBefore);
}
