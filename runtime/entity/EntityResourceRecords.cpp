// The entity resource records' comparison and their reflected types: the records, the arrays and
// pairs they hold, and the enumerations they use, so that BIN1 bodies name them by type and read
// into them, and variants hold them.
// The element access of arrays of large records inlines TArray's inline-storage relocation, a path
// that arrays of elements larger than the inline storage never take; g++ warns about its bounds
// all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "runtime/entity/EntityResourceRecords.h"

#include <cstring>
#include <new>

#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityModuleTypes.h"

namespace {

// Equal when the characters are shared, or the lengths (bits 0-29) and the characters are equal.
bool SameText(const ZString& a, const ZString& b) {
    if (a.CStr() == b.CStr()) return true;
    return a.Length() == b.Length() && std::memcmp(a.CStr(), b.CStr(), a.Length()) == 0;
}

// The operations of a record or array type: construct, copy, destruct and assign, and equals and
// less when asked for (an array's equals compares its elements in order).
template <typename T>
struct TRecordOperations {
    static void Construct(void* value) { ::new (value) T(); }
    static void Copy(void* destination, const void* source) { ::new (destination) T(*static_cast<const T*>(source)); }
    static void Destruct(void* value) { static_cast<T*>(value)->~T(); }
    static void Assign(void* destination, const void* source) {
        *static_cast<T*>(destination) = *static_cast<const T*>(source);
    }
    static bool Equals(const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); }
    static bool Less(const void* a, const void* b) { return *static_cast<const T*>(a) < *static_cast<const T*>(b); }
};

template <typename T, bool Equals = false, bool Less = false>
constexpr STypeOperations MakeRecordOperations() {
    using Ops = TRecordOperations<T>;
    STypeOperations table{&Ops::Construct, &Ops::Copy, &Ops::Destruct, &Ops::Assign, nullptr,
                          nullptr,         nullptr,    nullptr,        nullptr,      nullptr};
    if constexpr (Equals) table.m_pEquals = &Ops::Equals;
    if constexpr (Less) table.m_pLess = &Ops::Less;
    return table;
}

template <typename T, bool Equals = false, bool Less = false>
inline constexpr STypeOperations kRecordOperations = MakeRecordOperations<T, Equals, Less>();

#define RECORD_MEMBER(Record, field) MakeTypeMember(#field, TypeOf<decltype(Record::field)>(), int64_t(offsetof(Record, field)))

// ---- names --------------------------------------------------------------------------------------

constinit STypeNameBuffer s_ReferenceName("SEntityTemplateReference");
constinit STypeNameBuffer s_PropertyName("SEntityTemplateProperty");
constinit STypeNameBuffer s_PlatformPropertyName("SEntityTemplatePlatformSpecificProperty");
constinit STypeNameBuffer s_OverrideName("SEntityTemplatePropertyOverride");
constinit STypeNameBuffer s_PinConnectionName("SEntityTemplatePinConnection");
constinit STypeNameBuffer s_ExternalPinConnectionName("SExternalEntityTemplatePinConnection");
constinit STypeNameBuffer s_AliasName("SEntityTemplatePropertyAlias");
constinit STypeNameBuffer s_ExposedName("SEntityTemplateExposedEntity");
constinit STypeNameBuffer s_SubsetName("SEntityTemplateEntitySubset");
constinit STypeNameBuffer s_FactorySubEntityName("STemplateFactorySubEntity");
constinit STypeNameBuffer s_FactoryName("STemplateEntityFactory");
constinit STypeNameBuffer s_BlueprintSubEntityName("STemplateBlueprintSubEntity");
constinit STypeNameBuffer s_BlueprintName("STemplateEntityBlueprint");
constinit STypeNameBuffer s_CppEntityName("SCppEntity");
constinit STypeNameBuffer s_CppSubsetName("SCppEntitySubsetInfo");
constinit STypeNameBuffer s_CppBlueprintName("SCppEntityBlueprint");
constinit STypeNameBuffer s_ExtendedPropertyName("SExtendedCppEntityProperty");
constinit STypeNameBuffer s_ExtendedBlueprintName("SExtendedCppEntityBlueprint");
constinit STypeNameBuffer s_PlatformName("EVirtualPlatformID");
constinit STypeNameBuffer s_ExtendedTypeName("EExtendedPropertyType");
constinit STypeNameBuffer s_CppTypeFlagsName("ECppTypeFlags");

