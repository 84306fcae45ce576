#include "platform/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h"
#include "BulletCollision/CollisionDispatch/btInternalEdgeUtility.h"
#include "BulletCollision/CollisionDispatch/btManifoldResult.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsAggregate.h"
#include "platform/physics/PhysicsBullet.h"
#include "platform/physics/PhysicsContacts.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/PhysicsTask.h"

namespace platform {

using namespace physics_detail;

// ---- pair records ---------------------------------------------------------------------------------

namespace {
enum : uint8_t { kPairDead = 0, kPairContact = 1, kPairTrigger = 2 };
constexpr uint16_t kNotifyMask = PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_PERSISTS |
                                 PairFlag::eNOTIFY_TOUCH_LOST | PairFlag::eNOTIFY_CONTACT_POINTS;
} // namespace

// One shape pair of an actor pair: what filtering decided and whether it touches.
struct ShapePairState {
    uint16_t pairFlags = 0;
    uint8_t kind = kPairDead;
    uint8_t touching = 0;
    uint8_t notifyLost = 0; // pairFound asked for pairLost
    uint32_t pairId = 0;
};

// The kit's record of one broad-phase pair (two actors): a state per shape pair, kept in the
// library pair's user word and in both actors' lists.
struct PairRecord {
    RigidActor* actors[2];
    btBroadphaseProxy* proxies[2];
    PairRecord* next[2];
    PairRecord* prev[2];
    PairRecord* reportNext = nullptr;
    PairRecord* reportPrev = nullptr;
    bool inReportList = false;
    uint32_t generation[2] = {0, 0};
    uint32_t shapeCount[2] = {0, 0};
    uint32_t stateCount = 0;
    uint32_t visitStep = 0;
    btBroadphasePair* pair = nullptr;
    bool anyLive = false, anySolved = false, anyUnsolved = false, anyReported = false;
    ShapePairState single;
    ShapePairState* states = &single;

    int SideOf(const RigidActor* actor) const { return actors[0] == actor ? 0 : (actors[1] == actor ? 1 : -1); }
    ShapePairState* State(uint32_t i0, uint32_t i1) {
        return i0 < shapeCount[0] && i1 < shapeCount[1] ? &states[i0 * shapeCount[1] + i1] : nullptr;
    }
};

namespace {

thread_local PairRecord* t_pCurrentRecord = nullptr;

RigidActor* ActorOf(const btCollisionObject* object) {
    return object != nullptr && object->getUserIndex() == kKitObjectTag ? static_cast<RigidActor*>(object->getUserPointer())
                                                                        : nullptr;
}

PhysicsShape* ShapeOf(const btCollisionShape* shape) {
    return shape != nullptr && shape->getUserIndex() == kKitShapeTag ? static_cast<PhysicsShape*>(shape->getUserPointer())
                                                                      : nullptr;
}

bool IsCompoundBody(const btCollisionObject* object) {
    return object->getCollisionShape() != nullptr && object->getCollisionShape()->isCompound();
}

// The index of the kit shape a contact point of the body belongs to: compound bodies carry it
// (plus 1) in the point's part id, put there when the point was added; other bodies have one.
uint32_t ShapeIndexOfPoint(const btCollisionObject* object, int partId) {
    if (!IsCompoundBody(object)) return 0;
    return partId > 0 ? uint32_t(partId - 1) : 0xFFFFFFFF;
}

int ShapeIndexOfWrapper(const btCollisionObjectWrapper* wrapper) {
    for (; wrapper != nullptr; wrapper = wrapper->m_parent) {
        if (PhysicsShape* shape = ShapeOf(wrapper->getCollisionShape())) return int(shape->GetIndex());
    }
    return -1;
}

// ---- global hooks of the rigid-body library (installed once; other users pass through) -----

// Swaps the two sides of a contact point (the normal turns round).
void SwapSides(btManifoldPoint& point) {
    std::swap(point.m_localPointA, point.m_localPointB);
    std::swap(point.m_positionWorldOnA, point.m_positionWorldOnB);
    point.m_normalWorldOnB = -point.m_normalWorldOnB;
}

// A new contact point on a triangle of a mesh: its normal is bent back to the face where it lies
// on an edge inside the surface (where the mesh's own neighbour continues it), so bodies do not
// catch on the edges between a mesh's triangles. The library's adjustment wants the mesh as the
// body's whole shape and as side B; a mesh inside a compound stands in a proxy object of its own.
void AdjustMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper* triangle,
                       const btCollisionObjectWrapper* other, int partId, int index, bool meshIsB) {
    if (triangle->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return;
    const btCollisionObjectWrapper* mesh = triangle->m_parent;
    if (mesh == nullptr) return;
    const int meshType = mesh->getCollisionShape()->getShapeType();
    if (meshType != TRIANGLE_MESH_SHAPE_PROXYTYPE && meshType != SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) return;
    if (!meshIsB) SwapSides(point);
    if (mesh->getCollisionObject()->getCollisionShape() == mesh->getCollisionShape()) {
        btAdjustInternalEdgeContacts(point, triangle, other, partId, index);
    } else {
        thread_local btCollisionObject proxy;
        proxy.setCollisionShape(const_cast<btCollisionShape*>(mesh->getCollisionShape()));
        proxy.setWorldTransform(mesh->getWorldTransform());
        const btCollisionObjectWrapper stand(mesh, triangle->getCollisionShape(), &proxy, triangle->getWorldTransform(),
                                             partId, index);
        btAdjustInternalEdgeContacts(point, &stand, other, partId, index);
    }
    if (!meshIsB) SwapSides(point);
}

bool ContactAddedHook(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int partId0, int index0,
                      const btCollisionObjectWrapper* wrapper1, int partId1, int index1) {
    AdjustMeshContact(point, wrapper0, wrapper1, partId0, index0, false);
    AdjustMeshContact(point, wrapper1, wrapper0, partId1, index1, true);
    if (IsCompoundBody(wrapper0->getCollisionObject())) point.m_partId0 = ShapeIndexOfWrapper(wrapper0) + 1;
    if (IsCompoundBody(wrapper1->getCollisionObject())) point.m_partId1 = ShapeIndexOfWrapper(wrapper1) + 1;
    return false;
}

bool ChildPairHook(const btCollisionShape* a, const btCollisionShape* b) {
    PairRecord* record = t_pCurrentRecord;
    PhysicsShape* sa = ShapeOf(a);
    PhysicsShape* sb = ShapeOf(b);
    if (record == nullptr || sa == nullptr || sb == nullptr) return true;
    if (record->SideOf(sa->getActor()) == 1) std::swap(sa, sb);
    ShapePairState* state = record->State(sa->GetIndex(), sb->GetIndex());
    return state != nullptr && state->kind != kPairDead;
}

PhysicsMaterial* FirstMaterial(const btCollisionObject* object) {
    RigidActor* actor = ActorOf(object);
    if (actor == nullptr || actor->getNbShapes() == 0) return nullptr;
    return actor->getShape(0)->getFirstMaterial();
}

btScalar FrictionHook(const btCollisionObject* a, const btCollisionObject* b) {
    PhysicsMaterial* ma = FirstMaterial(a);
    PhysicsMaterial* mb = FirstMaterial(b);
    if (ma == nullptr || mb == nullptr) return btManifoldResult::calculateCombinedFriction(a, b);
    return PhysicsMaterial::Combine(ma->getStaticFriction(), mb->getStaticFriction(),
                                    std::max(ma->getFrictionCombineMode(), mb->getFrictionCombineMode()));
}

btScalar RestitutionHook(const btCollisionObject* a, const btCollisionObject* b) {
    PhysicsMaterial* ma = FirstMaterial(a);
    PhysicsMaterial* mb = FirstMaterial(b);
    if (ma == nullptr || mb == nullptr) return btManifoldResult::calculateCombinedRestitution(a, b);
    return PhysicsMaterial::Combine(ma->getRestitution(), mb->getRestitution(),
                                    std::max(ma->getRestitutionCombineMode(), mb->getRestitutionCombineMode()));
}

void InstallLibraryHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        gContactAddedCallback = ContactAddedHook;
        gCompoundChildShapePairCallback = ChildPairHook;
        gCompoundCompoundChildShapePairCallback = ChildPairHook;
        gCalculateCombinedFrictionCallback = FrictionHook;
        gCalculateCombinedRestitutionCallback = RestitutionHook;
    });
}

