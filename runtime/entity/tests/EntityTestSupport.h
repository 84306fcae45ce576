#pragma once
// Helpers of the entity tests (include from tests only): a fixture with the process-wide slot
// table, a plain entity class built on a hand-made type record, and records with interface tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZEntityType.h"

namespace entity_test {

// The slot table exists for each test and is torn down after it.
class SlotTableTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateEntitySlotTable()); }
    void TearDown() override { DestroyEntitySlotTable(); }
};

// A plain entity: nothing but ZEntityImpl.
class ZPlainEntity : public ZEntityImpl {
public:
    explicit ZPlainEntity(const ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    explicit ZPlainEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
};

// A record with an owned interface table of the given pairs (TypeID, distance).
inline ZEntityType* MakeRecordWithInterfaces(std::initializer_list<SEntityInterfaceEntry> pairs) {
    ZEntityType* record = ZEntityType::New();
    record->EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
    for (const SEntityInterfaceEntry& pair : pairs) record->m_pInterfaces->PushBack(pair);
    return record;
}

} // namespace entity_test

#include <memory>

#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/NativeEntityType.h"

namespace entity_test {

// The shared record of a registered native class, built as its blueprint builds it, and entities
// of the class (or of a test subclass with the same members) made on it.
template <typename T>
class TNativeClass {
public:
    TNativeClass() {
        RegisterEntityModuleTypes();
        EXPECT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<T>()), nullptr, m_Type));
    }
    template <typename TMade = T>
    std::unique_ptr<TMade> Make() const {
        return std::make_unique<TMade>(SEntityConstructionArgs::ForType(m_Type.m_pType));
    }
    ZEntityType* GetType() const { return m_Type.m_pType; }

private:
    SNativeEntityType m_Type;
};

} // namespace entity_test
