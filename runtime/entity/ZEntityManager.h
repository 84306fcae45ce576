#pragma once
// The entity manager: the one place where entities are made and unmade at run time.
//
// Code that wants an entity hands the manager an installed entity factory (IEntityFactory) and
// gets back its reference; every entity made so is deleted through the manager again. The manager
// owns the entities' memory: a scene's brick entities live in a linear arena reserved once (512
// MiB of address space, committed page by page through the memory manager's page allocator) and
// reset for each scene; all others come from the default allocator. Each block holds, just below
// the entity object, the blueprint factory that made it; the entity's own type record gets flag
// 0x200, which is how the manager recognises its entities and finds their blueprints again.
//
// It keeps the map from 64-bit entity ids to entities, the counters of dynamic entity ids, queues
// deletions while the level manager takes a save, and drives the blueprint's lifecycle passes in a
// fixed order: create (construct, configure, identity transform), init, post-init, start (pumping
// the resource manager outside the Stopped play state until the entity's resources are in, at
// most for the resource wait limit, ResourceWaitLimit.h, after which the entity starts without
// them and the wait is reported), and,
// on deletion, five passes over the whole array from the last entity to the first (notify the
// scene, deinit, clear references, drop the id, destroy and free).
//
// Entity paths (GetEntityPath, ResolveEntityPath) name any entity of the scene by the id of its
// nearest manager-made ancestor and the ids of the sub-entities down to it, at most ten.
//
// Spawn requests let any thread ask for entities without a hitch: the request is posted under
// m_csSpawnRequests; the scene's frame update creates the entities within a time budget
// (ProcessSpawnRequests), keeps each invisible and unstarted while its resources stream in, then
// activates it, makes it visible and calls the poster back.
//
// Failures the caller can see: creation answers the null reference when the factory or its
// blueprint is not installed or the arena's reservation would be exceeded (with a line on the
// debug output); DeleteEntities refuses entities the manager did not make.
//
// Main thread only, except posting spawn requests.
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/LockFreePool.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class IEntitySceneContext;

// ---- process-wide values the manager's constructor sets ------------------------------------

// CRC-32 of "m_eidParent", "m_mTransform" and "m_bVisible".
extern uint32_t g_nPropertyID_m_eidParent;
extern uint32_t g_nPropertyID_m_mTransform;
extern uint32_t g_nPropertyID_m_bVisible;
// The application's editor-mode query answers non-zero / exactly 1: false in this program.
extern bool g_bEditorMode;
extern bool g_bAlternativePlatform;
// The platform masks by which template factories pick platform-specific property values; the VR
// manager sets and clears bit 0x10000 of the active one.
extern uint32_t g_nActivePlatformMask;
extern uint32_t g_nAlternativePlatformMask;
// Set for an application that is not the game (never in this program); disables VR.
extern bool g_bNonGameApplication;

inline constexpr uint32_t kEntityTypeFlag_MadeByManager = 0x200;
inline constexpr uint32_t kEntityTypeFlag_SceneRoot = 0x400;
inline constexpr uint64_t kInvalidEntityId = ~uint64_t(0);

// The 64-bit key hash of the id maps: FNV-1a over the key's eight bytes, least significant first.
struct SEntityIdHash {
    uint32_t operator()(uint64_t key) const;
};
using EntityIdMap = THashMap<uint64_t, ZEntityRef, SEntityIdHash>;

// ---- records ----------------------------------------------------------------------------------

// One queued DeleteEntities call: the entities in the caller's order and the caller's
// externalScenes map.
struct SDeferredDeletion {
    TArray<ZEntityRef> m_aEntities;
    SExternalSceneMap m_ExternalScenes;
};

// One brick entity of a scene, made by CreateSceneEntities and kept by the scene context.
struct SSceneEntityRecord {
    ZEntityRef m_Entity;
    ZRuntimeResourceID m_FactoryID;
    int32_t m_nKeepStatusSize = 0; // entities one build of its blueprint creates
    void* m_pMemoryBlock = nullptr;
    uint8_t* m_pKeepStatus = nullptr; // while the scene is rebuilt in place
};

// Called once with the new entity's reference when a spawn request is complete.
using SpawnedDelegate = ZDelegate<void(ZEntityRef*)>;

struct SEntitySpawnRequest {
    bool m_bDone = false;            // created and initialised (ExecuteSpawnRequest)
    ZEntityRef m_Parent;             // spatial and logical parent; null: the scene root
    ZString m_sName;                 // the poster's label; not read
    uint64_t m_nEntityId = 0;        // id for the entity and the id map; kInvalidEntityId: none
    ZEntityRef m_Entity;             // the created entity
    ZResourcePtr m_pFactory;         // the entity type resource (one reference held)
    SpawnedDelegate m_OnSpawned;
};