// Collision groups: statics never pair with statics; everything else pairs with everything.
constexpr int kDynamicGroup = 1;
constexpr int kStaticGroup = 2;

} // namespace

// ---- the library's pair cache, dispatcher and solver, extended by the kit -----------------------

class KitPairCache final : public btHashedOverlappingPairCache {
public:
    explicit KitPairCache(PhysicsScene* scene) : m_pScene(scene) {}

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override {
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
        if (pair != nullptr && pair->m_internalInfo1 == nullptr) {
            pair->m_internalInfo1 = m_pScene->CreatePairRecord(*pair);
        }
        return pair;
    }

    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override {
        if (btBroadphasePair* pair = findPair(proxy0, proxy1)) {
            if (pair->m_internalInfo1 != nullptr) {
                m_pScene->DestroyPairRecord(static_cast<PairRecord*>(pair->m_internalInfo1));
                pair->m_internalInfo1 = nullptr;
            }
        }
        return btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    }

private:
    PhysicsScene* m_pScene;
};

class KitDispatcher final : public btCollisionDispatcher {
public:
    KitDispatcher(btCollisionConfiguration* configuration, PhysicsScene* scene)
        : btCollisionDispatcher(configuration), m_pScene(scene) {
        setNearCallback(&KitDispatcher::NearCallback);
    }

    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override {
        if (!btCollisionDispatcher::needsResponse(body0, body1)) return false;
        RigidActor* a0 = ActorOf(body0);
        RigidActor* a1 = ActorOf(body1);
        return a0 == nullptr || a1 == nullptr || m_pScene->PairNeedsResponse(*a0, *a1);
    }

    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
        auto& self = static_cast<KitDispatcher&>(dispatcher);
        auto* record = static_cast<PairRecord*>(pair.m_internalInfo1);
        if (record == nullptr) return;
        if (record->generation[0] != record->actors[0]->GetFilterGeneration() ||
            record->generation[1] != record->actors[1]->GetFilterGeneration()) {
            self.m_pScene->FilterPair(*record);
            // Manifolds of the old filtering go; they are made afresh below.
            if (pair.m_algorithm != nullptr) {
                pair.m_algorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
                pair.m_algorithm = nullptr;
            }
        }
        if (!record->anyLive) return;
        const btCollisionObject* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const btCollisionObject* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!dispatcher.needsCollision(o0, o1)) return;
        record->pair = &pair;
        record->visitStep = self.m_pScene->GetStepCount();
        t_pCurrentRecord = record;
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        t_pCurrentRecord = nullptr;
        self.m_pScene->AfterNarrowPhase(*record, pair);
    }

private:
    PhysicsScene* m_pScene;
};

namespace {
// Manifolds the solver must not solve carry this processing threshold.
constexpr btScalar kUnsolvedThreshold = -BT_LARGE_FLOAT;
} // namespace

// The contact solver: drops the manifolds of pairs that are not solved (triggers, pairs the
// filter shader took eSOLVE_CONTACT from), then caps each contact's impulse at the smaller
// maximum contact impulse of its two bodies.
class KitSolver final : public btSequentialImpulseConstraintSolver {
public:
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override {
        m_aKept.resize(0);
        for (int i = 0; i < count; ++i) {
            if (manifolds[i]->getContactProcessingThreshold() != kUnsolvedThreshold) m_aKept.push_back(manifolds[i]);
        }
        const int first = m_tmpSolverContactConstraintPool.size();
        btSequentialImpulseConstraintSolver::convertContacts(m_aKept.size() ? &m_aKept[0] : nullptr, m_aKept.size(), info);
        for (int i = first; i < m_tmpSolverContactConstraintPool.size(); ++i) {
            btSolverConstraint& c = m_tmpSolverContactConstraintPool[i];
            const float limit = std::min(MaxImpulse(c.m_solverBodyIdA), MaxImpulse(c.m_solverBodyIdB));
            if (limit < c.m_upperLimit) c.m_upperLimit = limit;
        }
    }

private:
    float MaxImpulse(int solverBody) const {
        const btRigidBody* body = m_tmpSolverBodyPool[solverBody].m_originalBody;
        RigidActor* actor = ActorOf(body);
        return actor != nullptr && actor->isDynamic() ? static_cast<RigidBody*>(actor)->getMaxContactImpulse() : BT_LARGE_FLOAT;
    }

    btAlignedObjectArray<btPersistentManifold*> m_aKept;
};

// ---- the lock and the step's shell ------------------------------------------------------------

namespace {

struct SLockSlot {
    const void* lock = nullptr;
    int32_t reads = 0;
    int32_t writes = 0;
    bool sharedHeld = false;
};
constexpr int kLockSlots = 4;
thread_local SLockSlot t_aLockSlots[kLockSlots];

SLockSlot* FindSlot(const void* lock, bool create) {
    SLockSlot* free = nullptr;
    for (SLockSlot& slot : t_aLockSlots) {
        if (slot.lock == lock) return &slot;
        if (slot.lock == nullptr && free == nullptr) free = &slot;
    }
    if (create && free != nullptr) free->lock = lock;
    return create ? free : nullptr;
}

enum EStepState : int32_t { kIdle = 0, kPending = 1, kRunning = 2, kDone = 3 };

} // namespace

// The part of a scene that lives as long as a step handed to the dispatcher may still run: the
// lock, the step's state and the task that runs it.
struct PhysicsScene::SCore {
    class StepTask final : public PhysicsBaseTask {
    public:
        explicit StepTask(SCore* core) : m_pCore(core) {}
        void run() override { m_pCore->RunPendingStep(); }
        const char* getName() const override { return "PhysicsSceneStep"; }
        void addReference() override {}
        void removeReference() override {}
        int32_t getReference() const override { return 0; }
        void release() override { m_pCore->Unreference(); }

    private:
        SCore* m_pCore;
    };

    std::mutex mutex;
    std::condition_variable condition;
    int32_t readers = 0;
    bool writer = false;
    int32_t writersWaiting = 0;
    std::atomic<int32_t> references{1};
    PhysicsScene* scene = nullptr;
    std::atomic<int32_t> state{kIdle};
    float elapsedTime = 0.0f;
    PhysicsBaseTask* completion = nullptr;
    StepTask task{this};

    void AcquireShared() {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return !writer && writersWaiting == 0; });
        ++readers;
    }
    void ReleaseShared() {
        std::lock_guard<std::mutex> lock(mutex);
        if (--readers == 0) condition.notify_all();
    }
    void AcquireExclusive(int32_t ownReaders) {
        std::unique_lock<std::mutex> lock(mutex);
        ++writersWaiting;
        condition.wait(lock, [&] { return !writer && readers == ownReaders; });
        --writersWaiting;
        writer = true;
    }
    void ReleaseExclusive() {
        std::lock_guard<std::mutex> lock(mutex);
        writer = false;
        condition.notify_all();
    }

    void LockRead() {
        SLockSlot* slot = FindSlot(this, true);
        if (slot == nullptr) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "a thread holds the locks of too many scenes");
            AcquireShared();
            return;
        }
        if (slot->reads > 0 || slot->writes > 0) {
            ++slot->reads;
            return;
        }
        AcquireShared();
        slot->reads = 1;
        slot->sharedHeld = true;
    }
    void UnlockRead() {
        SLockSlot* slot = FindSlot(this, false);
        if (slot == nullptr || slot->reads == 0) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "unlockRead without a read lock");
            return;
        }
        if (--slot->reads == 0 && slot->sharedHeld) {
            slot->sharedHeld = false;
            ReleaseShared();
        }
        if (slot->reads == 0 && slot->writes == 0) *slot = SLockSlot();
    }
    void LockWrite() {
        SLockSlot* slot = FindSlot(this, true);
        if (slot == nullptr) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "a thread holds the locks of too many scenes");
            AcquireExclusive(0);
            return;
        }
        if (slot->writes > 0) {
            ++slot->writes;
            return;
        }
        if (slot->sharedHeld) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION,
                                 "lockWrite while the thread holds the read lock: release the read lock first");
            AcquireExclusive(1);
        } else {
            AcquireExclusive(0);
        }
        slot->writes = 1;
    }
    void UnlockWrite() {
        SLockSlot* slot = FindSlot(this, false);
        if (slot == nullptr || slot->writes == 0) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "unlockWrite without a write lock");
            return;
        }
        if (--slot->writes == 0) {
            ReleaseExclusive();
            if (slot->reads == 0) *slot = SLockSlot();
        }
    }

    // Runs the pending step, if any, under the write lock; the step's completion task loses its
    // reference afterwards.
    void RunPendingStep() {
        LockWrite();
        PhysicsBaseTask* done = nullptr;
        bool ran = false;
        if (scene != nullptr) {
            int32_t expected = kPending;
            if (state.compare_exchange_strong(expected, kRunning)) {
                scene->RunStep(elapsedTime);
                done = completion;
                completion = nullptr;
                state.store(kDone, std::memory_order_release);
                ran = true;
            }
        }
        UnlockWrite();
        if (ran && done != nullptr) done->removeReference();
    }

    void Unreference() {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            this->~SCore();
            Deallocate(this);
        }
    }
};

