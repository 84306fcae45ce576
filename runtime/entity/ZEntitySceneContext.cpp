#include "runtime/entity/ZEntitySceneContext.h"

#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/ResourceWaitLimit.h"
#include "runtime/entity/SceneHooks.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZSceneRootEntityFactory.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

IEntityFactory* InstalledFactory(const ZResourcePtr& pointer) {
    if (!pointer.IsValid()) return nullptr;
    return static_cast<IEntityFactory*>(pointer.GetRawPointer());
}

bool IsSettled(const ZResourcePtr& pointer) {
    if (pointer.IsNull()) return true;
    const EResourceState state = pointer.GetState();
    return state == RESOURCE_STATE_VALID || state == RESOURCE_STATE_FAILED;
}

// Runs the resource manager until every pointer is settled (installed or failed) or the wait limit
// has passed; in that case each pointer still loading is reported and false answered. With package
// files the direct requests are finished too (the direct streamer installs what it read only when
// asked to finish).
bool WaitUntilSettled(const ZResourcePtr* first, uint32_t count) {
    ZResourceManager* resources = GetResourceManager();
    const ZResourceWaitDeadline deadline;
    for (;;) {
        bool settled = true;
        for (uint32_t i = 0; i < count && settled; ++i) settled = IsSettled(first[i]);
        if (settled) return true;
        if (resources == nullptr || deadline.HasExpired()) break;
        if (resources->UsesPackageFiles()) resources->WaitForDirectRequests(10);
        resources->Update(true, 0.0f);
        platform::YieldThread();
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsSettled(first[i])) {
            platform::DebugOutputF("Scene context: resource %s is still not installed after %u ms\n",
                                   first[i].GetRuntimeResourceID().ToString().CStr(), deadline.GetElapsedMilliseconds());
        }
    }
    return false;
}

// 32-bit FNV-1a over the bytes of the values, least significant byte of each first.
uint32_t HashWords(const TArray<uint32_t>& values) {
    uint32_t hash = 0x811C9DC5u;
    for (uint32_t value : values) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (value >> shift) & 0xFFu;
            hash *= 16777619u;
        }
    }
    return hash;
}

uint32_t FoldId(const ZRuntimeResourceID& id) {
    const uint64_t value = id.GetID();
    return uint32_t(value >> 32) ^ uint32_t(value);
}

} // namespace

// ---- construction -----------------------------------------------------------------------------

ZEntitySceneContext::ZEntitySceneContext() {
    if (ZEntityManager* entities = ZEntityManager::GetInstance()) {
        m_pEntityManager = entities;
        entities->m_evSceneEntitiesCreated.AddListener(ZDelegate<void()>(this, &ZEntitySceneContext::OnSceneEntitiesCreated));
    }
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
        m_pGameLoop = loop;
        RegisterFrameUpdate(loop->GetFrameUpdateRegistry(),
                            FrameUpdateDelegate(this, &ZEntitySceneContext::UpdateSceneEntities), kFrameUpdatePriority,
                            eUpdateMode_Always);
    }
}

ZEntitySceneContext::~ZEntitySceneContext() {
    if (HasBuiltScene()) {
        platform::DebugOutput("Scene context: destroyed with its scene loaded; the scene is unloaded first\n");
        UnloadScene(false);
    }
    // The managers may have gone first (a module shut down out of order): only registrations with
    // the managers that still exist are undone.
    if (m_pGameLoop != nullptr && ZGameLoopManager::GetInstance() == m_pGameLoop) {
        UnregisterFrameUpdate(m_pGameLoop->GetFrameUpdateRegistry(),
                              FrameUpdateDelegate(this, &ZEntitySceneContext::UpdateSceneEntities), kFrameUpdatePriority,
                              eUpdateMode_Always);
    }
    if (m_pEntityManager != nullptr && ZEntityManager::GetInstance() == m_pEntityManager) {
        m_pEntityManager->m_evSceneEntitiesCreated.RemoveListener(
            ZDelegate<void()>(this, &ZEntitySceneContext::OnSceneEntitiesCreated));
        if (m_pEntityManager->m_pSceneContext == this) m_pEntityManager->m_pSceneContext = nullptr;
    }
    for (SSceneEntityRecord& record : m_aSceneEntities) {
        record.m_Entity = ZEntityRef();
        MemFreeAnyChecked(record.m_pKeepStatus);
        record.m_pKeepStatus = nullptr;
    }
    m_aSceneEntities.Reset();
    ReleaseSceneResources();
    if (m_pBuiltInRootFactory != nullptr) {
        m_pBuiltInRootFactory->Release();
        m_pBuiltInRootFactory = nullptr;
    }
}

