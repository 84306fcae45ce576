#pragma once
// ZCppEntityTypeInstaller: the installer of "CPPT" resources. Its body is an SCppEntity; the
// installed object is a ZCppEntityFactory compiled against the blueprint that the record names by
// its position in the resource's reference list. The position must name a reference of the
// resource, and that blueprint must be installed (an install dependency); otherwise the resource
// ends Failed.
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

class ZCppEntityTypeInstaller final : public TResourceInstallerBase<ZCppEntityTypeInstaller> {
public:
    static constexpr uint32_t kResourceType = MakeResourceType("CPPT");

    ZCppEntityTypeInstaller() = default;
    // Registers itself for "CPPT" with the current manager.
    explicit ZCppEntityTypeInstaller(bool registerNow) {
        if (registerNow) Register(kResourceType);
    }

    bool Install(SResourcePending& pending) override;
    // The factory deletes itself.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool MustInstallOnMainThread() override { return true; }
};
