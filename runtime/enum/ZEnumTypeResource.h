#pragma once
// The installed object of an "ENUM" resource: ZEnumTypeResource, a holder of one pointer to the
// record block that the resource's BIN1 body was read into.
//
// The record, SEnumTypeRecord, as its readers use it: a 16-byte first member (the enumeration's
// type name; no reader here uses it), then two arrays that run in parallel: item t is
// (m_aItemNames[t], m_aItemValues[t]). A value's name is that of the first item with the value.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

struct SEnumTypeRecord {
    ZString m_sTypeName;
    TArray<ZString> m_aItemNames;
    TArray<int32_t> m_aItemValues;
};
static_assert(sizeof(SEnumTypeRecord) == 64 && offsetof(SEnumTypeRecord, m_aItemNames) == 16 &&
              offsetof(SEnumTypeRecord, m_aItemValues) == 40);

class ZEnumTypeResource {
public:
    // The record block (from the default allocator), or null.
    const SEnumTypeRecord* m_pRecord = nullptr;

    // Items with both a name and a value (the shorter array's count).
    uint32_t GetItemCount() const;
    // The name of the first item with the value; null when none has it.
    const ZString* FindItemName(int32_t value) const;

    static TypeID StaticTypeID() { return TypeOf<ZEnumTypeResource>(); }
};
static_assert(sizeof(ZEnumTypeResource) == 8);

// Registers SEnumTypeRecord (and TArray<int32>) with the type registry (once): the writers of
// "ENUM" bodies describe their records with it; the module's own registration leaves the record
// out, since its installer reads bodies without types.
void RegisterEnumTypeRecordTypes();
