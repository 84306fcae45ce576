#pragma once
// ZEntitySceneContext: the one scene the game has loaded.
//
// The application names a scene by its resource path and a list of brick paths (SetScene). The
// context turns them into resource ids (the lower-cased path as "[path].pc_entitytemplate", each
// brick as "[brick].pc_entitytype"), asks the resource manager for the entity types, collects the
// external scenes the templates name (depth first, each once), builds the scene root (a
// ZSceneEntity) and then, through the entity manager, the external scenes, each brick after its
// own external scenes and the scene's template last, all under the root. It tears them down
// again, either completely (UnloadScene(false)) or in place for a restart of the same scene
// (BeginLoading ... EndLoading, which rebuilds the entities in the same memory). Around these it
// runs the scene steps of the other managers (SceneHooks.h): PrepareUnload finishes their work in
// flight, UnloadScene and the teardown reset their per-scene state, ResetGameState resets time,
// input and physics before a scene is (re)built.
//
// Scene states (GetSceneState; GetSceneProgress answers state x 0.125): 0 no scene yet, 1
// unloading, 2 unloaded, 3 building the scene's entities, 4 built; 5 to 8 are the level stages the
// level manager sets.
//
// Events: the entity-deleting event is raised for every entity the entity manager deletes; the
// loading-progress event once per waiting cycle of WaitForSceneResources; the torn-down event at
// the end of every teardown of the scene's entities (restart and unload alike).
//
// Failures: a scene whose entity types (template, bricks, external scenes) do not install within
// the resource wait limit (ResourceWaitLimit.h), or that names external scenes in a cycle, is not
// built: the load is abandoned with a report of what is missing, the context is left unloaded and
// SetScene answers false. Waits for the scene's resources give up at the same limit.
//
// Mends of the scene flow: SetScene empties the brick list before it fills it; a SetScene or a full
// LoadScene over a scene that is still built tears that scene down first (its bricks would
// otherwise be overwritten in the entity arena); EndLoading ends only the resource-release hold
// that BeginLoading took; a context destroyed with its scene loaded unloads it first.
//
// Made with NewObject and owned by whoever stores it as the entity manager's m_pSceneContext;
// Release runs its clean-up and gives its memory back to the allocator that owns it. Main thread.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/IEntity.h"
#include "runtime/entity/IEntitySceneContext.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZGameLoopManager;
class ZSceneRootEntityFactory;

class ZEntitySceneContext final : public IEntitySceneContext {
public:
    // The priority of UpdateSceneEntities in the game loop's per-frame registry (update mode 2).
    static constexpr int32_t kFrameUpdatePriority = 81;
    // The level state in which the spawn queue gets the short budget.
    static constexpr int32_t kShortSpawnBudgetLevelState = 10;

    enum ESceneState : int32_t {
        SCENE_STATE_NONE = 0,
        SCENE_STATE_UNLOADING = 1,
        SCENE_STATE_UNLOADED = 2,
        SCENE_STATE_BUILDING = 3,
        SCENE_STATE_BUILT = 4,
    };

    // Empty; subscribes UpdateCollisionWorldBounds to the entity manager's scene-entities-created
    // event and registers UpdateSceneEntities with the game loop (each when the manager exists).
    ZEntitySceneContext();
    // Undoes both registrations and releases the scene's resources; a scene still loaded is
    // unloaded first.
    ~ZEntitySceneContext() override;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    // Runs the clean-up and frees the memory through its owner (DeleteObject); answers 0.
    int32_t Release() override;
    // ZEntitySceneContext and IEntitySceneContext.
    void* QueryInterface(TypeID type) override;

    // ---- IEntitySceneContext ------------------------------------------------------------------

    void PrepareUnload() override;
    void UnloadScene(bool keepForRestart) override;
    void LoadScene(bool inPlace) override;
    void ResetGameState() override;
    void BeginLoading() override;
    void EndLoading() override;
    void WaitForSceneResources() override;
    void CreateSceneRoot() override;
    ZEntityRef& GetSceneEntity(ZEntityRef& out) override;
    void* GetEditorBrickTable() override { return nullptr; }
    uint32_t GetSceneHash() override;
    uint32_t ComputeSceneHash() override { return GetSceneHash(); }
    // False (and nothing changes) for an empty scene path; false when the scene could not be
    // built.
    bool SetScene(const SSceneDescription& description) override;
    TArray<SSceneEntityRecord>* GetSceneEntities() override { return &m_aSceneEntities; }
    SSceneDescription* GetSceneDescription() override { return &m_Description; }
    void NotifyEntityDeleting(const ZEntityRef* entity) override { m_evEntityDeleting.Invoke(entity); }
    EntityDeletingEvent* GetEntityDeletingEvent() override { return &m_evEntityDeleting; }
    SceneEvent* GetEditorLoadingEvent() override { return &m_evEditorLoading; }
    SceneEvent* GetLoadingProgressEvent() override { return &m_evLoadingProgress; }
    void AddSceneTornDownListener(const ZDelegate<void()>& listener) override { m_evSceneTornDown.AddListener(listener); }
    void RemoveSceneTornDownListener(const ZDelegate<void()>& listener) override {
        m_evSceneTornDown.RemoveListener(listener);
    }
    void SetSceneState(int32_t state) override { m_nSceneState = state; }
    int32_t GetSceneState() override { return m_nSceneState; }
    float GetSceneProgress() override { return float(m_nSceneState) * 0.125f; }
    bool IsLoading() override { return m_bLoading; }
    bool IsUnloading() override { return m_bUnloading; }

