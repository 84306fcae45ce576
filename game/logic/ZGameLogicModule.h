#pragma once
// The game logic module "game.logic": the logic entity classes and their two managers.
//
// Registering its components: the module's types (GameLogicTypes.h), then the value entity manager
// (frame update at priority 53 while the game plays, room-change handler) and the waveform
// generator manager (frame update at priority 55 in every game-loop state, activation callback at
// priority 0), both added to the module's components and registered with the save system as
// "ValueEntities" and "WaveformGeneratorManager". Shutdown takes them off the save system and the
// engine and destroys them.
#include "runtime/core/module/ZSimpleModuleBase.h"

class ZGameLogicModule final : public ZSimpleModuleBase {
public:
    ZGameLogicModule();

    void RegisterComponents() override;
    void Shutdown() override;
};

// The process's "game.logic" module object, built on the first call.
IModule* GetGameLogicModule();
// Builds the module object on the first call and registers it with the process's module manager.
void RegisterGameLogicModule();
