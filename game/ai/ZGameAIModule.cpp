#include "game/ai/ZGameAIModule.h"

#include "game/ai/GameAITypes.h"
#include "game/ai/ZQK5GridManager.h"
#include "runtime/core/module/TStaticObject.h"
#include "runtime/core/module/ZModuleManager.h"

namespace {

TStaticObject<ZQK5GridManager> g_GridManager;

} // namespace

ZGameAIModule::ZGameAIModule() : ZSimpleModuleBase("Game.AI"_zs) {}

void ZGameAIModule::RegisterComponents() {
    if (ZQK5GridManager::GetInstance() != nullptr) return;
    RegisterGameAIModuleTypes();
    RegisterManager(g_GridManager.Construct());
}

IModule* GetGameAIModule() {
    static ZGameAIModule s_module;
    return &s_module;
}

void RegisterGameAIModule() { GetModuleManager()->RegisterModule(GetGameAIModule()); }