ZVariantRef ZEntitySceneContext::GetTypedSelf() { return ZVariantRef(TypeOf<ZEntitySceneContext>(), this); }

int32_t ZEntitySceneContext::Release() {
    DeleteObject(this);
    return 0;
}

void* ZEntitySceneContext::QueryInterface(TypeID type) {
    if (type == TypeOf<ZEntitySceneContext>()) return this;
    if (type == TypeOf<IEntitySceneContext>()) return static_cast<IEntitySceneContext*>(this);
    return nullptr;
}

void ZEntitySceneContext::OnSceneEntitiesCreated() { RunSceneStep(eSceneStep_UpdateCollisionWorldBounds, false); }

// ---- ids ----------------------------------------------------------------------------------------

ZRuntimeResourceID ZEntitySceneContext::MakeTemplateId(const ZString& scenePath) {
    return ZRuntimeResourceID::FromResourceID(
        ZResourceID::MakeDerived(scenePath.ToLower(), "entitytemplate"_zs, ZString(), GetPlatformName()));
}

ZRuntimeResourceID ZEntitySceneContext::MakeBrickId(const ZString& brickPath) {
    return ZRuntimeResourceID::FromResourceID(
        ZResourceID::MakeDerived(brickPath.ToLower(), "entitytype"_zs, ZString(), GetPlatformName()));
}

uint32_t ZEntitySceneContext::GetSceneHash() {
    TArray<uint32_t> values;
    values.Reserve(m_aBrickIds.Size() + 1);
    values.PushBack(FoldId(m_idTemplate));
    for (const ZRuntimeResourceID& id : m_aBrickIds) values.PushBack(FoldId(id));
    return HashWords(values);
}

// ---- the frame update -----------------------------------------------------------------------------

int64_t ZEntitySceneContext::GetSpawnBudget(int32_t levelState) {
    const int64_t perMillisecond = platform::GetPerformanceFrequency() / 1000;
    return perMillisecond * (levelState == kShortSpawnBudgetLevelState ? 10 : 33);
}

void ZEntitySceneContext::UpdateSceneEntities(const SGameUpdateEvent&) {
    ZEntityManager* entities = ZEntityManager::GetInstance();
    if (entities == nullptr) return;
    entities->ProcessSpawnRequests(GetSpawnBudget(GetSceneLevelState()));
    entities->FlushDeferredDeletions();
}

// ---- setting and loading the scene ------------------------------------------------------------------

bool ZEntitySceneContext::SetScene(const SSceneDescription& description) {
    const ZString scenePath = description.m_sScenePath.ToLower();
    if (scenePath.IsEmpty()) {
        platform::DebugOutput("Scene context: SetScene without a scene path; nothing loaded\n");
        return false;
    }
    if (HasBuiltScene()) {
        platform::DebugOutput("Scene context: a scene is still loaded; it is unloaded before the new one\n");
        UnloadScene(false);
    }
    RunSceneStep(eSceneStep_BeginSceneLoad, false);
    m_Description = description;
    m_idTemplate = MakeTemplateId(scenePath);
    // The list of the previous scene is emptied first, whether or not it was unloaded.
    m_aBrickIds.Clear();
    for (const ZString& brick : description.m_aBrickPaths) m_aBrickIds.PushBack(MakeBrickId(brick));
    platform::DebugOutputF("Scene context: loading %s (template %s) with %u brick(s)\n", scenePath.CStr(),
                           m_idTemplate.ToString().CStr(), m_aBrickIds.Size());

    ZResourceManager* resources = GetResourceManager();
    if (resources != nullptr) resources->BeginReleaseHold();
    ResetGameState();
    LoadScene(false);
    if (resources != nullptr) resources->EndReleaseHold();
    return !m_bLoadFailed;
}

