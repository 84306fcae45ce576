#pragma once
// The shared entity type record of a native entity class, built once from the class's reflection
// data by its blueprint factory (ZCppEntityBlueprintFactory) and shared by every entity built
// from it:
//   - properties, base classes first (recursively, at their offsets), then the class's own
//     members in declaration order; an id that occurs twice gives two entries; entity-reference
//     and resource properties are also listed in their own tables;
//   - interfaces: the class's list, as distances from the entity reference, and last (void, the
//     start of the object);
//   - the named subsets of the blueprint record, without members;
//   - input pins: the class's reflected pins, base classes first; then one property pin per
//     member flagged PROPERTY_PIN, which sets the property of the same id.
// All distances are relative to the entity reference, which lies 8 bytes into the ZEntityImpl
// part of the object (the reference offset).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/entity/EntityResourceRecords.h"
#include "runtime/entity/ZEntityType.h"

// The record and the handler and property records it points into; they must stay where they are
// while the record lives (the arrays never grow after the build).
struct SNativeEntityType {
    SNativeEntityType() = default;
    SNativeEntityType(const SNativeEntityType&) = delete;
    SNativeEntityType& operator=(const SNativeEntityType&) = delete;
    ~SNativeEntityType() { Reset(); }

    // Frees the record and the arrays.
    void Reset();

    ZEntityType* m_pType = nullptr;
    int64_t m_nReferenceOffset = -1;
    // The handlers of the property pins, one per member flagged PROPERTY_PIN.
    TArray<SEntityPinHandler> m_aPropertyPinHandlers;
    // Plain property records for reflected members that carry none of their own.
    TArray<SEntityPropertyRecord> m_aPlainRecords;
};

// The distance from the start of an object of the class to its entity reference: the offset of
// its ZEntityImpl part plus 8; -1 when the type is not a class derived from ZEntityImpl.
int64_t GetEntityReferenceOffset(const ZTypeInfo* classType);

// Builds the record of the class with the subsets. False (nothing built) when the type is not an
// entity class.
bool BuildNativeEntityType(const ZTypeInfo* classType, const TArray<SCppEntitySubsetInfo>* subsets,
                           SNativeEntityType& out);
