#include "runtime/entity/ZGameModeManager.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZGameLoopManager.h"

ZGameModeManager::~ZGameModeManager() {
    if (m_pGameMode != nullptr) {
        m_pGameMode->Deactivate();
        DeleteObject(m_pGameMode);
        m_pGameMode = nullptr;
    }
    if (m_pEngineMode != nullptr) {
        m_pEngineMode->Deactivate();
        DeleteObject(m_pEngineMode);
        m_pEngineMode = nullptr;
    }
    UnregisterUpdates();
}

void ZGameModeManager::RegisterUpdates(ZGameLoopManager& loop) {
    UnregisterUpdates();
    m_pLoop = &loop;
    RegisterFrameUpdate(loop.GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZGameModeManager::FrameUpdate),
                        kUpdatePriority, eUpdateMode_Always);
    RegisterFrameUpdate(loop.GetFixedStepUpdateRegistry(),
                        FrameUpdateDelegate(this, &ZGameModeManager::FixedStepUpdate), kUpdatePriority,
                        eUpdateMode_WhilePlaying);
}

void ZGameModeManager::UnregisterUpdates() {
    if (m_pLoop == nullptr) return;
    UnregisterFrameUpdate(m_pLoop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZGameModeManager::FrameUpdate),
                          kUpdatePriority, eUpdateMode_Always);
    UnregisterFrameUpdate(m_pLoop->GetFixedStepUpdateRegistry(),
                          FrameUpdateDelegate(this, &ZGameModeManager::FixedStepUpdate), kUpdatePriority,
                          eUpdateMode_WhilePlaying);
    m_pLoop = nullptr;
}

bool ZGameModeManager::RegisterGameModeFactory(EGameModeId id, GameModeFactory factory) {
    if (factory == nullptr) return false;
    m_GameModeFactories[id] = factory;
    return true;
}

bool ZGameModeManager::RegisterEngineModeFactory(EEngineModeId id, EngineModeFactory factory) {
    if (factory == nullptr) return false;
    m_EngineModeFactories[id] = factory;
    return true;
}

void ZGameModeManager::SetGameMode(EGameModeId id) {
    if (m_pGameMode != nullptr) {
        if (m_pGameMode->GetId() == id) return;
        ClearGameMode();
    }
    const GameModeFactory* factory = m_GameModeFactories.FindValue(id);
    if (factory == nullptr) return;
    m_pGameMode = (*factory)();
    if (m_pGameMode == nullptr) return;
    m_pGameMode->Activate();
    m_evGameModeActivated.Invoke(m_pGameMode);
}

void ZGameModeManager::SetEngineMode(EEngineModeId id) {
    if (m_pEngineMode != nullptr) {
        if (m_pEngineMode->GetId() == id) return;
        ClearEngineMode();
    }
    const EngineModeFactory* factory = m_EngineModeFactories.FindValue(id);
    if (factory == nullptr) return;
    m_pEngineMode = (*factory)();
    if (m_pEngineMode == nullptr) return;
    m_pEngineMode->Activate();
    m_evEngineModeActivated.Invoke(m_pEngineMode);
}

void ZGameModeManager::ClearGameMode() {
    IGameMode* mode = m_pGameMode;
    if (mode == nullptr) return;
    m_evGameModeDeactivated.Invoke(mode);
    mode->Deactivate();
    DeleteObject(mode);
    m_pGameMode = nullptr;
}

void ZGameModeManager::ClearEngineMode() {
    IEngineMode* mode = m_pEngineMode;
    if (mode == nullptr) return;
    m_evEngineModeDeactivated.Invoke(mode);
    mode->Deactivate();
    DeleteObject(mode);
    m_pEngineMode = nullptr;
}

void ZGameModeManager::FrameUpdate(const SGameUpdateEvent& event) {
    if (m_pGameMode != nullptr) m_pGameMode->FrameUpdate(event);
    if (m_pEngineMode != nullptr) m_pEngineMode->FrameUpdate(event);
}

void ZGameModeManager::FixedStepUpdate(const SGameUpdateEvent& event) {
    if (!m_bModesStarted) return;
    if (m_pGameMode != nullptr) m_pGameMode->FixedStepUpdate(event);
    if (m_pEngineMode != nullptr) m_pEngineMode->FixedStepUpdate(event);
}

EGameModeId GetGameModeIdByName(const ZString& name) {
    if (name == "normal"_zs) return eGameModeId_Normal;
    if (name == "sniper"_zs) return eGameModeId_Sniper;
    if (name == "versus"_zs) return eGameModeId_Versus;
    return eGameModeId_None;
}

EGameModeId ChooseGameModeId(const ZString& option) {
    if (option.CompareNoCase("sniper"_zs) == 0) return eGameModeId_Sniper;
    if (option.CompareNoCase("versus"_zs) == 0) return eGameModeId_Versus;
    return eGameModeId_Normal;
}

EEngineModeId ChooseEngineModeId(const ZString& option) {
    if (option.CompareNoCase("splitscreen"_zs) == 0) return eEngineModeId_SplitScreen;
    if (option.CompareNoCase("multiplayer"_zs) == 0) return eEngineModeId_MultiPlayer;
    return eEngineModeId_SinglePlayer;
}
