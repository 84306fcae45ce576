// The persistent-entity manager: its two sets and the level save and load calls.
#include <gtest/gtest.h>

#include "game/main/levelflow/ISavableEntity.h"
#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySlotTable.h"

namespace {

class ZSavedCounter : public ZEntityImpl, public ISavableEntity {
public:
    explicit ZSavedCounter(const ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    ZVariantRef GetTypedSelf() override { return ZEntityImpl::GetTypedSelf(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    void GetSaveData(ZVariant& out) override { out = ZVariant(m_nValue); }
    void SetSaveData(const ZVariant& data) override {
        if (const int32_t* v = ZVariantRef(data).As<int32_t>()) m_nValue = *v;
    }
    int32_t m_nValue = 0;
};

} // namespace

TEST(PersistentEntityManager, SavesAndLoadsTheRegisteredEntities) {
    GetTypeRegistry(); // the core types (int32) for the save records
    ASSERT_TRUE(CreateEntitySlotTable());
    ZEntityType* record = ZEntityType::New();
    {
        ZSavedCounter a(record), b(record);
        // The savable face, as the entity's interface table lists it.
        const int64_t offset = reinterpret_cast<char*>(static_cast<ISavableEntity*>(&a)) -
                               reinterpret_cast<char*>(a.GetEntityRef().GetSlot());
        record->EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
        record->m_pInterfaces->PushBack(SEntityInterfaceEntry{TypeOf<ISavableEntity>(), offset});
        ZPersistentEntityManager manager;
        EXPECT_TRUE(manager.Insert(a.GetEntityRef()));
        EXPECT_FALSE(manager.Insert(a.GetEntityRef()));
        EXPECT_TRUE(manager.InsertSecond(b.GetEntityRef()));
        a.m_nValue = 7;
        b.m_nValue = 9;
        TArray<SPersistentEntityRecord> saved;
        manager.SaveLevel(saved);
        ASSERT_EQ(saved.Size(), 2u);
        a.m_nValue = 0;
        b.m_nValue = 0;
        EXPECT_TRUE(manager.Erase(b.GetEntityRef()));
        EXPECT_FALSE(manager.Erase(b.GetEntityRef()));
        manager.LoadLevel(saved);
        EXPECT_EQ(a.m_nValue, 7);
        EXPECT_EQ(b.m_nValue, 0); // no longer registered
    }
    ZEntityType::Delete(record);
    DestroyEntitySlotTable();
}
