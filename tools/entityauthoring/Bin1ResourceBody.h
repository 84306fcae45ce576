#pragma once
// The BIN1 body of a resource record, as the entity installers read it: the BIN1 image of the
// value, with every ZRuntimeResourceID field and every resource-pointer field (ZResourcePtr,
// TResourcePtr<T>) written as a reference number into the resource's reference list, and the two
// segments that name those fields appended:
//   - the runtime-id segment (0x578FBCEE): one offset per ZRuntimeResourceID field, whose bytes
//     4 to 7 hold the reference number (0xFFFFFFFF for the invalid id);
//   - the id-and-pointer segment (0x64603664): one offset per resource-pointer field, which
//     holds {0x80000000, NOT reference number} ({0x80000000, 0} for the empty pointer).
// Fields are found wherever the value reaches them: in members and bases, array elements and
// values held by variants. An id not yet in the list is appended with the given flag byte; an id
// already there keeps its position and flags.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZRuntimeResourceID.h"

// One reference of an authored resource: the referenced id and its table flag byte
// (MakeResourceReferenceFlags(kind)).
struct SAuthoredReference {
    ZRuntimeResourceID m_ID;
    uint8_t m_nFlags = 0;
};

// The position of the id in the list, appending it with the flags when it is not there.
uint32_t FindOrAddReference(TArray<SAuthoredReference>& references, const ZRuntimeResourceID& id, uint8_t flags);

// Writes the body of the value (a registered type) into out; references receives the ids its
// fields name (appended with newFlags). False, with the reason, when the value does not serialize
// or does not read back.
bool WriteBin1ResourceBody(const ZVariantRef& value, TArray<SAuthoredReference>& references, uint8_t newFlags,
                           TArray<uint8_t>& out, ZString& error);
