#pragma once
// ZAspectEntityFactory: the entity type of an aspect entity, installed from an "ASET" resource
// (ZAspectEntityTypeInstaller): the entity types of the aspects (one reference each, in the order
// of the body) and the aspect entity's own "ASEB" blueprint (the body's last entry). The aspect
// entity has no values of its own: each configuration pass goes to the aspects' entity factories.
//
// Aspects and entity types are paired by blueprint: the entity type of a kept aspect is the one at
// the aspect's position in the blueprint's list when its blueprint is the aspect's, else the first
// one not yet paired whose blueprint is; an aspect the blueprint left out takes none, so the
// values of the others still land at their own offsets.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/resource/ZResourcePtr.h"

class ZAspectEntityBlueprintFactory;

class ZAspectEntityFactory final : public IEntityFactory {
public:
    // Takes over the pointers (each holds one reference).
    ZAspectEntityFactory(const ZRuntimeResourceID& own, TArray<ZResourcePtr>&& aspectFactories, ZResourcePtr&& blueprint);
    // Releases the blueprint and every aspect factory.
    ~ZAspectEntityFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAspectEntityFactory>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    void CollectSubFactories(TArray<ZRuntimeResourceID>&) override {}
    void ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes, uint8_t* keepStatus) override;
    void ConfigureSubEntities(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                              uint8_t* keepStatus) override;
    IEntityBlueprintFactory* GetBlueprintFactory() override;
    void GetBlueprintResource(ZResourcePtr& out) override { out = m_pBlueprintResource; }
    int32_t GetFactoryKind() override { return ENTITY_FACTORY_ASPECT; }

    const ZRuntimeResourceID& GetResourceID() const { return m_ridResource; }
    const TArray<ZResourcePtr>& GetAspectFactories() const { return m_aAspectFactories; }
    // The entity factory of each kept aspect of the blueprint (null for one without), paired as
    // told at the top.
    void PairAspectFactories(ZAspectEntityBlueprintFactory& blueprint, TArray<IEntityFactory*>& out) const;

private:
    template <typename TPass>
    void ForEachAspect(const ZEntityRef& entity, uint8_t* keepStatus, TPass pass);

    TArray<ZResourcePtr> m_aAspectFactories;
    ZResourcePtr m_pBlueprintResource;
    ZRuntimeResourceID m_ridResource;
};
