#pragma once
// ZSceneRootEntityFactory: the engine's built-in entity type of a scene root, a ZSceneEntity with
// no property values. The scene context builds its roots from the entity type that the engine's
// global resources name (SetSceneRootEntityType); while they name none, it uses this factory,
// which carries its own native blueprint of ZSceneEntity instead of installed resources.
//
// Made with NewObject (the module's types must be registered first); Release deletes it. Every
// root built by it must be deleted before it goes: the root's memory block names its blueprint.
#include "runtime/entity/IEntityFactory.h"

class ZCppEntityBlueprintFactory;

class ZSceneRootEntityFactory final : public IEntityFactory {
public:
    ZSceneRootEntityFactory();
    ~ZSceneRootEntityFactory() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSceneRootEntityFactory>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // Whether the blueprint could be built (ZSceneEntity is registered).
    bool IsValid() const;

    void CollectSubFactories(TArray<ZRuntimeResourceID>&) override {}
    void ConfigureEntity(const ZEntityRef&, const SExternalSceneMap*, uint8_t*) override {}
    void ConfigureSubEntities(const ZEntityRef&, const SExternalSceneMap*, uint8_t*) override {}
    IEntityBlueprintFactory* GetBlueprintFactory() override;
    void GetBlueprintResource(ZResourcePtr& out) override { out = ZResourcePtr(); }
    int32_t GetFactoryKind() override { return ENTITY_FACTORY_NATIVE; }

    static TypeID StaticTypeID() { return TypeOf<ZSceneRootEntityFactory>(); }

private:
    ZCppEntityBlueprintFactory* m_pBlueprint = nullptr;
};

// The entity type resource of the scene roots that the engine's global resources name: the
// installed IEntityFactory of that resource builds every scene root while it is set. An empty
// pointer (the default) selects the built-in factory.
void SetSceneRootEntityType(const ZResourcePtr& entityType);
const ZResourcePtr& GetSceneRootEntityType();
