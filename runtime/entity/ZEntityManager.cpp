#include "runtime/entity/ZEntityManager.h"

#include <cstring>
#include <utility>

#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/entity/IEntitySceneContext.h"
#include "runtime/entity/ResourceWaitLimit.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZEntityBlueprintFactoryBase.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/resource/ZResourceManager.h"

uint32_t g_nPropertyID_m_eidParent = 0;
uint32_t g_nPropertyID_m_mTransform = 0;
uint32_t g_nPropertyID_m_bVisible = 0;
bool g_bEditorMode = false;
bool g_bAlternativePlatform = false;
uint32_t g_nActivePlatformMask = 256;
uint32_t g_nAlternativePlatformMask = 256;
bool g_bNonGameApplication = false;

namespace {

// The header below an entity object: 8 bytes for alignments up to 8, else the alignment.
inline uint64_t HeaderSize(uint32_t alignment) { return ZEntityBlueprintFactoryBase::GetEntityHeaderSize(alignment); }

inline bool IsPlaying() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    return loop != nullptr && loop->GetPlayState() != ePlayMode_Stopped;
}

inline bool IsStopped() { return !IsPlaying(); }

inline bool MadeByManager(const ZEntityRef& entity) {
    return !entity.IsEmpty() && (entity.GetEntityType()->m_nFlags & ZEntityType::MADE_BY_ENTITY_MANAGER) != 0;
}

inline ZEntityType* OwnRecord(const ZEntityRef& entity) { return entity.GetEntityImpl()->GetOwnEntityType(0); }

// The identity transform of a spatial entity: axes X, Y, Z and a zero translation.
SMatrix43 IdentityTransform() {
    SMatrix43 m{};
    m.XAxis = SVector3{1.0f, 0.0f, 0.0f};
    m.YAxis = SVector3{0.0f, 1.0f, 0.0f};
    m.ZAxis = SVector3{0.0f, 0.0f, 1.0f};
    m.Trans = SVector3{0.0f, 0.0f, 0.0f};
    return m;
}

void SetIdentityTransform(const ZEntityRef& entity) {
    const SMatrix43 identity = IdentityTransform();
    const ZVariantRef value(identity);
    entity.SetProperty(g_nPropertyID_m_mTransform, &value, false);
}

// Sets "m_eidParent" from parent, signalling the change once the entity is initialised.
void SetParentProperty(const ZEntityRef& entity, const ZEntityRef& parent) {
    const ZVariantRef value(parent);
    entity.SetProperty(g_nPropertyID_m_eidParent, &value, (entity.GetEntityState() & ZEntityImpl::STATE_INITIALIZED) != 0);
}

int64_t ReadPerformanceCounter() { return platform::GetPerformanceCounter(); }

SExternalSceneMap& EmptySceneMap() {
    static SExternalSceneMap s_empty;
    return s_empty;
}

// The blueprint of an installed factory; null when the factory or its blueprint is not installed.
IEntityBlueprintFactory* InstalledBlueprint(IEntityFactory* factory) {
    if (factory == nullptr) return nullptr;
    return factory->GetBlueprintFactory();
}

// What a blueprint's entities need: size and alignment (at least 1), and the header below the
// object that holds the blueprint pointer.
struct SEntityMemory {
    uint32_t m_nSize = 0;
    uint32_t m_nAlignment = 1;
    uint64_t m_nHeader = 8;
};

SEntityMemory MemoryOf(IEntityBlueprintFactory* bp) {
    SEntityMemory memory;
    int64_t referenceOffset = 0;
    bp->GetMemoryRequirements(memory.m_nSize, memory.m_nAlignment, referenceOffset);
    if (memory.m_nAlignment == 0) memory.m_nAlignment = 1;
    memory.m_nHeader = HeaderSize(memory.m_nAlignment);
    return memory;
}

// The entity's class name, for reports.
const char* ClassNameOf(const ZEntityRef& entity) {
    const ZTypeInfo* type = GetTypeInfo(entity.GetEntityImpl()->GetTypedSelf().GetTypeID());
    return type != nullptr && type->m_pName != nullptr ? type->m_pName : "?";
}

