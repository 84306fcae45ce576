#pragma once
// The game mode manager: the current game mode (normal, sniper or versus rules) and engine mode
// (single player, split screen or multiplayer), made by factories registered under their ids, and
// the forwarding of the per-frame and fixed-step updates to them.
//
// Its two updates run at priority 104: the per-frame update in every play state, the fixed-step
// update only while playing and only once the scene flow has started the modes (m_bModesStarted).
// A new mode raises its "activated" event after it is activated; a mode that goes raises its
// "deactivated" event before it is deactivated and deleted.
//
// Main thread only.
#include <cstdint>

#include "game/main/gamemodule/IEngineMode.h"
#include "game/main/gamemodule/IGameMode.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TProcessComponent.h"

class ZGameLoopManager;

class ZGameModeManager final : public TProcessComponent<ZGameModeManager> {
public:
    static constexpr int32_t kUpdatePriority = eFrameUpdatePriority_GameMode;

    ZGameModeManager() = default;
    // Deactivates and deletes the current game mode and engine mode without raising events, and
    // unregisters the updates.
    ~ZGameModeManager() override;

    // Registers FrameUpdate in the frame update registry (mode "always") and FixedStepUpdate in the
    // fixed-step registry (mode "while playing"), both at priority 104.
    void RegisterUpdates(ZGameLoopManager& loop);
    void UnregisterUpdates();

    // Store the factory under the id, replacing an earlier one; false for an empty factory.
    bool RegisterGameModeFactory(EGameModeId id, GameModeFactory factory);
    bool RegisterEngineModeFactory(EEngineModeId id, EngineModeFactory factory);

    // Makes the mode of the id current: nothing when it already is; otherwise the current mode goes
    // and, when a factory of the id exists, a new mode is made, activated and announced.
    void SetGameMode(EGameModeId id);
    void SetEngineMode(EEngineModeId id);
    void ClearGameMode();
    void ClearEngineMode();

    IGameMode* GetGameMode() const { return m_pGameMode; }
    IEngineMode* GetEngineMode() const { return m_pEngineMode; }

    // The update delegates.
    void FrameUpdate(const SGameUpdateEvent& event);
    void FixedStepUpdate(const SGameUpdateEvent& event);

    ZEvent<void(IGameMode*)> m_evGameModeActivated;
    ZEvent<void(IGameMode*)> m_evGameModeDeactivated;
    ZEvent<void(IEngineMode*)> m_evEngineModeActivated;
    ZEvent<void(IEngineMode*)> m_evEngineModeDeactivated;
    // Set by the scene flow once it has started both modes for a scene; gates the fixed-step update.
    bool m_bModesStarted = false;

private:
    IGameMode* m_pGameMode = nullptr;
    IEngineMode* m_pEngineMode = nullptr;
    TMap<EGameModeId, GameModeFactory> m_GameModeFactories;
    TMap<EEngineModeId, EngineModeFactory> m_EngineModeFactories;
    ZGameLoopManager* m_pLoop = nullptr;
};

// The id of a game mode's name: "normal" 0, "sniper" 1, "versus" 2, else -1. Exact comparison.
EGameModeId GetGameModeIdByName(const ZString& name);
// The start-up choices from the options "GAME_MODE" and "ENGINE_MODE", compared without case:
// "sniper" 1, "versus" 2, anything else 0; "splitscreen" 1, "multiplayer" 2, anything else 0.
EGameModeId ChooseGameModeId(const ZString& option);
EEngineModeId ChooseEngineModeId(const ZString& option);
