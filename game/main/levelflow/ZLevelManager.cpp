#include "game/main/levelflow/ZLevelManager.h"

#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "game/main/levelflow/ZSaveSystem.h"
#include "platform/os/Clock.h"
#include "runtime/entity/SceneHooks.h"

namespace {

ZLevelManager* g_pLevelManager = nullptr;

int32_t LevelStateHook() { return g_pLevelManager != nullptr ? g_pLevelManager->GetLevelState() : 0; }

void BeginSceneLoadHook(bool restart) {
    if (g_pLevelManager != nullptr) g_pLevelManager->BeginSceneLoad(restart);
}

// Before a scene's end touches anything a save reads: no queued save is started any more, and the
// one being written is waited for.
void FinishSavingHook(bool) {
    ZSaveSystem* saves = ZSaveSystem::GetInstance();
    if (saves == nullptr) return;
    saves->DropQueuedRequests();
    while (saves->IsWriting()) {
        if (!saves->GetWorkerEvent().WaitFor(10)) saves->Update();
    }
}

void ResetPersistentEntitiesHook(bool) {
    ZPersistentEntityManager* persistent = ZPersistentEntityManager::GetInstance();
    persistent->Reset();
    persistent->m_bPending = false;
    persistent->m_aPendingRecords.Clear();
}

} // namespace

ZLevelManager::ZLevelManager() {
    if (g_pLevelManager != nullptr) return;
    g_pLevelManager = this;
    SetSceneLevelStateHook(&LevelStateHook);
    SetSceneStepHook(eSceneStep_BeginSceneLoad, &BeginSceneLoadHook);
    SetSceneStepHook(eSceneStep_FinishSaving, &FinishSavingHook);
    SetSceneStepHook(eSceneStep_ResetPersistentEntities, &ResetPersistentEntitiesHook);
}

ZLevelManager::~ZLevelManager() {
    if (g_pLevelManager != this) return;
    const SceneLevelStateHook installed = SetSceneLevelStateHook(nullptr);
    if (installed != &LevelStateHook) SetSceneLevelStateHook(installed); // another's stays
    RemoveSceneStepHook(eSceneStep_BeginSceneLoad, &BeginSceneLoadHook);
    RemoveSceneStepHook(eSceneStep_FinishSaving, &FinishSavingHook);
    RemoveSceneStepHook(eSceneStep_ResetPersistentEntities, &ResetPersistentEntitiesHook);
    g_pLevelManager = nullptr;
}

ZLevelManager* ZLevelManager::GetInstance() { return g_pLevelManager; }

void ZLevelManager::BeginSceneLoad(bool restart) {
    m_nLoadStartTime = platform::GetPerformanceCounter();
    m_bRestart = restart;
    ++m_nSceneLoads;
}
