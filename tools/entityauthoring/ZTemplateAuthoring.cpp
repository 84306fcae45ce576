// The element access of arrays of large records inlines TArray's inline-storage relocation, a path
// that arrays of elements larger than the inline storage never take; g++ warns about its bounds
// all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "tools/entityauthoring/ZTemplateAuthoring.h"

#include "runtime/core/string/ZStringFormat.h"

namespace {

SEntityTemplateProperty Property(const char* member, const ZVariant& value) {
    SEntityTemplateProperty property;
    property.nPropertyID = Crc32Of(member);
    property.value = value;
    return property;
}

// Replaces the value of the same property, or appends it.
void PutValue(TArray<SEntityTemplateProperty>& values, const SEntityTemplateProperty& property) {
    for (SEntityTemplateProperty& existing : values) {
        if (existing.nPropertyID == property.nPropertyID) {
            existing.value = property.value;
            return;
        }
    }
    values.PushBack(property);
}

SEntityTemplatePinConnection PinConnection(int32_t from, const ZString& fromPin, int32_t to, const ZString& toPin,
                                           const ZVariant& constant) {
    SEntityTemplatePinConnection connection;
    connection.fromID = from;
    connection.toID = to;
    connection.fromPinName = fromPin;
    connection.toPinName = toPin;
    connection.constantPinValue = constant;
    return connection;
}

} // namespace

ZTemplateAuthoring::ZTemplateAuthoring(int32_t subType) : m_nSubType(subType) {}

uint64_t ZTemplateAuthoring::EntityIdOf(const ZString& name) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint32_t i = 0; i < name.Length(); ++i) {
        hash ^= uint8_t(name.CStr()[i]);
        hash *= 0x100000001B3ull;
    }
    if (hash == 0 || hash == ~uint64_t(0)) hash = 1;
    return hash;
}

int32_t ZTemplateAuthoring::AddSubEntity(const SAuthoredEntityType& type, const ZString& name, int32_t logicalParent) {
    const int32_t index = int32_t(m_aSubTypes.Size());
    m_aSubTypes.PushBack(type);
    STemplateBlueprintSubEntity blueprint;
    blueprint.entityId = EntityIdOf(name);
    blueprint.entityName = name;
    blueprint.logicalParent = logicalParent >= 0 ? Own(logicalParent) : None();
    m_Blueprint.subEntities.PushBack(std::move(blueprint));
    STemplateFactorySubEntity factory;
    factory.logicalParent = m_Blueprint.subEntities.Back().logicalParent;
    m_Factory.subEntities.PushBack(std::move(factory));
    return index;
}

void ZTemplateAuthoring::SetRoot(int32_t index) { m_nRoot = index; }

void ZTemplateAuthoring::SetEntityId(int32_t index, uint64_t entityId) {
    if (IsIndex(index)) m_Blueprint.subEntities[uint32_t(index)].entityId = entityId;
}

uint64_t ZTemplateAuthoring::GetEntityId(int32_t index) const {
    return IsIndex(index) ? m_Blueprint.subEntities[uint32_t(index)].entityId : ~uint64_t(0);
}

void ZTemplateAuthoring::SetEditorOnly(int32_t index, bool editorOnly) {
    if (IsIndex(index)) m_Blueprint.subEntities[uint32_t(index)].editorOnly = editorOnly;
}

void ZTemplateAuthoring::SetLogicalParent(int32_t index, const SEntityTemplateReference& parent) {
    if (!IsIndex(index)) return;
    m_Blueprint.subEntities[uint32_t(index)].logicalParent = parent;
    m_Factory.subEntities[uint32_t(index)].logicalParent = parent;
}

void ZTemplateAuthoring::SetVariant(int32_t index, const char* member, const ZVariant& value, bool postInit) {
    if (!IsIndex(index)) return;
    STemplateFactorySubEntity& sub = m_Factory.subEntities[uint32_t(index)];
    PutValue(postInit ? sub.postInitPropertyValues : sub.propertyValues, Property(member, value));
}

void ZTemplateAuthoring::SetPlatformVariant(int32_t index, const char* member, const ZVariant& value,
                                            EVirtualPlatformID platform, bool postInit) {
    if (!IsIndex(index)) return;
    SEntityTemplatePlatformSpecificProperty specific;
    specific.propertyValue = Property(member, value);
    specific.platform = platform;
    specific.postInit = postInit;
    m_Factory.subEntities[uint32_t(index)].platformSpecificPropertyValues.PushBack(std::move(specific));
}

