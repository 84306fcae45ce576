#include "game/ai/ZGameAIModule.h"

#include <new>

#include "game/ai/GameAITypes.h"
#include "game/ai/ZQK5GridManager.h"
#include "runtime/core/module/ZModuleManager.h"

namespace {

alignas(ZQK5GridManager) unsigned char g_GridManagerStorage[sizeof(ZQK5GridManager)];

} // namespace

ZGameAIModule::ZGameAIModule() : ZSimpleModuleBase("Game.AI"_zs) {}

void ZGameAIModule::RegisterComponents() {
    if (ZQK5GridManager::GetInstance() != nullptr) return;
    RegisterGameAIModuleTypes();
    RegisterManager(new (g_GridManagerStorage) ZQK5GridManager());
}

IModule* GetGameAIModule() {
    static ZGameAIModule s_module;
    return &s_module;
}

void RegisterGameAIModule() { GetModuleManager()->RegisterModule(GetGameAIModule()); }
