#include "application/ZWin32ApplicationStub.h"

#include <cstdio>
#include <cstdlib>

#include "application/ConfigurationSources.h"
#include "application/ExitCodes.h"
#include "application/NetworkStart.h"
#include "application/services/ApplicationOptions.h"
#include "application/services/ProcessorRecords.h"
#include "application/services/StoragePath.h"
#include "runtime/core/config/IIniFile.h"
#include "runtime/core/config/ZIniFile.h"
#include "runtime/core/io/FileSystemHelpers.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/SchedulingOptions.h"
#include "runtime/core/module/DebugPrintf.h"
#include "system/io/StreamPath.h"

ZWin32ApplicationStub::ZWin32ApplicationStub(int32_t argc, char** argv, ZModuleManager* manager)
    : m_pModuleManager(manager != nullptr ? manager : GetModuleManager()),
      m_pIniFile(NewIniFile()),
      m_nArgc(argc),
      m_pArgv(argv) {
    // What the program prints reaches the console at once, also when it ends abruptly.
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    m_pModuleManager->SetApplication(this);
    // "temporaryOnlineStorage:" paths work for the core's file deletes and for the file streams.
    SetStoragePathResolver(&ResolveStoragePath);
    SetStreamPathResolver(&ResolveStoragePath);
}

ZWin32ApplicationStub::~ZWin32ApplicationStub() {
    if (m_pModuleManager->GetApplication() == this) m_pModuleManager->SetApplication(nullptr);
    SetIniFile(nullptr);
}

void ZWin32ApplicationStub::OnModuleInitializing(IModule* module) {
    if (m_pIniFile == nullptr || module == nullptr) return;
    IIniFileSection* section = m_pIniFile->GetSection(module->GetName());
    if (section == nullptr) return;
    for (const ZString& key : section->GetKeys()) module->SetSetting(key, section->GetValue(key));
}

void ZWin32ApplicationStub::LoadModule(const ZString& name) {
    DebugPrintf("LoadModule: no module named \"%.*s\" is registered, and modules are not loaded from libraries\n",
                int(name.Length()), name.CStr());
}

void ZWin32ApplicationStub::SetOption(const ZString& name, const ZString& value) {
    const ZString key = name.ToLower();
    if (value.IsEmpty()) {
        m_Options.Erase(key);
        return;
    }
    m_Options.Insert(key, value);
}

ZString ZWin32ApplicationStub::GetOption(const ZString& name) {
    const ZString* value = m_Options.FindValue(name.ToLower());
    return value != nullptr ? *value : ZString();
}

void ZWin32ApplicationStub::Quit() { exit(kExitCodeSuccess); }

bool ZWin32ApplicationStub::Init(const ZString& defaultIniText) {
    m_bInitialised = true;
    // Start-up goes on without a network; the flag tells the rest of the program.
    StartNetwork();
    return LoadConfiguration(*this, defaultIniText);
}

int32_t ZWin32ApplicationStub::Run(int32_t, char**) { return kExitCodeSuccess; }

int32_t ZWin32ApplicationStub::Execute() {
    // Just-in-time debugging is the user's to set up: the program changes no system-wide crash
    // or debugger settings on its behalf.
    if (GetApplicationOptionBool("PCJustInTimeDebugging"_zs, false))
        DebugPrintf("Execute: \"PCJustInTimeDebugging\" is on; the system's crash and debugger settings are left as they are\n");
    int32_t result = kExitCodeFatal;
    if (Initialize()) result = Run(m_nArgc, m_pArgv);
    m_nExitCode = result;
    Shutdown();
    return result;
}

void ZWin32ApplicationStub::SetIniFile(IIniFile* file) {
    if (m_pIniFile == file) return;
    if (m_pIniFile != nullptr) m_pIniFile->Release();
    m_pIniFile = file;
}

bool ZWin32ApplicationStub::Initialize() {
    if (m_bModulesInitialised) return false;
    // Modules come only from this program: a request to load module libraries can't be met.
    if (m_pIniFile != nullptr && m_pIniFile->GetSection("application"_zs) != nullptr &&
        !GetOption("preload"_zs).IsEmpty()) {
        DebugPrintf("Initialize: the option \"preload\" asks for module libraries, which this program does not load\n");
        return false;
    }
    m_bModulesInitialised = true;

    InitProcessorInfo();
    // The workers come up before the modules, so that what a module starts can run on them.
    ConfigureJobQueue();

    ZModuleManager& manager = *m_pModuleManager;
    OnEngineInitializing();
    // The count is read on every pass: a module may register another while it initialises.
    for (int32_t i = 0; i < manager.GetModuleCount(); ++i) {
        IModule* module = manager.GetModuleAt(i);
        OnModuleInitializing(module);
        if (!module->Initialize()) {
            const ZString name = module->GetName();
            DebugPrintf("Initialize: module %.*s failed to initialise\n", int(name.Length()), name.CStr());
        }
        OnModuleInitialized(module);
    }
    manager.SetState(ZModuleManager::STATE_RUNNING);
    OnModulesInitialized();
    OnEngineStarting();
    for (int32_t i = 0; i < manager.GetModuleCount(); ++i) manager.GetModuleAt(i)->OnStart();
    OnEngineStarted();
    return true;
}

void ZWin32ApplicationStub::Shutdown() {
    if (!m_bModulesInitialised) return;
    JqShutdown();

    ZModuleManager& manager = *m_pModuleManager;
    OnEngineStopping();
    for (int32_t i = 0; i < manager.GetModuleCount(); ++i) manager.GetModuleAt(i)->OnStop();
    OnEngineStopped();
    OnModulesShuttingDown();
    manager.SetState(ZModuleManager::STATE_STOPPING);
    for (int32_t i = manager.GetModuleCount(); i > 0; --i) {
        IModule* module = manager.GetModuleAt(i - 1);
        OnModuleShuttingDown(module);
        module->Shutdown();
        OnModuleShutDown(module);
    }
    manager.SetState(ZModuleManager::STATE_STOPPED);
    OnModulesShutDown();

    SetIniFile(nullptr);
    if (DropProcessorRecordsUser()) {
        ReleaseProcessorTopology();
        ReleaseProcessorInfo();
    }
    m_bModulesInitialised = false;
}
