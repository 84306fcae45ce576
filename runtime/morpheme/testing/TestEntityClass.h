#pragma once
// Test support (header only; include it from tests only): entities of a registered entity class
// made directly on its shared record, as its native blueprint builds them, and the entity slot
// table for a test's lifetime.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySlotTable.h"

// The shared record of a registered entity class, and entities made on it.
template <typename T>
class TTestEntityClass {
public:
    TTestEntityClass() { EXPECT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<T>()), nullptr, m_Type)); }
    std::unique_ptr<T> Make() const { return std::make_unique<T>(SEntityConstructionArgs::ForType(m_Type.m_pType)); }
    ZEntityType* GetType() const { return m_Type.m_pType; }

private:
    SNativeEntityType m_Type;
};

// The entity reference of an entity object.
template <typename T>
ZEntityRef RefOf(T& entity) {
    return static_cast<ZEntityImpl&>(entity).GetEntityRefDirect();
}

class SlotTableScope {
public:
    SlotTableScope() { EXPECT_TRUE(CreateEntitySlotTable()); }
    ~SlotTableScope() { DestroyEntitySlotTable(); }
};
