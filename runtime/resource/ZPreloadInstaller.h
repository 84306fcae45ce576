#pragma once
// ZPreloadInstaller: the installer of preload lists ("PREL"): the resources to preload for a
// scene. Stored form (little-endian, not BIN1): root id (uint64, m_IDHigh in the upper half),
// count C (uint32), 4 bytes not read, then C ids of the same form. A list whose count does not fit
// its data fails the resource.
//
// GetPreloadList (scene path) gives the scene's list: the installed list of the derived resource
// "[" scene "].pc_preload", or, when there is none, the scene's entity template
// "[" scene "].pc_entitytemplate" alone.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/ZRuntimeResourceID.h"

struct SPreloadList {
    ZRuntimeResourceID m_Root;
    TArray<ZRuntimeResourceID> m_aResources;
};

class ZPreloadInstaller final : public TResourceInstallerBase<ZPreloadInstaller> {
public:
    static constexpr uint32_t kType = MakeResourceType("PREL");

    ZPreloadInstaller() : TResourceInstallerBase(kType) {}
    ~ZPreloadInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    // Frees the SPreloadList.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;

    // Reads a stored preload list; false when its count does not fit its size.
    static bool ParsePreloadList(const uint8_t* data, uint32_t size, SPreloadList& out);
};

SPreloadList GetPreloadList(const ZString& scenePath);

// The application option "DIRECT_RESOURCE_STREAMER_PRELOADING" (default true), read on first use.
bool IsDirectStreamerPreloadingEnabled();
