#pragma once
// ZExtendedCppEntityBlueprintInstaller: the installer of "ECPB" resources. The body is an
// SExtendedCppEntityBlueprint read in place; reference 0 names the base "CBLU", which must be
// installed (an install dependency); the installed object is a ZExtendedCppEntityBlueprintFactory
// that copies what it needs of the base and does not hold it. A body that does not read, a missing
// or not installed base, an unknown property type or a full extended property registry leaves the
// resource Failed.
#include "runtime/resource/IResourceInstaller.h"

class ZExtendedCppEntityBlueprintInstaller final : public TResourceInstallerBase<ZExtendedCppEntityBlueprintInstaller> {
public:
    bool Install(SResourcePending& pending) override;
    // The factory deletes itself.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    // Blueprints are built on the main thread, where the entities they describe live.
    bool MustInstallOnMainThread() override { return true; }
};