// An entity path: the id of the nearest manager-made ancestor, then the ids of the sub-entities
// down to the entity (at most ten). 96 bytes.
struct ZEntityPath {
    static constexpr uint32_t kMaxIds = 10;
    static constexpr uint64_t kNoRoot = ~uint64_t(0);
    static constexpr uint64_t kSceneRootId = 0x00000000FFFFFFFEull;      // the scene root itself
    static constexpr uint64_t kSceneRootStart = 0xFFFFFFFFFFFFFFFEull;   // the walk starts at the scene root
    static constexpr uint64_t kNoFirstId = 0x00000000FFFFFFFFull;        // "no id" in the walk

    uint64_t m_nRootId = kNoRoot;
    uint64_t m_aIds[kMaxIds] = {};
    uint8_t m_nCount = 0;

    bool IsEmpty() const { return m_nRootId == kNoRoot; }
};
static_assert(sizeof(ZEntityPath) == 96 && alignof(ZEntityPath) == 8);

// ---- the manager --------------------------------------------------------------------------

class ZEntityManager final : public TProcessComponent<ZEntityManager> {
public:
    static constexpr uint32_t kArenaReservation = 0x20000000; // 512 MiB
    static constexpr uint32_t kSceneArenaMinimum = 0x4000000; // 64 MiB stay with a scene

    // Sets the process-wide values and reserves the arena (nothing committed).
    ZEntityManager();
    // Gives the arena back; deletes no entity.
    ~ZEntityManager() override;

    // ---- making and unmaking entities ---------------------------------------------------------

    // Makes one entity, neither initialised nor started: null when the factory or its blueprint
    // is not installed, (inArena) the arena is full, or the blueprint builds nothing (the block then
    // goes back: to its allocator, or the arena's mark where it stood).
    ZEntityRef CreateEntity(IEntityFactory* factory, const ZEntityRef* logicalParent, SExternalSceneMap* externalScenes,
                            bool inArena);
    // The construction half of CreateEntity on memory the caller provides.
    ZEntityRef ConstructEntityAt(IEntityFactory* factory, const ZEntityRef* logicalParent, void* object,
                                 SExternalSceneMap* externalScenes, uint8_t* keepStatus);
    // Creates, registers (entityId != kInvalidEntityId), parents, initialises and starts one entity.
    ZEntityRef& SpawnEntity(ZEntityRef& out, IEntityFactory* factory, const ZEntityRef* parent,
                            SExternalSceneMap* externalScenes, uint64_t entityId);
    ZEntityRef& SpawnEntityFromResource(ZEntityRef& out, const ZResourcePtr& factoryResource, const ZEntityRef* parent,
                                        SExternalSceneMap* externalScenes, uint64_t entityId);

    // Deletes entities the manager made (others are refused), or queues the call while deferral
    // is on.
    void DeleteEntities(const ZEntityRef* first, const ZEntityRef* end, const SExternalSceneMap& externalScenes);
    // One entity; the caller's reference becomes null (also when the call was queued).
    void DeleteEntity(ZEntityRef& entity, const SExternalSceneMap& externalScenes);
    void DeleteEntity(ZEntityRef& entity);
    // Runs the queued deletions, in the order queued, once deferral is off.
    void FlushDeferredDeletions();

    // ---- scene bricks ---------------------------------------------------------------------------

    void CreateSceneEntities(const TArray<ZRuntimeResourceID>& factories, TArray<SSceneEntityRecord>& out);
    void DestroySceneEntitiesInPlace(TArray<SSceneEntityRecord>& records, const SExternalSceneMap& externalScenes);
    void RecreateSceneEntitiesInPlace(TArray<SSceneEntityRecord>& records);

    // ---- ids and paths ----------------------------------------------------------------------

    // The entity registered under the id, or null.
    ZEntityRef FindEntityById(uint64_t id) const;
    uint64_t MakeDynamicEntityId(ZEntityRef& owner, int32_t kind, uint8_t flags);
    uint64_t MakeDynamicEntityIdFromBase(uint64_t base, int32_t kind);
    ZEntityPath& GetEntityPath(ZEntityPath& out, const ZEntityRef& entity);
    ZEntityRef& ResolveEntityPath(ZEntityRef& out, const ZEntityPath& path);
    // The nearest manager-made entity at or above entity, and the entity that names the path.
    // False when the owner chain ends before such an entity.
    bool FindPathRoot(const ZEntityRef& entity, ZEntityRef& top, ZEntityRef& root);