// While playing, a started entity waits for its resources, pumping the resource manager, at most
// for the resource wait limit; an entity whose resources did not come in time starts without them
// and the wait says so.
void WaitForEntityResources(const ZEntityRef& entity, IEntityBlueprintFactory* bp) {
    ZResourceManager* resources = GetResourceManager();
    if (resources == nullptr || bp->AreEntityResourcesReady(entity)) return;
    const ZResourceWaitDeadline deadline;
    while (!bp->AreEntityResourcesReady(entity)) {
        if (deadline.HasExpired()) {
            platform::DebugOutputF("ZEntityManager: the resources of an entity of class %s (id %016llx) are still missing "
                                   "after %u ms; it starts without them\n",
                                   ClassNameOf(entity), static_cast<unsigned long long>(entity.GetEntityType()->m_nEntityId),
                                   deadline.GetElapsedMilliseconds());
            return;
        }
        resources->Update(false, 0.0f);
    }
}

} // namespace

uint32_t SEntityIdHash::operator()(uint64_t key) const {
    uint32_t hash = kFnv1aOffsetBasis;
    for (int shift = 0; shift < 64; shift += 8) hash = HashByteFnv1a(hash, char(uint8_t(key >> shift)));
    return hash;
}

// ---- construction -----------------------------------------------------------------------------

ZEntityManager::ZEntityManager() : m_EntityArena{nullptr, 0, 0, 0, 0}, m_pReadCounter(&ReadPerformanceCounter) {
    g_nPropertyID_m_eidParent = Crc32Of("m_eidParent");
    g_nPropertyID_m_mTransform = Crc32Of("m_mTransform");
    g_nPropertyID_m_bVisible = Crc32Of("m_bVisible");
    // The editor-mode query of every application of this program answers 0: no editor mode and
    // no alternative platform.
    const int32_t editorMode = 0;
    g_bEditorMode = editorMode != 0;
    g_bAlternativePlatform = editorMode == 1;
    g_nActivePlatformMask = 256;
    g_nAlternativePlatformMask = 256;

    // The arena: address space only; pages are committed as entities fill it.
    m_EntityArena.m_nPageAllocator = 0;
    if (IPageAllocator* pages = m_EntityArena.GetPageAllocator()) {
        const uint64_t granule = pages->GetPageSize();
        const uint64_t size = (uint64_t(kArenaReservation) + granule - 1) / granule * granule;
        m_EntityArena.m_pBase = static_cast<uint8_t*>(pages->Reserve(size, 0));
        if (m_EntityArena.m_pBase != nullptr) m_EntityArena.m_nReserved = uint32_t(size);
    }
    if (m_EntityArena.m_pBase == nullptr) {
        platform::DebugOutput("ZEntityManager: the entity arena could not be reserved; scene entities cannot be made\n");
    }
}

ZEntityManager::~ZEntityManager() {
    if (m_EntityArena.m_pBase != nullptr) {
        m_EntityArena.m_nNeeded = 0;
        m_EntityArena.CommitToNeeded();
        if (IPageAllocator* pages = m_EntityArena.GetPageAllocator()) pages->Release(m_EntityArena.m_pBase);
        m_EntityArena = VirtualRange{nullptr, 0, 0, 0, 0};
    }
}

// ---- memory blocks ----------------------------------------------------------------------------

void* ZEntityManager::AllocateInArena(uint64_t header, uint32_t size, uint32_t alignment) {
    if (m_EntityArena.m_pBase == nullptr) return nullptr;
    // The counters are 32-bit: the sums are taken in 64 bits and checked against the reservation
    // before anything is stored, so a full arena refuses the block instead of wrapping around.
    const uint64_t offset = (uint64_t(m_EntityArena.m_nNeeded) + alignment - 1) / alignment * alignment;
    const uint64_t used = offset + header + size;
    if (used > m_EntityArena.m_nReserved) {
        platform::DebugOutputF("ZEntityManager: the entity arena is full (%llu of %u bytes); entity not created\n",
                               static_cast<unsigned long long>(used), m_EntityArena.m_nReserved);
        return nullptr;
    }
    const uint32_t previous = m_EntityArena.m_nNeeded;
    m_EntityArena.m_nNeeded = uint32_t(used);
    if (used > m_EntityArena.m_nCommitted && !m_EntityArena.CommitToNeeded()) {
        m_EntityArena.m_nNeeded = previous;
        platform::DebugOutput("ZEntityManager: the entity arena could not be committed; entity not created\n");
        return nullptr;
    }
    return m_EntityArena.m_pBase + offset;
}

