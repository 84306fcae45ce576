#pragma once
// ZLevelManager: the part of the level manager that the scene flow needs. It keeps the level
// state (the level stages move the scene context through its states 5 to 8; in level state 10 the
// scene's spawn queue gets its short budget) and notes each scene load as it begins.
//
// While one lives it is the process's level manager (GetInstance) and lends the scene context its
// scene steps (SceneHooks.h): the level state, BeginSceneLoad, the wait for a save being written
// (FinishSaving: queued saves dropped, then, while the save system writes, a wait on its worker's
// event of 10 ms at a time with a save system step after each time-out) and the reset of the
// persistent entities (ResetPersistentEntities). Its destruction takes them back. Main thread.
#include <cstdint>

class ZLevelManager {
public:
    // The level state in which spawn requests get the short budget.
    static constexpr int32_t kLevelStateLoaded = 10;

    ZLevelManager();
    ~ZLevelManager();
    ZLevelManager(const ZLevelManager&) = delete;
    ZLevelManager& operator=(const ZLevelManager&) = delete;

    // The process's level manager, or null.
    static ZLevelManager* GetInstance();

    int32_t GetLevelState() const { return m_nLevelState; }
    void SetLevelState(int32_t state) { m_nLevelState = state; }

    // A scene load begins (a restart of the same scene in place, or a new one): its start time is
    // noted (performance counter) and the count of loads goes up.
    void BeginSceneLoad(bool restart);
    int64_t GetLoadStartTime() const { return m_nLoadStartTime; }
    bool IsRestartLoad() const { return m_bRestart; }
    int32_t GetSceneLoadCount() const { return m_nSceneLoads; }

private:
    int32_t m_nLevelState = 0;
    int64_t m_nLoadStartTime = 0;
    bool m_bRestart = false;
    int32_t m_nSceneLoads = 0;
};
