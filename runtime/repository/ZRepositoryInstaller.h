#pragma once
// ZRepositoryInstaller: the installer of the repository resource ("REPO"): JSON text whose top
// level is an array of records (objects); each record's member "ID_" names it (GUID text, or a
// ZRepositoryID). The installed object is a ZRepositoryMap from id to record, all members kept.
//
// Records without "ID_", with an id of another type, or whose text does not hold exactly 32
// hexadecimal digits (the null id) are skipped; a later record with the same id replaces an
// earlier one. A text whose top level is not an array (or no data at all) fails the resource.
// Installs run on the install thread.
#include <cstdint>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/repository/RepositoryTypes.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

using ZRepositoryMap = THashMap<ZRepositoryID, ZDynamicObject, SRepositoryIDHash>;

class ZRepositoryInstaller final : public TResourceInstallerBase<ZRepositoryInstaller> {
public:
    static constexpr uint32_t kType = MakeResourceType("REPO");
    static_assert(kType == 0x5245504Fu);

    ZRepositoryInstaller() : TResourceInstallerBase(kType) {}
    ~ZRepositoryInstaller() override { Unregister(); }

    bool Install(SResourcePending& pending) override;
    // Frees the map and its records.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }

    // Reads the text into a new map; null when its top level is not an array.
    static ZRepositoryMap* ParseRepository(const char* text, uint32_t length);
};
