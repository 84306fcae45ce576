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

namespace {

// Game and engine modes change alike, each kind with its own factories and events.
template <typename TMode>
void ClearMode(TMode*& current, ZEvent<void(TMode*)>& deactivated) {
    TMode* mode = current;
    if (mode == nullptr) return;
    deactivated.Invoke(mode);
    mode->Deactivate();
    DeleteObject(mode);
    current = nullptr;
}

template <typename TMode, typename TId, typename TFactory>
void SetMode(TMode*& current, TId id, const TMap<TId, TFactory>& factories, ZEvent<void(TMode*)>& activated,
             ZEvent<void(TMode*)>& deactivated) {
    if (current != nullptr) {
        if (current->GetId() == id) return;
        ClearMode(current, deactivated);
    }
    const TFactory* factory = factories.FindValue(id);
    if (factory == nullptr) return;
    current = (*factory)();
    if (current == nullptr) return;
    current->Activate();
    activated.Invoke(current);
}

} // namespace

void ZGameModeManager::SetGameMode(EGameModeId id) {
    SetMode(m_pGameMode, id, m_GameModeFactories, m_evGameModeActivated, m_evGameModeDeactivated);
}

void ZGameModeManager::SetEngineMode(EEngineModeId id) {
    SetMode(m_pEngineMode, id, m_EngineModeFactories, m_evEngineModeActivated, m_evEngineModeDeactivated);
}

void ZGameModeManager::ClearGameMode() { ClearMode(m_pGameMode, m_evGameModeDeactivated); }

void ZGameModeManager::ClearEngineMode() { ClearMode(m_pEngineMode, m_evEngineModeDeactivated); }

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