bool ZEntitySceneContext::RequestSceneResources() {
    ZResourceManager* resources = GetResourceManager();
    TArray<ZRuntimeResourceID> requests;
    const bool requestTemplate = m_idTemplate.IsValid() && InstalledFactory(m_pTemplateFactory) == nullptr;
    if (requestTemplate) {
        m_pTemplateBlueprint.Release();
        requests.PushBack(m_idTemplate);
    }
    const bool requestBricks = m_aBrickFactories.Size() != m_aBrickIds.Size();
    if (requestBricks) {
        m_aBrickBlueprints.Clear();
        m_aBrickFactories.Clear();
        for (const ZRuntimeResourceID& id : m_aBrickIds) requests.PushBack(id);
    }
    if (requests.IsEmpty()) return true;
    TArray<ZResourcePtr> pointers;
    if (resources != nullptr) resources->GetResources(requests, pointers, 1);
    pointers.Resize(requests.Size());
    const bool settled = WaitUntilSettled(pointers.Data(), pointers.Size());

    uint32_t next = 0;
    if (requestTemplate) {
        m_pTemplateFactory = pointers[next++];
        if (IEntityFactory* factory = InstalledFactory(m_pTemplateFactory)) factory->GetBlueprintResource(m_pTemplateBlueprint);
    }
    if (requestBricks) {
        for (uint32_t i = 0; i < m_aBrickIds.Size(); ++i) {
            const ZResourcePtr& brick = pointers[next++];
            m_aBrickFactories.PushBack(brick);
            ZResourcePtr* blueprint = m_aBrickBlueprints.EmplaceBack();
            if (IEntityFactory* factory = InstalledFactory(brick)) factory->GetBlueprintResource(*blueprint);
        }
    }
    return settled;
}

void ZEntitySceneContext::LoadScene(bool inPlace) {
    m_bLoadFailed = false;
    RunSceneStep(eSceneStep_BeginCoverUpdateBatch, false);
    if (!inPlace && HasBuiltScene()) {
        platform::DebugOutput("Scene context: a full load over a built scene; the scene is torn down first\n");
        TearDownSceneEntities(false);
    }
    bool built = RequestSceneResources();
    if (built) {
        m_nSceneState = SCENE_STATE_BUILDING;
        if (inPlace) {
            if (ZEntityManager* entities = ZEntityManager::GetInstance()) entities->RecreateSceneEntitiesInPlace(m_aSceneEntities);
        } else {
            built = BuildScene();
        }
    }
    m_pTemplateFactory.Release();
    m_aBrickFactories.Clear();
    RunSceneStep(eSceneStep_EndCoverUpdateBatch, false);
    if (!built) {
        AbandonLoad();
        return;
    }

    // With package files, the direct requests of the load are finished (installing what they read),
    // at most for the resource wait limit.
    ZResourceManager* resources = GetResourceManager();
    if (resources != nullptr && resources->UsesPackageFiles()) {
        const ZResourceWaitDeadline deadline;
        while (!resources->WaitForDirectRequests(10)) {
            if (deadline.HasExpired()) {
                platform::DebugOutputF("Scene context: the direct resource requests are still not done after %u ms\n",
                                       deadline.GetElapsedMilliseconds());
                break;
            }
        }
        resources->ClearDirectRequestsPending();
    }
    m_nSceneState = SCENE_STATE_BUILT;
}

bool ZEntitySceneContext::BuildScene() {
    TArray<ZRuntimeResourceID> list;
    m_aCollecting.Clear();
    bool collected = true;
    if (m_idTemplate.IsValid()) collected = CollectSceneFactories(m_idTemplate, list, false);
    for (uint32_t i = 0; collected && i < m_aBrickIds.Size(); ++i) collected = CollectSceneFactories(m_aBrickIds[i], list, true);
    if (!collected) return false;
    if (m_idTemplate.IsValid()) list.PushBack(m_idTemplate);
    CreateSceneRoot();
    if (ZEntityManager* entities = ZEntityManager::GetInstance()) entities->CreateSceneEntities(list, m_aSceneEntities);
    return true;
}

