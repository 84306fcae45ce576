// What the level flow does for the entity system: deferring entity deletions while a save is
// taken, and batching resource requests while a loading phase of a packaged level collects them.
#include <gtest/gtest.h>

#include "game/main/levelflow/ZLevelFlow.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZResourceRequest.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

TEST(LevelFlowForEntities, DeletionsWaitWhileASaveIsTakenAndRunWhenItEnds) {
    ZScopedTestApplication application;
    ZEntityManager entities;
    ZLevelFlow flow;
    flow.BeginSave();
    EXPECT_TRUE(flow.IsTakingSave());
    EXPECT_TRUE(entities.m_bDeferDeletion);
    entities.m_aDeferredDeletions.EmplaceBack(); // a queued (empty) deletion
    flow.EndSave();
    EXPECT_FALSE(flow.IsTakingSave());
    EXPECT_FALSE(entities.m_bDeferDeletion);
    EXPECT_TRUE(entities.m_aDeferredDeletions.IsEmpty()); // flushed
    flow.EndSave(); // no save: nothing
}

TEST(LevelFlowForEntities, ALoadingPhaseOfAPackagedLevelBatchesResourceRequests) {
    ZScopedTestApplication application;
    {
        // Without package files nothing is batched.
        ZTestResourceSystem loose(false);
        ZLevelFlow flow;
        flow.BeginLoadingPhase();
        EXPECT_FALSE(flow.IsLoadingFromPackages());
        EXPECT_FALSE(IsResourceRequestBatching());
    }
    ZTestResourceSystem packaged(true);
    ZLevelFlow flow;
    flow.BeginLoadingPhase();
    EXPECT_TRUE(flow.IsLoadingFromPackages());
    EXPECT_TRUE(IsResourceRequestBatching());
    EXPECT_TRUE(HasPendingResourceRequestMap());
    ZResourceRequest request;
    request.m_ridResource = ZRuntimeResourceID::Invalid();
    bool told = false;
    struct SListener {
        bool* m_pTold;
        void OnReady(ZResourceRequest*, ZResourcePtr*) { *m_pTold = true; }
    } listener{&told};
    request.m_evReady.AddListener(ZResourceRequest::ReadyEvent::Delegate(&listener, &SListener::OnReady));
    GetPendingResourceRequests(&request).PushBack(&request);
    EXPECT_FALSE(told);
    flow.IssueLoadingPhase();
    EXPECT_FALSE(IsResourceRequestBatching());
    EXPECT_FALSE(flow.IsLoadingFromPackages());
    EXPECT_TRUE(told); // started by the flush: an invalid id settles at once
    EXPECT_EQ(GetPendingResourceRequestCount(), 0u);
}

} // namespace