// ---- members ------------------------------------------------------------------------------------

STypeMember s_aReferenceMembers[] = {
    RECORD_MEMBER(SEntityTemplateReference, entityID), RECORD_MEMBER(SEntityTemplateReference, externalSceneIndex),
    RECORD_MEMBER(SEntityTemplateReference, entityIndex), RECORD_MEMBER(SEntityTemplateReference, exposedEntity)};
STypeMember s_aPropertyMembers[] = {RECORD_MEMBER(SEntityTemplateProperty, nPropertyID),
                                    RECORD_MEMBER(SEntityTemplateProperty, value)};
STypeMember s_aPlatformPropertyMembers[] = {RECORD_MEMBER(SEntityTemplatePlatformSpecificProperty, propertyValue),
                                            RECORD_MEMBER(SEntityTemplatePlatformSpecificProperty, platform),
                                            RECORD_MEMBER(SEntityTemplatePlatformSpecificProperty, postInit)};
STypeMember s_aOverrideMembers[] = {RECORD_MEMBER(SEntityTemplatePropertyOverride, propertyOwner),
                                    RECORD_MEMBER(SEntityTemplatePropertyOverride, propertyValue)};
STypeMember s_aPinConnectionMembers[] = {
    RECORD_MEMBER(SEntityTemplatePinConnection, fromID), RECORD_MEMBER(SEntityTemplatePinConnection, toID),
    RECORD_MEMBER(SEntityTemplatePinConnection, fromPinName), RECORD_MEMBER(SEntityTemplatePinConnection, toPinName),
    RECORD_MEMBER(SEntityTemplatePinConnection, constantPinValue)};
STypeMember s_aExternalPinConnectionMembers[] = {RECORD_MEMBER(SExternalEntityTemplatePinConnection, fromEntity),
                                                 RECORD_MEMBER(SExternalEntityTemplatePinConnection, toEntity),
                                                 RECORD_MEMBER(SExternalEntityTemplatePinConnection, fromPinName),
                                                 RECORD_MEMBER(SExternalEntityTemplatePinConnection, toPinName),
                                                 RECORD_MEMBER(SExternalEntityTemplatePinConnection, constantPinValue)};
STypeMember s_aAliasMembers[] = {RECORD_MEMBER(SEntityTemplatePropertyAlias, sAliasName),
                                 RECORD_MEMBER(SEntityTemplatePropertyAlias, entityID),
                                 RECORD_MEMBER(SEntityTemplatePropertyAlias, sPropertyName)};
STypeMember s_aExposedMembers[] = {RECORD_MEMBER(SEntityTemplateExposedEntity, sName),
                                   RECORD_MEMBER(SEntityTemplateExposedEntity, bIsArray),
                                   RECORD_MEMBER(SEntityTemplateExposedEntity, aTargets)};
STypeMember s_aSubsetMembers[] = {RECORD_MEMBER(SEntityTemplateEntitySubset, entities)};
STypeMember s_aFactorySubEntityMembers[] = {RECORD_MEMBER(STemplateFactorySubEntity, logicalParent),
                                            RECORD_MEMBER(STemplateFactorySubEntity, entityTypeResourceIndex),
                                            RECORD_MEMBER(STemplateFactorySubEntity, propertyValues),
                                            RECORD_MEMBER(STemplateFactorySubEntity, postInitPropertyValues),
                                            RECORD_MEMBER(STemplateFactorySubEntity, platformSpecificPropertyValues)};
STypeMember s_aFactoryMembers[] = {RECORD_MEMBER(STemplateEntityFactory, subType),
                                   RECORD_MEMBER(STemplateEntityFactory, blueprintIndexInResourceHeader),
                                   RECORD_MEMBER(STemplateEntityFactory, rootEntityIndex),
                                   RECORD_MEMBER(STemplateEntityFactory, subEntities),
                                   RECORD_MEMBER(STemplateEntityFactory, propertyOverrides),
                                   RECORD_MEMBER(STemplateEntityFactory, externalSceneTypeIndicesInResourceHeader)};
