#pragma once
// ZAspectEntityTypeInstaller: the installer of "ASET" resources. The body is a plain array of
// 32-bit little-endian positions in the resource's reference list: the entity types of the
// aspects ("CPPT", "ECPT", "TEMP" or "ASET") in aspect order, then the aspect entity's own "ASEB"
// blueprint. Every named resource must be installed (an install dependency): an empty body, one
// whose size is not a whole number of positions, a position outside the list, or a resource that
// is missing or not installed leaves the resource Failed. The installed object is a
// ZAspectEntityFactory holding one reference on each.
#include "runtime/resource/IResourceInstaller.h"

class ZAspectEntityTypeInstaller final : public TResourceInstallerBase<ZAspectEntityTypeInstaller> {
public:
    bool Install(SResourcePending& pending) override;
    // The factory deletes itself.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool MustInstallOnMainThread() override { return true; }
};
