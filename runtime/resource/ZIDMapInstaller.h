#pragma once
// ZIDMapInstaller: the installer of id maps ("IMAP"): text, one line per resource (the sixteen hex
// digits of its runtime id from the second character, its path from the twentieth). The text is
// read and nothing is kept (the marker kResourceInstalledWithoutObject).
#include <cstdint>

#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

class ZIDMapInstaller final : public TResourceInstallerBase<ZIDMapInstaller> {
public:
    static constexpr uint32_t kType = MakeResourceType("IMAP");

    ZIDMapInstaller() : TResourceInstallerBase(kType) {}
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID&, void*, uint32_t) override {}
};
