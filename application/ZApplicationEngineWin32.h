#pragma once
// The game program's application object: the one object that represents the running game. It
// embeds the engine object and the main window with its main loop, loads the configuration
// (ending the process when "thumbs.dat" is missing), sets up the online store, initialises the
// modules, runs, and ends the process with the run's exit code.
//
// Exit codes (ExitCodes.h): 0 after a normal quit or a closed window; kExitCodeBootFailed when
// the engine did not boot; kExitCodeFatal when "thumbs.dat" did not load or the modules could
// not be initialised.
//
// The save slots and the level flow's requests live with the application; the save-game console
// commands (savegame_*) reach them through it (game/main/levelflow) until the save system and the
// level manager take them over.
//
// The online store runs offline unless the deployment's credentials are in the settings store
// (runtime/platformservices/StoreGlue.h); either way it never keeps the program from starting.
//
// Graphics settings: when Run prepares the window, the application makes the process's graphics
// settings manager (its settings kept in the user's settings store) and debug console,
// initialises the manager, runs every console line of the configuration (the INI files' and the
// command line's "ConsoleCmd" lines, in order) through the console, and takes the display changes
// they queued. From then on the window reads and changes the display settings through the
// manager, and the engine's frame lets the manager apply queued changes once per frame.
#include <cstdint>

#include "application/ZApplicationWindow.h"
#include "application/ZMainWindowServices.h"
#include "application/ZWin32ApplicationBase.h"
#include "application/engine/ZEngineAppCommon.h"
#include "game/main/levelflow/ZLevelFlow.h"
#include "game/main/levelflow/ZSaveGameCommands.h"
#include "game/main/levelflow/ZSaveSlotManager.h"
#include "game/utilities/ZPlatformGraphicsSettingsStore.h"
#include "platform/store/StorePlatform.h"
#include "runtime/core/containers/TArray.h"

// Whether this is a development build (VANTOR_DEVELOPMENT_BUILD=1): only those accept store
// developer logins on the command line.
#ifndef VANTOR_DEVELOPMENT_BUILD
#define VANTOR_DEVELOPMENT_BUILD 0
#endif
inline constexpr bool kDevelopmentBuild = VANTOR_DEVELOPMENT_BUILD != 0;

// The message written to the debug output when "thumbs.dat" does not load.
inline constexpr const char* kConfigurationMissingMessage =
    "Failed to load engine.ini (or thumbs.dat if ini files are disabled for the build).\n";

class ZDebugConsole;
class ZGraphicsSettingsManager;

class ZApplicationEngineWin32 final : public ZWin32ApplicationBase {
public:
    // Constructs the stub; makes this object the process's engine application; enters the names
    // the command line may set (ConfigurationSources.h).
    ZApplicationEngineWin32(int32_t argc, char** argv, ZModuleManager* manager = nullptr);
    // Clears the process's engine application.
    ~ZApplicationEngineWin32() override;

    // Loads the configuration; when "thumbs.dat" did not load, writes kConfigurationMissingMessage
    // and a line naming the file's full path and what is wrong with it to the debug output, and
    // ends the process with kExitCodeFatal. Then sets up the store
    // platform. True.
    bool Init(const ZString& defaultIniText) override;
    // "project.ini" and "main.ini" (LoadProjectIniFilesInto).
    void LoadProjectIniFiles(IIniFile* ini) override;
    // The modules (the stub's Initialize), then the lobby invitations of the arguments.
    bool Initialize() override;
    // Once every module is initialised: submits the hardware survey job (nothing waits for it),
    // then collects an earlier run's crash report for the online core.
    void OnModulesInitialized() override;
    // Releases the store platform and shuts the store down, then ends the process with the exit
    // code Execute recorded (Exit). The modules are not shut down one by one.
    void Shutdown() override;
    // The window, the engine's boot, the main loop and the engine's teardown (ZApplicationWindow).
    // 0, or kExitCodeBootFailed when the engine was asked to boot and did not.
    int32_t Run(int32_t argc, char** argv) override;
    // Ends the process with exit code 0 (Exit(0)).
    void Quit() override;
    // Returns the main window to its ordinary state: any flashing for attention stops.
    void RequestAttention() override;
    // Forgets the store handles and sign-in strings, then ends the process with the code.
    [[noreturn]] void Exit(int32_t exitCode);

