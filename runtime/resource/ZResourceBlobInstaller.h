#pragma once
// ZResourceBlobInstaller: the installer of blobs ("BLOB"), whose bytes are kept as they are: the
// installed object is an SResourceBlob that holds a counted reference to the resource's reader.
#include <cstdint>

#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/ZResourceReader.h"

struct SResourceBlob {
    ZResourceReader* m_pReader = nullptr; // counted

    const uint8_t* GetData() const { return m_pReader != nullptr ? m_pReader->GetData() : nullptr; }
    uint32_t GetSize() const { return m_pReader != nullptr ? m_pReader->GetDataSize() : 0; }
};

class ZResourceBlobInstaller final : public TResourceInstallerBase<ZResourceBlobInstaller> {
public:
    static constexpr uint32_t kType = MakeResourceType("BLOB");

    ZResourceBlobInstaller() : TResourceInstallerBase(kType) {}
    ~ZResourceBlobInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override;
    // Releases the held reader and frees the holder.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
};
