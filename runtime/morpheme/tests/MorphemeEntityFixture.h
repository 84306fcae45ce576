#pragma once
// A fixture for the morpheme entities: the sample content's resources, a mediator, the entity
// slot table, the module's reflected types and the shared records of its entity classes, built as
// their native blueprints build them.
#include "runtime/morpheme/RuntimeMorphemeTypes.h"
#include "runtime/morpheme/testing/TestEntityClass.h"
#include "runtime/morpheme/tests/NetworkInstanceFixture.h"

template <typename T>
using TMorphemeEntityClass = TTestEntityClass<T>;

class MorphemeEntityFixture : public NetworkInstanceFixture {
protected:
    MorphemeEntityFixture() { RegisterRuntimeMorphemeTypes(); }

    SlotTableScope m_SlotTable;
};
