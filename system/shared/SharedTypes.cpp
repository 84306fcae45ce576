// The reflected types of "system._shared": curves, game time and the entity type descriptors,
// with the container instances they need.
#include "system/shared/SharedTypes.h"

#include <cinttypes>
#include <cstddef>

#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/string/FormatToBuffer.h"
#include "system/shared/EntityDescriptors.h"
#include "system/shared/ZCurve.h"
#include "system/shared/ZGameTime.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

using AttributeOverridePair = TPair<const ZString, TArray<ZString>>;
using AttributeOverrideMap = TMap<ZString, TArray<ZString>>;

// ---- curves ----------------------------------------------------------------------------------

constinit STypeNameBuffer s_CurveKeyName("SCurveKey");
constinit STypeMember s_aCurveKeyMembers[] = {
    VANTOR_TYPE_MEMBER(SCurveKey, x),  VANTOR_TYPE_MEMBER(SCurveKey, value), VANTOR_TYPE_MEMBER(SCurveKey, c5),
    VANTOR_TYPE_MEMBER(SCurveKey, c4), VANTOR_TYPE_MEMBER(SCurveKey, c3),    VANTOR_TYPE_MEMBER(SCurveKey, c2),
    VANTOR_TYPE_MEMBER(SCurveKey, c1), VANTOR_TYPE_MEMBER(SCurveKey, c0),
};
constinit ZClassTypeInfo s_CurveKeyType = MakeClassTypeInfo<SCurveKey>(s_CurveKeyName, s_aCurveKeyMembers);

constinit TTemplateTypeNameBuffer<1> s_CurveKeyArrayName("TArray", TypeOf<SCurveKey>());
constinit ZArrayTypeInfo s_CurveKeyArrayType = MakeArrayTypeInfo<SCurveKey>(s_CurveKeyArrayName);

constinit STypeNameBuffer s_CurveName("ZCurve");
constinit STypeMember s_aCurveMembers[] = {
    MakeTypeMember("data", TypeOf<TArray<SCurveKey>>(), int64_t(offsetof(ZCurve, m_aKeys))),
};
constinit ZClassTypeInfo s_CurveType = MakeClassTypeInfo<ZCurve>(s_CurveName, s_aCurveMembers);

// ---- game time -------------------------------------------------------------------------------

bool ParseGameTimeValue(void* value, const ZTypeInfo*, const ZString& text) {
    return ParseGameTime(text.CStr(), text.Length(), static_cast<ZGameTime*>(value));
}

int32_t FormatGameTimeValue(const void* value, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    return FormatToBuffer(buffer, size, "%" PRId64, static_cast<const ZGameTime*>(value)->m_nTicks);
}

VANTOR_CONSTRUCTOR_FUNCTION void GameTimeFromIntegerSeconds(void* destination, const int32_t& seconds) {
    new (destination) ZGameTime(ZGameTime::FromSeconds(seconds));
}
VANTOR_CONSTRUCTOR_FUNCTION void GameTimeFromFloatSeconds(void* destination, const float& seconds) {
    new (destination) ZGameTime(ZGameTime::FromSeconds(seconds));
}
VANTOR_CONSTRUCTOR_FUNCTION void GameTimeFromDoubleSeconds(void* destination, const double& seconds) {
    new (destination) ZGameTime(ZGameTime::FromSeconds(seconds));
}

constinit STypeNameBuffer s_GameTimeName("ZGameTime");
constinit STypeMember s_aGameTimeMembers[] = {VANTOR_TYPE_MEMBER(ZGameTime, m_nTicks)};
constinit ZClassTypeInfo s_GameTimeType =
    MakeClassTypeInfo<ZGameTime>(s_GameTimeName, s_aGameTimeMembers, &TTypeOperations<ZGameTime>::s_Table,
                                 &ParseGameTimeValue, &FormatGameTimeValue);
STypeConstructor s_aGameTimeConstructors[3];

// ---- entity type descriptors -------------------------------------------------------------------

constinit STypeNameBuffer s_TypeReferenceName("STypeReference");
constinit STypeMember s_aTypeReferenceMembers[] = {
    VANTOR_TYPE_MEMBER(STypeReference, sEntityID),
    VANTOR_TYPE_MEMBER(STypeReference, sTypeArgName),
};
constinit ZClassTypeInfo s_TypeReferenceType =
    MakeClassTypeInfo<STypeReference>(s_TypeReferenceName, s_aTypeReferenceMembers);