void ZTemplateAuthoring::SetReference(int32_t index, const char* member, const SEntityTemplateReference& target,
                                      bool postInit) {
    SetVariant(index, member, ZVariant(TypeOf<SEntityTemplateReference>(), &target), postInit);
}

void ZTemplateAuthoring::SetReferences(int32_t index, const char* member,
                                       std::initializer_list<SEntityTemplateReference> targets, bool postInit) {
    TArray<SEntityTemplateReference> array;
    for (const SEntityTemplateReference& target : targets) array.PushBack(target);
    SetVariant(index, member, ZVariant(TypeOf<TArray<SEntityTemplateReference>>(), &array), postInit);
}

void ZTemplateAuthoring::SetResourceId(int32_t index, const char* member, const ZRuntimeResourceID& id) {
    SetVariant(index, member, ZVariant(TypeOf<ZRuntimeResourceID>(), &id), false);
}

SEntityTemplateReference ZTemplateAuthoring::Own(int32_t index, const ZString& exposedEntity) {
    SEntityTemplateReference reference;
    reference.entityIndex = index;
    reference.externalSceneIndex = -1;
    reference.exposedEntity = exposedEntity;
    return reference;
}

SEntityTemplateReference ZTemplateAuthoring::External(int32_t scene, uint64_t entityId, const ZString& exposedEntity) {
    SEntityTemplateReference reference;
    reference.entityID = entityId;
    reference.externalSceneIndex = scene;
    reference.entityIndex = -2;
    reference.exposedEntity = exposedEntity;
    return reference;
}

SEntityTemplateReference ZTemplateAuthoring::None() {
    SEntityTemplateReference reference;
    reference.entityIndex = -1;
    reference.externalSceneIndex = -1;
    return reference;
}

void ZTemplateAuthoring::Connect(int32_t from, const ZString& fromPin, int32_t to, const ZString& toPin,
                                 const ZVariant& constant) {
    m_Blueprint.pinConnections.PushBack(PinConnection(from, fromPin, to, toPin, constant));
}

void ZTemplateAuthoring::ForwardInput(int32_t from, const ZString& fromPin, int32_t to, const ZString& toPin,
                                      const ZVariant& constant) {
    m_Blueprint.inputPinForwardings.PushBack(PinConnection(from, fromPin, to, toPin, constant));
}

void ZTemplateAuthoring::ForwardOutput(int32_t from, const ZString& fromPin, int32_t to, const ZString& toPin,
                                       const ZVariant& constant) {
    m_Blueprint.outputPinForwardings.PushBack(PinConnection(from, fromPin, to, toPin, constant));
}

void ZTemplateAuthoring::AddAlias(int32_t index, const ZString& name, int32_t target, const ZString& targetProperty) {
    if (!IsIndex(index)) return;
    SEntityTemplatePropertyAlias alias;
    // The record names the target's property first and the alias last.
    alias.sAliasName = targetProperty;
    alias.entityID = target;
    alias.sPropertyName = name;
    m_Blueprint.subEntities[uint32_t(index)].propertyAliases.PushBack(std::move(alias));
}

void ZTemplateAuthoring::ExposeEntity(int32_t index, const ZString& name,
                                      std::initializer_list<SEntityTemplateReference> targets, bool isArray) {
    if (!IsIndex(index)) return;
    SEntityTemplateExposedEntity exposed;
    exposed.sName = name;
    exposed.bIsArray = isArray;
    for (const SEntityTemplateReference& target : targets) exposed.aTargets.PushBack(target);
    m_Blueprint.subEntities[uint32_t(index)].exposedEntities.PushBack(std::move(exposed));
}

void ZTemplateAuthoring::ExposeInterface(int32_t index, const ZString& interfaceName, int32_t target) {
    if (!IsIndex(index)) return;
    SStringIntPair pair;
    pair.m_key = interfaceName;
    pair.m_value = target;
    m_Blueprint.subEntities[uint32_t(index)].exposedInterfaces.PushBack(pair);
}

void ZTemplateAuthoring::AddSubset(int32_t index, const ZString& name, std::initializer_list<int32_t> members) {
    if (!IsIndex(index)) return;
    SStringSubsetPair pair;
    pair.m_key = name;
    for (const int32_t member : members) pair.m_value.entities.PushBack(member);
    m_Blueprint.subEntities[uint32_t(index)].entitySubsets.PushBack(std::move(pair));
}

int32_t ZTemplateAuthoring::AddExternalScene(const SAuthoredEntityType& sceneTemplate) {
    m_aScenes.PushBack(sceneTemplate);
    return int32_t(m_aScenes.Size() - 1);
}