// ---- events --------------------------------------------------------------------------------------

struct PhysicsScene::SEvents {
    struct SHeader {
        ContactPairHeader header;
        uint32_t firstPair;
        uint32_t pairCount;
    };
    struct SPair {
        ContactPair pair;
        uint32_t firstPoint;
    };
    btAlignedObjectArray<SHeader> headers;
    btAlignedObjectArray<SPair> pairs;
    btAlignedObjectArray<ContactPair> deliveredPairs;
    btAlignedObjectArray<ContactPairPoint> points;
    btAlignedObjectArray<TriggerPair> triggers;
    btAlignedObjectArray<RigidActor*> woken;
    btAlignedObjectArray<RigidActor*> slept;
    btAlignedObjectArray<ActiveTransform> stepTransforms;
    btAlignedObjectArray<ActiveTransform> activeTransforms;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
};

uint32_t ContactPair::extractContacts(ContactPairPoint* buffer, uint32_t bufferSize) const {
    const uint32_t n = std::min<uint32_t>(contactCount, bufferSize);
    for (uint32_t i = 0; i < n; ++i) buffer[i] = contactPoints[i];
    return n;
}

bool SceneDesc::isValid() const {
    return filterShader != nullptr && cpuDispatcher != nullptr && gravity.isFinite() && tolerances.length > 0.0f &&
           tolerances.speed > 0.0f;
}

// ---- creation and release ------------------------------------------------------------------------

PhysicsScene* PhysicsScene::Create(const SceneDesc& desc) {
    if (!desc.isValid()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER,
                             "createScene: the description needs a filter shader, a CPU dispatcher and finite gravity");
        return nullptr;
    }
    void* block = Allocate(sizeof(PhysicsScene), "PhysicsScene", __FILE__, __LINE__);
    if (block == nullptr) return nullptr;
    InstallLibraryHooks();
    // Bodies go to sleep after resting for the kit's sleep delay.
    gDeactivationTime = RigidDynamic::kSleepDelay;
    return new (block) PhysicsScene(desc);
}

PhysicsScene::PhysicsScene(const SceneDesc& desc)
    : m_Desc(desc), m_vGravity(desc.gravity), m_nFlags(desc.flags), m_nRebuildRateHint(desc.dynamicTreeRebuildRateHint),
      m_pEventCallback(desc.simulationEventCallback), m_pFilterCallback(desc.filterCallback),
      m_pFilterShader(desc.filterShader) {
    m_pCore = New<SCore>();
    m_pCore->scene = this;
    m_pTaskManager = New<PhysicsTaskManager>(desc.cpuDispatcher);
    m_pEvents = New<SEvents>();
    m_pConfiguration = new btDefaultCollisionConfiguration();
    m_pDispatcher = new KitDispatcher(m_pConfiguration, this);
    // Boxes and hulls against mesh triangles: the kit's face contacts.
    RegisterKitContactGeneration(*m_pDispatcher);
    m_pPairCache = new KitPairCache(this);
    m_pBroadphase = new btDbvtBroadphase(m_pPairCache);
    m_pSolver = new KitSolver();
    m_pWorld = new btDiscreteDynamicsWorld(m_pDispatcher, m_pBroadphase, m_pSolver, m_pConfiguration);
    m_pWorld->setGravity(ToBt(m_vGravity));
    m_pWorld->setForceUpdateAllAabbs(false);
    m_pWorld->setInternalTickCallback(
        [](btDynamicsWorld* world, btScalar step) { static_cast<PhysicsScene*>(world->getWorldUserInfo())->BeforeSolve(step); },
        this, true);
    m_pWorld->setInternalTickCallback(
        [](btDynamicsWorld* world, btScalar step) { static_cast<PhysicsScene*>(world->getWorldUserInfo())->AfterSolve(step); },
        this, false);
    // setInternalTickCallback keeps one callback of each kind but one user pointer for both.
    m_pWorld->setWorldUserInfo(this);
}

PhysicsScene::~PhysicsScene() {
    delete m_pWorld;
    delete m_pSolver;
    delete m_pBroadphase;
    delete m_pPairCache;
    delete m_pDispatcher;
    delete m_pConfiguration;
    Delete(m_pEvents);
    Delete(m_pTaskManager);
    Deallocate(m_apDynamics);
}

void PhysicsScene::release() {
    SCore* core = m_pCore;
    core->LockWrite();
    // Every actor leaves; the records of their pairs go with them.
    btCollisionObjectArray& objects = m_pWorld->getCollisionObjectArray();
    while (objects.size() != 0) {
        RigidActor* actor = ActorOf(objects[objects.size() - 1]);
        if (actor == nullptr) {
            m_pWorld->removeCollisionObject(objects[objects.size() - 1]);
            continue;
        }
        if (actor->getAggregate() != nullptr) actor->getAggregate()->SetScene(nullptr);
        RemoveBody(*actor, false);
    }
    if (core->completion != nullptr) {
        core->completion->removeReference();
        core->completion = nullptr;
    }
    core->state.store(kIdle);
    core->scene = nullptr;
    this->~PhysicsScene();
    Deallocate(this);
    core->UnlockWrite();
    core->Unreference();
}

// ---- locks -------------------------------------------------------------------------------------------

void PhysicsScene::lockRead(const char*, uint32_t) { m_pCore->LockRead(); }
void PhysicsScene::unlockRead() { m_pCore->UnlockRead(); }
void PhysicsScene::lockWrite(const char*, uint32_t) { m_pCore->LockWrite(); }
void PhysicsScene::unlockWrite() { m_pCore->UnlockWrite(); }

bool PhysicsScene::IsReadLocked() const {
    const SLockSlot* slot = FindSlot(m_pCore, false);
    return slot != nullptr && (slot->reads > 0 || slot->writes > 0);
}

bool PhysicsScene::IsWriteLocked() const {
    const SLockSlot* slot = FindSlot(m_pCore, false);
    return slot != nullptr && slot->writes > 0;
}

void PhysicsScene::ReportLockMisuse(bool write, const char* operation) const {
    if (!(m_nFlags & SceneFlag::eREQUIRE_RW_LOCK)) return;
    if (write ? IsWriteLocked() : IsReadLocked()) return;
    VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "%s without the scene's %s lock", operation, write ? "write" : "read");
}

// ---- settings ----------------------------------------------------------------------------------------

PhysicsCpuDispatcher* PhysicsScene::getCpuDispatcher() const { return m_pTaskManager->getCpuDispatcher(); }

void PhysicsScene::setGravity(const Vec3& gravity) {
    ReportLockMisuse(true, "setGravity");
    if (!gravity.isFinite()) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "setGravity: not finite");
        return;
    }
    m_vGravity = gravity;
    m_pWorld->setGravity(ToBt(gravity));
}

void PhysicsScene::setFlag(uint32_t flag, bool value) {
    ReportLockMisuse(true, "setFlag");
    const uint32_t before = m_nFlags;
    m_nFlags = value ? (m_nFlags | flag) : (m_nFlags & ~flag);
    if ((before ^ m_nFlags) & SceneFlag::eENABLE_CCD) {
        for (uint32_t i = 0; i < m_nDynamicCount; ++i) m_apDynamics[i]->ApplyCcd();
    }
    if ((before ^ m_nFlags) & (SceneFlag::eENABLE_KINEMATIC_PAIRS | SceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS)) {
        for (uint32_t i = 0; i < m_nDynamicCount; ++i) m_apDynamics[i]->OnFilteringChanged();
    }
}

