#pragma once
// ZCppEntityBlueprintInstaller: the installer of "CBLU" resources. Its body is an
// SCppEntityBlueprint; the installed object is a ZCppEntityBlueprintFactory of the named class.
// A type name that is not a registered entity class (a class derived from ZEntityImpl) leaves the
// resource Failed.
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

class ZCppEntityBlueprintInstaller final : public TResourceInstallerBase<ZCppEntityBlueprintInstaller> {
public:
    static constexpr uint32_t kResourceType = MakeResourceType("CBLU");

    ZCppEntityBlueprintInstaller() = default;
    // Registers itself for "CBLU" with the current manager.
    explicit ZCppEntityBlueprintInstaller(bool registerNow) {
        if (registerNow) Register(kResourceType);
    }

    bool Install(SResourcePending& pending) override;
    // The factory deletes itself.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    // Entities are built on the main thread; so are their blueprints.
    bool MustInstallOnMainThread() override { return true; }
};
