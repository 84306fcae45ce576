// Registration of the core types (CoreTypes.h lists them). The descriptions are static data;
// the parts that point into other modules' tables (operations, text functions, constructors) are
// filled once, right before the first registration, by the bootstrap that GetTypeRegistry runs.
// The math records get their members from the property tables of MathTypeProperties.h.
#include "runtime/core/reflection/CoreTypes.h"

#include <cstddef>
#include <initializer_list>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/containers/ZBitArray.h"
#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/math/SColor.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/CoreTypeOperations.h"
#include "runtime/core/reflection/ITypeConverter.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ValueText.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/statictables/MathTypeProperties.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZString.h"

namespace {

using namespace value_text;

// The sizes the registry publishes are those of the engine's own definitions.
static_assert(sizeof(ZString) == 16 && sizeof(ZVariant) == 16 && sizeof(TypeID) == 8);
static_assert(sizeof(float4) == 16 && alignof(float4) == 16);
static_assert(sizeof(SVector2) == 8 && sizeof(SVector3) == 12 && sizeof(SVector4) == 16 && alignof(SVector4) == 4);
static_assert(sizeof(SMatrix) == 64 && alignof(SMatrix) == 16 && sizeof(SMatrix33) == 36 && sizeof(SMatrix43) == 48 &&
              sizeof(SMatrix44) == 64 && alignof(SMatrix44) == 4);
static_assert(sizeof(TArray<ZVariant>) == 24 && sizeof(TPair<const ZString, ZVariant>) == 32 &&
              sizeof(TMap<ZString, ZVariant>) == 40);
static_assert(sizeof(ZBitArray) == 32 && sizeof(ZPath) == 24 && sizeof(ZFilePath) == 24 && sizeof(ZDynamicObject) == 16 &&
              sizeof(ZGuid) == 16 && sizeof(ZGuidString) == 32 && sizeof(ZResourceID) == 16);
static_assert(sizeof(SColorRGB) == 12 && sizeof(SColorRGBA) == 16);
static_assert(offsetof(SColorRGBA, g) == 4 && offsetof(SColorRGBA, b) == 8 && offsetof(SColorRGBA, a) == 12);

using StringPair = TPair<const ZString, ZString>;
using VariantPair = TPair<const ZString, ZVariant>;
using ArrayTypesRegistrar = ZDynamicObject::SArrayTypesRegistrar;

// ---- names ------------------------------------------------------------------------------------

constinit STypeNameBuffer s_VoidName("void");
constinit STypeNameBuffer s_CharName("char");
constinit STypeNameBuffer s_BoolName("bool");
constinit STypeNameBuffer s_Int8Name("int8");
constinit STypeNameBuffer s_UInt8Name("uint8");
constinit STypeNameBuffer s_Int16Name("int16");
constinit STypeNameBuffer s_UInt16Name("uint16");
constinit STypeNameBuffer s_Int32Name("int32");
constinit STypeNameBuffer s_UInt32Name("uint32");
constinit STypeNameBuffer s_Int64Name("int64");
constinit STypeNameBuffer s_UInt64Name("uint64");
constinit STypeNameBuffer s_Float32Name("float32");
constinit STypeNameBuffer s_Float64Name("float64");
constinit STypeNameBuffer s_ZStringName("ZString");
constinit STypeNameBuffer s_StringLiteralName("TStringLiteral");
constinit STypeNameBuffer s_VariantName("ZVariant");
constinit STypeNameBuffer s_Float1Name("float1");
constinit STypeNameBuffer s_Float4Name("float4");
constinit STypeNameBuffer s_Vector2Name("SVector2");
constinit STypeNameBuffer s_Vector3Name("SVector3");
constinit STypeNameBuffer s_Vector4Name("SVector4");
constinit STypeNameBuffer s_MatrixName("SMatrix");
constinit STypeNameBuffer s_Matrix33Name("SMatrix33");
constinit STypeNameBuffer s_Matrix43Name("SMatrix43");
constinit STypeNameBuffer s_Matrix44Name("SMatrix44");
constinit STypeNameBuffer s_TypeIDName("TypeID");

constinit TTemplateTypeNameBuffer<1> s_VariantArrayName("TArray", TypeOf<ZVariant>());
constinit TTemplateTypeNameBuffer<1> s_UInt8ArrayName("TArray", TypeOf<uint8_t>());
constinit TTemplateTypeNameBuffer<1> s_ZStringArrayName("TArray", TypeOf<ZString>());
constinit TTemplateTypeNameBuffer<2> s_StringPairName("TPair", TypeOf<const ZString>(), TypeOf<ZString>());
constinit TTemplateTypeNameBuffer<2> s_StringMapName("TMap", TypeOf<ZString>(), TypeOf<ZString>());
constinit TTemplateTypeNameBuffer<2> s_VariantPairName("TPair", TypeOf<const ZString>(), TypeOf<ZVariant>());
constinit TTemplateTypeNameBuffer<2> s_VariantMapName("TMap", TypeOf<ZString>(), TypeOf<ZVariant>());

constinit STypeNameBuffer s_BitArrayName("ZBitArray");
constinit STypeNameBuffer s_PathName("ZPath");
constinit STypeNameBuffer s_StringBuilderName("ZStringBuilder");
constinit STypeNameBuffer s_ComponentCreatorName("ZComponentCreator");
constinit STypeNameBuffer s_ComponentInterfaceName("IComponentInterface");
constinit STypeNameBuffer s_FilePathName("ZFilePath");
constinit STypeNameBuffer s_DynamicObjectName("ZDynamicObject");
constinit STypeNameBuffer s_EntityPathName("ZEntityPath");
constinit STypeNameBuffer s_ER64Name("ZER64");
constinit STypeNameBuffer s_ScopedER64Name("ZScopedER64");
constinit STypeNameBuffer s_GuidName("ZGuid");
constinit STypeNameBuffer s_GuidStringName("ZGuidString");
constinit STypeNameBuffer s_ResourceIDName("ZResourceID");
constinit STypeNameBuffer s_PinConDescName("ZRuntimePinConDesc");
constinit STypeNameBuffer s_ScopedPinConDescName("ZScopedRuntimePinConDesc");
constinit STypeNameBuffer s_TimeName("ZTime");
constinit STypeNameBuffer s_ColorRGBName("SColorRGB");
constinit STypeNameBuffer s_ColorRGBAName("SColorRGBA");
constinit STypeNameBuffer s_ArrayTypesRegistrarName("ZDynamicObject.SArrayTypesRegistrar");
constinit STypeNameBuffer s_KeyValuePairName("SDynamicObjectKeyValuePair");
constinit TTemplateTypeNameBuffer<1> s_CharArrayName("TArray", TypeOf<char>());
constinit TTemplateTypeNameBuffer<1> s_KeyValuePairArrayName("TArray", TypeOf<SDynamicObjectKeyValuePair>());
constinit TTemplateTypeNameBuffer<1> s_DynamicObjectArrayName("TArray", TypeOf<ZDynamicObject>());
constinit TTemplateTypeNameBuffer<1> s_UInt64ArrayName("TArray", TypeOf<uint64_t>());

// ---- members ----------------------------------------------------------------------------------

constinit STypeMember s_aStringPairMembers[] = {
    MakeTypeMember("m_key", TypeOf<const ZString>(), 0),
    MakeTypeMember("m_value", TypeOf<ZString>(), 16),
};
constinit STypeMember s_aVariantPairMembers[] = {
    MakeTypeMember("m_key", TypeOf<const ZString>(), 0),
    MakeTypeMember("m_value", TypeOf<ZVariant>(), 16),
};
constinit STypeMember s_aBitArrayMembers[] = {
    MakeTypeMember("m_aBytes", TypeOf<TArray<uint8_t>>(), 0),
    MakeTypeMember("m_nSize", TypeOf<uint32_t>(), 24),
};
constinit STypeMember s_aPathMembers[] = {MakeTypeMember("m_value", TypeOf<ZStringBuilder>(), 0)};
constinit STypeMember s_aStringBuilderMembers[] = {MakeTypeMember("m_chars", TypeOf<TArray<char>>(), 0)};
constinit STypeMember s_aComponentCreatorMembers[] = {
    MakeTypeMember("m_sComponentName", TypeOf<ZString>(), 0),
    MakeTypeMember("m_aArgs", TypeOf<TArray<ZVariant>>(), 16),
};
constinit STypeMember s_aFilePathMembers[] = {MakeTypeMember("m_path", TypeOf<ZPath>(), 0)};
constinit STypeMember s_aDynamicObjectMembers[] = {MakeTypeMember("m_value", TypeOf<ZVariant>(), 0)};
constinit STypeMember s_aER64Members[] = {
    MakeTypeMember("m_nEntityID", TypeOf<uint64_t>(), 0),
    MakeTypeMember("m_sExposedEntity", TypeOf<ZString>(), 8),
};
constinit STypeMember s_aScopedER64Members[] = {
    MakeTypeMember("m_er64", TypeOf<ZER64>(), 0),
    MakeTypeMember("m_aScopePath", TypeOf<TArray<uint64_t>>(), 24),
};
constinit STypeMember s_aGuidMembers[] = {
    MakeTypeMember("_a", TypeOf<uint32_t>(), 0), MakeTypeMember("_b", TypeOf<uint16_t>(), 4),
    MakeTypeMember("_c", TypeOf<uint16_t>(), 6), MakeTypeMember("_d", TypeOf<uint8_t>(), 8),
    MakeTypeMember("_e", TypeOf<uint8_t>(), 9),  MakeTypeMember("_f", TypeOf<uint8_t>(), 10),
    MakeTypeMember("_g", TypeOf<uint8_t>(), 11), MakeTypeMember("_h", TypeOf<uint8_t>(), 12),
    MakeTypeMember("_i", TypeOf<uint8_t>(), 13), MakeTypeMember("_j", TypeOf<uint8_t>(), 14),
    MakeTypeMember("_k", TypeOf<uint8_t>(), 15),
};
constinit STypeMember s_aResourceIDMembers[] = {MakeTypeMember("m_uri", TypeOf<ZString>(), 0)};
constinit STypeMember s_aPinConDescMembers[] = {
    MakeTypeMember("m_nFromEntityID", TypeOf<uint64_t>(), 0),
    MakeTypeMember("m_nToEntityID", TypeOf<uint64_t>(), 8),
    MakeTypeMember("m_nFromPinID", TypeOf<uint32_t>(), 16),
    MakeTypeMember("m_nToPinID", TypeOf<uint32_t>(), 20),
};
constinit STypeMember s_aScopedPinConDescMembers[] = {
    MakeTypeMember("m_aScopePath", TypeOf<TArray<uint64_t>>(), 0),
    MakeTypeMember("m_PinConDesc", TypeOf<ZRuntimePinConDesc>(), 24),
};
constinit STypeMember s_aTimeMembers[] = {MakeTypeMember("m_nValue", TypeOf<uint64_t>(), 0)};
constinit STypeMember s_aColorRGBMembers[] = {
    MakeTypeMember("r", TypeOf<float>(), 0),
    MakeTypeMember("g", TypeOf<float>(), 4),
    MakeTypeMember("b", TypeOf<float>(), 8),
};
constinit STypeMember s_aColorRGBAMembers[] = {
    MakeTypeMember("r", TypeOf<float>(), 0),
    MakeTypeMember("g", TypeOf<float>(), 4),
    MakeTypeMember("b", TypeOf<float>(), 8),
    MakeTypeMember("a", TypeOf<float>(), 12),
};
constinit STypeMember s_aArrayTypesRegistrarMembers[] = {
    MakeTypeMember("_dummy", TypeOf<TArray<SDynamicObjectKeyValuePair>>(), 0),
    MakeTypeMember("_dummy2", TypeOf<TArray<ZDynamicObject>>(), 24),
};
constinit STypeMember s_aKeyValuePairMembers[] = {
    MakeTypeMember("sKey", TypeOf<ZString>(), 0),
    MakeTypeMember("value", TypeOf<ZDynamicObject>(), 16),
};

// ---- descriptions -----------------------------------------------------------------------------

ZTypeInfo s_VoidType, s_CharType, s_BoolType, s_Int8Type, s_UInt8Type, s_Int16Type, s_UInt16Type, s_Int32Type,
    s_UInt32Type, s_Int64Type, s_UInt64Type, s_Float32Type, s_Float64Type, s_ZStringType, s_StringLiteralType,
    s_VariantType, s_Float1Type, s_TypeIDType;
ZClassTypeInfo s_Float4Type, s_Vector2Type, s_Vector3Type, s_Vector4Type, s_MatrixType, s_Matrix33Type,
    s_Matrix43Type, s_Matrix44Type;
ZArrayTypeInfo s_VariantArrayType, s_UInt8ArrayType, s_ZStringArrayType;
ZClassTypeInfo s_StringPairType, s_VariantPairType;
ZMapTypeInfo s_StringMapType, s_VariantMapType;

ZClassTypeInfo s_BitArrayType, s_PathType, s_StringBuilderType, s_ComponentCreatorType, s_ComponentInterfaceType,
    s_FilePathType, s_DynamicObjectType, s_EntityPathType, s_ER64Type, s_ScopedER64Type, s_GuidType, s_GuidStringType,
    s_ResourceIDType, s_PinConDescType, s_ScopedPinConDescType, s_TimeType, s_ColorRGBType, s_ColorRGBAType,
    s_ArrayTypesRegistrarType, s_KeyValuePairType;
ZArrayTypeInfo s_CharArrayType, s_KeyValuePairArrayType, s_DynamicObjectArrayType, s_UInt64ArrayType;

bool s_bFirstGroupFilled = false;
bool s_bSecondGroupFilled = false;

template <typename TBuffer>
void Describe(ZTypeInfo& info, TBuffer& name, TypeID id, uint16_t size, uint16_t alignment, uint32_t flags,
              const STypeOperations* operations, TypeParseFunction parse = nullptr, TypeFormatFunction format = nullptr) {
    info.m_pOperations = operations;
    info.m_nSize = size;
    info.m_nAlignment = alignment;
    info.m_nFlags = flags;
    info.m_pName = name.m_szName;
    info.m_pTypeID = id;
    info.m_pParse = parse;
    info.m_pFormat = format;
}

// A class: the common part, then the members and the constructors it offers.
template <typename TBuffer>
void DescribeClass(ZClassTypeInfo& info, TBuffer& name, TypeID id, uint16_t size, uint16_t alignment,
                   const STypeOperations* operations, const STypeMember* members = nullptr, uint16_t memberCount = 0,
                   TypeParseFunction parse = nullptr, TypeFormatFunction format = nullptr) {
    Describe(info, name, id, size, alignment, TYPEINFO_CLASS, operations, parse, format);
    info.m_nMemberCount = memberCount;
    info.m_pMembers = members;
    uint16_t constructorCount = 0;
    info.m_pConstructors = GetCoreTypeConstructors(id, &constructorCount);
    info.m_nConstructorCount = constructorCount;
    info.m_nBaseCount = info.m_nInterfaceCount = info.m_nHandlerCount = 0;
    info.m_pBases = info.m_pInterfaces = nullptr;
    info.m_pHandlers = nullptr;
}

template <size_t M, typename TBuffer>
void DescribeClass(ZClassTypeInfo& info, TBuffer& name, TypeID id, uint16_t size, uint16_t alignment,
                   const STypeOperations* operations, STypeMember (&members)[M], TypeParseFunction parse = nullptr,
                   TypeFormatFunction format = nullptr) {
    DescribeClass(info, name, id, size, alignment, operations, members, uint16_t(M), parse, format);
}

template <typename TBuffer>
void DescribeArray(ZArrayTypeInfo& info, TBuffer& name, TypeID id, TypeID element, const STypeOperations* operations,
                   const SContainerOperations* containerOperations, ArrayResizeFunction resize) {
    Describe(info, name, id, 24, 8, TYPEINFO_CONTAINER | TYPEINFO_ARRAY, operations);
    info.m_pElementType = element;
    info.m_pContainerOperations = containerOperations;
    info.m_pResize = resize;
}

template <typename TBuffer>
void DescribeMap(ZMapTypeInfo& info, TBuffer& name, TypeID id, TypeID pair, const STypeOperations* operations,
                 const SContainerOperations* containerOperations) {
    Describe(info, name, id, 40, 8, TYPEINFO_CONTAINER | TYPEINFO_MAP, operations);
    info.m_pPairType = pair;
    info.m_pContainerOperations = containerOperations;
}

constexpr uint32_t kFundamental = TYPEINFO_FUNDAMENTAL;

void FillFirstGroup() {
    if (s_bFirstGroupFilled) return;
    Describe(s_VoidType, s_VoidName, TypeOf<void>(), 0, 0, 0, &g_VoidOperations, &ParseVoid, &FormatVoid);
    Describe(s_CharType, s_CharName, TypeOf<char>(), 1, 1, kFundamental, &g_CharOperations, &ParseChar, &FormatChar);
    Describe(s_BoolType, s_BoolName, TypeOf<bool>(), 1, 1, kFundamental, &g_BoolOperations, &ParseBool, &FormatBool);
    Describe(s_Int8Type, s_Int8Name, TypeOf<int8_t>(), 1, 1, kFundamental, &g_Int8Operations, &ParseInt8, &FormatInt8);
    Describe(s_UInt8Type, s_UInt8Name, TypeOf<uint8_t>(), 1, 1, kFundamental, &g_UInt8Operations, &ParseUInt8,
             &FormatUInt8);
    Describe(s_Int16Type, s_Int16Name, TypeOf<int16_t>(), 2, 2, kFundamental, &g_Int16Operations, &ParseInt16,
             &FormatInt16);
    Describe(s_UInt16Type, s_UInt16Name, TypeOf<uint16_t>(), 2, 2, kFundamental, &g_UInt16Operations, &ParseUInt16,
             &FormatUInt16);
    Describe(s_Int32Type, s_Int32Name, TypeOf<int32_t>(), 4, 4, kFundamental, &g_Int32Operations, &ParseInt32,
             &FormatInt32);
    Describe(s_UInt32Type, s_UInt32Name, TypeOf<uint32_t>(), 4, 4, kFundamental, &g_UInt32Operations, &ParseUInt32,
             &FormatUInt32);
    Describe(s_Int64Type, s_Int64Name, TypeOf<int64_t>(), 8, 8, kFundamental, &g_Int64Operations, &ParseInt64,
             &FormatInt64);
    Describe(s_UInt64Type, s_UInt64Name, TypeOf<uint64_t>(), 8, 8, kFundamental, &g_UInt64Operations, &ParseUInt64,
             &FormatUInt64);
    Describe(s_Float32Type, s_Float32Name, TypeOf<float>(), 4, 4, kFundamental, &g_Float32Operations, &ParseFloat32,
             &FormatFloat32);
    Describe(s_Float64Type, s_Float64Name, TypeOf<double>(), 8, 8, kFundamental, &g_Float64Operations, &ParseFloat64,
             &FormatFloat64);
    Describe(s_ZStringType, s_ZStringName, TypeOf<ZString>(), 16, 8, 0, &g_ZStringOperations, &ParseZString,
             &FormatZString);
    Describe(s_StringLiteralType, s_StringLiteralName, TypeOf<TStringLiteral>(), 8, 8, 0, nullptr);
    Describe(s_VariantType, s_VariantName, TypeOf<ZVariant>(), 16, 8, 0, &g_VariantOperations, &ParseVariant,
             &FormatVariant);
    Describe(s_Float1Type, s_Float1Name, TypeOf<float1>(), 16, 16, 0, &g_Float1Operations, &ParseFloat1, &FormatFloat1);
    DescribeClass(s_Float4Type, s_Float4Name, TypeOf<float4>(), 16, 16, &g_Float4Operations, kFloat4Properties,
                  PropertyCount(kFloat4Properties), &ParseFloat4, &FormatFloat4);
    DescribeClass(s_Vector2Type, s_Vector2Name, TypeOf<SVector2>(), 8, 4, &g_Vector2Operations, kVector2Properties,
                  PropertyCount(kVector2Properties), &ParseVector2, &FormatVector2);
    DescribeClass(s_Vector3Type, s_Vector3Name, TypeOf<SVector3>(), 12, 4, &g_Vector3Operations, kVector3Properties,
                  PropertyCount(kVector3Properties), &ParseVector3, &FormatVector3);
    DescribeClass(s_Vector4Type, s_Vector4Name, TypeOf<SVector4>(), 16, 4, &g_Vector4Operations, kVector4Properties,
                  PropertyCount(kVector4Properties), &ParseVector4, &FormatVector4);
    DescribeClass(s_MatrixType, s_MatrixName, TypeOf<SMatrix>(), 64, 16, &g_MatrixOperations, kMatrixProperties,
                  PropertyCount(kMatrixProperties), &ParseMatrix44, &FormatMatrix44);
    DescribeClass(s_Matrix33Type, s_Matrix33Name, TypeOf<SMatrix33>(), 36, 4, &g_Matrix33Operations, kMatrix33Properties,
                  PropertyCount(kMatrix33Properties), &ParseMatrix33, &FormatMatrix33);
    DescribeClass(s_Matrix43Type, s_Matrix43Name, TypeOf<SMatrix43>(), 48, 4, &g_Matrix43Operations, kMatrix43Properties,
                  PropertyCount(kMatrix43Properties), &ParseMatrix43, &FormatMatrix43);
    DescribeClass(s_Matrix44Type, s_Matrix44Name, TypeOf<SMatrix44>(), 64, 4, &g_Matrix44Operations, kMatrix44Properties,
                  PropertyCount(kMatrix44Properties), &ParseMatrix44, &FormatMatrix44);
    // The identity of TypeID is the pointer form TypeOf<STypeID*>.
    Describe(s_TypeIDType, s_TypeIDName, TypeOf<TypeID>(), 8, 8, 0, &g_TypeIDOperations, &ParseTypeID, &FormatTypeID);

    DescribeArray(s_VariantArrayType, s_VariantArrayName, TypeOf<TArray<ZVariant>>(), TypeOf<ZVariant>(),
                  &g_VariantArrayOperations, &g_VariantArrayContainerOperations, g_VariantArrayResize);
    DescribeArray(s_UInt8ArrayType, s_UInt8ArrayName, TypeOf<TArray<uint8_t>>(), TypeOf<uint8_t>(),
                  &g_UInt8ArrayOperations, &g_UInt8ArrayContainerOperations, g_UInt8ArrayResize);
    DescribeArray(s_ZStringArrayType, s_ZStringArrayName, TypeOf<TArray<ZString>>(), TypeOf<ZString>(),
                  &g_ZStringArrayOperations, &g_ZStringArrayContainerOperations, g_ZStringArrayResize);
    DescribeClass(s_StringPairType, s_StringPairName, TypeOf<StringPair>(), 32, 8, &g_StringPairOperations,
                  s_aStringPairMembers);
    DescribeMap(s_StringMapType, s_StringMapName, TypeOf<TMap<ZString, ZString>>(), TypeOf<StringPair>(),
                &g_StringMapOperations, &g_StringMapContainerOperations);
    DescribeClass(s_VariantPairType, s_VariantPairName, TypeOf<VariantPair>(), 32, 8, &g_VariantPairOperations,
                  s_aVariantPairMembers);
    DescribeMap(s_VariantMapType, s_VariantMapName, TypeOf<TMap<ZString, ZVariant>>(), TypeOf<VariantPair>(),
                &g_VariantMapOperations, &g_VariantMapContainerOperations);
    s_bFirstGroupFilled = true;
}

void FillSecondGroup() {
    if (s_bSecondGroupFilled) return;
    DescribeClass(s_BitArrayType, s_BitArrayName, TypeOf<ZBitArray>(), 32, 8, &g_BitArrayOperations, s_aBitArrayMembers);
    DescribeClass(s_PathType, s_PathName, TypeOf<ZPath>(), 24, 8, &g_PathOperations, s_aPathMembers);
    DescribeClass(s_StringBuilderType, s_StringBuilderName, TypeOf<ZStringBuilder>(), 24, 8, &g_StringBuilderOperations,
                  s_aStringBuilderMembers);
    DescribeClass(s_ComponentCreatorType, s_ComponentCreatorName, TypeOf<ZComponentCreator>(), 40, 8,
                  &g_ComponentCreatorOperations, s_aComponentCreatorMembers);
    DescribeClass(s_ComponentInterfaceType, s_ComponentInterfaceName, TypeOf<IComponentInterface>(), 8, 0,
                  &g_ComponentInterfaceOperations);
    DescribeClass(s_FilePathType, s_FilePathName, TypeOf<ZFilePath>(), 24, 8, &g_FilePathOperations, s_aFilePathMembers,
                  nullptr, &FormatFilePath);
    DescribeClass(s_DynamicObjectType, s_DynamicObjectName, TypeOf<ZDynamicObject>(), 16, 8, &g_VariantOperations,
                  s_aDynamicObjectMembers);
    DescribeClass(s_EntityPathType, s_EntityPathName, TypeOf<ZEntityPath>(), 96, 8, &g_EntityPathOperations);
    DescribeClass(s_ER64Type, s_ER64Name, TypeOf<ZER64>(), 24, 8, &g_ER64Operations, s_aER64Members);
    DescribeClass(s_ScopedER64Type, s_ScopedER64Name, TypeOf<ZScopedER64>(), 48, 8, &g_ScopedER64Operations,
                  s_aScopedER64Members);
    DescribeClass(s_GuidType, s_GuidName, TypeOf<ZGuid>(), 16, 8, &g_GuidOperations, s_aGuidMembers, &ParseGuid);
    DescribeClass(s_GuidStringType, s_GuidStringName, TypeOf<ZGuidString>(), 32, 8, &g_GuidStringOperations);
    DescribeClass(s_ResourceIDType, s_ResourceIDName, TypeOf<ZResourceID>(), 16, 8, &g_ResourceIDOperations,
                  s_aResourceIDMembers, &ParseResourceID, &FormatResourceID);
    DescribeClass(s_PinConDescType, s_PinConDescName, TypeOf<ZRuntimePinConDesc>(), 24, 8,
                  &g_RuntimePinConDescOperations, s_aPinConDescMembers);
    DescribeClass(s_ScopedPinConDescType, s_ScopedPinConDescName, TypeOf<ZScopedRuntimePinConDesc>(), 48, 8,
                  &g_ScopedRuntimePinConDescOperations, s_aScopedPinConDescMembers);
    DescribeClass(s_TimeType, s_TimeName, TypeOf<ZTime>(), 8, 8, &g_TimeOperations, s_aTimeMembers);
    DescribeArray(s_CharArrayType, s_CharArrayName, TypeOf<TArray<char>>(), TypeOf<char>(), &g_CharArrayOperations,
                  &g_CharArrayContainerOperations, g_CharArrayResize);
    DescribeClass(s_ColorRGBType, s_ColorRGBName, TypeOf<SColorRGB>(), 12, 4, &g_ColorRGBOperations, s_aColorRGBMembers,
                  &ParseColorRGB, &FormatColorRGB);
    DescribeClass(s_ColorRGBAType, s_ColorRGBAName, TypeOf<SColorRGBA>(), 16, 4, &g_ColorRGBAOperations,
                  s_aColorRGBAMembers, &ParseColorRGBA, &FormatColorRGBA);
    DescribeClass(s_ArrayTypesRegistrarType, s_ArrayTypesRegistrarName, TypeOf<ArrayTypesRegistrar>(), 48, 8,
                  &g_ArrayTypesRegistrarOperations, s_aArrayTypesRegistrarMembers);
    DescribeArray(s_KeyValuePairArrayType, s_KeyValuePairArrayName, TypeOf<TArray<SDynamicObjectKeyValuePair>>(),
                  TypeOf<SDynamicObjectKeyValuePair>(), &g_KeyValuePairArrayOperations,
                  &g_KeyValuePairArrayContainerOperations, g_KeyValuePairArrayResize);
    DescribeArray(s_DynamicObjectArrayType, s_DynamicObjectArrayName, TypeOf<TArray<ZDynamicObject>>(),
                  TypeOf<ZDynamicObject>(), &g_DynamicObjectArrayOperations, &g_DynamicObjectArrayContainerOperations,
                  g_DynamicObjectArrayResize);
    DescribeClass(s_KeyValuePairType, s_KeyValuePairName, TypeOf<SDynamicObjectKeyValuePair>(), 32, 8,
                  &g_KeyValuePairOperations, s_aKeyValuePairMembers);
    DescribeArray(s_UInt64ArrayType, s_UInt64ArrayName, TypeOf<TArray<uint64_t>>(), TypeOf<uint64_t>(),
                  &g_UInt64ArrayOperations, &g_UInt64ArrayContainerOperations, g_UInt64ArrayResize);
    s_bSecondGroupFilled = true;
}

} // namespace

