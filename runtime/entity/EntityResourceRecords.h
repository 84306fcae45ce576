#pragma once
// The records of the entity resources: the roots of the BIN1 bodies of "CPPT", "CBLU", "ECPB",
// "TEMP" and "TBLU" resources and the records they hold. Their layouts are part of the file
// format (a body's data block holds the root record laid out exactly as here, every record
// aligned to 8 bytes, pointers as offsets in the data block), so every size and offset is fixed
// and checked.
//
// Fields whose names end in "ResourceIndex" or "InResourceHeader" are positions (from 0) in the
// resource header's list of referenced resources. Property ids are the CRC-32 of the member names.
//
// Defaults: numbers 0, bools false, strings empty, arrays empty, variants void, TypeIDs null;
// SEntityTemplatePinConnection starts with fromID and toID -1. Every record has default-construct,
// copy-construct, destruct and assign; only SEntityTemplatePinConnection also compares.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"

// The platform a platform-specific property value applies to: bits 8-15 a platform family (1 to
// 6; 1 is the running program's own), bits 0-7 a variant within the family, bit 16 the headset
// form; a zero field matches any value of that field.
enum EVirtualPlatformID : int32_t {
    VIRTUAL_PLATFORM_ANY = 0x000000,
    VIRTUAL_PLATFORM_DESKTOP = 0x000100,
    VIRTUAL_PLATFORM_DESKTOP_ALT = 0x000101,
    VIRTUAL_PLATFORM_FAMILY_2 = 0x000200,
    VIRTUAL_PLATFORM_FAMILY_2_ALT = 0x000201,
    VIRTUAL_PLATFORM_FAMILY_3 = 0x000300,
    VIRTUAL_PLATFORM_FAMILY_3_ALT = 0x000301,
    VIRTUAL_PLATFORM_FAMILY_4 = 0x000400,
    VIRTUAL_PLATFORM_FAMILY_5 = 0x000500,
    VIRTUAL_PLATFORM_FAMILY_6 = 0x000600,
    VIRTUAL_PLATFORM_FAMILY_6_ALT = 0x000601,
    VIRTUAL_PLATFORM_HEADSET = 0x010000,
    VIRTUAL_PLATFORM_HEADSET_DESKTOP = 0x010100,
    VIRTUAL_PLATFORM_HEADSET_FAMILY_2 = 0x010200,
    VIRTUAL_PLATFORM_HEADSET_FAMILY_2_ALT = 0x010201,
    VIRTUAL_PLATFORM_HEADSET_FAMILY_5 = 0x010500,
    VIRTUAL_PLATFORM_MASK_VARIANT = 0x0000FF,
    VIRTUAL_PLATFORM_MASK_FAMILY = 0x00FF00,
    VIRTUAL_PLATFORM_MASK_HEADSET = 0xFF0000,
};

// The value type of an extended native property.
enum EExtendedPropertyType : int32_t {
    EPT_RESOURCEPTR = 0,
    EPT_INT32 = 1,
    EPT_UINT32 = 2,
    EPT_FLOAT32 = 3,
    EPT_STRING = 4,
    EPT_BOOL = 5,
    EPT_ENTITYREF = 6,
    EPT_VARIANT = 7,
};

// Class flags of native blueprints.
enum ECppTypeFlags : uint32_t {
    ECPPTYPE_ASPECT_EXCLUDED_1 = 0x01,   // aspect blueprints leave the class out (with 0x02)
    ECPPTYPE_ASPECT_EXCLUDED_2 = 0x02,
    ECPPTYPE_KEEP_ON_DEINIT = 0x04,      // a deinit pass that offers a keep-status byte keeps the entity
    ECPPTYPE_ASK_KEEP_ON_DEINIT = 0x08,  // kept when IEntity::DeferDeinit answers true
    ECPPTYPE_KEEP_WITHOUT_RESET = 0x10,  // may be kept; the reset pass does not call IEntity::Reset
};

// Names an entity of a template or of one of its external scenes.
struct SEntityTemplateReference {
    uint64_t entityID = 0;
    int32_t externalSceneIndex = 0;
    int32_t entityIndex = 0;
    ZString exposedEntity;
};
static_assert(sizeof(SEntityTemplateReference) == 32 && offsetof(SEntityTemplateReference, externalSceneIndex) == 8 &&
              offsetof(SEntityTemplateReference, entityIndex) == 12 &&
              offsetof(SEntityTemplateReference, exposedEntity) == 16);

// One property value: the property id (CRC-32 of the member name) and the value.
struct SEntityTemplateProperty {
    uint32_t nPropertyID = 0;
    ZVariant value;
};
static_assert(sizeof(SEntityTemplateProperty) == 24 && offsetof(SEntityTemplateProperty, value) == 8);

