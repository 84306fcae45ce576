#include "game/main/levelflow/ZLevelFlow.h"

bool ZLevelFlow::RequestAutosave() {
    if (m_bLevelRunning && m_bLocalPlayer && m_nPendingSaveIndex == kNoPendingSave) m_bAutosaveRequested = true;
    return m_bAutosaveRequested;
}

bool ZLevelFlow::TakeAutosaveRequest() {
    const bool requested = m_bAutosaveRequested;
    m_bAutosaveRequested = false;
    return requested;
}

void ZLevelFlow::RequestLevelLoadWithoutSave() {
    m_sLoadSaveName = ZString();
    m_bLoadRequested = true;
}

bool ZLevelFlow::TakeLevelLoadRequest(ZString& saveName) {
    if (!m_bLoadRequested) return false;
    saveName = m_sLoadSaveName;
    m_bLoadRequested = false;
    return true;
}
