#include "application/ZApplicationEngineWin32.h"

#include <strings.h>

#include <atomic>
#include <cstdio>

#include "application/ConfigurationSources.h"
#include "application/ExitCodes.h"
#include "application/crash/CrashMetrics.h"
#include "application/services/ApplicationOptions.h"
#include "application/services/ProcessorRecords.h"
#include "application/services/StoragePath.h"
#include "application/survey/HardwareSurvey.h"
#include "game/utilities/ZDebugConsole.h"
#include "game/utilities/ZGraphicsSettingsManager.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Process.h"
#include "platform/os/Thread.h"
#include "platform/window/Window.h"
#include "runtime/core/config/IIniFile.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/memory/IAllocator.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/core/string/ZStringFormat.h"
#include "runtime/input/ZGameControlDevice.h"
#include "runtime/input/ZInputDeviceManagerWindows.h"
#include "runtime/platformservices/StoreGlue.h"

namespace {

std::atomic<ZApplicationEngineWin32*> g_pEngineApplication{nullptr};

// The store's log lines are dropped: they may carry account data.
void IgnoreStoreLog(const char*, int32_t, const char*) {}

// One line per input device that comes or goes.
void SayInputDevice(const ZInputDevice& device, bool arrived) {
    const char* change = arrived ? "connected" : "disconnected";
    switch (device.GetType()) {
    case eInputDevice_Keyboard: printf("vantor3: input device %s: keyboard \"%s\"\n", change, device.GetName()); break;
    case eInputDevice_Mouse: printf("vantor3: input device %s: mouse \"%s\"\n", change, device.GetName()); break;
    default: {
        const auto* pad = dynamic_cast<const ZGameControlDevice*>(&device);
        const uint32_t ids = pad != nullptr ? pad->GetProductGuid()._a : 0;
        printf("vantor3: input device %s: game controller \"%s\" (%04X:%04X)\n", change, device.GetName(),
               unsigned(ids & 0xFFFF), unsigned(ids >> 16));
        break;
    }
    }
    fflush(stdout);
}

} // namespace

ZApplicationEngineWin32::ZApplicationEngineWin32(int32_t argc, char** argv, ZModuleManager* manager)
    : ZWin32ApplicationBase(argc, argv, manager), m_Engine(this), m_Services(this), m_Window(this, &m_Engine, &m_Services) {
    g_pEngineApplication.store(this, std::memory_order_release);
    RegisterCommandLineNames(kDevelopmentBuild);
}

