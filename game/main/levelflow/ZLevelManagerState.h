#pragma once
// The level manager's published state: a process-wide value that the level manager sets on each of
// its state changes and that the rest of the game reads without reaching the manager (logic
// entities send their outputs only in the states of running gameplay, 8 to 10; the delayed bool
// applies its delays only in state 10).
//
// Also published here: whether the level now starting is being started from a saved game (the
// test that makes the level start raise "playing after load" instead of "intro start"); automatic
// starts of some logic entities are skipped while it is set.
//
// Main thread only.
#include <cstdint>

enum ELevelManagerState : int32_t {
    eLevelManagerState_Disabled = 0,
    eLevelManagerState_PreloadAssets = 1,
    eLevelManagerState_WaitingForLoadVideo = 2,
    eLevelManagerState_Precaching = 3,
    eLevelManagerState_Preparing = 4,
    eLevelManagerState_WaitingForPrecache = 5,
    eLevelManagerState_LoadSaveGame = 6,
    eLevelManagerState_Activating = 7,
    eLevelManagerState_ActivatedStart = 8,
    eLevelManagerState_Activated = 9,
    eLevelManagerState_Playing = 10,
    eLevelManagerState_Deactivating = 11,
};

// The current state (Disabled until the level manager sets another).
ELevelManagerState GetLevelManagerState();
void SetLevelManagerState(ELevelManagerState state);

// True in the states in which gameplay runs: ActivatedStart, Activated and Playing.
inline bool IsGameplayRunningState(ELevelManagerState state) {
    return state == eLevelManagerState_ActivatedStart || state == eLevelManagerState_Activated ||
           state == eLevelManagerState_Playing;
}

// Whether the level being started comes from a saved game.
bool IsStartingFromSave();
void SetStartingFromSave(bool fromSave);
