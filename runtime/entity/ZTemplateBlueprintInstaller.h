#pragma once
// ZTemplateBlueprintInstaller: the installer of "TBLU" resources. The body, an
// STemplateEntityBlueprint, is read into a block of its own (the size the BIN1 header gives),
// which the installed ZTemplateEntityBlueprintFactory keeps until it is linked.
//
// Every sub-entity's blueprint (any blueprint type) and every external scene's "TEMP" must be
// installed when the blueprint installs (install dependencies), and the root index must name a
// sub-entity: otherwise the resource ends Failed, as it does for a body that does not read.
#include "runtime/resource/IResourceInstaller.h"

class ZTemplateBlueprintInstaller final : public TResourceInstallerBase<ZTemplateBlueprintInstaller> {
public:
    bool Install(SResourcePending& pending) override;
    // The factory deletes itself.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    // Installing a template changes other installed templates (deletes): main thread only.
    bool MustInstallOnMainThread() override { return true; }
};