void ZTypeRegistry::RegisterCoreTypes() {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
    FillFirstGroup();
    for (ZTypeInfo* type : {&s_VoidType, &s_CharType, &s_BoolType, &s_Int8Type, &s_UInt8Type, &s_Int16Type,
                            &s_UInt16Type, &s_Int32Type, &s_UInt32Type, &s_Int64Type, &s_UInt64Type, &s_Float32Type,
                            &s_Float64Type, &s_ZStringType, &s_StringLiteralType, &s_VariantType, &s_Float1Type,
                            static_cast<ZTypeInfo*>(&s_Float4Type), static_cast<ZTypeInfo*>(&s_Vector2Type),
                            static_cast<ZTypeInfo*>(&s_Vector3Type), static_cast<ZTypeInfo*>(&s_Vector4Type),
                            static_cast<ZTypeInfo*>(&s_MatrixType), static_cast<ZTypeInfo*>(&s_Matrix33Type),
                            static_cast<ZTypeInfo*>(&s_Matrix43Type), static_cast<ZTypeInfo*>(&s_Matrix44Type),
                            &s_TypeIDType}) {
        RegisterType(type);
    }
    for (ZTypeInfo* type :
         {static_cast<ZTypeInfo*>(&s_VariantArrayType), static_cast<ZTypeInfo*>(&s_UInt8ArrayType),
          static_cast<ZTypeInfo*>(&s_ZStringArrayType), static_cast<ZTypeInfo*>(&s_StringPairType),
          static_cast<ZTypeInfo*>(&s_StringMapType), static_cast<ZTypeInfo*>(&s_VariantPairType),
          static_cast<ZTypeInfo*>(&s_VariantMapType)}) {
        RegisterType(type);
    }
    RegisterNumericConverters();
}

