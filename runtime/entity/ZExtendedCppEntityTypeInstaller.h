#pragma once
// ZExtendedCppEntityTypeInstaller: the installer of "ECPT" resources. The body is not read:
// reference 0 names the native entity type ("CPPT") and reference 1 the extended blueprint
// ("ECPB"); both must be installed (install dependencies), else the resource ends Failed. The
// installed object is a ZExtendedCppEntityFactory holding both.
#include "runtime/resource/IResourceInstaller.h"

class ZExtendedCppEntityTypeInstaller final : public TResourceInstallerBase<ZExtendedCppEntityTypeInstaller> {
public:
    bool Install(SResourcePending& pending) override;
    // The factory deletes itself.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool MustInstallOnMainThread() override { return true; }
};