STypeMember s_aBlueprintSubEntityMembers[] = {RECORD_MEMBER(STemplateBlueprintSubEntity, logicalParent),
                                              RECORD_MEMBER(STemplateBlueprintSubEntity, entityTypeResourceIndex),
                                              RECORD_MEMBER(STemplateBlueprintSubEntity, entityId),
                                              RECORD_MEMBER(STemplateBlueprintSubEntity, editorOnly),
                                              RECORD_MEMBER(STemplateBlueprintSubEntity, entityName),
                                              RECORD_MEMBER(STemplateBlueprintSubEntity, propertyAliases),
                                              RECORD_MEMBER(STemplateBlueprintSubEntity, exposedEntities),
                                              RECORD_MEMBER(STemplateBlueprintSubEntity, exposedInterfaces),
                                              RECORD_MEMBER(STemplateBlueprintSubEntity, entitySubsets)};
STypeMember s_aBlueprintMembers[] = {RECORD_MEMBER(STemplateEntityBlueprint, subType),
                                     RECORD_MEMBER(STemplateEntityBlueprint, rootEntityIndex),
                                     RECORD_MEMBER(STemplateEntityBlueprint, subEntities),
                                     RECORD_MEMBER(STemplateEntityBlueprint, externalSceneTypeIndicesInResourceHeader),
                                     RECORD_MEMBER(STemplateEntityBlueprint, pinConnections),
                                     RECORD_MEMBER(STemplateEntityBlueprint, inputPinForwardings),
                                     RECORD_MEMBER(STemplateEntityBlueprint, outputPinForwardings),
                                     RECORD_MEMBER(STemplateEntityBlueprint, overrideDeletes),
                                     RECORD_MEMBER(STemplateEntityBlueprint, pinConnectionOverrides),
                                     RECORD_MEMBER(STemplateEntityBlueprint, pinConnectionOverrideDeletes)};
STypeMember s_aCppEntityMembers[] = {RECORD_MEMBER(SCppEntity, blueprintIndexInResourceHeader),
                                     RECORD_MEMBER(SCppEntity, propertyValues)};
STypeMember s_aCppSubsetMembers[] = {RECORD_MEMBER(SCppEntitySubsetInfo, name), RECORD_MEMBER(SCppEntitySubsetInfo, flags)};
STypeMember s_aCppBlueprintMembers[] = {RECORD_MEMBER(SCppEntityBlueprint, typeName),
                                        RECORD_MEMBER(SCppEntityBlueprint, typeFlags),
                                        RECORD_MEMBER(SCppEntityBlueprint, subsets)};
STypeMember s_aExtendedPropertyMembers[] = {
    RECORD_MEMBER(SExtendedCppEntityProperty, propertyName), RECORD_MEMBER(SExtendedCppEntityProperty, propertyType),
    RECORD_MEMBER(SExtendedCppEntityProperty, rtEditable), RECORD_MEMBER(SExtendedCppEntityProperty, extraData)};
STypeMember s_aExtendedBlueprintMembers[] = {RECORD_MEMBER(SExtendedCppEntityBlueprint, properties)};

#undef RECORD_MEMBER

// The pairs' members (TPair<ZString, V>: m_key at 0, m_value at 16).
STypeMember s_aStringIntPairMembers[] = {MakeTypeMember("m_key", TypeOf<ZString>(), 0),
                                         MakeTypeMember("m_value", TypeOf<int32_t>(), 16)};
STypeMember s_aStringSubsetPairMembers[] = {MakeTypeMember("m_key", TypeOf<ZString>(), 0),
                                            MakeTypeMember("m_value", TypeOf<SEntityTemplateEntitySubset>(), 16)};

// ---- enumerations -------------------------------------------------------------------------------

