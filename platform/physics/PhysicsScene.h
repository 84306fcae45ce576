#pragma once
// A simulation scene: actors and aggregates, the simulation (simulate, then fetchResults), its
// events, its filtering and its ray queries.
//
// Locking: the scene has one read/write lock that a thread may take again while it holds it (a
// read inside a write is allowed; a write inside a read is an error and is reported). Every call
// that changes the scene or an actor in it must hold the write lock; every call that only reads
// the read lock. A scene made with SceneFlag::eREQUIRE_RW_LOCK reports scene calls made without
// the lock they need.
//
// Stepping: simulate (under the write lock) hands one step of the given length to the scene's
// CPU dispatcher and returns. The step runs on a dispatcher thread under the write lock, so
// readers wait for it; when it is done, the completion task given to simulate loses the
// reference simulate gave it. fetchResults (under the write lock) then delivers the step's events
// to the simulation event callback on the calling thread and makes the step's active transforms
// current. A blocking fetchResults of a step that has not started runs it on the calling thread.
// The filter shader and the filter callback run during the step, on the thread running it.
#include <atomic>
#include <cstdint>

#include "platform/physics/GeometryQuery.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btDbvtBroadphase;
class btPersistentManifold;
struct btBroadphasePair;

namespace platform {

class PhysicsAggregate;
class PhysicsBaseTask;
class PhysicsCpuDispatcher;
class PhysicsShape;
class PhysicsTaskManager;
class RigidActor;
class RigidBody;
class RigidDynamic;
struct PairRecord;

// ---- events ----------------------------------------------------------------------------------------

struct ContactPairPoint {
    Vec3 position;
    float separation = 0.0f;
    // Points from the second shape to the first.
    Vec3 normal;
    uint32_t internalFaceIndex0 = 0xFFFFFFFF;
    uint32_t internalFaceIndex1 = 0xFFFFFFFF;
    // The impulse the contact applied in the step.
    Vec3 impulse;
};

namespace ContactPairFlag {
enum : uint16_t { eREMOVED_SHAPE_0 = 0x01, eREMOVED_SHAPE_1 = 0x02 };
}
namespace ContactPairHeaderFlag {
enum : uint16_t { eREMOVED_ACTOR_0 = 0x01, eREMOVED_ACTOR_1 = 0x02 };
}

struct ContactPair {
    PhysicsShape* shapes[2] = {nullptr, nullptr};
    const ContactPairPoint* contactPoints = nullptr;
    uint16_t contactCount = 0;
    uint16_t flags = 0;  // ContactPairFlag
    uint16_t events = 0; // PairFlag::eNOTIFY_TOUCH_FOUND, _PERSISTS, _LOST
    // Copies up to bufferSize points; answers the number copied.
    uint32_t extractContacts(ContactPairPoint* buffer, uint32_t bufferSize) const;
};

struct ContactPairHeader {
    RigidActor* actors[2] = {nullptr, nullptr};
    uint16_t flags = 0; // ContactPairHeaderFlag
};

namespace TriggerPairFlag {
enum : uint8_t { eREMOVED_SHAPE_TRIGGER = 0x01, eREMOVED_SHAPE_OTHER = 0x02 };
}

struct TriggerPair {
    PhysicsShape* triggerShape = nullptr;
    RigidActor* triggerActor = nullptr;
    PhysicsShape* otherShape = nullptr;
    RigidActor* otherActor = nullptr;
    uint16_t status = 0; // PairFlag::eNOTIFY_TOUCH_FOUND or eNOTIFY_TOUCH_LOST
    uint8_t flags = 0;   // TriggerPairFlag
};

struct ConstraintInfo {
    void* constraint = nullptr;
    void* externalReference = nullptr;
    uint32_t type = 0;
};

class SimulationEventCallback {
public:
    virtual void onConstraintBreak(ConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(RigidActor** actors, uint32_t count) = 0;
    virtual void onSleep(RigidActor** actors, uint32_t count) = 0;
    virtual void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(TriggerPair* pairs, uint32_t count) = 0;
    virtual void onAdvance(const RigidBody* const* bodies, const Transform* poses, uint32_t count) = 0;
    virtual ~SimulationEventCallback() = default;
};

// Asked about shape pairs for which the filter shader answered FilterFlag::eCALLBACK.
class SimulationFilterCallback {
public:
    // FilterFlag bits for the pair; may change the pair flags.
    virtual uint16_t pairFound(uint32_t pairId, uint32_t attributes0, FilterData filterData0, const RigidActor* actor0,
                               const PhysicsShape* shape0, uint32_t attributes1, FilterData filterData1,
                               const RigidActor* actor1, const PhysicsShape* shape1, uint16_t& pairFlags) = 0;
    // A pair that pairFound kept with FilterFlag::eNOTIFY went.
    virtual void pairLost(uint32_t pairId, uint32_t attributes0, FilterData filterData0, uint32_t attributes1,
                          FilterData filterData1, bool objectRemoved) = 0;
    // Pairs whose status the callback wants to change (none: false).
    virtual bool statusChange(uint32_t& pairId, uint16_t& pairFlags, uint16_t& filterFlags) = 0;
    virtual ~SimulationFilterCallback() = default;
};

struct ActiveTransform {
    RigidActor* actor = nullptr;
    void* userData = nullptr;
    Transform actor2World;
};

// ---- queries -----------------------------------------------------------------------------------------

namespace QueryFlag {
enum : uint16_t { eSTATIC = 0x01, eDYNAMIC = 0x02, ePREFILTER = 0x04, ePOSTFILTER = 0x08, eANY_HIT = 0x10, eNO_BLOCK = 0x20 };
}

namespace QueryHitType {
enum : uint8_t { eNONE = 0, eTOUCH = 1, eBLOCK = 2 };
}

// The words and flags of a query. A shape is a candidate when the query's words are all 0, or
// when any word of the query shares a bit with the same word of the shape's query filter data.
struct QueryFilterData {
    FilterData data;
    uint16_t flags = QueryFlag::eSTATIC | QueryFlag::eDYNAMIC;
    QueryFilterData() = default;
    QueryFilterData(const FilterData& d, uint16_t f) : data(d), flags(f) {}
    explicit QueryFilterData(uint16_t f) : flags(f) {}
};

class QueryFilterCallback {
public:
    virtual uint8_t preFilter(const FilterData& filterData, const PhysicsShape* shape, const RigidActor* actor,
                              uint16_t& hitFlags) = 0;
    virtual uint8_t postFilter(const FilterData& filterData, const RaycastHit& hit) = 0;
    virtual ~QueryFilterCallback() = default;
};

// Results of a ray query: the nearest blocking hit, and touching hits (nearer than the blocking
// hit, nearest first, at most maxNbTouches). Without a filter callback a hit touches when the
// buffer has room for touches and blocks otherwise; eNO_BLOCK makes every hit touch; eANY_HIT
// answers the first hit found as blocking.
struct RaycastBuffer {
    RaycastHit block;
    bool hasBlock = false;
    RaycastHit* touches = nullptr;
    uint32_t maxNbTouches = 0;
    uint32_t nbTouches = 0;
    RaycastBuffer() = default;
    RaycastBuffer(RaycastHit* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}
    bool hasAnyHits() const { return hasBlock || nbTouches != 0; }
};

// ---- the scene ---------------------------------------------------------------------------------------

struct TolerancesScale {
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

struct SceneLimits {
    uint32_t maxNbActors = 0, maxNbBodies = 0, maxNbStaticShapes = 0, maxNbDynamicShapes = 0, maxNbAggregates = 0,
             maxNbConstraints = 0;
};

struct SceneDesc {
    Vec3 gravity;
    SimulationEventCallback* simulationEventCallback = nullptr;
    SimulationFilterCallback* filterCallback = nullptr;
    SimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    PhysicsCpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = SceneFlag::eENABLE_PCM;
    // Recorded; the kit has one broad phase (bounding-volume trees) for every type.
    uint8_t broadPhaseType = BroadPhaseType::eSAP;
    uint32_t broadPhaseRegions = 0;
    uint8_t broadPhaseSwitches[3] = {0, 0, 0};
    SceneLimits limits;
    uint8_t staticStructure = PruningStructure::eDYNAMIC_AABB_TREE;
    uint8_t dynamicStructure = PruningStructure::eDYNAMIC_AABB_TREE;
    uint32_t dynamicTreeRebuildRateHint = 100;
    TolerancesScale tolerances;