void PhysicsScene::setDynamicTreeRebuildRateHint(uint32_t hint) {
    ReportLockMisuse(true, "setDynamicTreeRebuildRateHint");
    // The broad phase's tree of moving objects rebalances a share of its nodes every step: a
    // tenth for a low hint (many changes expected), a hundredth otherwise.
    m_nRebuildRateHint = hint < 4 ? 4 : hint;
    m_pBroadphase->m_dupdates = m_nRebuildRateHint <= 10 ? 10 : 1;
}

void PhysicsScene::flushSimulation(bool) {
    ReportLockMisuse(true, "flushSimulation");
    if (m_pCore->state.load() != kIdle) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "flushSimulation while a step is pending");
        return;
    }
    ClearEvents();
    SEvents& e = *m_pEvents;
    e.headers.clear();
    e.pairs.clear();
    e.deliveredPairs.clear();
    e.points.clear();
    e.triggers.clear();
    e.woken.clear();
    e.slept.clear();
    e.stepTransforms.clear();
    e.manifolds.clear();
}

// ---- membership --------------------------------------------------------------------------------------

bool PhysicsScene::AddBody(RigidActor& actor) {
    if (actor.getScene() != nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "addActor: the actor is in a scene already");
        return false;
    }
    if (actor.isDynamic() && m_nDynamicCount == m_nDynamicCapacity) {
        const uint32_t capacity = m_nDynamicCapacity == 0 ? 64 : m_nDynamicCapacity * 2;
        auto* list = static_cast<RigidDynamic**>(Allocate(sizeof(RigidDynamic*) * capacity, "scene actors", __FILE__, __LINE__));
        if (list == nullptr) return false;
        if (m_nDynamicCount != 0) std::memcpy(list, m_apDynamics, sizeof(RigidDynamic*) * m_nDynamicCount);
        Deallocate(m_apDynamics);
        m_apDynamics = list;
        m_nDynamicCapacity = capacity;
    }
    actor.SetScene(this);
    btRigidBody* body = actor.GetBody();
    if (actor.isDynamic()) {
        auto& dynamic = static_cast<RigidDynamic&>(actor);
        dynamic.m_nSceneIndex = int32_t(m_nDynamicCount);
        m_apDynamics[m_nDynamicCount++] = &dynamic;
        dynamic.ApplyMassToBody();
        dynamic.ApplyCcd();
        m_pWorld->addRigidBody(body, kDynamicGroup, -1);
        if (actor.getActorFlags() & ActorFlag::eDISABLE_SIMULATION) {
            body->forceActivationState(DISABLE_SIMULATION);
        } else if (dynamic.m_bStartAsleep) {
            dynamic.putToSleep();
        } else {
            body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0.0f);
        }
        dynamic.m_bStartAsleep = false;
        dynamic.m_bReportedAsleep = dynamic.isSleeping();
    } else {
        m_pWorld->addRigidBody(body, kStaticGroup, ~kStaticGroup);
    }
    ++m_nActorCount;
    return true;
}

void PhysicsScene::RemoveBody(RigidActor& actor, bool wakeOnLostTouch) {
    // Partners that touch the actor wake up (before the pairs and their contacts are gone).
    if (wakeOnLostTouch) {
        for (PairRecord* r = actor.m_pFirstPair; r != nullptr;) {
            const int side = r->SideOf(&actor);
            RigidActor* other = r->actors[1 - side];
            btBroadphasePair* pair = m_pPairCache->findPair(r->proxies[0], r->proxies[1]);
            if (other->isDynamic() && pair != nullptr && pair->m_algorithm != nullptr) {
                btManifoldArray manifolds;
                pair->m_algorithm->getAllContactManifolds(manifolds);
                for (int i = 0; i < manifolds.size(); ++i) {
                    if (manifolds[i]->getNumContacts() != 0) {
                        auto* dynamic = static_cast<RigidDynamic*>(other);
                        if (!dynamic->IsKinematicForFiltering() && dynamic->isSleeping()) dynamic->wakeUp();
                        break;
                    }
                }
            }
            r = r->next[side];
        }
    }
    m_pRemovingActor = &actor;
    m_pWorld->removeRigidBody(actor.GetBody());
    m_pRemovingActor = nullptr;
    if (actor.isDynamic()) {
        auto& dynamic = static_cast<RigidDynamic&>(actor);
        dynamic.m_bStartAsleep = dynamic.GetBody()->getActivationState() == ISLAND_SLEEPING;
        const uint32_t index = uint32_t(dynamic.m_nSceneIndex);
        m_apDynamics[index] = m_apDynamics[--m_nDynamicCount];
        m_apDynamics[index]->m_nSceneIndex = int32_t(index);
        dynamic.m_nSceneIndex = -1;
    }
    // Active transforms of the step already run no longer name it.
    for (int i = 0; i < m_pEvents->stepTransforms.size(); ++i) {
        if (m_pEvents->stepTransforms[i].actor == &actor) m_pEvents->stepTransforms[i].actor = nullptr;
    }
    actor.SetScene(nullptr);
    --m_nActorCount;
}

bool PhysicsScene::addActor(RigidActor& actor) {
    ReportLockMisuse(true, "addActor");
    if (actor.getAggregate() != nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "addActor: the actor belongs to an aggregate; add that");
        return false;
    }
    return AddBody(actor);
}

void PhysicsScene::removeActor(RigidActor& actor, bool wakeOnLostTouch) {
    ReportLockMisuse(true, "removeActor");
    if (actor.getScene() != this) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "removeActor: the actor is not in this scene");
        return;
    }
    if (actor.getAggregate() != nullptr && actor.getAggregate()->getScene() == this) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "removeActor: the actor belongs to an aggregate; remove that");
        return;
    }
    RemoveBody(actor, wakeOnLostTouch);
}

void PhysicsScene::AddActorOfAggregate(RigidActor& actor) { AddBody(actor); }

void PhysicsScene::RemoveActorOfAggregate(RigidActor& actor, bool wakeOnLostTouch) { RemoveBody(actor, wakeOnLostTouch); }

bool PhysicsScene::addAggregate(PhysicsAggregate& aggregate) {
    ReportLockMisuse(true, "addAggregate");
    if (aggregate.getScene() != nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "addAggregate: the aggregate is in a scene already");
        return false;
    }
    RigidActor* actors[128];
    const uint32_t n = aggregate.getActors(actors, 128);
    for (uint32_t i = 0; i < n; ++i) {
        if (actors[i]->getScene() != nullptr) {
            VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "addAggregate: an actor of the aggregate is in a scene");
            return false;
        }
    }
    aggregate.SetScene(this);
    for (uint32_t i = 0; i < n; ++i) AddBody(*actors[i]);
    return true;
}

void PhysicsScene::removeAggregate(PhysicsAggregate& aggregate, bool wakeOnLostTouch) {
    ReportLockMisuse(true, "removeAggregate");
    if (aggregate.getScene() != this) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "removeAggregate: the aggregate is not in this scene");
        return;
    }
    RigidActor* actors[128];
    const uint32_t n = aggregate.getActors(actors, 128);
    for (uint32_t i = 0; i < n; ++i) {
        if (actors[i]->getScene() == this) RemoveBody(*actors[i], wakeOnLostTouch);
    }
    aggregate.SetScene(nullptr);
}

void PhysicsScene::UpdateBodyBounds(RigidActor& actor) { m_pWorld->updateSingleAabb(actor.GetBody()); }

void PhysicsScene::OnBodyShapeChanged(RigidActor& actor) {
    btRigidBody* body = actor.GetBody();
    m_pWorld->updateSingleAabb(body);
    // Collision algorithms made for the old shape go with it.
    if (body->getBroadphaseHandle() != nullptr) m_pPairCache->cleanProxyFromPairs(body->getBroadphaseHandle(), m_pDispatcher);
}

namespace {
// The slot no longer names the object that goes.
template <typename T>
void Forget(T*& slot, const T& gone) {
    if (slot == &gone) slot = nullptr;
}
} // namespace

void PhysicsScene::ForgetActor(RigidActor& actor) {
    SEvents& e = *m_pEvents;
    for (int i = 0; i < e.headers.size(); ++i) {
        for (RigidActor*& a : e.headers[i].header.actors) Forget(a, actor);
    }
    for (int i = 0; i < e.triggers.size(); ++i) {
        Forget(e.triggers[i].triggerActor, actor);
        Forget(e.triggers[i].otherActor, actor);
    }
    for (int i = 0; i < e.woken.size(); ++i) Forget(e.woken[i], actor);
    for (int i = 0; i < e.slept.size(); ++i) Forget(e.slept[i], actor);
    for (int i = 0; i < e.stepTransforms.size(); ++i) Forget(e.stepTransforms[i].actor, actor);
    for (uint32_t i = 0; i < actor.getNbShapes(); ++i) ForgetShape(*actor.getShape(i));
}

