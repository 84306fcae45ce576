#pragma once
// The module "runtime.repository": it registers ZRepositoryID and its converter from ZGuid, makes
// the repository manager and the repository installer (for "REPO", with the resource manager
// that exists then: the "Runtime.Resource" module starts before it), loads the repository when
// the application starts (OnStart) and lets go of it when the application stops (OnStop), so that
// its installer frees it before the module shuts down.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRepositoryManager;

class ZRuntimeRepositoryModule final : public ZSimpleModuleBase {
public:
    ZRuntimeRepositoryModule();

    void RegisterComponents() override;
    void OnStart() override;
    void OnStop() override;
    void Shutdown() override;
};
