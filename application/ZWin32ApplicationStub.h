#pragma once
// The platform half of the application object: the link to the module manager (the object makes
// itself the current application for its lifetime), the INI file object and the configuration
// loading, the options, the arguments, and the life of the engine's modules.
//
// Execute runs Initialize, then Run when Initialize succeeded, then Shutdown, and answers Run's
// result (kExitCodeFatal when Initialize failed). The game program's application overrides
// Shutdown to end the process with that result.
//
// Initialize: acquire the processor records; refuse a "preload" option (modules are never loaded
//   from libraries); configure and start the job queue; OnEngineInitializing; for each registered
//   module in registration order OnModuleInitializing (copies the INI section named like the
//   module into the module's settings), the module's Initialize and OnModuleInitialized; module
//   manager state 1; OnModulesInitialized; OnEngineStarting; every module's OnStart in
//   registration order; OnEngineStarted.
// Shutdown: drain and stop the job queue; OnEngineStopping; every module's OnStop in
//   registration order; OnEngineStopped; OnModulesShuttingDown; state 2; for each module in
//   reverse registration order OnModuleShuttingDown, the module's Shutdown and OnModuleShutDown;
//   state 3; OnModulesShutDown; delete the INI file object; release the processor records when
//   this was their last user.
#include <cstdint>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/module/TEmptyApplicationHooks.h"
#include "runtime/core/module/ZApplicationBase.h"
#include "runtime/core/module/ZModuleManager.h"

class IIniFile;

class ZWin32ApplicationStub : public TEmptyApplicationHooks<ZApplicationBase> {
public:
    // Keeps the arguments (UTF-8, the program name not among them; the vector is compacted in
    // place by the command line's parser, so it must be writable), creates an empty INI file
    // object, makes this object the current application of the manager (the process's module
    // manager when null) and installs the storage-path resolver (ResolveStoragePath) of the file
    // helpers and of the file streams.
    ZWin32ApplicationStub(int32_t argc, char** argv, ZModuleManager* manager = nullptr);
    // Puts the dummy application back when this object is still the current one; deletes the INI
    // file object if Shutdown has not.
    ~ZWin32ApplicationStub() override;

    // The other hooks around the life of the modules do nothing here (TEmptyApplicationHooks).
    // Copies every key of the INI section named like the module (byte-exact) into the module's
    // settings, in key order.
    void OnModuleInitializing(IModule* module) override;
    // This program has no module libraries: the request is reported on the debug output and
    // nothing is loaded, so the lookup that asked finds nothing.
    void LoadModule(const ZString& name) override;

    // Options by lower-cased name; an empty value removes the option.
    void SetOption(const ZString& name, const ZString& value) override;
    ZString GetOption(const ZString& name) override;

    IIniFile* GetIniFile() override { return m_pIniFile; }
    // Ends the process with exit code 0.
    void Quit() override;

    // Sets the initialised flag, checks the network (NetworkStart.h) and loads the configuration (ConfigurationSources.h) from the
    // default INI text, the files and the command line. Answers the configuration-loaded flag.
    virtual bool Init(const ZString& defaultIniText);
    // The project's INI files; the stub has none.
    virtual void LoadProjectIniFiles(IIniFile*) {}
    // Drives the modules from registration to running (see the top of this file). False when
    // called a second time before Shutdown, or when the "preload" option asks for module
    // libraries.
    virtual bool Initialize();
    // Drives the modules from running to shut down. Does nothing unless Initialize ran.
    virtual void Shutdown();
    // The program's run between Initialize and Shutdown; the stub has none and answers 0.
    virtual int32_t Run(int32_t argc, char** argv);
    // Initialize, Run (when Initialize succeeded) and Shutdown; the result of Run, or
    // kExitCodeFatal when Initialize failed.
    int32_t Execute();

    // Replaces the INI file object (the application owns it; the earlier one is deleted).
    void SetIniFile(IIniFile* file);

    ZModuleManager* GetModuleManagerOfApplication() const { return m_pModuleManager; }
    const TMap<ZString, ZString>& GetOptions() const { return m_Options; }
    int32_t GetArgumentCount() const { return m_nArgc; }
    char** GetArguments() const { return m_pArgv; }
    // The command line keeps only the arguments nobody consumed.
    void SetArgumentCount(int32_t argc) { m_nArgc = argc; }
    bool IsInitialised() const { return m_bInitialised; }
    bool IsConfigurationLoaded() const { return m_bConfigurationLoaded; }
    void SetConfigurationLoaded(bool loaded) { m_bConfigurationLoaded = loaded; }
    bool AreModulesInitialised() const { return m_bModulesInitialised; }
    // The result Execute is about to end with (valid from Run's return until Shutdown).
    int32_t GetExitCode() const { return m_nExitCode; }

protected:
    ZModuleManager* m_pModuleManager;
    IIniFile* m_pIniFile;
    TMap<ZString, ZString> m_Options;
    bool m_bConfigurationLoaded = false;
    int32_t m_nArgc;
    char** m_pArgv;
    bool m_bInitialised = false;        // Init ran
    bool m_bModulesInitialised = false; // Initialize ran and Shutdown has not
    int32_t m_nExitCode = 0;
};
