#pragma once
// The application operations around the life of the modules (the engine and module hooks that
// the module manager and the application's start-up call) and LoadModule, all doing nothing,
// over an application base class. The dummy application, the test application and the
// platform's application class (which overrides the few it uses) share them.
#include "runtime/core/module/IApplication.h"

template <typename Base>
class TEmptyApplicationHooks : public Base {
public:
    using Base::Base;

    void OnEngineInitializing() override {}
    void OnModulesInitialized() override {}
    void OnModulesShuttingDown() override {}
    void OnModulesShutDown() override {}
    void OnEngineStarting() override {}
    void OnEngineStarted() override {}
    void OnEngineStopping() override {}
    void OnEngineStopped() override {}
    void OnModuleInitializing(IModule*) override {}
    void OnModuleInitialized(IModule*) override {}
    void OnModuleShuttingDown(IModule*) override {}
    void OnModuleShutDown(IModule*) override {}
    void LoadModule(const ZString&) override {}
};