    // ---- spawn requests -------------------------------------------------------------------------

    // Posts a request from any thread (under m_csSpawnRequests).
    void PostSpawnRequest(const SEntitySpawnRequest& request);
    // The per-frame work: takes the posted requests over, creates pending ones until the time
    // spent reaches the budget (performance-counter ticks; at least one runs), then completes
    // those whose resources are in.
    void ProcessSpawnRequests(int64_t budget);
    void ExecuteSpawnRequest(SEntitySpawnRequest& request);
    // Removes every request whose on-spawned delegate equals the given one, deleting the entities
    // already made for them.
    void CancelSpawnRequests(const SpawnedDelegate& onSpawned);
    // Drops every request, deleting the entities already made (scene unload). Calls no delegate.
    void ClearSpawnRequests();
    uint32_t GetSpawnRequestCount() const { return m_aSpawnRequests.Size(); }
    uint32_t GetPostedSpawnRequestCount();

    // The performance counter the spawn budget is measured with (tests install their own).
    using CounterSource = int64_t (*)();
    void SetCounterSource(CounterSource source) { m_pReadCounter = source; }

    // ---- fields ---------------------------------------------------------------------------------

    IEntitySceneContext* m_pSceneContext = nullptr;
    VirtualRange m_EntityArena;
    EntityIdMap m_mapEntitiesById;
    bool m_bDeferDeletion = false;
    TArray<SDeferredDeletion> m_aDeferredDeletions;
    TArray<SEntitySpawnRequest> m_aSpawnRequests;
    TArray<SEntitySpawnRequest> m_aPostedSpawnRequests;
    platform::RecursiveMutex m_csSpawnRequests;
    ZEvent<void()> m_evSceneEntitiesCreated;
    ZEvent<void(uint32_t)> m_evPlatformMaskChanged;
    THashMap<uint64_t, uint64_t, SEntityIdHash> m_mapDynamicIdCounters;

private:
    // Bumps the arena for a block of H + size bytes at alignment; null when it does not fit.
    void* AllocateInArena(uint64_t header, uint32_t size, uint32_t alignment);
    // A block for one entity of the blueprint (arena or heap) with the blueprint stored below the
    // object; the object's address, or null.
    void* AllocateEntityObject(IEntityBlueprintFactory* bp, bool inArena);
    ZEntityRef SceneRoot() const;
    void RegisterEntityId(const ZEntityRef& entity, uint64_t id);
    void DeleteNow(const ZEntityRef* entities, uint32_t count, const SExternalSceneMap& externalScenes);
    uint64_t NextDynamicId(uint64_t key);

    CounterSource m_pReadCounter;
};

// The blueprint factory stored below a manager-made entity; null for any other entity.
IEntityBlueprintFactory* GetEntityBlueprintFactory(const ZEntityRef& entity);
// The start of a manager-made entity's memory block; null for any other entity.
void* GetEntityMemoryBlock(const ZEntityRef& entity);

// The second half of an initialised entity's start: post-init, waiting for its resources outside
// the Stopped play state, activation. Clears the caller's reference.
void StartCreatedEntity(ZEntityRef& entity, IEntityFactory* factory, uint8_t* keepStatus);
// The last step of the start (also used alone by spawn requests). Clears the caller's reference.
void ActivateCreatedEntity(ZEntityRef& entity, IEntityFactory* factory);
// Sets "m_eidParent" to parent when it differs (signalling once the entity is initialised).
// Clears the caller's reference.
void SetSpatialParentProperty(ZEntityRef& entity, const ZEntityRef* parent);

// The sub-entity of the composite parent (laid out by bp) whose memory holds target; -1 for none.
int32_t FindSubEntityByAddress(ZEntityRef target, ZEntityRef parent, IEntityBlueprintFactory* bp);
// The downward walk from start to target, appending the ids (firstId first unless it is
// ZEntityPath::kNoFirstId); false when target is not below start or the path would need more
// than ZEntityPath::kMaxIds ids.
bool AppendSubEntityIds(ZEntityRef target, ZEntityRef start, IEntityBlueprintFactory* bp, uint64_t firstId,
                        ZEntityPath& path);
// The same walk into the process-wide scratch array (no limit), which the save system reads.
bool AppendSubEntityIdsToScratch(ZEntityRef target, ZEntityRef start, IEntityBlueprintFactory* bp, uint64_t firstId);
TArray<uint64_t>& GetEntityIdScratch();
