#include "runtime/entity/ZEntitySingletonManager.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/IEntitySceneContext.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZSpatialEntity.h"

namespace {

IEntitySceneContext* SceneContext() {
    ZEntityManager* manager = ZEntityManager::GetInstance();
    return manager != nullptr ? manager->m_pSceneContext : nullptr;
}

ZEntityRef SceneRoot() {
    ZEntityRef root;
    if (IEntitySceneContext* context = SceneContext()) context->GetSceneEntity(root);
    return root;
}

IEntityFactory* InstalledFactory(const ZResourcePtr& resource) {
    return resource.GetState() == RESOURCE_STATE_VALID ? static_cast<IEntityFactory*>(resource.GetRawPointer()) : nullptr;
}

} // namespace

ZEntityRef BuildSceneServiceEntity(IEntityFactory* factory) {
    ZEntityManager* manager = ZEntityManager::GetInstance();
    IEntityBlueprintFactory* blueprint = factory != nullptr ? factory->GetBlueprintFactory() : nullptr;
    if (manager == nullptr || blueprint == nullptr) return ZEntityRef();
    const ZEntityRef root = SceneRoot();
    SExternalSceneMap externalScenes;
    const ZEntityRef entity = manager->CreateEntity(factory, &root, &externalScenes, false);
    if (entity.IsEmpty()) return entity;
    blueprint->InitEntity(entity, &externalScenes, nullptr);
    factory->ConfigureSubEntities(entity, &externalScenes, nullptr);
    ZEntityRef started = entity;
    StartCreatedEntity(started, factory, nullptr);
    return entity;
}

void DeleteSceneServiceEntity(ZEntityRef& entity) {
    if (entity.IsEmpty()) return;
    if (ZEntityManager* manager = ZEntityManager::GetInstance()) {
        const SExternalSceneMap none;
        manager->DeleteEntity(entity, none);
    }
    entity = ZEntityRef();
}

// ---- ZEntitySingleton -----------------------------------------------------------------------------

ZEntitySingleton::ZEntitySingleton(const ZResourcePtr& factoryResource) : m_pFactoryResource(factoryResource) {
    m_Entity = BuildSceneServiceEntity(InstalledFactory(m_pFactoryResource));
    if (m_Entity.IsEmpty()) return;
    // A spatial singleton hangs below the scene root.
    if (m_Entity.QueryInterface<ZSpatialEntity>() != nullptr) {
        const TEntityRef<ZSpatialEntity> root(SceneRoot());
        const ZVariantRef value(root);
        m_Entity.SetProperty(g_nPropertyID_m_eidParent, &value, true);
    }
}

ZEntitySingleton::~ZEntitySingleton() {
    if (ZEntitySingletonManager* manager = ZEntitySingletonManager::GetInstance()) manager->Forget(this);
    DeleteSceneServiceEntity(m_Entity);
    m_pFactoryResource.Release();
}

// ---- ZEntitySingletonManager ------------------------------------------------------------------------

ZEntitySingletonManager::~ZEntitySingletonManager() { m_Singletons.Clear(); }

void ZEntitySingletonManager::Forget(const ZEntitySingleton* singleton) {
    for (auto it = m_Singletons.Begin(); it != m_Singletons.End(); ++it) {
        if (it->m_value.m_pSingleton == singleton) {
            m_Singletons.Erase(it);
            return;
        }
    }
}

ZEntitySingleton* ZEntitySingletonManager::FindSingleton(ZResourcePtr factoryResource) {
    if (factoryResource.IsNull()) return nullptr;
    SEntry* entry = m_Singletons.FindValue(factoryResource.GetIndex());
    if (entry == nullptr || entry->m_pSingleton == nullptr) return nullptr;
    entry->m_pSingleton->AddRef();
    return entry->m_pSingleton;
}

ZEntitySingleton* ZEntitySingletonManager::GetSingleton(ZResourcePtr factoryResource) {
    IEntitySceneContext* context = SceneContext();
    if (context != nullptr && context->IsUnloading()) return FindSingleton(factoryResource);
    if (factoryResource.IsNull() || InstalledFactory(factoryResource) == nullptr) return nullptr;
    if (SEntry* entry = m_Singletons.FindValue(factoryResource.GetIndex())) {
        entry->m_pSingleton->AddRef();
        return entry->m_pSingleton;
    }
    ZEntitySingleton* singleton = NewObject<ZEntitySingleton>(factoryResource);
    m_Singletons.Insert(factoryResource.GetIndex(), SEntry{factoryResource, singleton});
    singleton->AddRef();
    return singleton;
}
