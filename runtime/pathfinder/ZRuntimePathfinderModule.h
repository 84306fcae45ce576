#pragma once
// The "Runtime.Pathfinder" module: registers the module's types, the "NAVP" installer and the
// process-wide pathfinder when it registers its components, and lends the scene context the
// pathfinder's scene steps (PathfinderSceneHooks.h); shutdown takes the steps back and destroys
// the rest in reverse order (the pathfinder first).
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimePathfinderModule final : public ZSimpleModuleBase {
public:
    ZRuntimePathfinderModule();

    void RegisterComponents() override;
    void Shutdown() override;
};