const SEnumEntry s_aPlatforms[] = {
    {"VIRTUAL_PLATFORM_ANY", 0x000000},
    {"VIRTUAL_PLATFORM_DESKTOP", 0x000100},
    {"VIRTUAL_PLATFORM_DESKTOP_ALT", 0x000101},
    {"VIRTUAL_PLATFORM_FAMILY_2", 0x000200},
    {"VIRTUAL_PLATFORM_FAMILY_2_ALT", 0x000201},
    {"VIRTUAL_PLATFORM_FAMILY_3", 0x000300},
    {"VIRTUAL_PLATFORM_FAMILY_3_ALT", 0x000301},
    {"VIRTUAL_PLATFORM_FAMILY_4", 0x000400},
    {"VIRTUAL_PLATFORM_FAMILY_5", 0x000500},
    {"VIRTUAL_PLATFORM_FAMILY_6", 0x000600},
    {"VIRTUAL_PLATFORM_FAMILY_6_ALT", 0x000601},
    {"VIRTUAL_PLATFORM_HEADSET", 0x010000},
    {"VIRTUAL_PLATFORM_HEADSET_DESKTOP", 0x010100},
    {"VIRTUAL_PLATFORM_HEADSET_FAMILY_2", 0x010200},
    {"VIRTUAL_PLATFORM_HEADSET_FAMILY_2_ALT", 0x010201},
    {"VIRTUAL_PLATFORM_HEADSET_FAMILY_5", 0x010500},
    {"VIRTUAL_PLATFORM_MASK_VARIANT", 0x0000FF},
    {"VIRTUAL_PLATFORM_MASK_FAMILY", 0x00FF00},
    {"VIRTUAL_PLATFORM_MASK_HEADSET", 0xFF0000},
};
const SEnumEntry s_aExtendedTypes[] = {{"EPT_RESOURCEPTR", 0}, {"EPT_INT32", 1}, {"EPT_UINT32", 2}, {"EPT_FLOAT32", 3},
                                       {"EPT_STRING", 4},      {"EPT_BOOL", 5},  {"EPT_ENTITYREF", 6}, {"EPT_VARIANT", 7}};
const SEnumEntry s_aCppTypeFlags[] = {{"ECPPTYPE_ASPECT_EXCLUDED_1", 0x01},
                                      {"ECPPTYPE_ASPECT_EXCLUDED_2", 0x02},
                                      {"ECPPTYPE_KEEP_ON_DEINIT", 0x04},
                                      {"ECPPTYPE_ASK_KEEP_ON_DEINIT", 0x08},
                                      {"ECPPTYPE_KEEP_WITHOUT_RESET", 0x10}};

// ---- descriptions -------------------------------------------------------------------------------

template <typename T, bool Equals = false, bool Less = false, size_t M>
ZClassTypeInfo Record(STypeNameBuffer& name, STypeMember (&members)[M]) {
    return MakeClassTypeInfo<T>(name, members, &kRecordOperations<T, Equals, Less>);
}

template <typename T, bool Equals = false>
ZArrayTypeInfo* ArrayType() {
    static constinit TTemplateTypeNameBuffer<1> s_Name("TArray", TypeOf<T>());
    static ZArrayTypeInfo s_Info = MakeArrayTypeInfo<T>(s_Name, &kRecordOperations<TArray<T>, Equals>);
    return &s_Info;
}

template <typename K, typename V, size_t M>
ZClassTypeInfo* PairType(STypeMember (&members)[M]) {
    static constinit TTemplateTypeNameBuffer<2> s_Name("TPair", TypeOf<K>(), TypeOf<V>());
    static ZClassTypeInfo s_Info = MakeClassTypeInfo<TPair<K, V>>(s_Name, members, &kRecordOperations<TPair<K, V>, false, true>);
    return &s_Info;
}

ZClassTypeInfo s_ReferenceType = Record<SEntityTemplateReference>(s_ReferenceName, s_aReferenceMembers);
ZClassTypeInfo s_PropertyType = Record<SEntityTemplateProperty>(s_PropertyName, s_aPropertyMembers);
ZClassTypeInfo s_PlatformPropertyType =
    Record<SEntityTemplatePlatformSpecificProperty>(s_PlatformPropertyName, s_aPlatformPropertyMembers);
ZClassTypeInfo s_OverrideType = Record<SEntityTemplatePropertyOverride>(s_OverrideName, s_aOverrideMembers);
ZClassTypeInfo s_PinConnectionType =
    Record<SEntityTemplatePinConnection, true>(s_PinConnectionName, s_aPinConnectionMembers);
ZClassTypeInfo s_ExternalPinConnectionType =
    Record<SExternalEntityTemplatePinConnection>(s_ExternalPinConnectionName, s_aExternalPinConnectionMembers);