constinit STypeNameBuffer s_PropertyDescriptorName("SEntityPropertyDescriptor");
constinit STypeMember s_aPropertyDescriptorMembers[] = {
    VANTOR_TYPE_MEMBER(SEntityPropertyDescriptor, sName),
    VANTOR_TYPE_MEMBER(SEntityPropertyDescriptor, type),
    VANTOR_TYPE_MEMBER(SEntityPropertyDescriptor, bIsHidden),
    VANTOR_TYPE_MEMBER(SEntityPropertyDescriptor, attributes),
};
constinit ZClassTypeInfo s_PropertyDescriptorType =
    MakeClassTypeInfo<SEntityPropertyDescriptor>(s_PropertyDescriptorName, s_aPropertyDescriptorMembers);

constinit STypeNameBuffer s_PinDescriptorName("SEntityPinDescriptor");
constinit STypeMember s_aPinDescriptorMembers[] = {
    VANTOR_TYPE_MEMBER(SEntityPinDescriptor, sName),     VANTOR_TYPE_MEMBER(SEntityPinDescriptor, sDisplayName),
    VANTOR_TYPE_MEMBER(SEntityPinDescriptor, type),      VANTOR_TYPE_MEMBER(SEntityPinDescriptor, sHelpText),
    VANTOR_TYPE_MEMBER(SEntityPinDescriptor, bIsPlaceholder), VANTOR_TYPE_MEMBER(SEntityPinDescriptor, bIsHidden),
};
constinit ZClassTypeInfo s_PinDescriptorType =
    MakeClassTypeInfo<SEntityPinDescriptor>(s_PinDescriptorName, s_aPinDescriptorMembers);

constinit STypeNameBuffer s_ExposedEntityName("SExposedEntityDescriptor");
constinit STypeMember s_aExposedEntityMembers[] = {
    VANTOR_TYPE_MEMBER(SExposedEntityDescriptor, sName),     VANTOR_TYPE_MEMBER(SExposedEntityDescriptor, sDisplayName),
    VANTOR_TYPE_MEMBER(SExposedEntityDescriptor, sHelpText), VANTOR_TYPE_MEMBER(SExposedEntityDescriptor, bIsArray),
    VANTOR_TYPE_MEMBER(SExposedEntityDescriptor, bIsHidden),
};
constinit ZClassTypeInfo s_ExposedEntityType =
    MakeClassTypeInfo<SExposedEntityDescriptor>(s_ExposedEntityName, s_aExposedEntityMembers);

constinit STypeNameBuffer s_ExposedEntityTypeName("SExposedEntityTypeDescriptor");
constinit STypeMember s_aExposedEntityTypeMembers[] = {
    VANTOR_TYPE_MEMBER(SExposedEntityTypeDescriptor, sName),
    VANTOR_TYPE_MEMBER(SExposedEntityTypeDescriptor, types),
    VANTOR_TYPE_MEMBER(SExposedEntityTypeDescriptor, aSupportedTypes),
};
constinit ZClassTypeInfo s_ExposedEntityTypeType =
    MakeClassTypeInfo<SExposedEntityTypeDescriptor>(s_ExposedEntityTypeName, s_aExposedEntityTypeMembers);

constinit STypeNameBuffer s_ExposedTypeInfoName("SExposedTypeInfo");
constinit STypeMember s_aExposedTypeInfoMembers[] = {
    VANTOR_TYPE_MEMBER(SExposedTypeInfo, sName),     VANTOR_TYPE_MEMBER(SExposedTypeInfo, sDisplayName),
    VANTOR_TYPE_MEMBER(SExposedTypeInfo, sHelpText), VANTOR_TYPE_MEMBER(SExposedTypeInfo, target),
};
constinit ZClassTypeInfo s_ExposedTypeInfoType =
    MakeClassTypeInfo<SExposedTypeInfo>(s_ExposedTypeInfoName, s_aExposedTypeInfoMembers);

constinit STypeNameBuffer s_EntityTypeDescriptorName("SEntityTypeDescriptor");
constinit STypeMember s_aEntityTypeDescriptorMembers[] = {
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, typeName),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, anyPlatformSpecificPropertiesRecursive),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, attributeOverrides),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, exposedTypes),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, typeSourceTemplate),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, runtimeType),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, runtimeBlueprint),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, supportedTypes),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, properties),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, inputPins),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, outputPins),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, exposedEntities),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, referencedEntityTypes),
    VANTOR_TYPE_MEMBER(SEntityTypeDescriptor, exposedEntitiesTypes),
};
constinit ZClassTypeInfo s_EntityTypeDescriptorType =
    MakeClassTypeInfo<SEntityTypeDescriptor>(s_EntityTypeDescriptorName, s_aEntityTypeDescriptorMembers);