void PhysicsScene::ForgetShape(PhysicsShape& shape) {
    SEvents& e = *m_pEvents;
    for (int i = 0; i < e.pairs.size(); ++i) {
        for (PhysicsShape*& s : e.pairs[i].pair.shapes) Forget(s, shape);
    }
    for (int i = 0; i < e.triggers.size(); ++i) {
        Forget(e.triggers[i].triggerShape, shape);
        Forget(e.triggers[i].otherShape, shape);
    }
}

// ---- pair records ----------------------------------------------------------------------------------

PairRecord* PhysicsScene::CreatePairRecord(btBroadphasePair& pair) {
    RigidActor* a0 = ActorOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    RigidActor* a1 = ActorOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (a0 == nullptr || a1 == nullptr) return nullptr;
    auto* record = New<PairRecord>();
    if (record == nullptr) return nullptr;
    record->actors[0] = a0;
    record->actors[1] = a1;
    record->proxies[0] = pair.m_pProxy0;
    record->proxies[1] = pair.m_pProxy1;
    for (int side = 0; side < 2; ++side) {
        RigidActor* actor = record->actors[side];
        record->prev[side] = nullptr;
        record->next[side] = actor->m_pFirstPair;
        if (actor->m_pFirstPair != nullptr) {
            PairRecord* head = actor->m_pFirstPair;
            head->prev[head->SideOf(actor)] = record;
        }
        actor->m_pFirstPair = record;
    }
    return record;
}

void PhysicsScene::DestroyPairRecord(PairRecord* record) {
    if (record == nullptr) return;
    const bool removed0 = m_pRemovingActor == record->actors[0];
    const bool removed1 = m_pRemovingActor == record->actors[1];
    EmitLostEvents(*record, removed0, removed1);
    for (int side = 0; side < 2; ++side) {
        RigidActor* actor = record->actors[side];
        PairRecord* prev = record->prev[side];
        PairRecord* next = record->next[side];
        if (prev != nullptr) prev->next[prev->SideOf(actor)] = next;
        else actor->m_pFirstPair = next;
        if (next != nullptr) next->prev[next->SideOf(actor)] = prev;
    }
    if (record->inReportList) {
        if (record->reportPrev != nullptr) record->reportPrev->reportNext = record->reportNext;
        else m_pReportList = record->reportNext;
        if (record->reportNext != nullptr) record->reportNext->reportPrev = record->reportPrev;
    }
    if (record->states != &record->single) Deallocate(record->states);
    Delete(record);
}

void PhysicsScene::EmitLostEvents(PairRecord& r, bool removed0, bool removed1) {
    SEvents& e = *m_pEvents;
    int header = -1;
    for (uint32_t i0 = 0; i0 < r.shapeCount[0]; ++i0) {
        for (uint32_t i1 = 0; i1 < r.shapeCount[1]; ++i1) {
            ShapePairState& s = *r.State(i0, i1);
            if (s.notifyLost && m_pFilterCallback != nullptr) {
                const PhysicsShape* s0 = r.actors[0]->getShape(i0);
                const PhysicsShape* s1 = r.actors[1]->getShape(i1);
                m_pFilterCallback->pairLost(s.pairId, 0, s0 ? s0->getSimulationFilterData() : FilterData(), 0,
                                            s1 ? s1->getSimulationFilterData() : FilterData(), removed0 || removed1);
                s.notifyLost = 0;
            }
            if (!s.touching) continue;
            s.touching = 0;
            PhysicsShape* shape0 = r.actors[0]->getShape(i0);
            PhysicsShape* shape1 = r.actors[1]->getShape(i1);
            if (s.kind == kPairTrigger) {
                if (!(s.pairFlags & PairFlag::eNOTIFY_TOUCH_LOST)) continue;
                const bool trigger0 = shape0 != nullptr && (shape0->getFlags() & ShapeFlag::eTRIGGER_SHAPE);
                TriggerPair t;
                t.triggerShape = trigger0 ? shape0 : shape1;
                t.triggerActor = r.actors[trigger0 ? 0 : 1];
                t.otherShape = trigger0 ? shape1 : shape0;
                t.otherActor = r.actors[trigger0 ? 1 : 0];
                t.status = PairFlag::eNOTIFY_TOUCH_LOST;
                if (trigger0 ? removed0 : removed1) t.flags |= TriggerPairFlag::eREMOVED_SHAPE_TRIGGER;
                if (trigger0 ? removed1 : removed0) t.flags |= TriggerPairFlag::eREMOVED_SHAPE_OTHER;
                e.triggers.push_back(t);
            } else if (s.kind == kPairContact && (s.pairFlags & PairFlag::eNOTIFY_TOUCH_LOST)) {
                if (header < 0) {
                    SEvents::SHeader h;
                    h.header.actors[0] = r.actors[0];
                    h.header.actors[1] = r.actors[1];
                    h.header.flags = uint16_t((removed0 ? ContactPairHeaderFlag::eREMOVED_ACTOR_0 : 0) |
                                              (removed1 ? ContactPairHeaderFlag::eREMOVED_ACTOR_1 : 0));
                    h.firstPair = uint32_t(e.pairs.size());
                    h.pairCount = 0;
                    e.headers.push_back(h);
                    header = e.headers.size() - 1;
                }
                SEvents::SPair p;
                p.pair.shapes[0] = shape0;
                p.pair.shapes[1] = shape1;
                p.pair.events = PairFlag::eNOTIFY_TOUCH_LOST;
                p.pair.flags = uint16_t((removed0 ? ContactPairFlag::eREMOVED_SHAPE_0 : 0) |
                                        (removed1 ? ContactPairFlag::eREMOVED_SHAPE_1 : 0));
                p.firstPoint = uint32_t(e.points.size());
                e.pairs.push_back(p);
                ++e.headers[header].pairCount;
            }
        }
    }
}

