#pragma once
// ZEntityResourceInstaller: the installer of "ERES" resources, entities that exist for as long as
// their resource is installed. The body is not read; reference 0 names the entity type resource
// (any kind), which must be installed (an install dependency). Install builds and starts the
// entity in the scene below its root (BuildSceneServiceEntity), and the installed object is an
// SEntityResourceInstance; releasing the resource deletes the entity.
//
// Entities live on the main thread: the installer installs there only (an Install called on any
// other thread answers "not now" and builds nothing). A reference that is missing or not
// installed, or an entity that cannot be built, leaves the resource Failed.
#include "runtime/entity/ZEntityRef.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ZResourcePtr.h"

// The installed object of an "ERES" resource.
struct SEntityResourceInstance {
    ZEntityRef m_Entity;
    ZResourcePtr m_pFactoryResource; // one reference
};
static_assert(sizeof(SEntityResourceInstance) == 16);

class ZEntityResourceInstaller final : public TResourceInstallerBase<ZEntityResourceInstaller> {
public:
    bool Install(SResourcePending& pending) override;
    // Deletes the entity (queued while deletion is deferred), releases the entity type, frees the
    // instance.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool MustInstallOnMainThread() override { return true; }
};