IEntityBlueprintFactory* GetEntityBlueprintFactory(const ZEntityRef& entity) {
    if (!MadeByManager(entity)) return nullptr;
    // The whole object starts at the reference plus the distance the record lists for the void type.
    void* object = entity.QueryInterface(TypeOf<void>());
    if (object == nullptr) return nullptr;
    return *reinterpret_cast<IEntityBlueprintFactory**>(static_cast<char*>(object) - 8);
}

void* GetEntityMemoryBlock(const ZEntityRef& entity) {
    IEntityBlueprintFactory* bp = GetEntityBlueprintFactory(entity);
    if (bp == nullptr) return nullptr;
    return static_cast<char*>(entity.QueryInterface(TypeOf<void>())) - MemoryOf(bp).m_nHeader;
}

void* ZEntityManager::AllocateEntityObject(IEntityBlueprintFactory* bp, bool inArena) {
    const SEntityMemory memory = MemoryOf(bp);
    char* block = inArena ? static_cast<char*>(AllocateInArena(memory.m_nHeader, memory.m_nSize, memory.m_nAlignment))
                          : static_cast<char*>(MemAllocAligned(size_t(memory.m_nHeader + memory.m_nSize),
                                                               memory.m_nAlignment < 8 ? 8 : memory.m_nAlignment));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<IEntityBlueprintFactory**>(block + memory.m_nHeader - 8) = bp;
    return block + memory.m_nHeader;
}

// ---- creation ---------------------------------------------------------------------------------

ZEntityRef ZEntityManager::CreateEntity(IEntityFactory* factory, const ZEntityRef* logicalParent,
                                        SExternalSceneMap* externalScenes, bool inArena) {
    IEntityBlueprintFactory* bp = InstalledBlueprint(factory);
    if (bp == nullptr) {
        platform::DebugOutput("ZEntityManager::CreateEntity: the entity factory or its blueprint is not installed\n");
        return ZEntityRef();
    }
    const uint32_t arenaMark = m_EntityArena.m_nNeeded;
    void* object = AllocateEntityObject(bp, inArena);
    if (object == nullptr) return ZEntityRef();
    const ZEntityRef entity = ConstructEntityAt(factory, logicalParent, object, externalScenes, nullptr);
    if (entity.IsEmpty()) {
        // Nothing was built in the block (an unbuildable blueprint): it goes back where it came
        // from, an arena block by taking the arena back to where it stood.
        if (inArena) {
            m_EntityArena.m_nNeeded = arenaMark;
        } else {
            MemFreeAny(static_cast<char*>(object) - MemoryOf(bp).m_nHeader);
        }
        platform::DebugOutput("ZEntityManager::CreateEntity: the blueprint built no entity; nothing created\n");
    }
    return entity;
}

ZEntityRef ZEntityManager::ConstructEntityAt(IEntityFactory* factory, const ZEntityRef* logicalParent, void* object,
                                             SExternalSceneMap* externalScenes, uint8_t* keepStatus) {
    IEntityBlueprintFactory* bp = InstalledBlueprint(factory);
    if (bp == nullptr || object == nullptr) return ZEntityRef();
    const ZEntityRef entity = bp->CreateEntity(object, nullptr, externalScenes, keepStatus);
    if (entity.IsEmpty()) return entity;
    OwnRecord(entity)->m_nFlags |= ZEntityType::MADE_BY_ENTITY_MANAGER;
    if (logicalParent != nullptr && !logicalParent->IsEmpty()) ZEntityRef::SetLogicalParent(entity, *logicalParent);
    factory->ConfigureEntity(entity, externalScenes, keepStatus);
    // After configuration: a transform among the factory's values does not survive; the caller
    // places the entity.
    SetIdentityTransform(entity);
    return entity;
}

