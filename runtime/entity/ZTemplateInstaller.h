#pragma once
// ZTemplateInstaller: the installer of "TEMP" resources. The body, an STemplateEntityFactory, is
// read into a block of its own, which the installed ZTemplateEntityFactory keeps until it is
// compiled.
//
// The blueprint ("TBLU"), every sub-entity's entity type and every external scene's "TEMP" must be
// installed when the template installs (install dependencies), and the record must list as many
// sub-entities as its blueprint: otherwise the resource ends Failed, as it does for a body that
// does not read.
#include "runtime/resource/IResourceInstaller.h"

class ZTemplateInstaller final : public TResourceInstallerBase<ZTemplateInstaller> {
public:
    bool Install(SResourcePending& pending) override;
    // The factory deletes itself.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool MustInstallOnMainThread() override { return true; }
};