void PhysicsScene::FilterPair(PairRecord& r) {
    RigidActor* a[2] = {r.actors[0], r.actors[1]};
    const uint32_t n0 = a[0]->getNbShapes();
    const uint32_t n1 = a[1]->getNbShapes();
    const bool sameShapes = n0 == r.shapeCount[0] && n1 == r.shapeCount[1];
    // The old states: touches of shape pairs that stay of the same kind carry over.
    ShapePairState* old = r.states;
    const uint32_t oldCount = r.stateCount;
    ShapePairState* fresh = &r.single;
    ShapePairState singleCopy = r.single;
    if (old == &r.single) old = &singleCopy;
    if (n0 * n1 > 1) {
        fresh = static_cast<ShapePairState*>(Allocate(sizeof(ShapePairState) * n0 * n1, "pair states", __FILE__, __LINE__));
        if (fresh == nullptr) {
            // Without memory for the states the pair stays inert until the next refiltering.
            r.anyLive = r.anySolved = r.anyUnsolved = false;
            r.generation[0] = a[0]->GetFilterGeneration();
            r.generation[1] = a[1]->GetFilterGeneration();
            return;
        }
    }
    for (uint32_t i = 0; i < n0 * n1; ++i) new (&fresh[i]) ShapePairState();

    uint32_t attributes[2];
    bool kinematic[2], isStatic[2];
    for (int side = 0; side < 2; ++side) {
        isStatic[side] = !a[side]->isDynamic();
        kinematic[side] = a[side]->IsKinematicForFiltering();
        attributes[side] = (isStatic[side] ? FilterObjectType::eRIGID_STATIC : FilterObjectType::eRIGID_DYNAMIC) |
                           (kinematic[side] ? FilterObjectFlag::eKINEMATIC : 0u);
    }
    bool actorsCanPair = true;
    if (a[0]->getAggregate() != nullptr && a[0]->getAggregate() == a[1]->getAggregate() &&
        !a[0]->getAggregate()->getSelfCollision()) {
        actorsCanPair = false;
    }
    if ((a[0]->getActorFlags() | a[1]->getActorFlags()) & ActorFlag::eDISABLE_SIMULATION) actorsCanPair = false;
    if (isStatic[0] && isStatic[1]) actorsCanPair = false;
    if (kinematic[0] && kinematic[1] && !(m_nFlags & SceneFlag::eENABLE_KINEMATIC_PAIRS)) actorsCanPair = false;
    if (((kinematic[0] && isStatic[1]) || (kinematic[1] && isStatic[0])) &&
        !(m_nFlags & SceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS)) {
        actorsCanPair = false;
    }

    bool anyLive = false, anySolved = false, anyUnsolved = false, anyReported = false;
    for (uint32_t i0 = 0; i0 < n0 && actorsCanPair; ++i0) {
        const PhysicsShape* s0 = a[0]->getShape(i0);
        for (uint32_t i1 = 0; i1 < n1; ++i1) {
            const PhysicsShape* s1 = a[1]->getShape(i1);
            ShapePairState& state = fresh[i0 * n1 + i1];
            const uint8_t f0 = s0->getFlags(), f1 = s1->getFlags();
            const uint8_t pairing = ShapeFlag::eSIMULATION_SHAPE | ShapeFlag::eTRIGGER_SHAPE;
            if (!(f0 & pairing) || !(f1 & pairing)) continue;
            const bool trigger0 = f0 & ShapeFlag::eTRIGGER_SHAPE, trigger1 = f1 & ShapeFlag::eTRIGGER_SHAPE;
            if (trigger0 && trigger1) continue;
            const uint32_t at0 = attributes[0] | (trigger0 ? FilterObjectFlag::eTRIGGER : 0u);
            const uint32_t at1 = attributes[1] | (trigger1 ? FilterObjectFlag::eTRIGGER : 0u);
            uint16_t pairFlags = 0;
            uint16_t filter = m_pFilterShader(at0, s0->getSimulationFilterData(), at1, s1->getSimulationFilterData(),
                                              pairFlags, m_Desc.filterShaderData, m_Desc.filterShaderDataSize);
            if (filter & (FilterFlag::eKILL | FilterFlag::eSUPPRESS)) continue;
            const uint32_t pairId = m_nNextPairId++;
            if ((filter & FilterFlag::eCALLBACK) && m_pFilterCallback != nullptr) {
                filter = m_pFilterCallback->pairFound(pairId, at0, s0->getSimulationFilterData(), a[0], s0, at1,
                                                      s1->getSimulationFilterData(), a[1], s1, pairFlags);
                if (filter & (FilterFlag::eKILL | FilterFlag::eSUPPRESS)) continue;
                state.notifyLost = (filter & FilterFlag::eNOTIFY) == FilterFlag::eNOTIFY ? 1 : 0;
            }
            state.pairId = pairId;
            state.pairFlags = pairFlags;
            if (trigger0 || trigger1) {
                state.kind = kPairTrigger;
            } else if (pairFlags & (PairFlag::eDETECT_DISCRETE_CONTACT | PairFlag::eDETECT_CCD_CONTACT)) {
                state.kind = kPairContact;
            } else {
                continue;
            }
            anyLive = true;
            if (state.kind == kPairContact && (pairFlags & PairFlag::eSOLVE_CONTACT)) anySolved = true;
            else anyUnsolved = true;
            if (state.kind == kPairTrigger || (pairFlags & kNotifyMask)) anyReported = true;
            if (sameShapes && i0 * n1 + i1 < oldCount) {
                const ShapePairState& before = old[i0 * n1 + i1];
                if (before.touching && before.kind == state.kind) state.touching = 1;
            }
        }
    }
    // Touches that did not carry over are lost.
    if (oldCount != 0) {
        for (uint32_t i = 0; i < oldCount; ++i) {
            const bool kept = sameShapes && i < n0 * n1 && fresh[i].touching;
            if (kept) old[i].touching = 0;
        }
        ShapePairState* keep = r.states;
        r.states = old;
        EmitLostEvents(r, false, false);
        r.states = keep;
    }
    if (r.states != &r.single) Deallocate(r.states);
    if (fresh == &r.single) {
        r.states = &r.single;
    } else {
        r.states = fresh;
    }
    r.shapeCount[0] = n0;
    r.shapeCount[1] = n1;
    r.stateCount = n0 * n1;
    r.generation[0] = a[0]->GetFilterGeneration();
    r.generation[1] = a[1]->GetFilterGeneration();
    r.anyLive = anyLive;
    r.anySolved = anySolved;
    r.anyUnsolved = anyUnsolved;
    r.anyReported = anyReported;
    if (anyReported && !r.inReportList) {
        r.reportPrev = nullptr;
        r.reportNext = m_pReportList;
        if (m_pReportList != nullptr) m_pReportList->reportPrev = &r;
        m_pReportList = &r;
        r.inReportList = true;
    } else if (!anyReported && r.inReportList) {
        if (r.reportPrev != nullptr) r.reportPrev->reportNext = r.reportNext;
        else m_pReportList = r.reportNext;
        if (r.reportNext != nullptr) r.reportNext->reportPrev = r.reportPrev;
        r.inReportList = false;
    }
}

bool PhysicsScene::PairNeedsResponse(const RigidActor& actor0, const RigidActor& actor1) {
    btBroadphaseProxy* p0 = actor0.GetBody()->getBroadphaseHandle();
    btBroadphaseProxy* p1 = actor1.GetBody()->getBroadphaseHandle();
    if (p0 == nullptr || p1 == nullptr) return true;
    btBroadphasePair* pair = m_pPairCache->findPair(p0, p1);
    if (pair == nullptr || pair->m_internalInfo1 == nullptr) return true;
    const auto* record = static_cast<const PairRecord*>(pair->m_internalInfo1);
    return record->anySolved;
}

void PhysicsScene::AfterNarrowPhase(PairRecord& r, btBroadphasePair& pair) {
    if (!r.anyUnsolved || pair.m_algorithm == nullptr) return;
    // Manifolds of shape pairs that are not solved are marked for the solver to drop.
    btAlignedObjectArray<btPersistentManifold*>& manifolds = m_pEvents->manifolds;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m) {
        btPersistentManifold* manifold = manifolds[m];
        if (manifold->getNumContacts() == 0) continue;
        const bool swapped = manifold->getBody0() != pair.m_pProxy0->m_clientObject;
        const btManifoldPoint& point = manifold->getContactPoint(0);
        uint32_t i0 = ShapeIndexOfPoint(manifold->getBody0(), point.m_partId0);
        uint32_t i1 = ShapeIndexOfPoint(manifold->getBody1(), point.m_partId1);
        if (swapped) std::swap(i0, i1);
        const ShapePairState* state = r.State(i0, i1);
        const bool solved = state != nullptr && state->kind == kPairContact && (state->pairFlags & PairFlag::eSOLVE_CONTACT);
        if (!solved) manifold->setContactProcessingThreshold(kUnsolvedThreshold);
    }
}

// ---- stepping ------------------------------------------------------------------------------------------

bool PhysicsScene::simulate(float elapsedTime, PhysicsBaseTask* completionTask, void*, uint32_t, bool) {
    ReportLockMisuse(true, "simulate");
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "simulate: the step length must be positive and finite");
        return false;
    }
    SCore& core = *m_pCore;
    if (core.state.load(std::memory_order_acquire) != kIdle) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION, "simulate: the previous step's results were not fetched");
        return false;
    }
    core.elapsedTime = elapsedTime;
    core.completion = completionTask;
    if (completionTask != nullptr) completionTask->addReference();
    m_pEvents->stepTransforms.resize(0);
    core.state.store(kPending, std::memory_order_release);
    core.references.fetch_add(1, std::memory_order_acq_rel);
    m_pTaskManager->getCpuDispatcher()->submitTask(core.task);
    return true;
}

bool PhysicsScene::checkResults(bool block) {
    SCore& core = *m_pCore;
    for (;;) {
        const int32_t state = core.state.load(std::memory_order_acquire);
        if (state == kDone) return true;
        if (state == kIdle || !block) return false;
        std::this_thread::yield();
    }
}

bool PhysicsScene::fetchResults(bool block, uint32_t* errorState) {
    ReportLockMisuse(true, "fetchResults");
    if (errorState != nullptr) *errorState = 0;
    SCore& core = *m_pCore;
    int32_t state = core.state.load(std::memory_order_acquire);
    if (state == kIdle) return false;
    if (state == kPending) {
        if (!block) return false;
        // Not started yet: run it here (this thread holds the write lock the step needs).
        core.RunPendingStep();
        state = core.state.load(std::memory_order_acquire);
    }
    while (state == kRunning) {
        // Only a thread that does not hold the lock can see a running step; wait for it.
        if (!block) return false;
        std::this_thread::yield();
        state = core.state.load(std::memory_order_acquire);
    }
    if (state != kDone) return false;
    m_pEvents->activeTransforms.resize(0);
    m_pEvents->activeTransforms.copyFromArray(m_pEvents->stepTransforms);
    core.state.store(kIdle, std::memory_order_release);
    DeliverEvents();
    return true;
}