    // The store platform set-up of Init: the store initialised with the program's allocator,
    // then a platform made with the deployment's credentials (offline without them), with its
    // log lines dropped. False when the store gave no platform (the game then runs without one).
    bool SetUpStorePlatform();

    // Lobby invitations found by Initialize ("+connect_lobby <handle>"): each the argument list
    // "inviteHandleAccept", "handle=<handle>" for the in-game redirection manager.
    const TArray<TArray<ZString>>& GetLobbyRedirections() const { return m_aLobbyRedirections; }

    ZEngineAppCommon& GetEngine() { return m_Engine; }
    // The save slots and the level flow's requests; the save-game console commands reach them
    // while the application lives.
    ZSaveSlotManager& GetSaveSlots() { return m_SaveSlots; }
    ZLevelFlow& GetLevelFlow() { return m_LevelFlow; }
    ZApplicationWindow& GetWindow() { return m_Window; }
    ZMainWindowServices& GetWindowServices() { return m_Services; }
    // The graphics settings manager and the debug console, once Run has prepared them (null
    // before).
    ZGraphicsSettingsManager* GetGraphicsSettings() const { return m_Services.GetGraphicsSettings(); }
    ZDebugConsole* GetDebugConsole() const { return m_Services.GetDebugConsole(); }

    // The process's engine application, or null.
    static ZApplicationEngineWin32* GetCurrent();

private:
    // The engine object; remembers whether a boot was asked for and failed.
    class ZEngine final : public ZEngineAppCommon {
    public:
        using ZEngineAppCommon::ZEngineAppCommon;
        bool Boot(const SRenderDestinationDesc& screen) override;
        bool DidBootFail() const { return m_bBootFailed; }

    private:
        bool m_bBootFailed = false;
    };

    // What the main window asks of the application: the project path, the graphics settings and
    // the configuration's console lines, the store's arguments and tick, the display settings,
    // and the main thread's placement.
    class ZServices final : public ZMainWindowServices {
    public:
        explicit ZServices(ZApplicationEngineWin32* application) : m_pApplication(application) {}
        ~ZServices() override;
        void PrepareRun(int32_t argc, const char* const* argv) override;
        void PlaceMainThread() override;
        void TickStoreServices() override;

        // The display rows of the graphics settings manager (the options before it exists).
        int32_t GetDisplaySetting(EDisplaySetting setting, bool applied) override;
        void QueueDisplayChange(EDisplaySetting setting, float value) override;
        int32_t GetRefreshRate() override;
        // Hands the window to the manager, shows it as the display settings say, applies and
        // stores them.
        void AttachWindow(platform::WindowHandle window) override;
        void ClearDisplaySettingsLoaded() override;
        // Initialises the process's input device manager with the window and logs each input
        // device as it comes and goes.
        void StartInputDevices(platform::WindowHandle window) override;
        // Has the input device manager enumerate again at its next update.
        void RaiseDeviceChange() override;

        ZGraphicsSettingsManager* GetGraphicsSettings() const { return m_pGraphicsSettings; }
        ZDebugConsole* GetDebugConsole() const { return m_pConsole; }

    private:
        // Makes the manager and the console (once), initialises the manager, runs the
        // configuration's console lines and takes the display changes they queued.
        void SetUpGraphicsSettings();

        ZApplicationEngineWin32* m_pApplication;
        ZPlatformGraphicsSettingsStore m_GraphicsSettingsStore;
        ZGraphicsSettingsManager* m_pGraphicsSettings = nullptr;
        ZDebugConsole* m_pConsole = nullptr;
    };

    ZEngine m_Engine;
    ZServices m_Services;
    ZApplicationWindow m_Window;
    ZSaveSlotManager m_SaveSlots;
    ZLevelFlow m_LevelFlow;
    ZSaveGameCommands m_SaveGameCommands{&m_SaveSlots, &m_LevelFlow};
    TArray<TArray<ZString>> m_aLobbyRedirections;
};
