#pragma once
// The "Runtime.Pathfinder" module: registers the module's types, the "NAVP" installer and the
// process-wide pathfinder when it registers its components; shutdown destroys them in reverse
// order (the pathfinder first).
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimePathfinderModule final : public ZSimpleModuleBase {
public:
    ZRuntimePathfinderModule();

    void RegisterComponents() override;
    void Shutdown() override;
};
