#pragma once
// The level flow's requests that the console, the UI and the save system hand to the level
// manager: the autosave request (with the index of the save that is pending, -1 when none) and
// a level load without a save game. The level manager takes them on its next update; until it
// exists they stay set, so nothing asked for is lost.
//
// What the entity system needs of the level flow:
//   - while a save is taken (BeginSave to EndSave) the entity manager defers every deletion, so
//     the save sees the entities as they were; EndSave runs the deferred deletions;
//   - while a loading phase of a level read from package files collects its resources
//     (BeginLoadingPhase to IssueLoadingPhase), resource requests are batched and then started
//     together.
//
// Runs on the main thread.
#include <cstdint>

#include "runtime/core/string/ZString.h"

class ZLevelFlow {
public:
    static constexpr int32_t kNoPendingSave = -1;

    // Whether a level runs, and whether the local player's entity exists in it.
    bool IsLevelRunning() const { return m_bLevelRunning; }
    void SetLevelRunning(bool running) { m_bLevelRunning = running; }
    bool HasLocalPlayer() const { return m_bLocalPlayer; }
    void SetLocalPlayer(bool present) { m_bLocalPlayer = present; }

    // The save being written, or kNoPendingSave.
    int32_t GetPendingSaveIndex() const { return m_nPendingSaveIndex; }
    void SetPendingSaveIndex(int32_t index) { m_nPendingSaveIndex = index; }

    // Asks for an autosave when a level runs with the local player in it and no save is pending;
    // answers whether the request is set.
    bool RequestAutosave();
    bool IsAutosaveRequested() const { return m_bAutosaveRequested; }
    // The level manager takes the request: true (and the request cleared) when there was one.
    bool TakeAutosaveRequest();

    // Starts a level load whose save name is empty; the level flow is busy until the level
    // manager takes it.
    void RequestLevelLoadWithoutSave();
    bool IsBusy() const { return m_bLoadRequested; }
    // The level manager takes the load: true with the save name to load (empty: none).
    bool TakeLevelLoadRequest(ZString& saveName);

    // A save is being taken: entity deletions wait until EndSave.
    void BeginSave();
    void EndSave();
    bool IsTakingSave() const { return m_bTakingSave; }

    // The start of a loading phase: when the resource manager reads package files, resource
    // requests are collected (the pending map is made on the first phase) until the phase is
    // issued, which starts them all together.
    void BeginLoadingPhase();
    void IssueLoadingPhase();
    bool IsLoadingFromPackages() const { return m_bLoadingFromPackages; }

private:
    bool m_bTakingSave = false;
    bool m_bLoadingFromPackages = false;
    bool m_bLevelRunning = false;
    bool m_bLocalPlayer = false;
    int32_t m_nPendingSaveIndex = kNoPendingSave;
    bool m_bAutosaveRequested = false;
    bool m_bLoadRequested = false;
    ZString m_sLoadSaveName;
};