ZClassTypeInfo s_AliasType = Record<SEntityTemplatePropertyAlias>(s_AliasName, s_aAliasMembers);
ZClassTypeInfo s_ExposedType = Record<SEntityTemplateExposedEntity>(s_ExposedName, s_aExposedMembers);
ZClassTypeInfo s_SubsetType = Record<SEntityTemplateEntitySubset>(s_SubsetName, s_aSubsetMembers);
ZClassTypeInfo s_FactorySubEntityType = Record<STemplateFactorySubEntity>(s_FactorySubEntityName, s_aFactorySubEntityMembers);
ZClassTypeInfo s_FactoryType = Record<STemplateEntityFactory>(s_FactoryName, s_aFactoryMembers);
ZClassTypeInfo s_BlueprintSubEntityType =
    Record<STemplateBlueprintSubEntity>(s_BlueprintSubEntityName, s_aBlueprintSubEntityMembers);
ZClassTypeInfo s_BlueprintType = Record<STemplateEntityBlueprint>(s_BlueprintName, s_aBlueprintMembers);
ZClassTypeInfo s_CppEntityType = Record<SCppEntity>(s_CppEntityName, s_aCppEntityMembers);
ZClassTypeInfo s_CppSubsetType = Record<SCppEntitySubsetInfo>(s_CppSubsetName, s_aCppSubsetMembers);
ZClassTypeInfo s_CppBlueprintType = Record<SCppEntityBlueprint>(s_CppBlueprintName, s_aCppBlueprintMembers);
ZClassTypeInfo s_ExtendedPropertyType = Record<SExtendedCppEntityProperty>(s_ExtendedPropertyName, s_aExtendedPropertyMembers);
ZClassTypeInfo s_ExtendedBlueprintType =
    Record<SExtendedCppEntityBlueprint>(s_ExtendedBlueprintName, s_aExtendedBlueprintMembers);

ZEnumTypeInfo s_PlatformType = MakeEnumTypeInfo<EVirtualPlatformID>(s_PlatformName, s_aPlatforms);
ZEnumTypeInfo s_ExtendedTypeType = MakeEnumTypeInfo<EExtendedPropertyType>(s_ExtendedTypeName, s_aExtendedTypes);
ZEnumTypeInfo s_CppTypeFlagsType = MakeEnumTypeInfo<ECppTypeFlags>(s_CppTypeFlagsName, s_aCppTypeFlags);

} // namespace

bool SEntityTemplatePinConnection::operator==(const SEntityTemplatePinConnection& other) const {
    return fromID == other.fromID && toID == other.toID && SameText(fromPinName, other.fromPinName) &&
           SameText(toPinName, other.toPinName) && constantPinValue.Equals(other.constantPinValue);
}

void RegisterEntityResourceRecordTypes() {
    // Each record right before the arrays and enumerations that first need it.
    RegisterTypesOnce({&s_PropertyType,
                       &s_ReferenceType,
                       &s_OverrideType,
                       &s_PlatformPropertyType,
                       &s_PlatformType,
                       &s_PinConnectionType,
                       &s_ExternalPinConnectionType,
                       &s_AliasType,
                       &s_ExposedType,
                       ArrayType<SEntityTemplateReference>(),
                       &s_SubsetType,
                       ArrayType<int32_t, true>(),
                       &s_CppSubsetType,
                       &s_FactorySubEntityType,
                       ArrayType<SEntityTemplateProperty>(),
                       ArrayType<SEntityTemplatePlatformSpecificProperty>(),
                       &s_BlueprintSubEntityType,
                       ArrayType<SEntityTemplatePropertyAlias>(),
                       ArrayType<SEntityTemplateExposedEntity>(),
                       PairType<ZString, int32_t>(s_aStringIntPairMembers),
                       ArrayType<SStringIntPair>(),
                       PairType<ZString, SEntityTemplateEntitySubset>(s_aStringSubsetPairMembers),
                       ArrayType<SStringSubsetPair>(),
                       &s_BlueprintType,
                       ArrayType<STemplateBlueprintSubEntity>(),
                       ArrayType<SEntityTemplatePinConnection, true>(),
                       ArrayType<SExternalEntityTemplatePinConnection>(),
                       &s_FactoryType,
                       ArrayType<STemplateFactorySubEntity>(),
                       ArrayType<SEntityTemplatePropertyOverride>(),
                       &s_CppBlueprintType,
                       ArrayType<SCppEntitySubsetInfo>(),
                       &s_CppEntityType,
                       &s_ExtendedPropertyType,
                       &s_ExtendedTypeType,
                       &s_ExtendedBlueprintType,
                       ArrayType<SExtendedCppEntityProperty>(),
                       &s_CppTypeFlagsType});
}
