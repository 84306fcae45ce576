#pragma once
// The game's input module "game.input". Its registration sets up the game input manager and the
// VR input (in static storage, living until the module shuts down) and installs the main game
// module's input hooks: the "." key check of the device polls and the hero's bindings refresh
// when the last-used device changes.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZGameInputManager;
class ZVRInput;

class ZGameInputModule final : public ZSimpleModuleBase {
public:
    ZGameInputModule();
    void RegisterComponents() override;
    void Shutdown() override;

    // The objects the registration set up; null before it and after the shutdown.
    static ZGameInputManager* GetManager();
    static ZVRInput* GetVRInput();
};

// The process's "game.input" module object, built on the first call.
IModule* GetGameInputModule();
// Builds the module object on the first call and registers it with the process's module manager.
void RegisterGameInputModule();
