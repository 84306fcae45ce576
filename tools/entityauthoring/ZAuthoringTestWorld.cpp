#include "tools/entityauthoring/ZAuthoringTestWorld.h"

#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/IEntitySceneContext.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZEntitySingletonManager.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/enum/ZEnumTypeInstaller.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"

namespace {

// A scene context that holds a root and an unloading flag, and answers the rest with nothing.
class ZAuthoringSceneContext final : public IEntitySceneContext {
public:
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<IEntitySceneContext>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return type == TypeOf<IEntitySceneContext>() ? this : nullptr; }
    void PrepareUnload() override {}
    void UnloadScene(bool) override {}
    void LoadScene(bool) override {}
    void ResetGameState() override {}
    void BeginLoading() override {}
    void EndLoading() override {}
    void WaitForSceneResources() override {}
    void CreateSceneRoot() override {}
    ZEntityRef& GetSceneEntity(ZEntityRef& out) override {
        out = m_Root;
        return out;
    }
    void* GetEditorBrickTable() override { return nullptr; }
    uint32_t GetSceneHash() override { return 0; }
    uint32_t ComputeSceneHash() override { return 0; }
    bool SetScene(const SSceneDescription&) override { return false; }
    TArray<SSceneEntityRecord>* GetSceneEntities() override { return nullptr; }
    SSceneDescription* GetSceneDescription() override { return nullptr; }
    void NotifyEntityDeleting(const ZEntityRef* entity) override { m_evDeleting.Invoke(entity); }
    EntityDeletingEvent* GetEntityDeletingEvent() override { return &m_evDeleting; }
    SceneEvent* GetEditorLoadingEvent() override { return &m_evOther; }
    SceneEvent* GetLoadingProgressEvent() override { return &m_evOther; }
    void AddSceneTornDownListener(const ZDelegate<void()>&) override {}
    void RemoveSceneTornDownListener(const ZDelegate<void()>&) override {}
    void SetSceneState(int32_t state) override { m_nState = state; }
    int32_t GetSceneState() override { return m_nState; }
    float GetSceneProgress() override { return float(m_nState) * 0.125f; }
    bool IsLoading() override { return false; }
    bool IsUnloading() override { return m_bUnloading; }

    ZEntityRef m_Root;
    bool m_bUnloading = false;
    int32_t m_nState = 0;
    EntityDeletingEvent m_evDeleting;
    SceneEvent m_evOther;
};

// The memory manager's page allocator for arenas, for the world's lifetime.
class ZScopedArenaPages {
public:
    ZScopedArenaPages() : m_pPrevious(GetMemoryManager()->m_pSecondPageAllocator) {
        GetMemoryManager()->m_pSecondPageAllocator = &m_Pages;
    }
    ~ZScopedArenaPages() { GetMemoryManager()->m_pSecondPageAllocator = m_pPrevious; }

private:
    ZPageAllocator_WindowsBase<16> m_Pages;
    IPageAllocator* m_pPrevious;
};

} // namespace

// Destroyed in reverse order: the resources go while the managers and the installers are still
// there (an "ERES" resource deletes its entity), the managers after them.
struct ZAuthoringTestWorld::SParts {
    ZScopedTestApplication m_Application;
    ZScopedArenaPages m_Pages;
    bool m_bSlotTable = CreateEntitySlotTable(); // false: one existed already
    ZGameTimeManager m_Clock;
    ZGameLoopManager m_Loop;
    ZActivationManager m_Activation;
    ZEntityManager m_Entities;
    ZEntitySingletonManager m_Singletons;
    ZAuthoringSceneContext m_Scene;
    ZTestResourceSystem m_Resources;
    ZEnumTypeInstaller m_EnumInstaller;
    ZEntityRef m_Root;
    TArray<ZResourcePtr> m_aHeld;

    SParts() {
        RegisterEntityResourceInstallers(&m_Resources.Manager());
        m_EnumInstaller.Register(ZEnumTypeInstaller::kResourceType, &m_Resources.Manager());
        m_Entities.m_pSceneContext = &m_Scene;
    }
    ~SParts() {
        if (!m_Root.IsEmpty()) m_Entities.DeleteEntity(m_Root);
        m_Scene.m_Root = ZEntityRef();
        m_aHeld.Clear();
    }
};

