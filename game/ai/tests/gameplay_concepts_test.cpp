// Gameplay concept ids, concept sets, slot run tables and stage callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "game/ai/AISlotRunTable.h"
#include "game/ai/ZAIStageCallbacks.h"
#include "game/ai/ZGameplayConceptsSet.h"
#include "game/ai/ZGameplayConceptsStore.h"
#include "platform/os/DebugOutputCapture.h"

using AIFramework::Private::ZGameplayConceptsSet;
using AIFramework::Private::ZGameplayConceptsStore;

namespace {

std::vector<int16_t> Entries(const AISlotRunTable& table) {
    std::vector<int16_t> out;
    for (uint32_t i = 0; i < table.Size(); ++i) out.push_back(table[i]);
    return out;
}

} // namespace

TEST(GameplayConcepts, IdsCarryTheirSlotAndGenerationAndStaleIdsAreIgnored) {
    ZGameplayConceptsStore store(1999, -1);
    EXPECT_EQ(store.GetSlotCount(), 2000);
    EXPECT_EQ(store.Allocate(), 0x00000001u);
    EXPECT_EQ(store.Allocate(), 0x00010001u);
    EXPECT_EQ(store.Allocate(), 0x00020001u);
    store.Release(0x00010001u);
    store.Release(0x00010001u); // stale now: ignored
    store.Release(0);           // no concept
    EXPECT_EQ(store.GetReleased().Size(), 1u);
    EXPECT_EQ(store.Allocate(), 0x00010002u);
    // A generation at 0xFFFF becomes 1 (0 is skipped).
    ZGameplayConceptsStore small(0, 0);
    uint32_t id = small.Allocate();
    for (int i = 0; i < 0xFFFE; ++i) {
        small.Release(id);
        id = small.Allocate();
    }
    EXPECT_EQ(id, 0x0000FFFFu);
    small.Release(id);
    EXPECT_EQ(small.Allocate(), 0x00000001u);
}

TEST(GameplayConcepts, AllocatingFromAnEmptyPoolGivesNoConceptAndSaysSo) {
    ZGameplayConceptsStore store(1, 0);
    EXPECT_NE(store.Allocate(), kNoGameplayConcept);
    EXPECT_NE(store.Allocate(), kNoGameplayConcept);
    platform::DebugOutputCapture capture;
    EXPECT_EQ(store.Allocate(), kNoGameplayConcept);
    EXPECT_NE(capture.Text().find("in use"), std::string::npos);
    // Reset makes every id stale and every slot free.
    store.Reset();
    EXPECT_EQ(store.GetFreeCount(), 2u);
    EXPECT_EQ(store.GetReleased().Size(), 2u);
    EXPECT_EQ(store.Allocate(), 0x00000002u);
}

TEST(GameplayConcepts, SetsForgetReleasedConceptsAtTheNextNotification) {
    ZGameplayConceptsStore store(1999, -1);
    {
        ZGameplayConceptsSet set(store, 4);
        EXPECT_EQ(store.GetMaintainableCount(), 1u);
        std::vector<uint32_t> ids;
        for (int i = 0; i < 10; ++i) ids.push_back(store.Allocate());
        set.Add(ids[9]); // slot 9: bucket 1, bit 2
        set.Add(ids[2]);
        set.Add(ids[6]);
        EXPECT_TRUE(set.GetBucket(1).GetBit(2));
        EXPECT_EQ(set.GetBucket(0).GetBitCount(), 0u); // never used
        EXPECT_EQ(set.GetCount(), 3);
        EXPECT_TRUE(set.Contains(ids[9]));
        EXPECT_FALSE(set.Contains(ids[5]));
        store.Release(ids[9]);
        EXPECT_TRUE(set.Contains(ids[9])); // until the store tells it
        store.NotifyReleased();
        EXPECT_FALSE(set.Contains(ids[9]));
        EXPECT_EQ(set.GetCount(), 2);
        EXPECT_TRUE(store.GetReleased().IsEmpty());
        // Slots far beyond a bucket's 256 bits still fit.
        uint32_t last = 0;
        for (int i = 0; i < 1989; ++i) last = store.Allocate();
        set.Add(last);
        EXPECT_TRUE(set.Contains(last));
        EXPECT_GT(set.GetBucket(GameplayConceptSlot(last) % 4).GetBitCount(), 256u);
        const uint32_t size = set.GetBucket(2).GetBitCount();
        set.Clear();
        EXPECT_EQ(set.GetCount(), 0);
        EXPECT_FALSE(set.Contains(ids[2]));
        EXPECT_FALSE(set.Contains(last));
        EXPECT_EQ(set.GetBucket(2).GetBitCount(), size); // buckets keep their size
    }
    EXPECT_EQ(store.GetMaintainableCount(), 0u);
}

TEST(SlotRunTable, OccupyAndFreeKeepTheRuns) {
    AISlotRunTable table(5);
    table.Occupy(1);
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{0, 1, 0, 0, 0}));
    table.Occupy(2);
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{0, 2, 2, 0, 0}));
    table.Occupy(4);
    table.Occupy(3);
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{0, 4, -1, -1, 4}));
    table.Free(2);
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{0, 1, 0, 2, 2}));
    // The end of a run: the run keeps the rest.
    table.Free(4);
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{0, 1, 0, 1, 0}));
    table.Occupy(2);
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{0, 3, -1, 3, 0}));
    table.Free(1);
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{0, 0, 2, 2, 0}));
    table.Free(0); // free already
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{0, 0, 2, 2, 0}));
    table.FillAll();
    EXPECT_EQ(Entries(table), (std::vector<int16_t>{5, -1, -1, -1, 5}));
    AISlotRunTable one(1);
    one.FillAll();
    EXPECT_EQ(Entries(one), (std::vector<int16_t>{1}));
}

namespace {

std::vector<int>* g_pCalls = nullptr;
void CallOne() { g_pCalls->push_back(1); }
void CallTwo() { g_pCalls->push_back(2); }

} // namespace

TEST(StageCallbacks, PersistentCallablesRunEveryTimeAndOneShotsOnce) {
    std::vector<int> calls;
    g_pCalls = &calls;
    ZAIStageCallbacks stage;
    stage.AddOneShot(ZAIStageCallback(&CallTwo));
    stage.AddPersistent(ZAIStageCallback(&CallOne));
    stage.Run();
    stage.Run();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(stage.GetOneShotCount(), 0u);
    g_pCalls = nullptr;
}
