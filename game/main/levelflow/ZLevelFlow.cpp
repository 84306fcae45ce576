#include "game/main/levelflow/ZLevelFlow.h"

#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZResourceRequest.h"
#include "runtime/resource/ZResourceManager.h"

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

void ZLevelFlow::BeginSave() {
    m_bTakingSave = true;
    if (ZEntityManager* entities = ZEntityManager::GetInstance()) entities->m_bDeferDeletion = true;
}

void ZLevelFlow::EndSave() {
    if (!m_bTakingSave) return;
    m_bTakingSave = false;
    if (ZEntityManager* entities = ZEntityManager::GetInstance()) {
        entities->m_bDeferDeletion = false;
        entities->FlushDeferredDeletions();
    }
}

void ZLevelFlow::BeginLoadingPhase() {
    ZResourceManager* resources = GetResourceManager();
    if (resources == nullptr || !resources->UsesPackageFiles()) return;
    CreatePendingResourceRequests();
    SetResourceRequestBatching(true);
    m_bLoadingFromPackages = true;
}

void ZLevelFlow::IssueLoadingPhase() {
    if (!m_bLoadingFromPackages) return;
    m_bLoadingFromPackages = false;
    SetResourceRequestBatching(false);
    FlushPendingResourceRequests();
}
