#pragma once
// ZExtendedCppEntityFactory: the entity type of an extended native entity, installed from an
// "ECPT" resource (ZExtendedCppEntityTypeInstaller). It pairs a native entity type (reference 0 of
// the resource, a "CPPT": the class's own property values) with an extended blueprint (reference
// 1, an "ECPB"), holding one reference on each. Configuration passes on to the native entity type;
// the entity is built by the extended blueprint.
#include "runtime/entity/IEntityFactory.h"
#include "runtime/resource/ZResourcePtr.h"

class ZExtendedCppEntityFactory final : public IEntityFactory {
public:
    ZExtendedCppEntityFactory(const ZResourcePtr& entityType, const ZResourcePtr& blueprint)
        : m_pEntityType(entityType), m_pBlueprint(blueprint) {}
    // Releases the blueprint, then the native entity type.
    ~ZExtendedCppEntityFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZExtendedCppEntityFactory>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    void CollectSubFactories(TArray<ZRuntimeResourceID>&) override {}
    // The native entity type's values; acquired resource ids go to the extended blueprint's
    // holders.
    void ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) override;
    void ConfigureSubEntities(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                              uint8_t* keepStatus) override;
    IEntityBlueprintFactory* GetBlueprintFactory() override;
    void GetBlueprintResource(ZResourcePtr& out) override { out = m_pBlueprint; }
    int32_t GetFactoryKind() override { return ENTITY_FACTORY_EXTENDED_NATIVE; }

    const ZResourcePtr& GetEntityTypeResource() const { return m_pEntityType; }

private:
    IEntityFactory* GetNativeFactory() const;

    ZResourcePtr m_pEntityType;
    ZResourcePtr m_pBlueprint;
};
