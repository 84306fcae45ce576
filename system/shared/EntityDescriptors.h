#pragma once
// The records that describe entity types to tools and to the entity system: properties, pins,
// exposed entities and exposed types of an entity type. They are plain reflected data, registered
// by the "system._shared" module so that resources holding them can be read and shown.
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/string/ZString.h"

// A reference to a type given by an entity: the entity's id and the name of its type argument.
struct STypeReference {
    ZString sEntityID;
    ZString sTypeArgName;

    bool operator==(const STypeReference&) const = default;
};

struct SEntityPropertyDescriptor {
    ZString sName;
    ZString type;            // the property's type name
    bool bIsHidden = false;
    TArray<ZString> attributes;

    bool operator==(const SEntityPropertyDescriptor&) const = default;
};

struct SEntityPinDescriptor {
    ZString sName;
    ZString sDisplayName;
    ZString type;            // the pin's argument type name
    ZString sHelpText;
    bool bIsPlaceholder = false;
    bool bIsHidden = false;

    bool operator==(const SEntityPinDescriptor&) const = default;
};

struct SExposedEntityDescriptor {
    ZString sName;
    ZString sDisplayName;
    ZString sHelpText;
    bool bIsArray = false;
    bool bIsHidden = false;

    bool operator==(const SExposedEntityDescriptor&) const = default;
};

struct SExposedEntityTypeDescriptor {
    ZString sName;
    TArray<STypeReference> types;
    TArray<ZString> aSupportedTypes;

    bool operator==(const SExposedEntityTypeDescriptor&) const = default;
};

struct SExposedTypeInfo {
    ZString sName;
    ZString sDisplayName;
    ZString sHelpText;
    STypeReference target;

    bool operator==(const SExposedTypeInfo&) const = default;
};

struct SEntityTypeDescriptor {
    ZString typeName;
    bool anyPlatformSpecificPropertiesRecursive = false;
    TMap<ZString, TArray<ZString>> attributeOverrides; // property name -> its attributes
    TArray<SExposedTypeInfo> exposedTypes;
    ZString typeSourceTemplate;
    ZString runtimeType;
    ZString runtimeBlueprint;
    TArray<ZString> supportedTypes;
    TArray<SEntityPropertyDescriptor> properties;
    TArray<SEntityPinDescriptor> inputPins;
    TArray<SEntityPinDescriptor> outputPins;
    TArray<SExposedEntityDescriptor> exposedEntities;
    TArray<ZString> referencedEntityTypes;
    TArray<SExposedEntityTypeDescriptor> exposedEntitiesTypes;
};