    explicit SceneDesc(const TolerancesScale& scale = TolerancesScale()) : tolerances(scale) {}
    // A filter shader and a CPU dispatcher are required; the gravity must be finite.
    bool isValid() const;
};

class PhysicsScene {
public:
    // ---- locks (fileName and line serve diagnostics only) --------------------------------------
    void lockRead(const char* fileName = nullptr, uint32_t line = 0);
    void unlockRead();
    void lockWrite(const char* fileName = nullptr, uint32_t line = 0);
    void unlockWrite();

    // ---- stepping -------------------------------------------------------------------------------
    // Starts a step of elapsedTime seconds; false (reported) while a step is pending or for a
    // length that is not positive and finite. Scratch memory is not needed and ignored.
    bool simulate(float elapsedTime, PhysicsBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                  uint32_t scratchMemBlockSize = 0, bool controlSimulation = true);
    // Finishes the step (see above): true once its results are delivered; false when no step was
    // started, or (without block) when it has not finished.
    bool fetchResults(bool block = false, uint32_t* errorState = nullptr);
    // Whether the step's results can be fetched.
    bool checkResults(bool block = false);
    // Actors the last fetched step moved (awake at its end or put to sleep in it); valid until the
    // next simulate.
    const ActiveTransform* getActiveTransforms(uint32_t& count, uint32_t clientId = 0);
    // Frees the scene's cached buffers.
    void flushSimulation(bool sendPendingReports = false);

