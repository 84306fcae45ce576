#include "game/logic/ZGameLogicModule.h"

#include <new>

#include "game/logic/GameLogicTypes.h"
#include "game/logic/ZValueEntityManager.h"
#include "game/main/levelflow/ZSavableRegistry.h"
#include "runtime/core/module/ZModuleManager.h"

namespace {

alignas(ZValueEntityManager) unsigned char g_ValueManagerStorage[sizeof(ZValueEntityManager)];
ZValueEntityManager* g_pValueManager = nullptr;

} // namespace

ZGameLogicModule::ZGameLogicModule() : ZSimpleModuleBase(ZString::FromLiteral("game.logic")) {}

void ZGameLogicModule::RegisterComponents() {
    RegisterGameLogicModuleTypes();
    g_pValueManager = new (g_ValueManagerStorage) ZValueEntityManager();
    g_pValueManager->RegisterWithEngine();
    RegisterManager(g_pValueManager);
    ZSavableRegistry::GetInstance()->Register("ValueEntities"_zs, g_pValueManager);
}

void ZGameLogicModule::Shutdown() {
    if (g_pValueManager != nullptr) {
        ZSavableRegistry::GetInstance()->Unregister(g_pValueManager);
        g_pValueManager = nullptr;
    }
    ZSimpleModuleBase::Shutdown(); // the managers' destructors leave the engine
}

IModule* GetGameLogicModule() {
    static ZGameLogicModule s_module;
    return &s_module;
}

void RegisterGameLogicModule() { GetModuleManager()->RegisterModule(GetGameLogicModule()); }