void RegisterSecondCoreTypes() {
    ZTypeRegistry* registry = GetTypeRegistry();
    platform::ScopedLock<platform::RecursiveMutex> guard(registry->GetLock());
    FillSecondGroup();
    for (ZTypeInfo* type : std::initializer_list<ZTypeInfo*>{
             &s_BitArrayType,        &s_PathType,           &s_StringBuilderType,    &s_ComponentCreatorType,
             &s_ComponentInterfaceType, &s_FilePathType,    &s_DynamicObjectType,    &s_EntityPathType,
             &s_ER64Type,            &s_ScopedER64Type,     &s_GuidType,             &s_GuidStringType,
             &s_ResourceIDType,      &s_PinConDescType,     &s_ScopedPinConDescType, &s_TimeType,
             &s_UInt8ArrayType,      &s_CharArrayType,      &s_VariantArrayType,     &s_ColorRGBType,
             &s_ColorRGBAType,       &s_ArrayTypesRegistrarType, &s_KeyValuePairArrayType,
             &s_DynamicObjectArrayType, &s_KeyValuePairType, &s_UInt64ArrayType}) {
        registry->RegisterType(type);
    }
}

void RegisterStringArrayType() { GetTypeRegistry()->RegisterType(&s_ZStringArrayType); }
void RegisterVariantArrayType() { GetTypeRegistry()->RegisterType(&s_VariantArrayType); }