bool ZEntitySceneContext::CollectSceneFactories(const ZRuntimeResourceID& id, TArray<ZRuntimeResourceID>& list,
                                                bool include) {
    for (const ZRuntimeResourceID& open : m_aCollecting) {
        if (open == id) {
            platform::DebugOutputF("Scene context: the external scenes of %s lead back to it; the scene is not built\n",
                                   id.ToString().CStr());
            return false;
        }
    }
    ZResourcePtr resource;
    if (ZResourceManager* resources = GetResourceManager()) resources->GetResource(resource, id, 0);
    WaitUntilSettled(&resource, 1);
    IEntityFactory* factory = InstalledFactory(resource);
    if (factory == nullptr) {
        platform::DebugOutputF("Scene context: entity type %s is not installed; the scene is not built\n",
                               id.ToString().CStr());
        return false;
    }
    TArray<ZRuntimeResourceID> sub;
    factory->CollectSubFactories(sub);
    m_aCollecting.PushBack(id);
    bool collected = true;
    for (uint32_t i = 0; collected && i < sub.Size(); ++i) collected = CollectSceneFactories(sub[i], list, true);
    m_aCollecting.PopBack();
    if (!collected) return false;
    if (include && !list.Contains(id)) list.PushBack(id);
    return true;
}

IEntityFactory* ZEntitySceneContext::GetSceneRootFactory(ZResourcePtr& holder) {
    holder = GetSceneRootEntityType();
    if (IEntityFactory* factory = InstalledFactory(holder)) return factory;
    if (m_pBuiltInRootFactory == nullptr) m_pBuiltInRootFactory = NewObject<ZSceneRootEntityFactory>();
    return m_pBuiltInRootFactory->IsValid() ? m_pBuiltInRootFactory : nullptr;
}

void ZEntitySceneContext::CreateSceneRoot() {
    ZEntityManager* entities = ZEntityManager::GetInstance();
    ZResourcePtr holder; // one reference for the call
    IEntityFactory* factory = GetSceneRootFactory(holder);
    IEntityBlueprintFactory* blueprint = factory != nullptr ? factory->GetBlueprintFactory() : nullptr;
    if (entities == nullptr || blueprint == nullptr) {
        platform::DebugOutput("Scene context: no scene root entity type is installed; the scene has no root\n");
        return;
    }
    ZEntityRef previous;
    GetSceneEntity(previous);
    SExternalSceneMap none;
    const ZEntityRef root = entities->CreateEntity(factory, &previous, &none, false);
    if (root.IsEmpty()) return;
    blueprint->InitEntity(root, &none, nullptr);
    factory->ConfigureSubEntities(root, &none, nullptr);
    ZEntityRef started = root;
    StartCreatedEntity(started, factory, nullptr);
    m_rSceneRoot = root;
    ZEntityType* own = root.GetEntityImpl()->GetOwnEntityType(0);
    own->m_nFlags |= ZEntityType::SCENE_ROOT;
    own->m_nEntityId = ZEntityPath::kSceneRootStart;
}

ZEntityRef& ZEntitySceneContext::GetSceneEntity(ZEntityRef& out) {
    out = m_rSceneRoot.GetEntityRef();
    return out;
}

void ZEntitySceneContext::ReleaseSceneResources() {
    m_aBrickBlueprints.Clear();
    m_pTemplateBlueprint.Release();
    m_pTemplateFactory.Release();
    m_aBrickFactories.Clear();
    m_aBrickIds.Clear();
    m_idTemplate = ZRuntimeResourceID::Invalid();
}