    // ---- settings -------------------------------------------------------------------------------
    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const { return m_vGravity; }
    void setFlag(uint32_t flag, bool value);
    uint32_t getFlags() const { return m_nFlags; }
    void setDynamicTreeRebuildRateHint(uint32_t hint);
    uint32_t getDynamicTreeRebuildRateHint() const { return m_nRebuildRateHint; }
    PhysicsTaskManager* getTaskManager() const { return m_pTaskManager; }
    PhysicsCpuDispatcher* getCpuDispatcher() const;
    SimulationEventCallback* getSimulationEventCallback() const { return m_pEventCallback; }
    void setSimulationEventCallback(SimulationEventCallback* callback) { m_pEventCallback = callback; }
    SimulationFilterShader getFilterShader() const { return m_pFilterShader; }
    const SceneDesc& getDescription() const { return m_Desc; }

    // ---- membership -----------------------------------------------------------------------------
    // Adds an actor that is in no scene and no aggregate; false (reported) otherwise.
    bool addActor(RigidActor& actor);
    // Takes an actor (not one of an aggregate's) out of the scene; touching actors are woken when
    // wakeOnLostTouch is set. Touch-lost and trigger-lost events of its pairs follow at the next
    // fetchResults, marked as removed.
    void removeActor(RigidActor& actor, bool wakeOnLostTouch = true);
    bool addAggregate(PhysicsAggregate& aggregate);
    void removeAggregate(PhysicsAggregate& aggregate, bool wakeOnLostTouch = true);
    uint32_t getNbActors() const { return m_nActorCount; }

