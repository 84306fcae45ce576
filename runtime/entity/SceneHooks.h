#pragma once
// The steps of the scene flow, and the hooks through which the scene context reaches the managers
// of other subsystems.
//
// When a scene ends, deleting its entities is not enough: managers all over the engine hold
// per-scene state (jobs in flight, query buffers, registries of entities, caches, streaming and UI
// state) that must be finished or emptied around the teardown, some of it rebuilt for the next
// scene. The scene context (ZEntitySceneContext) runs these steps itself, in fixed orders, from
// PrepareUnload, UnloadScene, TearDownSceneEntities, ResetGameState and the scene load.
//
// Every step has a name (ESceneStep). Steps of the entity system and of the subsystems below it
// (the resource manager, the game loop, the game clock, activation, the entity manager, spawn
// requests, bool conditions, input) the context does itself. Every other step is a hook: a
// function that the owning subsystem installs here when it starts (SetSceneStepHook) and removes
// when it stops; a step without a hook does nothing. A hook is called with the step's keep flag:
// true for a restart of the same scene in place, false for a full unload (for BeginSceneLoad:
// whether the load is a restart).
//
// The level state (read by the scene's frame update) is a hook of its own that answers a value.
//
// An observer (SetSceneStepObserver) is told of every step, built-in or hooked, just before it
// runs, with its keep flag; diagnostics and tests use it to follow the flow.
//
// Hooks are installed and called on the main thread.
#include <cstdint>

enum ESceneStep : int32_t {
    // ---- PrepareUnload: finish the work in flight ------------------------------------------
    eSceneStep_WaitForPlayerActionJob,      // hook: the job of the hero's action update
    eSceneStep_FinishWaterCollision,        // hook: the water collision update and its queries
    eSceneStep_FinishCollisionQueries,      // hook: both query buffers of the collision manager
    eSceneStep_ResetReasoningGridUser,      // hook: the reasoning grid's user object, when any
    eSceneStep_BeginCoverUpdateBatch,       // hook: opens a cover-plane update batch
    eSceneStep_ClearRoomFrameFlag,          // hook: the room manager's frame flag (not in editor mode)
    eSceneStep_FinishPathfinderWork,        // hook: the pathfinder's frame job and obstacle requests
    eSceneStep_FinishUIJobs,                // hook: the UI runtime's jobs, then it claims its movies
    eSceneStep_FinishSaving,                // hook: queued saves dropped; a save being written ends
    eSceneStep_FinishCrowdUpdates,          // hook: every crowd entity finishes its update
    eSceneStep_WaitForVolumeTriggerJob,     // hook
    eSceneStep_WaitForDistanceConditionJob, // hook
    eSceneStep_WaitForActorUpdateJob,       // hook
    eSceneStep_FinishClothFrame,            // hook
    eSceneStep_ClearPhysicsPendingList,     // hook
    eSceneStep_ClearBoolConditions,         // built in: every condition listener dropped

