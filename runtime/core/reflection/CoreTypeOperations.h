#pragma once
// The operation tables of the core types and the container operations of their array and map
// types, as the core descriptions (CoreTypes.cpp) point to them. A table entry that is null
// means the operation is not supported.
#include "runtime/core/reflection/ZTypeInfo.h"

// ---- first group ---------------------------------------------------------------------------------

extern const STypeOperations g_VoidOperations;
extern const STypeOperations g_CharOperations;
extern const STypeOperations g_BoolOperations;
extern const STypeOperations g_Int8Operations;
extern const STypeOperations g_UInt8Operations;
extern const STypeOperations g_Int16Operations;
extern const STypeOperations g_UInt16Operations;
extern const STypeOperations g_Int32Operations;
extern const STypeOperations g_UInt32Operations;
extern const STypeOperations g_Int64Operations;
extern const STypeOperations g_UInt64Operations;
extern const STypeOperations g_Float32Operations;
extern const STypeOperations g_Float64Operations;
extern const STypeOperations g_ZStringOperations;
// g_VariantOperations: ZVariant.h
extern const STypeOperations g_Float1Operations;
extern const STypeOperations g_Float4Operations;
extern const STypeOperations g_Vector2Operations;
extern const STypeOperations g_Vector3Operations;
extern const STypeOperations g_Vector4Operations;
extern const STypeOperations g_MatrixOperations;
extern const STypeOperations g_Matrix33Operations;
extern const STypeOperations g_Matrix43Operations;
extern const STypeOperations g_Matrix44Operations;
extern const STypeOperations g_TypeIDOperations;

// The template instances of the bootstrap.
extern const STypeOperations g_VariantArrayOperations;   // TArray<ZVariant>
extern const STypeOperations g_UInt8ArrayOperations;     // TArray<uint8>
extern const STypeOperations g_ZStringArrayOperations;   // TArray<ZString>
extern const STypeOperations g_StringPairOperations;     // TPair<const ZString, ZString>
extern const STypeOperations g_StringMapOperations;      // TMap<ZString, ZString>
extern const STypeOperations g_VariantPairOperations;    // TPair<const ZString, ZVariant>
extern const STypeOperations g_VariantMapOperations;     // TMap<ZString, ZVariant>

// ---- second group ----------------------------------------------------------------------------------

extern const STypeOperations g_BitArrayOperations;
extern const STypeOperations g_PathOperations;
extern const STypeOperations g_StringBuilderOperations;
extern const STypeOperations g_ComponentCreatorOperations;
extern const STypeOperations g_ComponentInterfaceOperations; // IComponentInterface and every interface type
extern const STypeOperations g_FilePathOperations;
extern const STypeOperations g_EntityPathOperations;
extern const STypeOperations g_ER64Operations;
extern const STypeOperations g_ScopedER64Operations;
extern const STypeOperations g_GuidOperations;
extern const STypeOperations g_GuidStringOperations;
extern const STypeOperations g_ResourceIDOperations;
extern const STypeOperations g_RuntimePinConDescOperations;
extern const STypeOperations g_ScopedRuntimePinConDescOperations;
extern const STypeOperations g_TimeOperations;
extern const STypeOperations g_ColorRGBOperations;
extern const STypeOperations g_ColorRGBAOperations;
extern const STypeOperations g_ArrayTypesRegistrarOperations;   // ZDynamicObject.SArrayTypesRegistrar
extern const STypeOperations g_KeyValuePairOperations;          // SDynamicObjectKeyValuePair
extern const STypeOperations g_CharArrayOperations;             // TArray<char>
extern const STypeOperations g_UInt64ArrayOperations;           // TArray<uint64>
extern const STypeOperations g_KeyValuePairArrayOperations;     // TArray<SDynamicObjectKeyValuePair>
extern const STypeOperations g_DynamicObjectArrayOperations;    // TArray<ZDynamicObject>

// ---- container operations ---------------------------------------------------------------------------

extern const SContainerOperations g_VariantArrayContainerOperations;
extern const SContainerOperations g_UInt8ArrayContainerOperations;
extern const SContainerOperations g_ZStringArrayContainerOperations;
extern const SContainerOperations g_CharArrayContainerOperations;
extern const SContainerOperations g_UInt64ArrayContainerOperations;
extern const SContainerOperations g_KeyValuePairArrayContainerOperations;
extern const SContainerOperations g_DynamicObjectArrayContainerOperations;
extern const SContainerOperations g_StringMapContainerOperations;
extern const SContainerOperations g_VariantMapContainerOperations;

using ArrayResizeFunction = void (*)(void* array, uint32_t count);
extern const ArrayResizeFunction g_VariantArrayResize;
extern const ArrayResizeFunction g_UInt8ArrayResize;
extern const ArrayResizeFunction g_ZStringArrayResize;
extern const ArrayResizeFunction g_CharArrayResize;
extern const ArrayResizeFunction g_UInt64ArrayResize;
extern const ArrayResizeFunction g_KeyValuePairArrayResize;
extern const ArrayResizeFunction g_DynamicObjectArrayResize;