    // ---- queries --------------------------------------------------------------------------------
    // Casts a ray (unit direction) of at most distance against the scene's query shapes.
    bool raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastBuffer& hits,
                 uint16_t hitFlags = HitFlag::eDEFAULT, const QueryFilterData& filterData = QueryFilterData(),
                 QueryFilterCallback* filterCallback = nullptr) const;

    // Removes every actor and aggregate and frees the scene. A pending step is dropped.
    void release();

    void* userData = nullptr;

    // ---- kit internal ------------------------------------------------------------------------------
    static PhysicsScene* Create(const SceneDesc& desc);
    btDiscreteDynamicsWorld* GetWorld() const { return m_pWorld; }
    void UpdateBodyBounds(RigidActor& actor);
    void OnBodyShapeChanged(RigidActor& actor);
    void AddActorOfAggregate(RigidActor& actor);
    void RemoveActorOfAggregate(RigidActor& actor, bool wakeOnLostTouch);
    // Clears pointers to the actor (and its shapes) from events not yet delivered.
    void ForgetActor(RigidActor& actor);
    void ForgetShape(PhysicsShape& shape);
    // Pair bookkeeping, called by the library's pair cache and dispatcher.
    PairRecord* CreatePairRecord(btBroadphasePair& pair);
    void DestroyPairRecord(PairRecord* record);
    void FilterPair(PairRecord& record);
    void AfterNarrowPhase(PairRecord& record, btBroadphasePair& pair);
    bool PairNeedsResponse(const RigidActor& actor0, const RigidActor& actor1);
    // The step itself and its halves around the library's step.
    void RunStep(float elapsedTime);
    void BeforeSolve(float timeStep);
    void AfterSolve(float timeStep);
    // Whether the calling thread holds the lock.
    bool IsReadLocked() const;
    bool IsWriteLocked() const;
    uint32_t GetStepCount() const { return m_nStepCount; }
    struct SCore;

private:
    explicit PhysicsScene(const SceneDesc& desc);
    ~PhysicsScene();
    bool AddBody(RigidActor& actor);
    void RemoveBody(RigidActor& actor, bool wakeOnLostTouch);
    void ReportLockMisuse(bool write, const char* operation) const;
    // Touch state of a reported pair after this step's narrow phase, and the events it makes.
    void UpdateReportedPair(PairRecord& record);
    void EmitLostEvents(PairRecord& record, bool removed0, bool removed1);
    void DeliverEvents();
    void ClearEvents();

    SceneDesc m_Desc;
    SCore* m_pCore = nullptr;
    Vec3 m_vGravity;
    uint32_t m_nFlags = 0;
    uint32_t m_nRebuildRateHint = 100;
    SimulationEventCallback* m_pEventCallback = nullptr;
    SimulationFilterCallback* m_pFilterCallback = nullptr;
    SimulationFilterShader m_pFilterShader = nullptr;
    PhysicsTaskManager* m_pTaskManager = nullptr;

    btDefaultCollisionConfiguration* m_pConfiguration = nullptr;
    class KitDispatcher* m_pDispatcher = nullptr;
    class KitPairCache* m_pPairCache = nullptr;
    btDbvtBroadphase* m_pBroadphase = nullptr;
    class KitSolver* m_pSolver = nullptr;
    btDiscreteDynamicsWorld* m_pWorld = nullptr;

    // Dynamic actors in the scene (for the per-step passes).
    RigidDynamic** m_apDynamics = nullptr;
    uint32_t m_nDynamicCount = 0, m_nDynamicCapacity = 0;
    uint32_t m_nActorCount = 0;
    uint32_t m_nStepCount = 0;
    uint32_t m_nNextPairId = 1;
    // The actor being removed and whether its partners wake.
    RigidActor* m_pRemovingActor = nullptr;
    bool m_bWakeOnLostTouch = false;
    // Records whose pairs report contacts or triggers.
    PairRecord* m_pReportList = nullptr;
    struct SEvents;
    SEvents* m_pEvents = nullptr;
};

} // namespace platform