struct SEntityTemplatePlatformSpecificProperty {
    SEntityTemplateProperty propertyValue;
    EVirtualPlatformID platform = VIRTUAL_PLATFORM_ANY;
    bool postInit = false;
};
static_assert(sizeof(SEntityTemplatePlatformSpecificProperty) == 32 &&
              offsetof(SEntityTemplatePlatformSpecificProperty, platform) == 24 &&
              offsetof(SEntityTemplatePlatformSpecificProperty, postInit) == 28);

struct SEntityTemplatePropertyOverride {
    SEntityTemplateReference propertyOwner;
    SEntityTemplateProperty propertyValue;
};
static_assert(sizeof(SEntityTemplatePropertyOverride) == 56 &&
              offsetof(SEntityTemplatePropertyOverride, propertyValue) == 32);

// A connection between two sub-entities of one template blueprint.
struct SEntityTemplatePinConnection {
    int32_t fromID = -1;
    int32_t toID = -1;
    ZString fromPinName;
    ZString toPinName;
    ZVariant constantPinValue;

    // In order, stopping at the first difference: ids, pin names (length and characters, the
    // length word's flag bits ignored), constants by their types' comparison.
    bool operator==(const SEntityTemplatePinConnection& other) const;
    bool operator!=(const SEntityTemplatePinConnection& other) const { return !(*this == other); }
};
static_assert(sizeof(SEntityTemplatePinConnection) == 56 && offsetof(SEntityTemplatePinConnection, toID) == 4 &&
              offsetof(SEntityTemplatePinConnection, fromPinName) == 8 &&
              offsetof(SEntityTemplatePinConnection, toPinName) == 24 &&
              offsetof(SEntityTemplatePinConnection, constantPinValue) == 40);

// A connection whose ends are named by references.
struct SExternalEntityTemplatePinConnection {
    SEntityTemplateReference fromEntity;
    SEntityTemplateReference toEntity;
    ZString fromPinName;
    ZString toPinName;
    ZVariant constantPinValue;
};
static_assert(sizeof(SExternalEntityTemplatePinConnection) == 112 &&
              offsetof(SExternalEntityTemplatePinConnection, toEntity) == 32 &&
              offsetof(SExternalEntityTemplatePinConnection, fromPinName) == 64 &&
              offsetof(SExternalEntityTemplatePinConnection, toPinName) == 80 &&
              offsetof(SExternalEntityTemplatePinConnection, constantPinValue) == 96);

struct SEntityTemplatePropertyAlias {
    ZString sAliasName;
    int32_t entityID = 0;
    ZString sPropertyName;
};
static_assert(sizeof(SEntityTemplatePropertyAlias) == 40 && offsetof(SEntityTemplatePropertyAlias, entityID) == 16 &&
              offsetof(SEntityTemplatePropertyAlias, sPropertyName) == 24);

struct SEntityTemplateExposedEntity {
    ZString sName;
    bool bIsArray = false;
    TArray<SEntityTemplateReference> aTargets;
};
static_assert(sizeof(SEntityTemplateExposedEntity) == 48 && offsetof(SEntityTemplateExposedEntity, bIsArray) == 16 &&
              offsetof(SEntityTemplateExposedEntity, aTargets) == 24);

struct SEntityTemplateEntitySubset {
    TArray<int32_t> entities; // sub-entity indices
};
static_assert(sizeof(SEntityTemplateEntitySubset) == 24);

using SStringIntPair = TPair<ZString, int32_t>;
using SStringSubsetPair = TPair<ZString, SEntityTemplateEntitySubset>;
static_assert(sizeof(SStringIntPair) == 24 && offsetof(SStringIntPair, m_value) == 16);
static_assert(sizeof(SStringSubsetPair) == 40 && offsetof(SStringSubsetPair, m_value) == 16);

// One sub-entity of a template factory.
struct STemplateFactorySubEntity {
    SEntityTemplateReference logicalParent;
    int32_t entityTypeResourceIndex = 0;
    TArray<SEntityTemplateProperty> propertyValues;
    TArray<SEntityTemplateProperty> postInitPropertyValues;
    TArray<SEntityTemplatePlatformSpecificProperty> platformSpecificPropertyValues;
};
static_assert(sizeof(STemplateFactorySubEntity) == 112 &&
              offsetof(STemplateFactorySubEntity, entityTypeResourceIndex) == 32 &&
              offsetof(STemplateFactorySubEntity, propertyValues) == 40 &&
              offsetof(STemplateFactorySubEntity, postInitPropertyValues) == 64 &&
              offsetof(STemplateFactorySubEntity, platformSpecificPropertyValues) == 88);

// The root of a "TEMP" body.
struct STemplateEntityFactory {
    int32_t subType = 0;
    int32_t blueprintIndexInResourceHeader = 0;
    int32_t rootEntityIndex = 0;
    TArray<STemplateFactorySubEntity> subEntities;
    TArray<SEntityTemplatePropertyOverride> propertyOverrides;
    TArray<int32_t> externalSceneTypeIndicesInResourceHeader;
};
static_assert(sizeof(STemplateEntityFactory) == 88 && offsetof(STemplateEntityFactory, rootEntityIndex) == 8 &&
              offsetof(STemplateEntityFactory, subEntities) == 16 &&
              offsetof(STemplateEntityFactory, propertyOverrides) == 40 &&
              offsetof(STemplateEntityFactory, externalSceneTypeIndicesInResourceHeader) == 64);