const ActiveTransform* PhysicsScene::getActiveTransforms(uint32_t& count, uint32_t) {
    ReportLockMisuse(false, "getActiveTransforms");
    btAlignedObjectArray<ActiveTransform>& transforms = m_pEvents->activeTransforms;
    // Actors removed since the step are left out.
    int kept = 0;
    for (int i = 0; i < transforms.size(); ++i) {
        if (transforms[i].actor != nullptr && transforms[i].actor->getScene() == this) transforms[kept++] = transforms[i];
    }
    transforms.resize(kept);
    count = uint32_t(kept);
    return kept != 0 ? &transforms[0] : nullptr;
}

void PhysicsScene::RunStep(float elapsedTime) {
    ++m_nStepCount;
    // Kinematic bodies move to their targets over the step: the library takes their velocity from
    // the move.
    for (uint32_t i = 0; i < m_nDynamicCount; ++i) {
        RigidDynamic* body = m_apDynamics[i];
        Transform target;
        if (body->getKinematicTarget(target)) {
            body->GetBody()->setWorldTransform(ToBt(target * body->getCMassLocalPose()));
            body->GetBody()->activate(true);
        }
    }
    m_pWorld->stepSimulation(elapsedTime, 0, elapsedTime);
    for (uint32_t i = 0; i < m_nDynamicCount; ++i) m_apDynamics[i]->ConsumeKinematicTarget();
}

void PhysicsScene::BeforeSolve(float timeStep) {
    // Damping the way the kit defines it, and the solver's iteration count.
    constexpr uint32_t kLeastSolverPasses = 10;
    uint32_t iterations = 1;
    for (uint32_t i = 0; i < m_nDynamicCount; ++i) {
        RigidDynamic* actor = m_apDynamics[i];
        btRigidBody* body = actor->GetBody();
        if (!body->isActive() || body->isKinematicObject()) continue;
        uint32_t position, velocity;
        actor->getSolverIterationCounts(position, velocity);
        iterations = std::max(iterations, position);
        if (actor->getLinearDamping() > 0.0f) {
            body->setLinearVelocity(body->getLinearVelocity() * (1.0f / (1.0f + actor->getLinearDamping() * timeStep)));
        }
        if (actor->getAngularDamping() > 0.0f) {
            body->setAngularVelocity(body->getAngularVelocity() * (1.0f / (1.0f + actor->getAngularDamping() * timeStep)));
        }
    }
    // The library's sequential passes settle contacts more slowly than the counts assume: it runs
    // at least its own default number of passes.
    m_pWorld->getSolverInfo().m_numIterations = int(std::max(iterations, kLeastSolverPasses));
}

void PhysicsScene::AfterSolve(float) {
    SEvents& e = *m_pEvents;
    // The touches of the pairs the step visited, while the pairs still lie where the visit saw
    // them (new bounds below may add pairs, which moves the library's pair array).
    for (PairRecord* r = m_pReportList; r != nullptr; r = r->reportNext) {
        if (r->visitStep == m_nStepCount && r->pair != nullptr) UpdateReportedPair(*r);
    }
    // Bounds follow the new poses, for queries between steps.
    m_pWorld->updateAabbs();
    for (uint32_t i = 0; i < m_nDynamicCount; ++i) {
        RigidDynamic* actor = m_apDynamics[i];
        btRigidBody* body = actor->GetBody();
        const int activation = body->getActivationState();
        if (activation == DISABLE_SIMULATION) continue;
        const bool asleep = activation == ISLAND_SLEEPING;
        if (!asleep && !body->isKinematicObject()) {
            const btScalar w = body->getAngularVelocity().length();
            if (w > actor->getMaxAngularVelocity()) body->setAngularVelocity(body->getAngularVelocity() * (actor->getMaxAngularVelocity() / w));
        }
        const bool changed = asleep != actor->m_bReportedAsleep;
        if (!asleep || changed) {
            ActiveTransform t;
            t.actor = actor;
            t.userData = actor->userData;
            t.actor2World = actor->getGlobalPose();
            e.stepTransforms.push_back(t);
        }
        if (changed) {
            actor->m_bReportedAsleep = asleep;
            if (actor->getActorFlags() & ActorFlag::eSEND_SLEEP_NOTIFIES) (asleep ? e.slept : e.woken).push_back(actor);
        }
    }
}

void PhysicsScene::UpdateReportedPair(PairRecord& r) {
    SEvents& e = *m_pEvents;
    btBroadphasePair& pair = *r.pair;
    r.pair = nullptr;
    btAlignedObjectArray<btPersistentManifold*>& manifolds = e.manifolds;
    manifolds.resize(0);
    if (pair.m_algorithm != nullptr) pair.m_algorithm->getAllContactManifolds(manifolds);
    // Per shape pair: touching now, and the manifold holding its points.
    struct SNow {
        uint32_t index;
        btPersistentManifold* manifold;
        bool swapped;
    };
    SNow touchingNow[16];
    uint32_t touchingCount = 0;
    for (int m = 0; m < manifolds.size(); ++m) {
        btPersistentManifold* manifold = manifolds[m];
        if (manifold->getNumContacts() == 0) continue;
        const bool swapped = manifold->getBody0() != pair.m_pProxy0->m_clientObject;
        const btManifoldPoint& first = manifold->getContactPoint(0);
        uint32_t i0 = ShapeIndexOfPoint(manifold->getBody0(), first.m_partId0);
        uint32_t i1 = ShapeIndexOfPoint(manifold->getBody1(), first.m_partId1);
        if (swapped) std::swap(i0, i1);
        ShapePairState* state = r.State(i0, i1);
        if (state == nullptr || state->kind == kPairDead) continue;
        // A trigger touches while the shapes overlap; a contact pair while it has contacts.
        bool touching = state->kind == kPairContact;
        if (state->kind == kPairTrigger) {
            for (int p = 0; p < manifold->getNumContacts() && !touching; ++p) touching = manifold->getContactPoint(p).getDistance() < 0.0f;
        }
        if (touching && touchingCount < 16) touchingNow[touchingCount++] = {i0 * r.shapeCount[1] + i1, manifold, swapped};
    }
    int header = -1;
    for (uint32_t i = 0; i < r.stateCount; ++i) {
        ShapePairState& s = r.states[i];
        if (s.kind == kPairDead) continue;
        const SNow* now = nullptr;
        for (uint32_t k = 0; k < touchingCount; ++k) {
            if (touchingNow[k].index == i) now = &touchingNow[k];
        }
        const bool was = s.touching != 0;
        const bool is = now != nullptr;
        s.touching = is ? 1 : 0;
        const uint32_t i0 = i / r.shapeCount[1], i1 = i % r.shapeCount[1];
        PhysicsShape* shape0 = r.actors[0]->getShape(i0);
        PhysicsShape* shape1 = r.actors[1]->getShape(i1);
        if (s.kind == kPairTrigger) {
            if (was == is) continue;
            const uint16_t status = is ? PairFlag::eNOTIFY_TOUCH_FOUND : PairFlag::eNOTIFY_TOUCH_LOST;
            if (!(s.pairFlags & status)) continue;
            const bool trigger0 = shape0->getFlags() & ShapeFlag::eTRIGGER_SHAPE;
            TriggerPair t;
            t.triggerShape = trigger0 ? shape0 : shape1;
            t.triggerActor = r.actors[trigger0 ? 0 : 1];
            t.otherShape = trigger0 ? shape1 : shape0;
            t.otherActor = r.actors[trigger0 ? 1 : 0];
            t.status = status;
            e.triggers.push_back(t);
            continue;
        }
        uint16_t events = 0;
        if (is && !was) events = PairFlag::eNOTIFY_TOUCH_FOUND;
        else if (is && was) events = PairFlag::eNOTIFY_TOUCH_PERSISTS;
        else if (!is && was) events = PairFlag::eNOTIFY_TOUCH_LOST;
        events &= s.pairFlags;
        if (events == 0) continue;
        if (header < 0) {
            SEvents::SHeader h;
            h.header.actors[0] = r.actors[0];
            h.header.actors[1] = r.actors[1];
            h.firstPair = uint32_t(e.pairs.size());
            h.pairCount = 0;
            e.headers.push_back(h);
            header = e.headers.size() - 1;
        }
        SEvents::SPair p;
        p.pair.shapes[0] = shape0;
        p.pair.shapes[1] = shape1;
        p.pair.events = events;
        p.firstPoint = uint32_t(e.points.size());
        if (now != nullptr && (s.pairFlags & PairFlag::eNOTIFY_CONTACT_POINTS)) {
            btPersistentManifold* manifold = now->manifold;
            for (int k = 0; k < manifold->getNumContacts(); ++k) {
                const btManifoldPoint& mp = manifold->getContactPoint(k);
                ContactPairPoint point;
                // The library's normal points from its second body to its first.
                const Vec3 normal = FromBt(mp.m_normalWorldOnB);
                point.normal = now->swapped ? -normal : normal;
                point.position = FromBt(now->swapped ? mp.getPositionWorldOnA() : mp.getPositionWorldOnB());
                point.separation = mp.getDistance();
                point.internalFaceIndex0 = uint32_t(now->swapped ? mp.m_index1 : mp.m_index0);
                point.internalFaceIndex1 = uint32_t(now->swapped ? mp.m_index0 : mp.m_index1);
                point.impulse = point.normal * mp.getAppliedImpulse();
                e.points.push_back(point);
            }
            p.pair.contactCount = uint16_t(manifold->getNumContacts());
        }
        e.pairs.push_back(p);
        ++e.headers[header].pairCount;
    }
}

