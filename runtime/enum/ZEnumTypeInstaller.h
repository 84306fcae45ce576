#pragma once
// ZEnumTypeInstaller: the installer of "ENUM" resources. The body is a BIN1 document read, without
// types or resource ids, into one block of the size (header bytes 8 to 11) and alignment (header
// byte 5) that its header gives; the installed object is a ZEnumTypeResource holding the block.
//
// A body that does not read (no or a damaged BIN1 header, a data block that does not fit, a
// segment that does not apply) leaves the resource Failed with no installed object, and what the
// install allocated is freed; Install answers true in either case (false would ask the resource
// manager to try again later). A pending resource without a table entry is read and discarded.
// Releasing a resource frees the block and the holder.
//
// Destroying the installer unregisters it.
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

class ZResourceReader;
class ZEnumTypeResource;

class ZEnumTypeInstaller final : public TResourceInstallerBase<ZEnumTypeInstaller> {
public:
    static constexpr uint32_t kResourceType = MakeResourceType("ENUM");

    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    // The install touches nothing but its own memory.
    bool CanInstallOnInstallThread() override { return true; }

    // The body as a ZEnumTypeResource (holder and block from the default allocator), or null
    // with nothing left allocated.
    static ZEnumTypeResource* ReadEnumResource(const ZResourceReader& reader);
    // Frees the block and the holder.
    static void FreeEnumResource(ZEnumTypeResource* resource);
};