ZEntityRef ZEntityManager::SceneRoot() const {
    ZEntityRef root;
    if (m_pSceneContext != nullptr) m_pSceneContext->GetSceneEntity(root);
    return root;
}

void ZEntityManager::RegisterEntityId(const ZEntityRef& entity, uint64_t id) {
    OwnRecord(entity)->m_nEntityId = id;
    m_mapEntitiesById.Insert(id, entity);
}

ZEntityRef& ZEntityManager::SpawnEntity(ZEntityRef& out, IEntityFactory* factory, const ZEntityRef* parent,
                                        SExternalSceneMap* externalScenes, uint64_t entityId) {
    const ZEntityRef given = parent != nullptr ? *parent : ZEntityRef();
    const ZEntityRef logicalParent = given.IsEmpty() ? SceneRoot() : given;
    out = CreateEntity(factory, &logicalParent, externalScenes, false);
    if (out.IsEmpty()) return out;
    IEntityBlueprintFactory* bp = factory->GetBlueprintFactory();
    if (entityId != kInvalidEntityId) RegisterEntityId(out, entityId);
    if (!given.IsEmpty()) SetParentProperty(out, given);
    bp->InitEntity(out, externalScenes, nullptr);
    factory->ConfigureSubEntities(out, externalScenes, nullptr);
    if (!given.IsEmpty()) {
        ZEntityRef copy = out;
        SetSpatialParentProperty(copy, &given); // the init passes may have changed it
    }
    ZEntityRef started = out;
    StartCreatedEntity(started, factory, nullptr);
    return out;
}

ZEntityRef& ZEntityManager::SpawnEntityFromResource(ZEntityRef& out, const ZResourcePtr& factoryResource,
                                                    const ZEntityRef* parent, SExternalSceneMap* externalScenes,
                                                    uint64_t entityId) {
    const ZResourcePtr held = factoryResource; // one reference for the duration of the call
    auto* factory = static_cast<IEntityFactory*>(held.GetRawPointer());
    if (factory == nullptr) {
        out = ZEntityRef();
        return out;
    }
    return SpawnEntity(out, factory, parent, externalScenes, entityId);
}

void StartCreatedEntity(ZEntityRef& entity, IEntityFactory* factory, uint8_t* keepStatus) {
    IEntityBlueprintFactory* bp = InstalledBlueprint(factory);
    if (bp != nullptr && !entity.IsEmpty()) {
        bp->PostInitEntity(entity, keepStatus);
        if (IsPlaying()) WaitForEntityResources(entity, bp);
        ZEntityRef copy = entity;
        ActivateCreatedEntity(copy, factory);
    }
    entity = ZEntityRef();
}

void ActivateCreatedEntity(ZEntityRef& entity, IEntityFactory* factory) {
    IEntityBlueprintFactory* bp = InstalledBlueprint(factory);
    if (bp != nullptr && !entity.IsEmpty()) {
        const bool stopped = IsStopped();
        if (g_bEditorMode && stopped) bp->SetEntityStarted(entity, true, nullptr);
        if (ZActivationManager* activation = ZActivationManager::GetInstance()) {
            if (activation->GetState() == ZActivationManager::STATE_ACTIVE) activation->Activate();
        }
        if (!stopped) {
            bp->CancelDroppableRequests(entity);
            bp->NotifyResourcesReady(entity, nullptr, nullptr);
        }
    }
    entity = ZEntityRef();
}

void SetSpatialParentProperty(ZEntityRef& entity, const ZEntityRef* parent) {
    if (!entity.IsEmpty()) {
        const SEntityPropertyEntry* entry = entity.GetEntityType()->FindProperty(g_nPropertyID_m_eidParent);
        if (entry != nullptr) {
            // The property is a TEntityRef<ZSpatialEntity>, whose first word is the entity reference.
            const ZEntityRef wanted = parent != nullptr ? *parent : ZEntityRef();
            const auto* current = static_cast<const ZEntityRef*>(entity.At(entry->m_nOffset));
            if (*current != wanted) SetParentProperty(entity, wanted);
        }
    }
    entity = ZEntityRef();
}