void ZEntitySceneContext::AbandonLoad() {
    m_bLoadFailed = true;
    platform::DebugOutputF("Scene context: the scene %s could not be loaded\n", m_Description.m_sScenePath.CStr());
    if (HasBuiltScene()) TearDownSceneEntities(false);
    ReleaseSceneResources();
    m_Description = SSceneDescription();
    if (ZResourceManager* resources = GetResourceManager()) resources->ProcessDeferredReleases(0);
    m_nSceneState = SCENE_STATE_UNLOADED;
}

// ---- restart in place ---------------------------------------------------------------------------------

void ZEntitySceneContext::BeginLoading() {
    RunSceneStep(eSceneStep_WaitForFramesInFlight, true);
    ZResourceManager* resources = GetResourceManager();
    if (resources != nullptr && !m_bReleaseHeld) {
        resources->BeginReleaseHold();
        m_bReleaseHeld = true;
    }
    RunSceneStep(eSceneStep_BeginSceneLoad, true);
    m_bLoading = true;
    UnloadScene(true);
    ResetGameState();
}

void ZEntitySceneContext::EndLoading() {
    LoadScene(m_bLoading);
    m_bLoading = false;
    // Only the hold BeginLoading took is ended: an EndLoading without it must not end another's.
    if (m_bReleaseHeld) {
        m_bReleaseHeld = false;
        if (ZResourceManager* resources = GetResourceManager()) resources->EndReleaseHold();
    }
}

// ---- waiting for the scene's resources -------------------------------------------------------------

void ZEntitySceneContext::WaitForSceneResources() {
    ZResourceManager* resources = GetResourceManager();
    if (resources != nullptr) resources->Update(true, 0.0f);
    const ZResourceWaitDeadline deadline;
    auto allReady = [this]() {
        for (const SSceneEntityRecord& record : m_aSceneEntities) {
            IEntityBlueprintFactory* blueprint = GetEntityBlueprintFactory(record.m_Entity);
            if (blueprint != nullptr && !blueprint->AreEntityResourcesReady(record.m_Entity)) return false;
        }
        return true;
    };
    for (;;) {
        if (resources == nullptr || resources->UsesPackageFiles() || allReady()) break;
        if (deadline.HasExpired()) {
            for (const SSceneEntityRecord& record : m_aSceneEntities) {
                IEntityBlueprintFactory* blueprint = GetEntityBlueprintFactory(record.m_Entity);
                if (blueprint != nullptr && !blueprint->AreEntityResourcesReady(record.m_Entity)) {
                    platform::DebugOutputF("Scene context: the resources of brick %s are still missing after %u ms; the "
                                           "scene goes on without them\n",
                                           record.m_FactoryID.ToString().CStr(), deadline.GetElapsedMilliseconds());
                }
            }
            break;
        }
        m_evLoadingProgress.Invoke();
        for (int i = 0; i < 10; ++i) {
            platform::SleepMilliseconds(40);
            resources->Update(true, 0.0f);
        }
    }
    if (resources != nullptr) resources->Update(true, 0.0f);
    for (const SSceneEntityRecord& record : m_aSceneEntities) {
        if (IEntityBlueprintFactory* blueprint = GetEntityBlueprintFactory(record.m_Entity)) {
            blueprint->NotifyResourcesReady(record.m_Entity, nullptr, nullptr);
        }
    }
}

// ---- the start-scene loader ------------------------------------------------------------------------------

bool LoadStartScene(const ZString& scene, const TArray<ZString>& bricks) {
    ZEntityManager* entities = ZEntityManager::GetInstance();
    IEntitySceneContext* context = entities != nullptr ? entities->m_pSceneContext : nullptr;
    if (context == nullptr) {
        platform::DebugOutputF("Scene %s: there is no scene context to load it\n", scene.CStr());
        return false;
    }
    SSceneDescription description;
    description.m_sScenePath = scene;
    description.m_aBrickPaths = bricks;
    if (!context->SetScene(description)) return false;
    context->WaitForSceneResources();
    platform::DebugOutputF("Scene %s loaded: %u scene entit%s under its root\n", scene.CStr(),
                           context->GetSceneEntities()->Size(), context->GetSceneEntities()->Size() == 1 ? "y" : "ies");
    return true;
}
