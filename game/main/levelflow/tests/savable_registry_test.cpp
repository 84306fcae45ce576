// The savables' contract: the save context's reference table, the registry of named savables and
// the record steps of a save (with jobs that fill the record) and of a load.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "game/main/levelflow/ISavable.h"
#include "game/main/levelflow/ZLevelManagerState.h"
#include "game/main/levelflow/ZSavableRegistry.h"
#include "game/main/levelflow/ZSaveContext.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/core/reflection/ZTypeRegistry.h"

namespace {

ZEntityRef FakeRef(uintptr_t n) { return ZEntityRef::FromSlot(reinterpret_cast<void*>(n * 16)); }

// A savable whose record is an int32 filled by a job it adds while saving.
class ZJobSavable : public ISavable {
public:
    void Save(ZVariant& out, SSaveContext& context) override {
        out = ZVariant(int32_t(0));
        m_pRecord = ZVariantRef(out).As<int32_t>();
        m_pContext = &context;
        m_nIndex = SaveContextReserveEntityRefs(context, 1);
        ZJobSavable* self = this;
        JqAdd([self] {
            *self->m_pRecord = self->m_nValue;
            self->m_pContext->SetEntityRef(self->m_nIndex, self->m_Entity);
        }, 4);
    }
    void Load(const ZVariant& in, const SLoadContext& context) override {
        if (const int32_t* v = ZVariantRef(in).As<int32_t>()) m_nValue = *v;
        m_Loaded = context.GetEntityRef(m_nIndex);
        ++m_nLoads;
    }
    void OnLoadFinished() override { ++m_nLoadFinished; }
    void OnSaveFinished() override { ++m_nSaveFinished; }

    int32_t* m_pRecord = nullptr;
    SSaveContext* m_pContext = nullptr;
    int32_t m_nValue = 0;
    uint32_t m_nIndex = kNoEntityIndex;
    ZEntityRef m_Entity;
    ZEntityRef m_Loaded;
    int m_nLoads = 0, m_nLoadFinished = 0, m_nSaveFinished = 0;
};

} // namespace

TEST(LevelManagerState, GameplayRunsInStatesEightToTen) {
    for (int32_t s = 0; s <= 11; ++s) {
        EXPECT_EQ(IsGameplayRunningState(ELevelManagerState(s)), s >= 8 && s <= 10) << s;
    }
    SetLevelManagerState(eLevelManagerState_Playing);
    EXPECT_EQ(GetLevelManagerState(), eLevelManagerState_Playing);
    SetLevelManagerState(eLevelManagerState_Disabled);
    SetStartingFromSave(true);
    EXPECT_TRUE(IsStartingFromSave());
    SetStartingFromSave(false);
}

TEST(SaveContext, HandsOutRunsOfSlotsAndRefusesWhatDoesNotFit) {
    SSaveContext context(10);
    EXPECT_EQ(SaveContextAddEntityRef(context, FakeRef(1)), 0u);
    EXPECT_EQ(SaveContextReserveEntityRefs(context, 4), 1u);
    EXPECT_EQ(SaveContextReserveEntityRefs(context, 0), 5u);
    EXPECT_EQ(SaveContextReserveEntityRefs(context, 6), kNoEntityIndex) << "5 + 6 slots do not fit in 10";
    EXPECT_EQ(context.GetCount(), 5u);
    EXPECT_EQ(SaveContextReserveEntityRefs(context, 5), 5u);
    EXPECT_EQ(SaveContextAddEntityRef(context, FakeRef(2)), kNoEntityIndex);
    context.SetEntityRef(3, FakeRef(3));
    EXPECT_EQ(context.GetEntityRef(0), FakeRef(1));
    EXPECT_EQ(context.GetEntityRef(3), FakeRef(3));
    EXPECT_TRUE(context.GetEntityRef(kNoEntityIndex).IsEmpty());
}

TEST(SaveContext, ThreadsGetDisjointRuns) {
    SSaveContext context(4000);
    std::vector<uint32_t> firsts(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] { firsts[size_t(t)] = SaveContextReserveEntityRefs(context, 500); });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<bool> seen(8, false);
    for (uint32_t first : firsts) {
        ASSERT_NE(first, kNoEntityIndex);
        ASSERT_EQ(first % 500, 0u);
        EXPECT_FALSE(seen[first / 500]);
        seen[first / 500] = true;
    }
    EXPECT_EQ(SaveContextReserveEntityRefs(context, 1), kNoEntityIndex);
}

TEST(SavableRegistry, SavesInOneJobGroupAndLoadsByName) {
    GetTypeRegistry();
    ASSERT_EQ(JqInit(jqtest::AllQueuesConfig(2)), 2); // the savables' jobs run on workers
    struct SStopWorkers {
        ~SStopWorkers() { JqShutdown(); }
    } stopWorkers;
    ZSavableRegistry registry;
    ZJobSavable a, b;
    EXPECT_EQ(ZSavableRegistry::GetSavableId("a"_zs), 0xE40C292Cu);
    ASSERT_TRUE(registry.Register("First"_zs, &a));
    ASSERT_TRUE(registry.Register("Second"_zs, &b));
    EXPECT_FALSE(registry.Register("First"_zs, &b)) << "the id is taken";
    EXPECT_FALSE(registry.Register("Null"_zs, nullptr));
    a.m_nValue = 11;
    b.m_nValue = 22;
    a.m_Entity = FakeRef(5);
    b.m_Entity = FakeRef(6);

    SSaveContext context(16);
    TArray<SSavableData> records;
    registry.SaveRecords(context, records);
    ASSERT_EQ(records.Size(), 2u);
    EXPECT_EQ(records[0].m_nId, ZSavableRegistry::GetSavableId("First"_zs));
    ASSERT_NE(ZVariantRef(records[1].m_Data).As<int32_t>(), nullptr);
    EXPECT_EQ(*ZVariantRef(records[0].m_Data).As<int32_t>(), 11) << "the job ran before the save returned";
    EXPECT_EQ(*ZVariantRef(records[1].m_Data).As<int32_t>(), 22);
    EXPECT_EQ(context.GetEntityRef(a.m_nIndex), FakeRef(5));
    EXPECT_EQ(context.GetEntityRef(b.m_nIndex), FakeRef(6));
    EXPECT_EQ(a.m_nSaveFinished, 1);

    // Load: b's record is missing; a gets its own and the entity table of the load.
    a.m_nValue = b.m_nValue = 0;
    records.EraseAt(&records[1]);
    SLoadContext load;
    load.m_aEntities.Resize(context.GetCount());
    for (uint32_t i = 0; i < context.GetCount(); ++i) load.m_aEntities[i] = context.GetEntityRef(i);
    registry.LoadRecords(records, load);
    EXPECT_EQ(a.m_nValue, 11);
    EXPECT_EQ(a.m_Loaded, FakeRef(5));
    EXPECT_EQ(b.m_nLoads, 0);
    EXPECT_EQ(a.m_nLoadFinished, 1);
    EXPECT_EQ(b.m_nLoadFinished, 1);
    EXPECT_TRUE(registry.Unregister(&a));
    EXPECT_FALSE(registry.Unregister(&a));
    EXPECT_EQ(registry.GetCount(), 1u);
}