// ---- deletion ---------------------------------------------------------------------------------

void ZEntityManager::DeleteEntities(const ZEntityRef* first, const ZEntityRef* end,
                                    const SExternalSceneMap& externalScenes) {
    // Only the manager's own entities can be deleted: the blueprint that destroys an entity is the
    // one stored below it, and other entities have none.
    TArray<ZEntityRef> accepted;
    for (const ZEntityRef* entity = first; entity != end; ++entity) {
        if (MadeByManager(*entity)) {
            accepted.PushBack(*entity);
        } else if (!entity->IsEmpty()) {
            platform::DebugOutput("ZEntityManager::DeleteEntities: refused an entity the entity manager did not make\n");
        }
    }
    if (accepted.IsEmpty()) return;
    if (m_bDeferDeletion) {
        SDeferredDeletion* batch = m_aDeferredDeletions.EmplaceBack();
        batch->m_aEntities = std::move(accepted);
        batch->m_ExternalScenes = externalScenes;
        return;
    }
    DeleteNow(accepted.Data(), accepted.Size(), externalScenes);
}

void ZEntityManager::DeleteNow(const ZEntityRef* entities, uint32_t count, const SExternalSceneMap& externalScenes) {
    // Each entity's blueprint and memory block, found once while its record is intact.
    struct SDoomed {
        IEntityBlueprintFactory* m_pBlueprint;
        void* m_pBlock;
    };
    TArray<SDoomed> doomed;
    doomed.Reserve(count);
    for (uint32_t i = 0; i < count; ++i) doomed.PushBack({GetEntityBlueprintFactory(entities[i]), GetEntityMemoryBlock(entities[i])});

    // Each pass covers the whole array, last entity first, before the next one starts.
    for (uint32_t i = count; i > 0; --i) {
        if (m_pSceneContext != nullptr) m_pSceneContext->NotifyEntityDeleting(&entities[i - 1]);
    }
    const bool editorStopped = g_bEditorMode && IsStopped();
    for (uint32_t i = count; i > 0; --i) {
        IEntityBlueprintFactory* bp = doomed[i - 1].m_pBlueprint;
        if (editorStopped) bp->SetEntityStarted(entities[i - 1], false, nullptr);
        bp->DeinitEntity(entities[i - 1], nullptr, nullptr);
    }
    for (uint32_t i = count; i > 0; --i) doomed[i - 1].m_pBlueprint->ClearEntityReferences(entities[i - 1], nullptr, false);
    for (uint32_t i = count; i > 0; --i) {
        const uint64_t id = entities[i - 1].GetEntityType()->m_nEntityId;
        if (id != kInvalidEntityId) m_mapEntitiesById.Erase(id);
    }
    const char* arenaBase = reinterpret_cast<const char*>(m_EntityArena.m_pBase);
    for (uint32_t i = count; i > 0; --i) {
        const SDoomed& entity = doomed[i - 1];
        entity.m_pBlueprint->DestroyEntity(entities[i - 1], &externalScenes, nullptr);
        // Arena blocks stay with the arena; heap blocks go back to their allocator.
        const uint64_t distance = uint64_t(static_cast<const char*>(entity.m_pBlock) - arenaBase);
        if (arenaBase == nullptr || distance >= m_EntityArena.m_nCommitted) MemFreeAny(entity.m_pBlock);
    }
}

void ZEntityManager::DeleteEntity(ZEntityRef& entity, const SExternalSceneMap& externalScenes) {
    const ZEntityRef one = entity;
    DeleteEntities(&one, &one + 1, externalScenes);
    entity = ZEntityRef();
}

void ZEntityManager::DeleteEntity(ZEntityRef& entity) { DeleteEntity(entity, EmptySceneMap()); }

