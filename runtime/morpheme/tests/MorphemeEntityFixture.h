#pragma once
// A fixture for the morpheme entities: the sample content's resources, a mediator, the entity
// slot table, the module's reflected types and the shared records of its entity classes, built as
// their native blueprints build them.
#include <memory>

#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/morpheme/RuntimeMorphemeTypes.h"
#include "runtime/morpheme/tests/NetworkInstanceFixture.h"

// The shared record of a registered entity class, and entities made on it.
template <typename T>
class TMorphemeEntityClass {
public:
    TMorphemeEntityClass() { EXPECT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<T>()), nullptr, m_Type)); }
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

class MorphemeEntityFixture : public NetworkInstanceFixture {
protected:
    MorphemeEntityFixture() { RegisterRuntimeMorphemeTypes(); }

    SlotTableScope m_SlotTable;
};