    // ---- the rest of the scene flow --------------------------------------------------------------

    // The per-frame update: the spawn queue within its budget (10 ms of performance-counter ticks
    // in level state 10, else 33 ms), then the deferred deletions.
    void UpdateSceneEntities(const SGameUpdateEvent& update);
    // The spawn budget of a level state, in performance-counter ticks.
    static int64_t GetSpawnBudget(int32_t levelState);
    // The teardown of the scene's entities with its resets: in place with keep, else deleted.
    void TearDownSceneEntities(bool keep);
    // Appends, depth first, the external scenes of the entity type id (each once), then the id
    // itself when include is set. False when an entity type is not installed in time or the
    // external scenes name each other in a cycle (reported).
    bool CollectSceneFactories(const ZRuntimeResourceID& id, TArray<ZRuntimeResourceID>& list, bool include);

    // Whether the last LoadScene was abandoned.
    bool HasLoadFailed() const { return m_bLoadFailed; }
    const ZRuntimeResourceID& GetTemplateId() const { return m_idTemplate; }
    const TArray<ZRuntimeResourceID>& GetBrickIds() const { return m_aBrickIds; }
    const ZResourcePtr& GetTemplateBlueprint() const { return m_pTemplateBlueprint; }
    const TArray<ZResourcePtr>& GetBrickBlueprints() const { return m_aBrickBlueprints; }
    // The entity type resource of a scene path and of a brick path.
    static ZRuntimeResourceID MakeTemplateId(const ZString& scenePath);
    static ZRuntimeResourceID MakeBrickId(const ZString& brickPath);

    static TypeID StaticTypeID() { return TypeOf<ZEntitySceneContext>(); }

    // ---- fields, in order ----------------------------------------------------------------------

    bool m_bUnloading = false;
    bool m_bLoading = false;
    SSceneDescription m_Description;
    ZRuntimeResourceID m_idTemplate;
    TArray<ZRuntimeResourceID> m_aBrickIds;
    ZResourcePtr m_pTemplateFactory;
    TArray<ZResourcePtr> m_aBrickFactories;
    ZResourcePtr m_pTemplateBlueprint;
    TArray<ZResourcePtr> m_aBrickBlueprints;
    TArray<SSceneEntityRecord> m_aSceneEntities;
    TEntityRef<ISceneEntity> m_rSceneRoot;
    EntityDeletingEvent m_evEntityDeleting;
    SceneEvent m_evLoadingProgress;
    SceneEvent m_evEditorLoading;
    SceneEvent m_evSceneTornDown;
    int32_t m_nSceneState = SCENE_STATE_NONE;

private:
    void OnSceneEntitiesCreated();
    // Requests the template and bricks not held yet and waits until they are installed; false when
    // one did not install in time.
    bool RequestSceneResources();
    // Builds the scene from its collected entity types (a full load); false when one is missing.
    bool BuildScene();
    void ReleaseSceneResources();
    // Gives up a load: the scene's resources released, its ids and description emptied.
    void AbandonLoad();
    // Whether a scene is built (a root or brick records exist).
    bool HasBuiltScene() const { return !m_aSceneEntities.IsEmpty() || !m_rSceneRoot.GetEntityRef().IsEmpty(); }
    // The factory that builds the scene root (the engine's entity type when set, else the built-in
    // one); null when there is none.
    IEntityFactory* GetSceneRootFactory(ZResourcePtr& holder);

    ZGameLoopManager* m_pGameLoop = nullptr;         // where UpdateSceneEntities is registered
    ZEntityManager* m_pEntityManager = nullptr;      // whose event OnSceneEntitiesCreated listens to
    ZSceneRootEntityFactory* m_pBuiltInRootFactory = nullptr;
    bool m_bLoadFailed = false;
    bool m_bReleaseHeld = false;                     // BeginLoading holds the resource releases
    TArray<ZRuntimeResourceID> m_aCollecting;        // CollectSceneFactories' path, for cycles
};

// The start-scene loader of the engine's boot (StartSceneLoader.h): loads the scene with its
// bricks through the entity manager's scene context and waits for the scene's resources; false
// when there is no scene context or the scene could not be built.
bool LoadStartScene(const ZString& scene, const TArray<ZString>& bricks);
