#include "game/input/ZGameInputModule.h"

#include <new>

#include "game/input/ZGameInputManager.h"
#include "game/input/ZVRInput.h"
#include "game/main/gamemodule/InputHooks.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/input/InputFrameStep.h"
#include "runtime/input/ZInputDeviceManager.h"

namespace {

alignas(ZGameInputManager) unsigned char g_ManagerStorage[sizeof(ZGameInputManager)];
alignas(ZVRInput) unsigned char g_VRInputStorage[sizeof(ZVRInput)];
ZGameInputManager* g_pManager = nullptr;
ZVRInput* g_pVRInput = nullptr;

} // namespace

ZGameInputModule::ZGameInputModule() : ZSimpleModuleBase("game.input"_zs) {}

void ZGameInputModule::RegisterComponents() {
    // The game loop's "Start" and "Stop" events (priority 104) reach OnGameLoopStart and
    // OnGameLoopStop; the manager's frame update (priority 18, every mode) has nothing to do.
    g_pManager = new (g_ManagerStorage) ZGameInputManager();
    g_pManager->SubscribeToGameLoop(ZGameLoopManager::GetInstance());
    RegisterManager(g_pManager);
    g_pVRInput = new (g_VRInputStorage) ZVRInput();
    g_pManager->SetVRInput(g_pVRInput);
    RegisterManager(g_pVRInput);
    // Until the main game module starts, the game's input module lends the device manager and
    // the frame's input step the main game module's input hooks.
    SetKeyboardToggleCheck(&KeyboardDotToggleCheck);
    SetLastUsedDeviceChangedHook(&HeroInputBindingsRefresh);
}

void ZGameInputModule::Shutdown() {
    if (g_pManager != nullptr) {
        SetKeyboardToggleCheck(nullptr);
        SetLastUsedDeviceChangedHook(nullptr);
    }
    // The VR input is destroyed first (last registered): the manager takes it off the VR device
    // and forgets it before.
    if (g_pManager != nullptr) {
        g_pManager->OnGameLoopStop();
        g_pManager->SetVRInput(nullptr);
    }
    ZSimpleModuleBase::Shutdown();
    g_pManager = nullptr;
    g_pVRInput = nullptr;
}

ZGameInputManager* ZGameInputModule::GetManager() { return g_pManager; }
ZVRInput* ZGameInputModule::GetVRInput() { return g_pVRInput; }

IModule* GetGameInputModule() {
    static ZGameInputModule s_module;
    return &s_module;
}

void RegisterGameInputModule() { GetModuleManager()->RegisterModule(GetGameInputModule()); }
