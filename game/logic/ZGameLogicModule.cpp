#include "game/logic/ZGameLogicModule.h"

#include <new>

#include "game/logic/GameLogicTypes.h"
#include "game/logic/ZValueEntityManager.h"
#include "game/logic/ZWaveformGeneratorEntity.h"
#include "game/main/levelflow/ZSavableRegistry.h"
#include "runtime/core/module/ZModuleManager.h"

namespace {

alignas(ZValueEntityManager) unsigned char g_ValueManagerStorage[sizeof(ZValueEntityManager)];
alignas(ZWaveformGeneratorEntityManager) unsigned char g_WaveformManagerStorage[sizeof(ZWaveformGeneratorEntityManager)];
ZValueEntityManager* g_pValueManager = nullptr;
ZWaveformGeneratorEntityManager* g_pWaveformManager = nullptr;

} // namespace

ZGameLogicModule::ZGameLogicModule() : ZSimpleModuleBase(ZString::FromLiteral("game.logic")) {}

void ZGameLogicModule::RegisterComponents() {
    RegisterGameLogicModuleTypes();
    g_pValueManager = new (g_ValueManagerStorage) ZValueEntityManager();
    g_pValueManager->RegisterWithEngine();
    RegisterManager(g_pValueManager);
    ZSavableRegistry::GetInstance()->Register("ValueEntities"_zs, g_pValueManager);
    g_pWaveformManager = new (g_WaveformManagerStorage) ZWaveformGeneratorEntityManager();
    g_pWaveformManager->RegisterWithEngine();
    RegisterManager(g_pWaveformManager);
    ZSavableRegistry::GetInstance()->Register("WaveformGeneratorManager"_zs, g_pWaveformManager);
}

void ZGameLogicModule::Shutdown() {
    if (g_pValueManager != nullptr) {
        ZSavableRegistry::GetInstance()->Unregister(g_pValueManager);
        ZSavableRegistry::GetInstance()->Unregister(g_pWaveformManager);
        g_pValueManager = nullptr;
        g_pWaveformManager = nullptr;
    }
    ZSimpleModuleBase::Shutdown(); // the managers' destructors leave the engine
}

IModule* GetGameLogicModule() {
    static ZGameLogicModule s_module;
    return &s_module;
}

void RegisterGameLogicModule() { GetModuleManager()->RegisterModule(GetGameLogicModule()); }
