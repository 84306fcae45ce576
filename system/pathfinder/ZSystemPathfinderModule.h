#pragma once
// The "System.Pathfinder" module: registers the navigation markup enumerations
// (PathfinderEnums.h) when it registers its components.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZSystemPathfinderModule final : public ZSimpleModuleBase {
public:
    ZSystemPathfinderModule();

    void RegisterComponents() override;
};
