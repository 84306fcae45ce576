// The scene context's reset sequences: what the engine's managers are asked, in fixed orders,
// around the end of a scene (PrepareUnload, UnloadScene, TearDownSceneEntities) and before a scene
// is (re)built (ResetGameState). The order matters: jobs are waited for before the state they
// write is cleared, entities are deleted before the physics world they live in is destroyed, and
// the physics world is rebuilt before the next scene creates entities. Steps of subsystems that
// are not part of the entity system run through their hooks (SceneHooks.h); RunSceneStep also
// announces the built-in steps to the observer.
#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/SceneHooks.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySceneContext.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/input/IInputDeviceManager.h"
#include "runtime/input/ZInputActionManager.h"
#include "runtime/resource/ZResourceManager.h"

void ZEntitySceneContext::PrepareUnload() {
    RunSceneStep(eSceneStep_WaitForPlayerActionJob, false);
    RunSceneStep(eSceneStep_FinishWaterCollision, false);
    RunSceneStep(eSceneStep_FinishCollisionQueries, false);
    RunSceneStep(eSceneStep_ResetReasoningGridUser, false);
    // Closed by UnloadScene, so that the cover planes are rebuilt once after the whole unload.
    RunSceneStep(eSceneStep_BeginCoverUpdateBatch, false);
    RunSceneStep(eSceneStep_ClearRoomFrameFlag, false);
    RunSceneStep(eSceneStep_FinishPathfinderWork, false);
    RunSceneStep(eSceneStep_FinishUIJobs, false);
    RunSceneStep(eSceneStep_FinishSaving, false);
    RunSceneStep(eSceneStep_FinishCrowdUpdates, false);
    RunSceneStep(eSceneStep_WaitForVolumeTriggerJob, false);
    RunSceneStep(eSceneStep_WaitForDistanceConditionJob, false);
    RunSceneStep(eSceneStep_WaitForActorUpdateJob, false);
    RunSceneStep(eSceneStep_FinishClothFrame, false);
    RunSceneStep(eSceneStep_ClearPhysicsPendingList, false);
    RunSceneStep(eSceneStep_ClearBoolConditions, false);
    if (ZBoolConditionManager* conditions = ZBoolConditionManager::GetInstance()) conditions->Clear();
}

void ZEntitySceneContext::UnloadScene(bool keep) {
    const bool full = !keep;
    RunSceneStep(eSceneStep_StopGameLoop, keep);
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) loop->SetPlayMode(ePlayMode_Stopped);
    m_nSceneState = SCENE_STATE_UNLOADING;

    RunSceneStep(eSceneStep_RequestRoomRebuild, keep);
    RunSceneStep(eSceneStep_DeleteActorTags, keep);
    RunSceneStep(eSceneStep_DeleteSpawnedItems, keep);
    RunSceneStep(eSceneStep_ResetOutfitStreaming, keep);
    RunSceneStep(eSceneStep_ClearMapTrackers, keep);
    RunSceneStep(eSceneStep_TearDownSceneEntities, keep);
    TearDownSceneEntities(keep);
    if (full) {
        RunSceneStep(eSceneStep_ReleaseSceneResources, keep);
        ReleaseSceneResources();
        if (ZResourceManager* resources = GetResourceManager()) resources->ProcessDeferredReleases(0);
    }
    RunSceneStep(eSceneStep_DeleteMapTrackerEntity, keep);
    RunSceneStep(eSceneStep_DeleteMapEntity, keep);
    if (full) {
        RunSceneStep(eSceneStep_ResetVolumeTriggers, keep);
        RunSceneStep(eSceneStep_ResetDistanceConditions, keep);
        RunSceneStep(eSceneStep_ClearEventEmitters, keep);
    }
    // With keep (and never in editor mode) only the light reset of a restart.
    RunSceneStep(eSceneStep_ResetRenderGraph, keep && !g_bEditorMode);
    RunSceneStep(eSceneStep_ResetRenderEffects, keep);
    RunSceneStep(eSceneStep_ClearPageTemplateCache, keep);
    RunSceneStep(eSceneStep_RestartUIControls, keep);
    RunSceneStep(eSceneStep_FlushSceneMetrics, keep);
    RunSceneStep(eSceneStep_ResetGameUI, keep);
    RunSceneStep(eSceneStep_CreateMapEntities, keep);
    RunSceneStep(eSceneStep_ResetRigidBodyPools, keep);
    RunSceneStep(eSceneStep_ResetCollisionQueries, keep);
    if (full) {
        RunSceneStep(eSceneStep_RecreatePhysicsWorld, keep);
        RunSceneStep(eSceneStep_ResetCloth, keep);
    }
    RunSceneStep(eSceneStep_ClearAudioEventTable, keep);
    RunSceneStep(eSceneStep_ResetPersistentEntities, keep);
    RunSceneStep(eSceneStep_EndCoverUpdateBatch, keep);
    RunSceneStep(eSceneStep_ClearTimeOfDay, keep);
    RunSceneStep(eSceneStep_ResetActorsForScene, keep);
    RunSceneStep(eSceneStep_ClearValueEntities, keep);
    RunSceneStep(eSceneStep_ClearPathfinder, keep);
    RunSceneStep(eSceneStep_ClearAnimationProgramCache, keep);
    m_nSceneState = SCENE_STATE_UNLOADED;
}