// The arrays of the descriptors.
constinit TTemplateTypeNameBuffer<1> s_TypeReferenceArrayName("TArray", TypeOf<STypeReference>());
constinit ZArrayTypeInfo s_TypeReferenceArrayType = MakeArrayTypeInfo<STypeReference>(s_TypeReferenceArrayName);
constinit TTemplateTypeNameBuffer<1> s_ExposedTypeInfoArrayName("TArray", TypeOf<SExposedTypeInfo>());
constinit ZArrayTypeInfo s_ExposedTypeInfoArrayType = MakeArrayTypeInfo<SExposedTypeInfo>(s_ExposedTypeInfoArrayName);
constinit TTemplateTypeNameBuffer<1> s_PropertyDescriptorArrayName("TArray", TypeOf<SEntityPropertyDescriptor>());
constinit ZArrayTypeInfo s_PropertyDescriptorArrayType =
    MakeArrayTypeInfo<SEntityPropertyDescriptor>(s_PropertyDescriptorArrayName);
constinit TTemplateTypeNameBuffer<1> s_PinDescriptorArrayName("TArray", TypeOf<SEntityPinDescriptor>());
constinit ZArrayTypeInfo s_PinDescriptorArrayType = MakeArrayTypeInfo<SEntityPinDescriptor>(s_PinDescriptorArrayName);
constinit TTemplateTypeNameBuffer<1> s_ExposedEntityArrayName("TArray", TypeOf<SExposedEntityDescriptor>());
constinit ZArrayTypeInfo s_ExposedEntityArrayType =
    MakeArrayTypeInfo<SExposedEntityDescriptor>(s_ExposedEntityArrayName);
constinit TTemplateTypeNameBuffer<1> s_ExposedEntityTypeArrayName("TArray", TypeOf<SExposedEntityTypeDescriptor>());
constinit ZArrayTypeInfo s_ExposedEntityTypeArrayType =
    MakeArrayTypeInfo<SExposedEntityTypeDescriptor>(s_ExposedEntityTypeArrayName);

// The attribute overrides: a map from property name to its attributes, and its pair.
constinit TTemplateTypeNameBuffer<2> s_AttributeOverridePairName("TPair", TypeOf<const ZString>(),
                                                                 TypeOf<TArray<ZString>>());
constinit STypeMember s_aAttributeOverridePairMembers[] = {
    MakeTypeMember("m_key", TypeOf<const ZString>(), 0),
    MakeTypeMember("m_value", TypeOf<TArray<ZString>>(), int64_t(offsetof(AttributeOverridePair, m_value))),
};
constinit ZClassTypeInfo s_AttributeOverridePairType = MakeClassTypeInfo<AttributeOverridePair>(
    s_AttributeOverridePairName, s_aAttributeOverridePairMembers,
    &TPairTypeOperations<ZString, TArray<ZString>>::s_Operations);
constinit TTemplateTypeNameBuffer<2> s_AttributeOverrideMapName("TMap", TypeOf<ZString>(), TypeOf<TArray<ZString>>());
constinit ZMapTypeInfo s_AttributeOverrideMapType =
    MakeMapTypeInfo<ZString, TArray<ZString>>(s_AttributeOverrideMapName);

} // namespace

#pragma GCC diagnostic pop

static_assert(offsetof(AttributeOverridePair, m_value) == 16);

void RegisterSharedTypes() {
    GetTypeRegistry(); // first: creating it registers the core's types
    if (GetTypeInfo(TypeOf<TArray<ZString>>()) == nullptr) RegisterStringArrayType();

    if (s_GameTimeType.m_pConstructors == nullptr) {
        s_aGameTimeConstructors[0] = MakeTypeConstructor<int32_t>(&GameTimeFromIntegerSeconds);
        s_aGameTimeConstructors[1] = MakeTypeConstructor<float>(&GameTimeFromFloatSeconds);
        s_aGameTimeConstructors[2] = MakeTypeConstructor<double>(&GameTimeFromDoubleSeconds);
        s_GameTimeType.m_pConstructors = s_aGameTimeConstructors;
        s_GameTimeType.m_nConstructorCount = 3;
    }

    RegisterTypesOnce({
        &s_CurveKeyType,
        &s_CurveKeyArrayType,
        &s_CurveType,
        &s_GameTimeType,
        &s_TypeReferenceType,
        &s_TypeReferenceArrayType,
        &s_PropertyDescriptorType,
        &s_PropertyDescriptorArrayType,
        &s_PinDescriptorType,
        &s_PinDescriptorArrayType,
        &s_ExposedEntityType,
        &s_ExposedEntityArrayType,
        &s_ExposedEntityTypeType,
        &s_ExposedEntityTypeArrayType,
        &s_ExposedTypeInfoType,
        &s_ExposedTypeInfoArrayType,
        &s_AttributeOverridePairType,
        &s_AttributeOverrideMapType,
        &s_EntityTypeDescriptorType,
    });
}