void PhysicsScene::DeliverEvents() {
    SEvents& e = *m_pEvents;
    SimulationEventCallback* callback = m_pEventCallback;
    if (callback != nullptr) {
        auto compact = [](btAlignedObjectArray<RigidActor*>& list) {
            int kept = 0;
            for (int i = 0; i < list.size(); ++i) {
                if (list[i] != nullptr) list[kept++] = list[i];
            }
            list.resize(kept);
        };
        compact(e.woken);
        compact(e.slept);
        if (e.woken.size() != 0) callback->onWake(&e.woken[0], uint32_t(e.woken.size()));
        if (e.slept.size() != 0) callback->onSleep(&e.slept[0], uint32_t(e.slept.size()));
        for (int h = 0; h < e.headers.size(); ++h) {
            const SEvents::SHeader& header = e.headers[h];
            e.deliveredPairs.resize(0);
            for (uint32_t i = 0; i < header.pairCount; ++i) {
                ContactPair pair = e.pairs[int(header.firstPair + i)].pair;
                pair.contactPoints = pair.contactCount != 0 ? &e.points[int(e.pairs[int(header.firstPair + i)].firstPoint)] : nullptr;
                e.deliveredPairs.push_back(pair);
            }
            if (header.pairCount != 0) callback->onContact(header.header, &e.deliveredPairs[0], header.pairCount);
        }
        if (e.triggers.size() != 0) callback->onTrigger(&e.triggers[0], uint32_t(e.triggers.size()));
    }
    ClearEvents();
}

void PhysicsScene::ClearEvents() {
    SEvents& e = *m_pEvents;
    e.headers.resize(0);
    e.pairs.resize(0);
    e.points.resize(0);
    e.triggers.resize(0);
    e.woken.resize(0);
    e.slept.resize(0);
}

// ---- queries -----------------------------------------------------------------------------------------

namespace {

bool WordsPass(const FilterData& query, const FilterData& shape) {
    if ((query.word0 | query.word1 | query.word2 | query.word3) == 0) return true;
    return ((query.word0 & shape.word0) | (query.word1 & shape.word1) | (query.word2 & shape.word2) |
            (query.word3 & shape.word3)) != 0;
}

struct SRayCollector final : public btBroadphaseRayCallback {
    const PhysicsScene* scene;
    Vec3 origin, direction;
    float distance;
    uint16_t hitFlags;
    const QueryFilterData* filter;
    QueryFilterCallback* callback;
    bool wantTouches;
    bool done = false;
    bool hasBlock = false;
    RaycastHit block;
    btAlignedObjectArray<RaycastHit> touches;

    bool process(const btBroadphaseProxy* proxy) override {
        if (done) return false;
        RigidActor* actor = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (actor == nullptr || actor->getScene() != scene) return true;
        const uint16_t kindFlag = actor->isDynamic() ? QueryFlag::eDYNAMIC : QueryFlag::eSTATIC;
        if (!(filter->flags & kindFlag)) return true;
        const Transform pose = actor->getGlobalPose();
        for (uint32_t i = 0; i < actor->getNbShapes() && !done; ++i) {
            PhysicsShape* shape = actor->getShape(i);
            if (!(shape->getFlags() & ShapeFlag::eSCENE_QUERY_SHAPE)) continue;
            if (!WordsPass(filter->data, shape->getQueryFilterData())) continue;
            uint8_t type = wantTouches ? QueryHitType::eTOUCH : QueryHitType::eBLOCK;
            uint16_t flags = hitFlags;
            if ((filter->flags & QueryFlag::ePREFILTER) && callback != nullptr) {
                type = callback->preFilter(filter->data, shape, actor, flags);
                if (type == QueryHitType::eNONE) continue;
            }
            if (filter->flags & QueryFlag::eNO_BLOCK) type = QueryHitType::eTOUCH;
            if (filter->flags & QueryFlag::eANY_HIT) type = QueryHitType::eBLOCK;
            const float limit = hasBlock ? block.distance : distance;
            RaycastHit hit;
            if (GeometryQuery::raycast(origin, direction, shape->getGeometry(), pose * shape->getLocalPose(), limit,
                                       flags, 1, &hit) == 0) {
                continue;
            }
            hit.actor = actor;
            hit.shape = shape;
            if ((filter->flags & QueryFlag::ePOSTFILTER) && callback != nullptr) {
                type = callback->postFilter(filter->data, hit);
                if (type == QueryHitType::eNONE) continue;
                if (filter->flags & QueryFlag::eNO_BLOCK) type = QueryHitType::eTOUCH;
            }
            if (type == QueryHitType::eBLOCK) {
                if (!hasBlock || hit.distance < block.distance) {
                    block = hit;
                    hasBlock = true;
                }
                if (filter->flags & QueryFlag::eANY_HIT) done = true;
            } else {
                touches.push_back(hit);
            }
        }
        return true;
    }
};

} // namespace

bool PhysicsScene::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastBuffer& hits,
                           uint16_t hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filterCallback) const {
    ReportLockMisuse(false, "raycast");
    hits.hasBlock = false;
    hits.nbTouches = 0;
    if (!origin.isFinite() || !unitDirection.isFinite() || std::fabs(unitDirection.magnitude() - 1.0f) > 1e-3f ||
        !(distance >= 0.0f) || !std::isfinite(distance)) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "raycast: needs a finite origin, a unit direction and a finite distance");
        return false;
    }
    SRayCollector collector;
    collector.scene = this;
    collector.origin = origin;
    collector.direction = unitDirection;
    collector.distance = distance;
    collector.hitFlags = hitFlags;
    collector.filter = &filterData;
    collector.callback = filterCallback;
    collector.wantTouches = hits.maxNbTouches != 0 && hits.touches != nullptr;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + unitDirection * distance);
    const btVector3 direction = ToBt(unitDirection);
    for (int i = 0; i < 3; ++i) {
        collector.m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
        collector.m_signs[i] = collector.m_rayDirectionInverse[i] < 0.0f;
    }
    collector.m_lambda_max = direction.dot(to - from);
    m_pBroadphase->rayTest(from, to, collector);
    if (collector.hasBlock) {
        hits.block = collector.block;
        hits.hasBlock = true;
    }
    if (collector.wantTouches) {
        btAlignedObjectArray<RaycastHit>& touches = collector.touches;
        int kept = 0;
        for (int i = 0; i < touches.size(); ++i) {
            if (!collector.hasBlock || touches[i].distance <= collector.block.distance) touches[kept++] = touches[i];
        }
        touches.resize(kept);
        if (kept > 1) std::sort(&touches[0], &touches[0] + kept, [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        const uint32_t n = std::min<uint32_t>(uint32_t(kept), hits.maxNbTouches);
        for (uint32_t i = 0; i < n; ++i) hits.touches[i] = touches[int(i)];
        hits.nbTouches = n;
    }
    return hits.hasAnyHits();
}

} // namespace platform