// One sub-entity of a template blueprint.
struct STemplateBlueprintSubEntity {
    SEntityTemplateReference logicalParent;
    int32_t entityTypeResourceIndex = 0;
    uint64_t entityId = 0;
    bool editorOnly = false;
    ZString entityName;
    TArray<SEntityTemplatePropertyAlias> propertyAliases;
    TArray<SEntityTemplateExposedEntity> exposedEntities;
    TArray<SStringIntPair> exposedInterfaces;
    TArray<SStringSubsetPair> entitySubsets;
};
static_assert(sizeof(STemplateBlueprintSubEntity) == 168 &&
              offsetof(STemplateBlueprintSubEntity, entityTypeResourceIndex) == 32 &&
              offsetof(STemplateBlueprintSubEntity, entityId) == 40 &&
              offsetof(STemplateBlueprintSubEntity, editorOnly) == 48 &&
              offsetof(STemplateBlueprintSubEntity, entityName) == 56 &&
              offsetof(STemplateBlueprintSubEntity, propertyAliases) == 72 &&
              offsetof(STemplateBlueprintSubEntity, exposedEntities) == 96 &&
              offsetof(STemplateBlueprintSubEntity, exposedInterfaces) == 120 &&
              offsetof(STemplateBlueprintSubEntity, entitySubsets) == 144);

// The root of a "TBLU" body.
struct STemplateEntityBlueprint {
    int32_t subType = 0;
    int32_t rootEntityIndex = 0;
    TArray<STemplateBlueprintSubEntity> subEntities;
    TArray<int32_t> externalSceneTypeIndicesInResourceHeader;
    TArray<SEntityTemplatePinConnection> pinConnections;
    TArray<SEntityTemplatePinConnection> inputPinForwardings;
    TArray<SEntityTemplatePinConnection> outputPinForwardings;
    TArray<SEntityTemplateReference> overrideDeletes;
    TArray<SExternalEntityTemplatePinConnection> pinConnectionOverrides;
    TArray<SExternalEntityTemplatePinConnection> pinConnectionOverrideDeletes;
};
static_assert(sizeof(STemplateEntityBlueprint) == 200 && offsetof(STemplateEntityBlueprint, subEntities) == 8 &&
              offsetof(STemplateEntityBlueprint, externalSceneTypeIndicesInResourceHeader) == 32 &&
              offsetof(STemplateEntityBlueprint, pinConnections) == 56 &&
              offsetof(STemplateEntityBlueprint, inputPinForwardings) == 80 &&
              offsetof(STemplateEntityBlueprint, outputPinForwardings) == 104 &&
              offsetof(STemplateEntityBlueprint, overrideDeletes) == 128 &&
              offsetof(STemplateEntityBlueprint, pinConnectionOverrides) == 152 &&
              offsetof(STemplateEntityBlueprint, pinConnectionOverrideDeletes) == 176);

// The root of a "CPPT" body: the position of its "CBLU" blueprint among the referenced resources,
// and the property values every entity of the type receives.
struct SCppEntity {
    int32_t blueprintIndexInResourceHeader = 0;
    TArray<SEntityTemplateProperty> propertyValues;
};
static_assert(sizeof(SCppEntity) == 32 && offsetof(SCppEntity, propertyValues) == 8);

struct SCppEntitySubsetInfo {
    ZString name;
    uint32_t flags = 0;
};
static_assert(sizeof(SCppEntitySubsetInfo) == 24 && offsetof(SCppEntitySubsetInfo, flags) == 16);

// The root of a "CBLU" body: the native entity class, its ECppTypeFlags and its named subsets.
struct SCppEntityBlueprint {
    TypeID typeName = nullptr;
    uint32_t typeFlags = 0;
    TArray<SCppEntitySubsetInfo> subsets;
};
static_assert(sizeof(SCppEntityBlueprint) == 40 && offsetof(SCppEntityBlueprint, typeFlags) == 8 &&
              offsetof(SCppEntityBlueprint, subsets) == 16);

struct SExtendedCppEntityProperty {
    ZString propertyName;
    EExtendedPropertyType propertyType = EPT_RESOURCEPTR;
    bool rtEditable = false;
    uint64_t extraData = 0;
};
static_assert(sizeof(SExtendedCppEntityProperty) == 32 && offsetof(SExtendedCppEntityProperty, propertyType) == 16 &&
              offsetof(SExtendedCppEntityProperty, rtEditable) == 20 &&
              offsetof(SExtendedCppEntityProperty, extraData) == 24);

// The root of an "ECPB" body.
struct SExtendedCppEntityBlueprint {
    TArray<SExtendedCppEntityProperty> properties;
};
static_assert(sizeof(SExtendedCppEntityBlueprint) == 24);
