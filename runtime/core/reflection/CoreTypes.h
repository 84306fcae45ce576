#pragma once
// The core types that the type registry registers as soon as it exists (CoreTypes.cpp), so that
// every module that starts later can describe its members, arguments and saved values with them.
//
// First group, in registration order: void, char, bool, int8, uint8, int16, uint16, int32,
// uint32, int64, uint64, float32, float64, ZString, TStringLiteral, ZVariant, float1, float4,
// SVector2, SVector3, SVector4, SMatrix, SMatrix33, SMatrix43, SMatrix44, TypeID; then
// TArray<ZVariant>, TArray<uint8>, TArray<ZString>, TPair<const ZString,ZString>,
// TMap<ZString,ZString>, TPair<const ZString,ZVariant>, TMap<ZString,ZVariant> and the numeric
// converters. The two TPair instances have a const-qualified argument and therefore no name.
//
// Second group: ZBitArray, ZPath, ZStringBuilder, ZComponentCreator, IComponentInterface,
// ZFilePath, ZDynamicObject, ZEntityPath, ZER64, ZScopedER64, ZGuid, ZGuidString, ZResourceID,
// ZRuntimePinConDesc, ZScopedRuntimePinConDesc, ZTime, TArray<uint8> (again), TArray<char>,
// TArray<ZVariant> (again), SColorRGB, SColorRGBA, ZDynamicObject.SArrayTypesRegistrar,
// TArray<SDynamicObjectKeyValuePair>, TArray<ZDynamicObject>, SDynamicObjectKeyValuePair,
// TArray<uint64>.
//
// Some of these types are defined by other modules (string building, component creation, entity
// references, time); the registry knows them by identity (TypeOf on the names declared below),
// size, alignment and members, so their definitions must keep the registered layout and be
// declared as classes of these names in the global namespace.
#include <cstdint>

#include "runtime/core/reflection/ZTypeInfo.h"

class ZComponentCreator;        // {ZString m_sComponentName; TArray<ZVariant> m_aArgs}, 40 bytes
class ZEntityPath;              // 96 bytes
class ZER64;                    // {uint64 m_nEntityID; ZString m_sExposedEntity}, 24 bytes
class ZScopedER64;              // {ZER64 m_er64; TArray<uint64> m_aScopePath}, 48 bytes
class ZRuntimePinConDesc;       // {uint64 from entity, uint64 to entity, uint32 from pin, uint32 to pin}
class ZScopedRuntimePinConDesc; // {TArray<uint64> m_aScopePath; ZRuntimePinConDesc m_PinConDesc}, 48 bytes
class ZTime;                    // {uint64 m_nValue}
class float1;                   // one float in all four lanes of a 16-byte register

// The constructors (from one argument) that a core class offers for conversion, or null with a
// count of 0 (CoreTypeConstructors.cpp).
const STypeConstructor* GetCoreTypeConstructors(TypeID type, uint16_t* count);
