#pragma once
// ZRuntimeLocalizedVideoInstaller: the installer of localized video resources ("RTLV",
// 0x52544C56). The data is an SLocalizedVideoData in the BIN1 form, its video ids written as
// references resolved through the resource's reference list; the image is read with checks against
// the type (it is outside input), and every string of the language and markup arrays is deciphered
// in place. A resource whose image does not read installs as failed.
#include "runtime/localization/SLocalizedVideoData.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

inline constexpr uint32_t kLocalizedVideoResourceType = MakeResourceType("RTLV");
static_assert(kLocalizedVideoResourceType == 0x52544C56u);

class ZRuntimeLocalizedVideoInstaller final : public TResourceInstallerBase<ZRuntimeLocalizedVideoInstaller> {
public:
    ZRuntimeLocalizedVideoInstaller();
    ~ZRuntimeLocalizedVideoInstaller() override { Unregister(); }

    bool Install(SResourcePending& pending) override;
    // Destroys the object's deciphered strings and frees its block.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};
