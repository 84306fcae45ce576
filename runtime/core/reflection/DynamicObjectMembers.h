#pragma once
// Building and reading dynamic-object records member by member (game reports such as the kill
// report, metrics events).
//
// The append functions add one member at the end of an object's member array without looking
// for the key: appending a key twice gives two members of that name, in the order of the calls.
// Keys are meant to be static literals ("Sniper"_zs), which are stored without a copy. Numbers are
// stored as float64 and GUIDs as their text (8-4-4-4-12, lower case).
#include <cstdint>

#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariantRef.h"

class ZGuid;
struct SVector3;

void AppendDynamicString(ZDynamicObject::Members& members, const ZString& key, const ZString& value);
void AppendDynamicGuid(ZDynamicObject::Members& members, const ZString& key, const ZGuid& value);
void AppendDynamicBool(ZDynamicObject::Members& members, const ZString& key, bool value);
void AppendDynamicNumber(ZDynamicObject::Members& members, const ZString& key, int32_t value);
void AppendDynamicNumber(ZDynamicObject::Members& members, const ZString& key, float value);
void AppendDynamicNumber(ZDynamicObject::Members& members, const ZString& key, double value);

// Reads the member at path (ZDynamicObject::GetByPath) as the name of an entry of the enumeration
// type: true, with the entry's value written to out, when the member holds text (anything
// ZVariantRef::TryGetString accepts) equal to an entry name (byte for byte, first entry in table
// order wins). False, with out unchanged, when the holder is null, the member is missing or not
// text, the type is no enumeration, or no name matches.
bool TryGetEnumByPath(const ZDynamicObject* holder, const ZString& path, const ZTypeInfo* enumType, int32_t* out);
template <typename E>
bool TryGetEnumByPath(const ZDynamicObject* holder, const ZString& path, E* out) {
    int32_t value;
    if (!TryGetEnumByPath(holder, path, GetTypeInfo(TypeOf<E>()), &value)) return false;
    *out = static_cast<E>(value);
    return true;
}

// A typed value read as an unsigned 64-bit number: a float64 truncated toward zero (from 2^63 up
// as (number - 2^63) + 2^63; negative numbers in two's complement; 2^64 and more, numbers below
// -2^63 and NaN give 0x8000000000000000); a type that may be used as a uint64 its stored value;
// anything else *defaultValue (0 when defaultValue is null).
uint64_t GetUInt64(const ZVariantRef& value, const uint64_t* defaultValue);

// Makes out the text "x, y, z" of the vector, each component printed with %g (as metrics events
// carry positions). Returns out.
ZDynamicObject& Vector3ToDynamicText(ZDynamicObject& out, const SVector3& vector);
