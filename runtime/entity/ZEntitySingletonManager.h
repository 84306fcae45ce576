#pragma once
// Entity singletons: one live entity shared by every user that asks for the same entity type
// resource (any IEntityFactory). ZEntitySingletonManager builds it on the first GetSingleton and
// hands out counted references to a ZEntitySingleton; the entity is deleted when the last
// reference goes, which also takes the singleton out of the manager's map. Decal spawners,
// material descriptors and particle systems use it for shared service entities.
//
// The entity is built in the current scene below the scene's root, as the entity manager spawns
// an entity without parent or id; a spatial singleton's "m_eidParent" is set to the scene root.
// While the scene is being torn down (the scene context's unloading flag), GetSingleton hands out
// existing singletons only.
//
// Main thread only; no lock.
#include <cstdint>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/jobs/ZSharedPointerTarget.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/resource/ZResourcePtr.h"

class IEntityFactory;

class ZEntitySingleton final : public ZSharedPointerTarget {
public:
    // Builds the entity of the factory resource (when it is installed) and holds the resource.
    explicit ZEntitySingleton(const ZResourcePtr& factoryResource);
    // Takes itself out of the manager's map (while the manager lives), deletes the entity and
    // releases the resource.
    ~ZEntitySingleton() override;

    const ZEntityRef& GetEntity() const { return m_Entity; }
    const ZResourcePtr& GetFactoryResource() const { return m_pFactoryResource; }

    static TypeID StaticTypeID() { return TypeOf<ZEntitySingleton>(); }

private:
    ZEntityRef m_Entity;
    ZResourcePtr m_pFactoryResource;
};

class ZEntitySingletonManager final : public TProcessComponent<ZEntitySingletonManager> {
public:
    struct SEntry {
        ZResourcePtr m_pResource; // the key's one reference
        ZEntitySingleton* m_pSingleton = nullptr;
    };

    ZEntitySingletonManager() = default;
    // Frees the map and releases its keys; singletons still referenced are left alone.
    ~ZEntitySingletonManager() override;

    // The singleton of the entity type resource with one reference added for the caller, built
    // when there is none; null for an empty or not installed resource, and while the scene is
    // being torn down for a resource without a singleton.
    ZEntitySingleton* GetSingleton(ZResourcePtr factoryResource);
    // The existing singleton with one reference added, or null; never builds one.
    ZEntitySingleton* FindSingleton(ZResourcePtr factoryResource);

    uint32_t GetSingletonCount() const { return uint32_t(m_Singletons.Count()); }
    // Called by a dying singleton: erases its entry.
    void Forget(const ZEntitySingleton* singleton);

private:
    TMap<int32_t, SEntry> m_Singletons; // by the resource's table index
};

// The entity that ERES resources and singletons share: built in the scene below its root (no
// parent, no id) from the factory and started; null when the factory cannot build one (no entity
// manager, no installed blueprint).
ZEntityRef BuildSceneServiceEntity(IEntityFactory* factory);
// Deletes it through the entity manager (queued while deletion is deferred).
void DeleteSceneServiceEntity(ZEntityRef& entity);
