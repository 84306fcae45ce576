#pragma once
// The game's AI module "Game.AI". Its registration registers the module's types and sets up the
// AI grid manager (in static storage, living until the module shuts down).
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZGameAIModule final : public ZSimpleModuleBase {
public:
    ZGameAIModule();
    void RegisterComponents() override;
};

// The process's "Game.AI" module object, built on the first call.
IModule* GetGameAIModule();
// Builds the module object on the first call and registers it with the process's module manager
// (once: a module of the same name is not listed twice).
void RegisterGameAIModule();