    // ---- UnloadScene, around the teardown ----------------------------------------------------
    eSceneStep_StopGameLoop,                // built in: play state Stopped, scene state 1
    eSceneStep_RequestRoomRebuild,          // hook: the room manager's rebuild state 3
    eSceneStep_DeleteActorTags,             // hook
    eSceneStep_DeleteSpawnedItems,          // hook
    eSceneStep_ResetOutfitStreaming,        // hook (called with keep; resets fully without it)
    eSceneStep_ClearMapTrackers,            // hook
    eSceneStep_TearDownSceneEntities,       // built in
    eSceneStep_ReleaseSceneResources,       // built in, full unload only
    eSceneStep_DeleteMapTrackerEntity,      // hook
    eSceneStep_DeleteMapEntity,             // hook
    eSceneStep_ResetVolumeTriggers,         // hook, full unload only
    eSceneStep_ResetDistanceConditions,     // hook, full unload only
    eSceneStep_ClearEventEmitters,          // hook, full unload only
    eSceneStep_ResetRenderGraph,            // hook: the light reset of a restart, else the release
    eSceneStep_ResetRenderEffects,          // hook: box reflections, the render graph's pending lists
    eSceneStep_ClearPageTemplateCache,      // hook
    eSceneStep_RestartUIControls,           // hook: shutdown (full without keep), then startup
    eSceneStep_FlushSceneMetrics,           // hook: flush, clear, context value emptied
    eSceneStep_ResetGameUI,                 // hook: scene values -1, its listener removed
    eSceneStep_CreateMapEntities,           // hook: the map managers' entities, when they have none
    eSceneStep_ResetRigidBodyPools,         // hook
    eSceneStep_ResetCollisionQueries,       // hook
    eSceneStep_RecreatePhysicsWorld,        // hook, full unload only
    eSceneStep_ResetCloth,                  // hook, full unload only
    eSceneStep_ClearAudioEventTable,        // hook
    eSceneStep_ResetPersistentEntities,     // hook
    eSceneStep_EndCoverUpdateBatch,         // hook: closes the batch (rebuilds the planes at zero)
    eSceneStep_ClearTimeOfDay,              // hook
    eSceneStep_ResetActorsForScene,         // hook
    eSceneStep_ClearValueEntities,          // hook
    eSceneStep_ClearPathfinder,             // hook: obstacle requests run out; navmeshes go (full)
    eSceneStep_ClearAnimationProgramCache,  // hook

    // ---- TearDownSceneEntities -----------------------------------------------------------------
    eSceneStep_ClearSpawnRequests,          // built in: unloading flag set, spawn requests dropped
    eSceneStep_ResetDialogueSubtitles,      // hook
    eSceneStep_ResetSubtitles,              // hook
    eSceneStep_BeginAudioTeardown,          // hook
    eSceneStep_DestroySceneEntities,        // built in: in place with keep, else deleted
    eSceneStep_EndAudioTeardown,            // hook
    eSceneStep_ClearPendingParticles,       // hook
    eSceneStep_ClearDynamicIdCounters,      // built in: counters emptied, torn-down event, flag cleared

    // ---- ResetGameState --------------------------------------------------------------------------
    eSceneStep_ResetTimeMultipliers,        // hook
    eSceneStep_ResetGameTimeScale,          // built in
    eSceneStep_ResetInputActionMaps,        // built in: the action maps' time stamps 0
    eSceneStep_ResetInputDevices,           // built in: every input device reset
    eSceneStep_ResetPhysicsSceneState,      // hook

    // ---- the scene load --------------------------------------------------------------------------
    eSceneStep_BeginSceneLoad,              // hook: the level manager notes the load (keep: restart)
    eSceneStep_WaitForFramesInFlight,       // hook: the render thread has no frame queued
    eSceneStep_UpdateCollisionWorldBounds,  // hook: after the scene's entities were created

    eSceneStep_Count
};

using SceneStepHook = void (*)(bool keep);
using SceneLevelStateHook = int32_t (*)();
using SceneStepObserver = void (*)(ESceneStep step, bool keep);

// The step's name ("BeginCoverUpdateBatch"); null outside the list.
const char* GetSceneStepName(ESceneStep step);
// Whether the scene context does the step itself (no hook is taken for it).
bool IsBuiltInSceneStep(ESceneStep step);

// Installs the hook of a hooked step (null removes it) and answers the previous one. Refused
// (null answered, nothing stored) for built-in steps and values outside the list.
SceneStepHook SetSceneStepHook(ESceneStep step, SceneStepHook hook);
SceneStepHook GetSceneStepHook(ESceneStep step);
// Removes the hook only while it is the given one (a subsystem removing what it installed).
void RemoveSceneStepHook(ESceneStep step, SceneStepHook hook);

// The level manager's level state (0 without a hook).
SceneLevelStateHook SetSceneLevelStateHook(SceneLevelStateHook hook);
int32_t GetSceneLevelState();

SceneStepObserver SetSceneStepObserver(SceneStepObserver observer);

// Tells the observer, then calls the step's hook (none for built-in steps).
void RunSceneStep(ESceneStep step, bool keep);
