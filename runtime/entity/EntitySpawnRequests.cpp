// The entity manager's spawn requests: posted from any thread, created on the main thread within a
// time budget, completed once the new entity's resources are in.
#include <utility>

#include "platform/os/DebugOutput.h"
#include "runtime/entity/IEntitySceneContext.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityManager.h"

namespace {

using Guard = platform::ScopedLock<platform::RecursiveMutex>;

void SetProperty(const ZEntityRef& entity, uint32_t id, const ZVariantRef& value, bool notify) {
    entity.SetProperty(id, &value, notify);
}

SExternalSceneMap& NoScenes() {
    static SExternalSceneMap s_none;
    return s_none;
}

} // namespace

void ZEntityManager::PostSpawnRequest(const SEntitySpawnRequest& request) {
    Guard guard(m_csSpawnRequests);
    m_aPostedSpawnRequests.PushBack(request);
}

uint32_t ZEntityManager::GetPostedSpawnRequestCount() {
    Guard guard(m_csSpawnRequests);
    return m_aPostedSpawnRequests.Size();
}

void ZEntityManager::ExecuteSpawnRequest(SEntitySpawnRequest& request) {
    const ZEntityRef parent = request.m_Parent.IsEmpty() ? SceneRoot() : request.m_Parent;
    auto* factory = static_cast<IEntityFactory*>(request.m_pFactory.GetRawPointer());
    SExternalSceneMap scenes;
    request.m_Entity = CreateEntity(factory, &parent, &scenes, false);
    request.m_bDone = true;
    if (request.m_Entity.IsEmpty()) {
        // Not installed (or out of memory): the request is dropped at completion, without a call.
        platform::DebugOutput("ZEntityManager::ExecuteSpawnRequest: the entity could not be created; request dropped\n");
        return;
    }
    const ZEntityRef entity = request.m_Entity;
    if (request.m_nEntityId != kInvalidEntityId) RegisterEntityId(entity, request.m_nEntityId);
    if (!request.m_Parent.IsEmpty()) {
        SetProperty(entity, g_nPropertyID_m_eidParent, ZVariantRef(request.m_Parent),
                    (entity.GetEntityState() & ZEntityImpl::STATE_INITIALIZED) != 0);
    }
    SetProperty(entity, g_nPropertyID_m_bVisible, ZVariantRef(false), true);
    IEntityBlueprintFactory* bp = factory->GetBlueprintFactory();
    SExternalSceneMap initScenes;
    bp->InitEntity(entity, &initScenes, nullptr);
    factory->ConfigureSubEntities(entity, &initScenes, nullptr);
    bp->PostInitEntity(entity, nullptr);
    if (!request.m_Parent.IsEmpty()) {
        ZEntityRef copy = entity;
        SetSpatialParentProperty(copy, &request.m_Parent);
    }
}

void ZEntityManager::ProcessSpawnRequests(int64_t budget) {
    // 1. Take the posted requests over (checked without the lock first: usually there are none).
    bool posted = false;
    {
        Guard guard(m_csSpawnRequests);
        posted = !m_aPostedSpawnRequests.IsEmpty();
        if (posted) {
            m_aSpawnRequests.Reserve(m_aSpawnRequests.Size() + m_aPostedSpawnRequests.Size());
            for (SEntitySpawnRequest& request : m_aPostedSpawnRequests) m_aSpawnRequests.PushBack(std::move(request));
            m_aPostedSpawnRequests.Clear();
        }
    }

    // 2. Execution within the budget; at least one pending request runs per call. Requests posted
    // meanwhile wait in the posted array for the next call.
    const uint32_t count = m_aSpawnRequests.Size();
    int64_t spent = 0;
    for (uint32_t i = 0; i < count && i < m_aSpawnRequests.Size(); ++i) {
        if (m_aSpawnRequests[i].m_bDone) continue;
        const int64_t before = m_pReadCounter();
        ExecuteSpawnRequest(m_aSpawnRequests[i]);
        spent += m_pReadCounter() - before;
        if (spent >= budget) break;
    }

    // 3. Completion, last request first.
    for (uint32_t i = m_aSpawnRequests.Size(); i > 0; --i) {
        if (i > m_aSpawnRequests.Size()) continue; // a delegate cancelled requests meanwhile
        SEntitySpawnRequest& request = m_aSpawnRequests[i - 1];
        if (!request.m_bDone) continue;
        if (request.m_Entity.IsEmpty()) {
            m_aSpawnRequests.EraseAt(&request); // creation failed: nothing to complete
            continue;
        }
        auto* factory = static_cast<IEntityFactory*>(request.m_pFactory.GetRawPointer());
        IEntityBlueprintFactory* bp = factory != nullptr ? factory->GetBlueprintFactory() : nullptr;
        if (bp == nullptr || !bp->AreEntityResourcesReady(request.m_Entity)) continue;
        ZEntityRef entity = request.m_Entity;
        ActivateCreatedEntity(entity, factory);
        SetProperty(request.m_Entity, g_nPropertyID_m_bVisible, ZVariantRef(true), true);
        // The request leaves the array before its delegate runs: the delegate may post, cancel or
        // clear requests.
        SEntitySpawnRequest done = std::move(request);
        m_aSpawnRequests.EraseAt(&request);
        if (!done.m_OnSpawned.IsEmpty()) {
            ZEntityRef spawned = done.m_Entity;
            done.m_OnSpawned(&spawned);
        }
    }
}

void ZEntityManager::CancelSpawnRequests(const SpawnedDelegate& onSpawned) {
    {
        // Posters may post from other threads at any time: the posted array is only touched under
        // its lock.
        Guard guard(m_csSpawnRequests);
        for (uint32_t i = m_aPostedSpawnRequests.Size(); i > 0; --i) {
            if (m_aPostedSpawnRequests[i - 1].m_OnSpawned == onSpawned) {
                m_aPostedSpawnRequests.EraseAt(m_aPostedSpawnRequests.Begin() + (i - 1));
            }
        }
    }
    for (uint32_t i = m_aSpawnRequests.Size(); i > 0; --i) {
        if (i > m_aSpawnRequests.Size()) continue;
        SEntitySpawnRequest& request = m_aSpawnRequests[i - 1];
        if (request.m_OnSpawned != onSpawned) continue;
        ZEntityRef entity = request.m_Entity;
        m_aSpawnRequests.EraseAt(&request);
        if (!entity.IsEmpty()) DeleteEntity(entity, NoScenes());
    }
}

void ZEntityManager::ClearSpawnRequests() {
    {
        Guard guard(m_csSpawnRequests);
        m_aPostedSpawnRequests.Clear();
    }
    // One request at a time leaves the array before its entity is deleted: a deleted entity may
    // cancel requests of its own meanwhile.
    while (!m_aSpawnRequests.IsEmpty()) {
        ZEntityRef entity = m_aSpawnRequests[0].m_Entity;
        m_aSpawnRequests.EraseAt(m_aSpawnRequests.Begin()); // releases its name and factory
        if (!entity.IsEmpty()) DeleteEntity(entity, NoScenes());
    }
}