ZAuthoringTestWorld::ZAuthoringTestWorld() : m_pParts(std::make_unique<SParts>()) {}

ZAuthoringTestWorld::~ZAuthoringTestWorld() {
    const bool ownSlotTable = m_pParts->m_bSlotTable;
    m_pParts.reset();
    UnregisterEntityResourceInstallers(); // nothing left to unregister from, but forgets the manager
    if (ownSlotTable) DestroyEntitySlotTable(); // a slot table made before the world stays
}

ZTestResourceSystem& ZAuthoringTestWorld::Resources() { return m_pParts->m_Resources; }
ZEntityManager& ZAuthoringTestWorld::Entities() { return m_pParts->m_Entities; }
IEntitySceneContext& ZAuthoringTestWorld::SceneContext() { return m_pParts->m_Scene; }

void ZAuthoringTestWorld::Install(const ZEntityAuthoring& kit) { kit.InstallInto(m_pParts->m_Resources.Source()); }

ZResourcePtr ZAuthoringTestWorld::Load(const ZRuntimeResourceID& id, bool hold) {
    ZResourcePtr pointer = m_pParts->m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
    m_pParts->m_Resources.UpdateUntilIdle();
    if (hold && !pointer.IsNull()) m_pParts->m_aHeld.PushBack(pointer);
    return pointer;
}

void ZAuthoringTestWorld::ReleaseHeldResources() {
    m_pParts->m_aHeld.Clear();
    m_pParts->m_Resources.UpdateUntilIdle();
}

ZEntityRef ZAuthoringTestWorld::Spawn(const ZRuntimeResourceID& entityType, const ZEntityRef& parent) {
    const ZResourcePtr type = Load(entityType);
    ZEntityRef out;
    return m_pParts->m_Entities.SpawnEntityFromResource(out, type, &parent, nullptr, kInvalidEntityId);
}

void ZAuthoringTestWorld::Delete(ZEntityRef& entity) {
    if (!entity.IsEmpty()) m_pParts->m_Entities.DeleteEntity(entity);
}

ZEntityRef ZAuthoringTestWorld::MakeSceneRoot() {
    if (!m_pParts->m_Root.IsEmpty()) return m_pParts->m_Root;
    ZEntityAuthoring kit;
    const SAuthoredEntityType root = kit.AddNativeEntity("assembly:/authoring/sceneroot"_zs, TypeOf<ZSpatialEntity>());
    Install(kit);
    m_pParts->m_Root = Spawn(root.m_Type);
    m_pParts->m_Scene.m_Root = m_pParts->m_Root;
    return m_pParts->m_Root;
}

ZEntityRef ZAuthoringTestWorld::GetSceneRoot() const { return m_pParts->m_Root; }

void ZAuthoringTestWorld::SetUnloading(bool unloading) { m_pParts->m_Scene.m_bUnloading = unloading; }

void ZAuthoringTestWorld::SetPlaying(bool playing) {
    m_pParts->m_Loop.SetPlayMode(playing ? ePlayMode_Playing : ePlayMode_Stopped);
}

bool ZAuthoringTestWorld::AdvanceClockTo(int64_t realTime) {
    ZGameTimeManager& clock = m_pParts->m_Clock;
    clock.m_nCounterFrequency = ZGameTimeManager::kTicksPerSecond;
    const int64_t step = realTime - clock.m_nRealTime;
    if (step <= ZGameTimeManager::kMinimumStepTicks || step > clock.m_nCounterFrequency / 10) return false;
    if (clock.m_nLastCounter == 0) clock.TryAdvance(1); // a reset clock takes its first reading as the last
    return clock.TryAdvance(clock.m_nLastCounter + step);
}

void ZAuthoringTestWorld::RunFrameUpdates() {
    m_pParts->m_Loop.UpdatePauseState();
    m_pParts->m_Loop.RunFrameUpdates(m_pParts->m_Clock);
}