ZApplicationEngineWin32::~ZApplicationEngineWin32() {
    ZApplicationEngineWin32* self = this;
    g_pEngineApplication.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

ZApplicationEngineWin32* ZApplicationEngineWin32::GetCurrent() {
    return g_pEngineApplication.load(std::memory_order_acquire);
}

bool ZApplicationEngineWin32::Init(const ZString& defaultIniText) {
    ZWin32ApplicationBase::Init(defaultIniText);
    if (!IsConfigurationLoaded()) {
        platform::DebugOutput(kConfigurationMissingMessage);
        // The line above is the engine's own; this one tells the user which file and what is wrong.
        const ZString path = GetConfigurationFilePath();
        const ZString fault = DescribeConfigurationFileFault(path);
        platform::DebugOutputF("vantor3: configuration file %s: %s\n", path.CStr(),
                               fault.IsEmpty() ? "could not be read as a configuration" : fault.CStr());
        platform::TerminateProcess(kExitCodeFatal);
    }
    if (GetDefaultAllocator()->IsThreadSafe()) SetUpStorePlatform();
    return true;
}

void ZApplicationEngineWin32::LoadProjectIniFiles(IIniFile* ini) { LoadProjectIniFilesInto(ini); }

bool ZApplicationEngineWin32::SetUpStorePlatform() {
    platform::SStoreInitializeOptions init;
    init.m_nApiVersion = 3;
    init.m_Allocator = GetStoreAllocationCallbacks();
    init.m_pProductName = "VANTOR 3";
    init.m_pProductVersion = "1.0.0";
    if (platform::InitializeStore(init) != platform::EStoreResult::Success) return false;

    SStoreCredentials credentials;
    ReadStoreCredentials(credentials); // incomplete credentials: the platform works offline
    SetStoreSandboxId(credentials.m_sSandboxId);
    platform::SStorePlatformOptions options;
    options.m_nApiVersion = 8;
    options.m_pProductId = credentials.m_sProductId.CStr();
    options.m_pSandboxId = GetStoreSandboxId().CStr();
    options.m_pClientId = credentials.m_sClientId.CStr();
    options.m_pClientSecret = credentials.m_sClientSecret.CStr();
    options.m_pDeploymentId = credentials.m_sDeploymentId.CStr();
    options.m_bIsServer = false;
    options.m_nFlags = 0;
    options.m_nTickBudgetMs = 0;
    platform::StorePlatformHandle platform = platform::CreateStorePlatform(options);
    SetStorePlatformHandle(platform);
    if (platform == nullptr) return false;
    if (platform::SetStoreLogCallback(&IgnoreStoreLog) == platform::EStoreResult::Success)
        platform::SetStoreLogLevel(0x7FFFFFFF, 600);
    return true;
}

bool ZApplicationEngineWin32::Initialize() {
    // The store never decides whether the game starts: without a platform it runs offline.
    if (!ZWin32ApplicationBase::Initialize()) return false;
    for (int32_t i = 0; i < m_nArgc; ++i) {
        if (m_pArgv[i] == nullptr || strcasecmp(m_pArgv[i], "+connect_lobby") != 0 || i + 1 >= m_nArgc) continue;
        TArray<ZString> arguments;
        arguments.PushBack("inviteHandleAccept"_zs);
        arguments.PushBack(ZString::FormatArgs("handle={0}"_zs, ZString::FromCString(m_pArgv[i + 1])));
        m_aLobbyRedirections.PushBack(arguments);
    }
    return true;
}

void ZApplicationEngineWin32::OnModulesInitialized() {
    SubmitHardwareSurveyJob();
    printf("vantor3: %d module(s) initialised; job queue running with %d worker(s)\n",
           m_pModuleManager->GetModuleCount(), JqGetNumWorkers());
    CollectPreviousCrashReport();
}

int32_t ZApplicationEngineWin32::Run(int32_t argc, char** argv) {
    const int32_t result = m_Window.Run(argc, argv);
    return m_Engine.DidBootFail() ? kExitCodeBootFailed : result;
}

void ZApplicationEngineWin32::Shutdown() {
    if (platform::StorePlatformHandle platform = GetStorePlatformHandle()) {
        platform::ReleaseStorePlatform(platform);
        SetStorePlatformHandle(nullptr);
    }
    platform::ShutdownStore();
    Exit(m_nExitCode);
}

void ZApplicationEngineWin32::Quit() { Exit(kExitCodeSuccess); }

void ZApplicationEngineWin32::RequestAttention() { platform::FlashWindow(m_Window.GetWindow(), false); }

void ZApplicationEngineWin32::Exit(int32_t exitCode) {
    ResetStoreState();
    printf("vantor3: exiting with code %d\n", exitCode);
    fflush(stdout);
    platform::TerminateProcess(exitCode);
}

bool ZApplicationEngineWin32::ZEngine::Boot(const SRenderDestinationDesc& screen) {
    const bool booted = ZEngineAppCommon::Boot(screen);
    m_bBootFailed = !booted;
    return booted;
}

ZApplicationEngineWin32::ZServices::~ZServices() {
    if (m_pConsole != nullptr) DeleteObject(m_pConsole);
    if (m_pGraphicsSettings != nullptr) DeleteObject(m_pGraphicsSettings);
}

void ZApplicationEngineWin32::ZServices::PrepareRun(int32_t argc, const char* const* argv) {
    // The project path as the rest of the run uses it: "temporaryOnlineStorage:" resolved.
    SetApplicationOption("PROJECT_PATH"_zs, ResolveStoragePath(GetApplicationOption("PROJECT_PATH"_zs)));
    SetUpGraphicsSettings();
    ReadStoreArguments(argc, argv);
}

void ZApplicationEngineWin32::ZServices::SetUpGraphicsSettings() {
    if (m_pGraphicsSettings == nullptr) m_pGraphicsSettings = NewObject<ZGraphicsSettingsManager>(&m_GraphicsSettingsStore);
    if (m_pConsole == nullptr) m_pConsole = NewObject<ZDebugConsole>();
    m_pGraphicsSettings->Initialize();

    // Each console line of the configuration, in order, as if typed after the console's prompt.
    int32_t lines = 0;
    if (IIniFile* ini = m_pApplication->GetIniFile()) {
        for (const ZString& line : ini->GetConsoleCommands()) {
            m_pConsole->ExecuteLine(line.CStr());
            ++lines;
        }
    }
    m_pGraphicsSettings->ProcessPendingChanges();
    printf("vantor3: graphics settings loaded; %d console line(s) of the configuration run\n", lines);
    fflush(stdout);
}

int32_t ZApplicationEngineWin32::ZServices::GetDisplaySetting(EDisplaySetting setting, bool applied) {
    if (m_pGraphicsSettings == nullptr) return ZMainWindowServices::GetDisplaySetting(setting, applied);
    return m_pGraphicsSettings->GetDisplaySetting(int32_t(setting), applied);
}

void ZApplicationEngineWin32::ZServices::QueueDisplayChange(EDisplaySetting setting, float value) {
    if (m_pGraphicsSettings == nullptr) return;
    // The stereo strength row keeps the bits of a float; every other row a whole number.
    if (setting == eDisplay_StereoStrength)
        m_pGraphicsSettings->QueueDisplayFloatChange(uint32_t(setting), value);
    else
        m_pGraphicsSettings->QueueDisplayChange(uint32_t(setting), int32_t(value));
}

int32_t ZApplicationEngineWin32::ZServices::GetRefreshRate() {
    return m_pGraphicsSettings != nullptr ? m_pGraphicsSettings->GetRefreshRateChoice() : -1;
}

void ZApplicationEngineWin32::ZServices::AttachWindow(platform::WindowHandle window) {
    if (m_pGraphicsSettings == nullptr) {
        ZMainWindowServices::AttachWindow(window);
        return;
    }
    m_pGraphicsSettings->SetWindowHandle(uint64_t(uint32_t(platform::GetWindowId(window))));
    const bool maximised = m_pGraphicsSettings->GetDisplaySetting(eDisplay_WindowMaximized, true) == 1;
    platform::ShowWindow(window, maximised ? platform::EShowCommand::Maximised : platform::EShowCommand::Normal);
    m_pGraphicsSettings->ApplyDisplaySettings();
    m_pGraphicsSettings->SaveDisplaySettings();
}

void ZApplicationEngineWin32::ZServices::ClearDisplaySettingsLoaded() {
    if (m_pGraphicsSettings != nullptr) m_pGraphicsSettings->SetInitialized(false);
}

void ZApplicationEngineWin32::ZServices::StartInputDevices(platform::WindowHandle window) {
    IInputDeviceManager* devices = GetInputDeviceManager();
    if (devices == nullptr) return;
    ZInputDeviceManagerWindows::SetDeviceNoticeHook(&SayInputDevice);
    devices->Initialize(window, false);
    printf("vantor3: input devices started (%s)\n",
           devices->IsAnyPadConnected() ? "a game controller is connected" : "no game controller");
    fflush(stdout);
}

void ZApplicationEngineWin32::ZServices::RaiseDeviceChange() {
    if (auto* devices = dynamic_cast<ZInputDeviceManagerWindows*>(GetInputDeviceManager())) devices->NotifyDeviceChange();
}

void ZApplicationEngineWin32::ZServices::PlaceMainThread() {
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal); // best effort
    ApplyCurrentThreadCpuSets(GetCpuSetMode(), GetApplicationOptionInt("DisableSMT"_zs, 0) != 0);
}

void ZApplicationEngineWin32::ZServices::TickStoreServices() {
    if (platform::StorePlatformHandle platform = GetStorePlatformHandle()) platform::TickStorePlatform(platform);
}