void ZTemplateAuthoring::DeleteExternalEntity(const SEntityTemplateReference& entity) {
    m_Blueprint.overrideDeletes.PushBack(entity);
}

void ZTemplateAuthoring::OverrideProperty(const SEntityTemplateReference& owner, const char* member, const ZVariant& value) {
    SEntityTemplatePropertyOverride override;
    override.propertyOwner = owner;
    override.propertyValue = Property(member, value);
    m_Factory.propertyOverrides.PushBack(std::move(override));
}

namespace {

SExternalEntityTemplatePinConnection ExternalConnection(const SEntityTemplateReference& from, const ZString& fromPin,
                                                        const SEntityTemplateReference& to, const ZString& toPin,
                                                        const ZVariant& constant) {
    SExternalEntityTemplatePinConnection connection;
    connection.fromEntity = from;
    connection.toEntity = to;
    connection.fromPinName = fromPin;
    connection.toPinName = toPin;
    connection.constantPinValue = constant;
    return connection;
}

} // namespace

void ZTemplateAuthoring::AddPinConnectionOverride(const SEntityTemplateReference& from, const ZString& fromPin,
                                                  const SEntityTemplateReference& to, const ZString& toPin,
                                                  const ZVariant& constant) {
    m_Blueprint.pinConnectionOverrides.PushBack(ExternalConnection(from, fromPin, to, toPin, constant));
}

void ZTemplateAuthoring::DeletePinConnection(const SEntityTemplateReference& from, const ZString& fromPin,
                                             const SEntityTemplateReference& to, const ZString& toPin) {
    m_Blueprint.pinConnectionOverrideDeletes.PushBack(ExternalConnection(from, fromPin, to, toPin, ZVariant()));
}

bool ZTemplateAuthoring::Build(STemplateEntityBlueprint& blueprint, TArray<SAuthoredReference>& blueprintReferences,
                               STemplateEntityFactory& factory, TArray<SAuthoredReference>& factoryReferences,
                               const ZRuntimeResourceID& blueprintId, ZString& error) const {
    for (uint32_t i = 0; i < m_aSubTypes.Size(); ++i) {
        if (!m_aSubTypes[i].IsValid()) {
            error = ZString::FormatArgs("sub-entity {0} ({1}) has no written entity type"_zs, int32_t(i),
                                        m_Blueprint.subEntities[i].entityName);
            return false;
        }
    }
    for (const SAuthoredEntityType& scene : m_aScenes) {
        if (!scene.IsValid()) {
            error = "an external scene was not written"_zs;
            return false;
        }
    }
    blueprint = m_Blueprint;
    factory = m_Factory;
    blueprint.subType = m_nSubType;
    blueprint.rootEntityIndex = m_nRoot;
    factory.subType = m_nSubType;
    factory.rootEntityIndex = m_nRoot;

    // The blueprint: its sub-entities' blueprints, then the external scenes' templates.
    blueprintReferences.Reset();
    for (uint32_t i = 0; i < m_aSubTypes.Size(); ++i) {
        blueprint.subEntities[i].entityTypeResourceIndex =
            int32_t(FindOrAddReference(blueprintReferences, m_aSubTypes[i].m_Blueprint, kAuthoredInstallDependency));
    }
    blueprint.externalSceneTypeIndicesInResourceHeader.Reset();
    for (const SAuthoredEntityType& scene : m_aScenes) {
        blueprint.externalSceneTypeIndicesInResourceHeader.PushBack(
            int32_t(FindOrAddReference(blueprintReferences, scene.m_Type, kAuthoredInstallDependency)));
    }

    // The entity type: its blueprint, its sub-entities' entity types, the external scenes.
    factoryReferences.Reset();
    factory.blueprintIndexInResourceHeader =
        int32_t(FindOrAddReference(factoryReferences, blueprintId, kAuthoredInstallDependency));
    for (uint32_t i = 0; i < m_aSubTypes.Size(); ++i) {
        factory.subEntities[i].entityTypeResourceIndex =
            int32_t(FindOrAddReference(factoryReferences, m_aSubTypes[i].m_Type, kAuthoredInstallDependency));
    }
    factory.externalSceneTypeIndicesInResourceHeader.Reset();
    for (const SAuthoredEntityType& scene : m_aScenes) {
        factory.externalSceneTypeIndicesInResourceHeader.PushBack(
            int32_t(FindOrAddReference(factoryReferences, scene.m_Type, kAuthoredInstallDependency)));
    }
    return true;
}
