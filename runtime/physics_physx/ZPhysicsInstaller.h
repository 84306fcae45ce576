#pragma once
// ZPhysicsInstaller: the resource installer of collision-geometry resources ("ALOC"). An install
// always answers true; its outcome is the entry's state: Valid with the resource data installed,
// or Failed when the header is wrong, the content flags are 0 or the data overruns.
#include "runtime/physics_physx/ZPhysicsResourceData.h"
#include "runtime/resource/IResourceInstaller.h"

class ZPhysicsInstaller final : public TResourceInstallerBase<ZPhysicsInstaller> {
public:
    // Registers for "ALOC" with the current resource manager (when there is one).
    ZPhysicsInstaller();

    bool Install(SResourcePending& pending) override;
    // Deletes the installed ZPhysicsResourceData.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool MustInstallOnMainThread() override { return true; }

    // The bone registry's lookup (the animation runtime installs it); without one bone bodies and
    // kinematic parts are not kept.
    static PhysicsBoneIdResolver SetBoneIdResolver(PhysicsBoneIdResolver resolver);
    static PhysicsBoneIdResolver GetBoneIdResolver();
};