void ZEntitySceneContext::TearDownSceneEntities(bool keep) {
    ZEntityManager* entities = ZEntityManager::GetInstance();
    RunSceneStep(eSceneStep_ClearSpawnRequests, keep);
    m_bUnloading = true;
    if (entities != nullptr) entities->ClearSpawnRequests();
    RunSceneStep(eSceneStep_ResetDialogueSubtitles, keep);
    RunSceneStep(eSceneStep_ResetSubtitles, keep);
    RunSceneStep(eSceneStep_BeginAudioTeardown, keep);

    RunSceneStep(eSceneStep_DestroySceneEntities, keep);
    const SExternalSceneMap none;
    if (entities != nullptr) {
        if (keep) {
            // Records and root stay; the entities are rebuilt in the same memory by EndLoading.
            entities->DestroySceneEntitiesInPlace(m_aSceneEntities, none);
        } else {
            TArray<ZEntityRef> doomed;
            doomed.Reserve(m_aSceneEntities.Size());
            for (const SSceneEntityRecord& record : m_aSceneEntities) doomed.PushBack(record.m_Entity);
            entities->DeleteEntities(doomed.Begin(), doomed.End(), none);
            for (SSceneEntityRecord& record : m_aSceneEntities) {
                record.m_Entity = ZEntityRef();
                MemFreeAnyChecked(record.m_pKeepStatus);
                record.m_pKeepStatus = nullptr;
            }
            m_aSceneEntities.Clear();
            ZEntityRef root = m_rSceneRoot.GetEntityRef();
            m_rSceneRoot = ZEntityRef();
            if (!root.IsEmpty()) entities->DeleteEntity(root, none);
        }
    }
    RunSceneStep(eSceneStep_EndAudioTeardown, keep);
    RunSceneStep(eSceneStep_ClearPendingParticles, keep);

    RunSceneStep(eSceneStep_ClearDynamicIdCounters, keep);
    if (entities != nullptr) entities->m_mapDynamicIdCounters.Clear();
    m_evSceneTornDown.Invoke();
    m_bUnloading = false;
}

void ZEntitySceneContext::ResetGameState() {
    RunSceneStep(eSceneStep_ResetTimeMultipliers, false);
    RunSceneStep(eSceneStep_ResetGameTimeScale, false);
    if (ZGameTimeManager* clock = ZGameTimeManager::GetInstance()) clock->m_fTimeScale = 1.0f;
    RunSceneStep(eSceneStep_ResetInputActionMaps, false);
    if (ZInputActionManager* actions = GetInputActionManager()) {
        // A blocked root keeps its stamps, and so does every blocked subtree below it.
        ZInputActionManager::SetActionNodeTimestamp(actions->GetRoot(), 0);
    }
    RunSceneStep(eSceneStep_ResetInputDevices, false);
    if (IInputDeviceManager* devices = GetInputDeviceManager()) devices->ResetAllDevices(true);
    RunSceneStep(eSceneStep_ResetPhysicsSceneState, false);
}
