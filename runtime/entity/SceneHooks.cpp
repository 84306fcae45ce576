#include "runtime/entity/SceneHooks.h"

namespace {

struct SSceneStepInfo {
    const char* m_pName;
    bool m_bBuiltIn;
};

constexpr SSceneStepInfo kSteps[eSceneStep_Count] = {
    {"WaitForPlayerActionJob", false},
    {"FinishWaterCollision", false},
    {"FinishCollisionQueries", false},
    {"ResetReasoningGridUser", false},
    {"BeginCoverUpdateBatch", false},
    {"ClearRoomFrameFlag", false},
    {"FinishPathfinderWork", false},
    {"FinishUIJobs", false},
    {"FinishSaving", false},
    {"FinishCrowdUpdates", false},
    {"WaitForVolumeTriggerJob", false},
    {"WaitForDistanceConditionJob", false},
    {"WaitForActorUpdateJob", false},
    {"FinishClothFrame", false},
    {"ClearPhysicsPendingList", false},
    {"ClearBoolConditions", true},
    {"StopGameLoop", true},
    {"RequestRoomRebuild", false},
    {"DeleteActorTags", false},
    {"DeleteSpawnedItems", false},
    {"ResetOutfitStreaming", false},
    {"ClearMapTrackers", false},
    {"TearDownSceneEntities", true},
    {"ReleaseSceneResources", true},
    {"DeleteMapTrackerEntity", false},
    {"DeleteMapEntity", false},
    {"ResetVolumeTriggers", false},
    {"ResetDistanceConditions", false},
    {"ClearEventEmitters", false},
    {"ResetRenderGraph", false},
    {"ResetRenderEffects", false},
    {"ClearPageTemplateCache", false},
    {"RestartUIControls", false},
    {"FlushSceneMetrics", false},
    {"ResetGameUI", false},
    {"CreateMapEntities", false},
    {"ResetRigidBodyPools", false},
    {"ResetCollisionQueries", false},
    {"RecreatePhysicsWorld", false},
    {"ResetCloth", false},
    {"ClearAudioEventTable", false},
    {"ResetPersistentEntities", false},
    {"EndCoverUpdateBatch", false},
    {"ClearTimeOfDay", false},
    {"ResetActorsForScene", false},
    {"ClearValueEntities", false},
    {"ClearPathfinder", false},
    {"ClearAnimationProgramCache", false},
    {"ClearSpawnRequests", true},
    {"ResetDialogueSubtitles", false},
    {"ResetSubtitles", false},
    {"BeginAudioTeardown", false},
    {"DestroySceneEntities", true},
    {"EndAudioTeardown", false},
    {"ClearPendingParticles", false},
    {"ClearDynamicIdCounters", true},
    {"ResetTimeMultipliers", false},
    {"ResetGameTimeScale", true},
    {"ResetInputActionMaps", true},
    {"ResetInputDevices", true},
    {"ResetPhysicsSceneState", false},
    {"BeginSceneLoad", false},
    {"WaitForFramesInFlight", false},
    {"UpdateCollisionWorldBounds", false},
};

SceneStepHook g_aHooks[eSceneStep_Count] = {};
SceneLevelStateHook g_pLevelStateHook = nullptr;
SceneStepObserver g_pObserver = nullptr;

bool InList(ESceneStep step) { return step >= 0 && step < eSceneStep_Count; }

} // namespace

const char* GetSceneStepName(ESceneStep step) { return InList(step) ? kSteps[step].m_pName : nullptr; }

bool IsBuiltInSceneStep(ESceneStep step) { return InList(step) && kSteps[step].m_bBuiltIn; }

SceneStepHook SetSceneStepHook(ESceneStep step, SceneStepHook hook) {
    if (!InList(step) || kSteps[step].m_bBuiltIn) return nullptr;
    const SceneStepHook previous = g_aHooks[step];
    g_aHooks[step] = hook;
    return previous;
}

SceneStepHook GetSceneStepHook(ESceneStep step) { return InList(step) ? g_aHooks[step] : nullptr; }

void RemoveSceneStepHook(ESceneStep step, SceneStepHook hook) {
    if (InList(step) && g_aHooks[step] == hook) g_aHooks[step] = nullptr;
}

SceneLevelStateHook SetSceneLevelStateHook(SceneLevelStateHook hook) {
    const SceneLevelStateHook previous = g_pLevelStateHook;
    g_pLevelStateHook = hook;
    return previous;
}

int32_t GetSceneLevelState() { return g_pLevelStateHook != nullptr ? g_pLevelStateHook() : 0; }

SceneStepObserver SetSceneStepObserver(SceneStepObserver observer) {
    const SceneStepObserver previous = g_pObserver;
    g_pObserver = observer;
    return previous;
}

void RunSceneStep(ESceneStep step, bool keep) {
    if (!InList(step)) return;
    if (g_pObserver != nullptr) g_pObserver(step, keep);
    if (SceneStepHook hook = g_aHooks[step]) hook(keep);
}