void ZEntityManager::FlushDeferredDeletions() {
    if (m_aDeferredDeletions.IsEmpty() || m_bDeferDeletion) return;
    // In the order queued; deletions a pass triggers meanwhile run at once (deferral is off). Should
    // a pass turn deferral on again, the batches not run yet stay queued.
    uint32_t done = 0;
    while (done < m_aDeferredDeletions.Size() && !m_bDeferDeletion) {
        const SDeferredDeletion& batch = m_aDeferredDeletions[done];
        DeleteNow(batch.m_aEntities.Data(), batch.m_aEntities.Size(), batch.m_ExternalScenes);
        ++done;
    }
    if (done == m_aDeferredDeletions.Size()) {
        m_aDeferredDeletions.Clear();
    } else {
        for (; done > 0; --done) m_aDeferredDeletions.EraseAt(m_aDeferredDeletions.Begin());
    }
}

// ---- scene bricks -------------------------------------------------------------------------------

void ZEntityManager::CreateSceneEntities(const TArray<ZRuntimeResourceID>& factories, TArray<SSceneEntityRecord>& out) {
    const ZEntityRef root = SceneRoot();
    m_EntityArena.m_nNeeded = 0; // the previous scene's bricks are reused memory; committed pages stay
    SExternalSceneMap bricks;
    ZResourceManager* resources = GetResourceManager();

    for (const ZRuntimeResourceID& id : factories) {
        ZResourcePtr resource;
        if (resources != nullptr) resources->GetResource(resource, id, 0);
        auto* factory = static_cast<IEntityFactory*>(resource.GetRawPointer());
        IEntityBlueprintFactory* bp = InstalledBlueprint(factory);
        if (bp == nullptr) {
            platform::DebugOutputF("ZEntityManager::CreateSceneEntities: brick %s is not installed; left out\n",
                                   id.ToString().CStr());
            continue;
        }
        void* object = AllocateEntityObject(bp, true);
        if (object == nullptr) continue;
        const ZEntityRef entity = ConstructEntityAt(factory, &root, object, &bricks, nullptr);
        if (entity.IsEmpty()) continue;
        if (id.GetID() != kInvalidEntityId) RegisterEntityId(entity, id.GetID());
        bricks.Insert(id, entity);
        SSceneEntityRecord* record = out.EmplaceBack();
        record->m_Entity = entity;
        record->m_FactoryID = id;
        record->m_nKeepStatusSize = bp->GetEntityCount();
        record->m_pMemoryBlock = GetEntityMemoryBlock(entity);
        record->m_pKeepStatus = nullptr;
        SetParentProperty(entity, root);
    }

    // The first 64 MiB stay with the scene; entities made later in the arena go after them.
    if (m_EntityArena.m_nNeeded < kSceneArenaMinimum && m_EntityArena.m_nReserved >= kSceneArenaMinimum) {
        m_EntityArena.m_nNeeded = kSceneArenaMinimum;
    }
    m_EntityArena.CommitToNeeded();
    m_evSceneEntitiesCreated.Invoke();

    auto factoryOf = [resources](const ZRuntimeResourceID& id, ZResourcePtr& holder) -> IEntityFactory* {
        if (resources != nullptr) resources->GetResource(holder, id, 0);
        return static_cast<IEntityFactory*>(holder.GetRawPointer());
    };
    for (SSceneEntityRecord& record : out) {
        ZResourcePtr holder;
        IEntityFactory* factory = factoryOf(record.m_FactoryID, holder);
        if (IEntityBlueprintFactory* bp = InstalledBlueprint(factory)) {
            bp->InitEntity(record.m_Entity, &bricks, nullptr);
            factory->ConfigureSubEntities(record.m_Entity, &bricks, nullptr);
        }
    }
    for (SSceneEntityRecord& record : out) {
        ZEntityRef entity = record.m_Entity;
        SetSpatialParentProperty(entity, &root);
    }
    for (SSceneEntityRecord& record : out) {
        ZResourcePtr holder;
        IEntityFactory* factory = factoryOf(record.m_FactoryID, holder);
        ZEntityRef entity = record.m_Entity;
        StartCreatedEntity(entity, factory, nullptr);
    }
}

