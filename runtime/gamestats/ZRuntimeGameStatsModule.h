#pragma once
// The engine module "Runtime.GameStats": its component registration registers the two statistic
// entity classes, constructs the statistics object (ZGameStats) in the module's static storage and
// appends it to the module's component list; the object listens to the game loop's "Start" and
// "Stop" events and to its frame update registry (priority 104, while playing), with handlers that do
// nothing. Shutdown takes it off those and frees every statistic.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZRuntimeGameStatsModule final : public ZSimpleModuleBase {
public:
    ZRuntimeGameStatsModule();
    void RegisterComponents() override;
};
