#pragma once
// IEntitySceneContext: the interface through which the program reaches the one scene the game has
// loaded (the scene root, its brick entities, loading and unloading, the scene state). The game
// module creates the scene context and stores it as the entity manager's m_pSceneContext; the
// entity manager asks it for the scene root, tells it about every entity it deletes and, while it
// is loading, resolves no entity paths.
//
// Operations after those of IComponentInterface, in slot order (5 to 28), then IsLoading.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntityRef.h"

struct SSceneEntityRecord;

// The scene as the application names it: the scene path, the brick paths, and two flags and two
// texts the scene context keeps and hands back without reading them.
struct SSceneDescription {
    ZString m_sScenePath;
    TArray<ZString> m_aBrickPaths;
    bool m_bFirstFlag = false;
    bool m_bSecondFlag = false;
    ZString m_sFirstText;
    ZString m_sSecondText;
};

class IEntitySceneContext : public IComponentInterface {
public:
    using EntityDeletingEvent = ZEvent<void(const ZEntityRef*)>;
    using SceneEvent = ZEvent<void()>;

    // Waits for the engine's outstanding work and resets per-scene state of other managers.
    virtual void PrepareUnload() = 0;
    virtual void UnloadScene(bool keepForRestart) = 0;
    virtual void LoadScene(bool inPlace) = 0;
    // Time, input and physics reset.
    virtual void ResetGameState() = 0;
    virtual void BeginLoading() = 0;
    virtual void EndLoading() = 0;
    virtual void WaitForSceneResources() = 0;
    virtual void CreateSceneRoot() = 0;
    // The scene root, null when there is none.
    virtual ZEntityRef& GetSceneEntity(ZEntityRef& out) = 0;
    // Null in this program (only an editor keeps one).
    virtual void* GetEditorBrickTable() = 0;
    virtual uint32_t GetSceneHash() = 0;
    virtual uint32_t ComputeSceneHash() = 0;
    virtual bool SetScene(const SSceneDescription& description) = 0;
    virtual TArray<SSceneEntityRecord>* GetSceneEntities() = 0;
    virtual SSceneDescription* GetSceneDescription() = 0;
    // Raises the entity-deletion event with the entity; the entity manager calls it for every
    // entity it deletes.
    virtual void NotifyEntityDeleting(const ZEntityRef* entity) = 0;
    virtual EntityDeletingEvent* GetEntityDeletingEvent() = 0;
    virtual SceneEvent* GetEditorLoadingEvent() = 0;
    virtual SceneEvent* GetLoadingProgressEvent() = 0;
    virtual void AddSceneTornDownListener(const ZDelegate<void()>& listener) = 0;
    virtual void RemoveSceneTornDownListener(const ZDelegate<void()>& listener) = 0;
    virtual void SetSceneState(int32_t state) = 0;
    virtual int32_t GetSceneState() = 0;
    // The state times 0.125 (8 gives 1.0).
    virtual float GetSceneProgress() = 0;
    // The loading flag: set from BeginLoading to EndLoading.
    virtual bool IsLoading() = 0;
    // The unloading flag: set while the scene is being torn down. The entity singleton manager
    // builds no new singleton then. A context that never tears a scene down keeps the default.
    virtual bool IsUnloading() { return false; }

    static TypeID StaticTypeID() { return TypeOf<IEntitySceneContext>(); }
};
