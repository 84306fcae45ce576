#pragma once
// ZAspectEntityBlueprintInstaller: the installer of "ASEB" resources. The body is a plain array of
// 32-bit little-endian positions in the resource's reference list, one per aspect, in aspect
// order, each naming the aspect's blueprint ("CBLU", "ECPB", "TBLU" or "ASEB"). Every named
// blueprint must be installed (an install dependency): a body whose size is not a whole number of
// positions, a position outside the list, or a blueprint that is missing or not installed leaves
// the resource Failed. The installed object is a ZAspectEntityBlueprintFactory, which keeps plain
// pointers to the aspect blueprints.
#include "runtime/resource/IResourceInstaller.h"

class ZAspectEntityBlueprintInstaller final : public TResourceInstallerBase<ZAspectEntityBlueprintInstaller> {
public:
    bool Install(SResourcePending& pending) override;
    // The factory deletes itself.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool MustInstallOnMainThread() override { return true; }
};
