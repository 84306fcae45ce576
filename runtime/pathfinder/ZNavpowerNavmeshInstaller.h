#pragma once
// The installer of navmesh resources (type "NAVP"): it checks the bytes as NAVP data and keeps a
// copy in a reference-counted buffer. The installed object is a holder of that buffer. Empty or
// damaged data fails the resource (state 3, nothing installed): it never reaches the kit.
#include <cstdint>

#include "runtime/core/io/ZSharedBuffer.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceTypes.h"

inline constexpr uint32_t kNavpResourceType = MakeResourceType("NAVP");
static_assert(kNavpResourceType == 0x4E415650);

// The installed object of a navmesh resource: one pointer to the buffer with the bytes.
struct ZNavpowerNavmeshHolder {
    ZSharedBuffer* m_pBuffer = nullptr;
};
static_assert(sizeof(ZNavpowerNavmeshHolder) == 8);

class ZNavpowerNavmeshInstaller final : public TResourceInstallerBase<ZNavpowerNavmeshInstaller> {
public:
    ZNavpowerNavmeshInstaller() = default;

    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};