void ZEntityManager::DestroySceneEntitiesInPlace(TArray<SSceneEntityRecord>& records,
                                                 const SExternalSceneMap& externalScenes) {
    for (uint32_t i = records.Size(); i > 0; --i) {
        SSceneEntityRecord& record = records[i - 1];
        if (record.m_nKeepStatusSize > 0) {
            MemFreeAny(record.m_pKeepStatus);
            record.m_pKeepStatus = static_cast<uint8_t*>(MemAlloc(size_t(record.m_nKeepStatusSize)));
            memset(record.m_pKeepStatus, 0xFF, size_t(record.m_nKeepStatusSize));
        }
        if (IEntityBlueprintFactory* bp = GetEntityBlueprintFactory(record.m_Entity)) {
            bp->DeinitEntity(record.m_Entity, record.m_pKeepStatus, nullptr);
        }
    }
    for (uint32_t i = records.Size(); i > 0; --i) {
        SSceneEntityRecord& record = records[i - 1];
        if (IEntityBlueprintFactory* bp = GetEntityBlueprintFactory(record.m_Entity)) {
            bp->ClearEntityReferences(record.m_Entity, record.m_pKeepStatus, false);
        }
    }
    for (uint32_t i = records.Size(); i > 0; --i) {
        SSceneEntityRecord& record = records[i - 1];
        if (IEntityBlueprintFactory* bp = GetEntityBlueprintFactory(record.m_Entity)) {
            bp->DestroyEntity(record.m_Entity, &externalScenes, record.m_pKeepStatus);
        }
    }
}

void ZEntityManager::RecreateSceneEntitiesInPlace(TArray<SSceneEntityRecord>& records) {
    const ZEntityRef root = SceneRoot();
    SExternalSceneMap bricks;
    ZResourceManager* resources = GetResourceManager();
    TArray<ZResourcePtr> holders;
    TArray<IEntityFactory*> factories;
    for (SSceneEntityRecord& record : records) {
        ZResourcePtr* holder = holders.EmplaceBack();
        if (resources != nullptr) resources->GetResource(*holder, record.m_FactoryID, 0);
        IEntityFactory* factory = static_cast<IEntityFactory*>(holder->GetRawPointer());
        factories.PushBack(factory);
        IEntityBlueprintFactory* bp = InstalledBlueprint(factory);
        if (bp == nullptr) continue;
        // The same address as before: the record's reference stays valid (the blueprint pointer
        // below the object is not written again).
        char* object = static_cast<char*>(record.m_pMemoryBlock) + MemoryOf(bp).m_nHeader;
        const ZEntityRef entity = ConstructEntityAt(factory, &root, object, &bricks, record.m_pKeepStatus);
        if (entity.IsEmpty()) continue;
        record.m_Entity = entity;
        OwnRecord(entity)->m_nEntityId = record.m_FactoryID.GetID();
        bricks.Insert(record.m_FactoryID, entity);
        SetParentProperty(entity, root);
    }
    for (uint32_t i = 0; i < records.Size(); ++i) {
        if (IEntityBlueprintFactory* bp = InstalledBlueprint(factories[i])) {
            bp->InitEntity(records[i].m_Entity, &bricks, records[i].m_pKeepStatus);
            factories[i]->ConfigureSubEntities(records[i].m_Entity, &bricks, records[i].m_pKeepStatus);
        }
    }
    for (uint32_t i = 0; i < records.Size(); ++i) {
        if (IEntityBlueprintFactory* bp = InstalledBlueprint(factories[i])) {
            bp->ResetEntity(records[i].m_Entity, records[i].m_pKeepStatus, nullptr);
        }
    }
    for (SSceneEntityRecord& record : records) {
        ZEntityRef entity = record.m_Entity;
        SetSpatialParentProperty(entity, &root);
    }
    for (uint32_t i = 0; i < records.Size(); ++i) {
        ZEntityRef entity = records[i].m_Entity;
        StartCreatedEntity(entity, factories[i], records[i].m_pKeepStatus);
        MemFreeAnyChecked(records[i].m_pKeepStatus);
        records[i].m_pKeepStatus = nullptr;
    }
}
