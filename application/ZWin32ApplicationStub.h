#pragma once
// The platform half of the application object: the link to the module manager (the object makes
// itself the current application for its lifetime), the INI file object, the options, and the
// life of the engine's modules, ApplicationInitialise and ApplicationShutdown. The game program's
// application class derives from it.
//
// ApplicationInitialise: acquire the processor records; configure and start the job queue;
//   OnEngineInitializing; for each registered module in registration order OnModuleInitializing
//   (copies the INI section named like the module into the module's settings), the module's
//   Initialize and OnModuleInitialized; module manager state 1; OnModulesInitialized;
//   OnEngineStarting; every module's OnStart in registration order; OnEngineStarted.
// ApplicationShutdown: drain and stop the job queue; OnEngineStopping; every module's OnStop in
//   registration order; OnEngineStopped; OnModulesShuttingDown; state 2; for each module in
//   reverse registration order OnModuleShuttingDown, the module's Shutdown and OnModuleShutDown;
//   state 3; OnModulesShutDown; delete the INI file object; release the processor records when
//   this was their last user.
#include <cstdint>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/module/ZApplicationBase.h"
#include "runtime/core/module/ZModuleManager.h"

class IIniFile;

class ZWin32ApplicationStub : public ZApplicationBase {
public:
    // Keeps the arguments, creates an empty INI file object, makes this object the current
    // application of the manager (the process's module manager when null) and installs the
    // storage-path resolver of the file helpers.
    ZWin32ApplicationStub(int32_t argc, const char* const* argv, ZModuleManager* manager = nullptr);
    // Puts the dummy application back when this object is still the current one; deletes the INI
    // file object if ApplicationShutdown has not.
    ~ZWin32ApplicationStub() override;

    // The hooks around the life of the modules do nothing here.
    void OnEngineInitializing() override {}
    void OnModulesInitialized() override {}
    void OnModulesShuttingDown() override {}
    void OnModulesShutDown() override {}
    void OnEngineStarting() override {}
    void OnEngineStarted() override {}
    void OnEngineStopping() override {}
    void OnEngineStopped() override {}
    // Copies every key of the INI section named like the module (byte-exact) into the module's
    // settings, in key order.
    void OnModuleInitializing(IModule* module) override;
    void OnModuleInitialized(IModule*) override {}
    void OnModuleShuttingDown(IModule*) override {}
    void OnModuleShutDown(IModule*) override {}
    // This program has no module libraries: the request is reported on the debug output and
    // nothing is loaded, so the lookup that asked finds nothing.
    void LoadModule(const ZString& name) override;

    // Options by lower-cased name; an empty value removes the option.
    void SetOption(const ZString& name, const ZString& value) override;
    ZString GetOption(const ZString& name) override;

    IIniFile* GetIniFile() override { return m_pIniFile; }
    // Ends the process with exit code 0.
    void Quit() override;

    // Drives the modules from registration to running (see the top of this file). True; false
    // when called a second time before ApplicationShutdown.
    bool ApplicationInitialise();
    // Drives the modules from running to shut down. Does nothing unless ApplicationInitialise ran.
    void ApplicationShutdown();

    // Replaces the INI file object (the application owns it; the earlier one is deleted).
    void SetIniFile(IIniFile* file);

    ZModuleManager* GetModuleManagerOfApplication() const { return m_pModuleManager; }
    const TMap<ZString, ZString>& GetOptions() const { return m_Options; }
    int32_t GetArgumentCount() const { return m_nArgc; }
    const char* const* GetArguments() const { return m_pArgv; }
    bool IsInitialised() const { return m_bInitialised; }

protected:
    ZModuleManager* m_pModuleManager;
    IIniFile* m_pIniFile;
    TMap<ZString, ZString> m_Options;
    int32_t m_nArgc;
    const char* const* m_pArgv;
    bool m_bInitialised = false;
};
