#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"

#include "application/services/ProcessorRecords.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsMaterial.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/physics/IDynamicPhysics.h"
#include "runtime/physics/ITriggerPhysics.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/physics_physx/ZErrorReport.h"
#include "runtime/physics_physx/ZPhysicsAllocator.h"
#include "runtime/physics_physx/_internal/collisionfilters.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

using namespace platform;

ZPhysicsManager* g_pPhysicsManager = nullptr;

namespace {
const SInterfaceTableEntry kInterfaces[] = {
    {TypeOf<ZPhysicsManager>(), 0},
    {TypeOf<IPhysicsManager>(), 0},
    {nullptr, 0},
};

constexpr int32_t kPhysicsJobQueue = 9;

IPhysicsUserDataAccessor* AccessorOf(const RigidActor* actor) {
    return actor != nullptr ? static_cast<IPhysicsUserDataAccessor*>(actor->userData) : nullptr;
}
} // namespace

// ---- the CPU dispatcher -------------------------------------------------------------------------------

void C2CpuDispatcher::submitTask(PhysicsBaseTask& task) {
    PhysicsBaseTask* pointer = &task;
    m_nInFlight.fetch_add(1, std::memory_order_acq_rel);
    JqAdd(
        [this, pointer] {
            pointer->run();
            pointer->release();
            // The last touch of anything of the manager's.
            m_nInFlight.fetch_sub(1, std::memory_order_acq_rel);
        },
        kPhysicsJobQueue, 1, 1, kJqJobDetached);
}

uint32_t C2CpuDispatcher::getWorkerCount() const { return uint32_t(JqGetNumWorkers()); }

// ---- construction -----------------------------------------------------------------------------------

ZPhysicsManager::ZPhysicsManager() {
    m_pNormalStepTask = NewObject<ZPhysXNormalStepTask>(&m_StepContext);
    m_pLastStepTask = NewObject<ZPhysXLastStepTask>(&m_StepContext);
    CreatePhysics();
    CreateScene();
    ResetState();
}

ZPhysicsManager::~ZPhysicsManager() {
    if (IsStepRunning()) FinishStep();
    ReleaseScene();
    ReleasePhysics();
    DeleteObject(m_pAllocator);
    m_pAllocator = nullptr;
    DeleteObject(m_pNormalStepTask);
    DeleteObject(m_pLastStepTask);
    m_aSleepEvents.Clear();
    m_aObjectsToRemove.Clear();
    m_aActiveTransforms.Clear();
}

void* ZPhysicsManager::QueryInterface(TypeID type) { return QueryInterfaceTable(this, kInterfaces, type); }

void ZPhysicsManager::OnActivation(int32_t value) {
    if (value != 0) return;
    if (m_pScene != nullptr && IsStepRunning()) FinishStep();
    FlushDeferredReleases();
}

void ZPhysicsManager::CreatePhysics() {
    if (g_pErrorReport == nullptr) g_pErrorReport = NewObject<ZErrorReport>();
    // The entity side of physics must be loaded before the kit starts.
    if (ZModuleManager* modules = GetModuleManager(); modules != nullptr && modules->GetApplication() != nullptr) {
        modules->GetModule("Runtime.Physics"_zs);
    }
    if (m_pAllocator == nullptr) m_pAllocator = NewObject<ZPhysicsAllocator>();
    if (m_pFoundation == nullptr) {
        m_pFoundation = CreatePhysicsFoundation(kFoundationVersion, *m_pAllocator, *g_pErrorReport);
        if (m_pFoundation == nullptr) return;
    }
    if (m_pPhysics == nullptr) {
        m_pPhysics = platform::CreatePhysics(kPhysicsVersion, *m_pFoundation, TolerancesScale(), false, nullptr);
        if (m_pPhysics == nullptr) return;
    }
    if (m_pCpuDispatcher == nullptr) m_pCpuDispatcher = NewObject<C2CpuDispatcher>();
}

void ZPhysicsManager::ReleasePhysics() {
    if (m_pPhysics != nullptr) m_pPhysics->release();
    m_pPhysics = nullptr;
    DeleteObject(m_pCpuDispatcher);
    m_pCpuDispatcher = nullptr;
    if (m_pFoundation != nullptr) m_pFoundation->release();
    m_pFoundation = nullptr;
    DeleteObject(g_pErrorReport);
    g_pErrorReport = nullptr;
}

void ZPhysicsManager::CreateScene() {
    if (m_pPhysics == nullptr || m_pCpuDispatcher == nullptr) return;
    SceneDesc desc{TolerancesScale()};
    desc.gravity = Vec3(m_vGravity.x, m_vGravity.y, m_vGravity.z);
    desc.simulationEventCallback = this;
    desc.filterShader = CollisionFilterShader;
    desc.filterCallback = this;
    // A processor with two classes of cores takes broad-phase type 3 with its three switches set;
    // otherwise multi-box pruning; both with 64 regions.
    const SProcessorTopology* topology = GetProcessorTopology();
    if (topology != nullptr && topology->m_bHybrid) {
        desc.broadPhaseType = BroadPhaseType::eHYBRID;
        desc.broadPhaseSwitches[0] = desc.broadPhaseSwitches[1] = desc.broadPhaseSwitches[2] = 1;
    } else {
        desc.broadPhaseType = BroadPhaseType::eMBP;
    }
    desc.broadPhaseRegions = 64;
    desc.limits = SceneLimits{10000, 5000, 10000, 1000, 0, 100};
    desc.flags = SceneFlag::eENABLE_ACTIVETRANSFORMS | SceneFlag::eENABLE_CCD | SceneFlag::eADAPTIVE_FORCE |
                 SceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS | SceneFlag::eENABLE_KINEMATIC_PAIRS | SceneFlag::eENABLE_PCM |
                 SceneFlag::eREQUIRE_RW_LOCK;
    desc.cpuDispatcher = m_pCpuDispatcher;
    desc.staticStructure = PruningStructure::eSTATIC_AABB_TREE;
    desc.dynamicStructure = PruningStructure::eDYNAMIC_AABB_TREE;
    desc.dynamicTreeRebuildRateHint = 4;
    m_pScene = m_pPhysics->createScene(desc);
    if (m_pScene == nullptr) return;
    m_pScene->lockWrite(kSourceFile, __LINE__);
    m_pScene->setDynamicTreeRebuildRateHint(4);
    m_pScene->unlockWrite();
    m_StepContext.m_pNormalTask = m_pNormalStepTask;
    m_StepContext.m_pLastTask = m_pLastStepTask;
    m_pNormalStepTask->setTaskManagerAndCount(m_pScene->getTaskManager(), nullptr, 1);
    m_pLastStepTask->setTaskManagerAndCount(m_pScene->getTaskManager(), nullptr, 1);
}

void ZPhysicsManager::ReleaseScene() {
    FlushDeferredReleases();
    if (m_pScene == nullptr) return;
    {
        m_pScene->lockRead(kSourceFile, __LINE__);
        // The table lets go of its materials; objects still using one hold a reference of their own.
        for (SSharedMaterial& entry : m_aMaterials) entry.m_pMaterial->release();
        m_aMaterials.Clear();
        m_pScene->unlockRead();
    }
    m_pScene->release();
    m_pScene = nullptr;
}

void ZPhysicsManager::ResetState() {
    ResetStepClock();
    m_aMovedObjects.Clear();
    SetGravity(float4(0.0f, 0.0f, -15.0f, 0.0f));
    SetStepsPerSecond(60);
    for (int32_t& count : m_nConstraintCount) count = 0;
    for (int32_t& count : m_nPhysicsSystemCount) count = 0;
    m_nUserValueB = 0;
}

void ZPhysicsManager::DestroyScene(bool releasePhysics) {
    if (IsStepRunning()) FinishStep();
    if (g_pCollisionManager != nullptr) {
        g_pCollisionManager->Clear();
        g_pCollisionManager->Shutdown();
    }
    ReleaseScene();
    if (releasePhysics) {
        if (ZResourceManager* resources = GetResourceManager()) resources->ProcessDeferredReleases(0);
        ReleasePhysics();
    }
}

void ZPhysicsManager::RecreateScene() {
    if (m_pPhysics == nullptr) CreatePhysics();
    CreateScene();
    if (g_pCollisionManager != nullptr) g_pCollisionManager->Initialise();
    ResetState();
}

// ---- settings and locks -----------------------------------------------------------------------------

int32_t ZPhysicsManager::ResetStepClock() {
    m_StepInfo = SPhysicsStepInfo();
    return 0;
}

void ZPhysicsManager::LockWrite(const char* fileName, uint32_t line) {
    if (m_pScene != nullptr) m_pScene->lockWrite(fileName, line);
}
void ZPhysicsManager::UnlockWrite() {
    if (m_pScene != nullptr) m_pScene->unlockWrite();
}
void ZPhysicsManager::LockRead(const char* fileName, uint32_t line) {
    if (m_pScene != nullptr) m_pScene->lockRead(fileName, line);
}
void ZPhysicsManager::UnlockRead() {
    if (m_pScene != nullptr) m_pScene->unlockRead();
}

void ZPhysicsManager::SetCCDEnabled(bool enabled) {
    if (m_pScene == nullptr) return;
    m_pScene->lockWrite(kSourceFile, __LINE__);
    m_pScene->setFlag(SceneFlag::eENABLE_CCD, enabled);
    m_pScene->unlockWrite();
}

void ZPhysicsManager::SetGravity(const float4& gravity) {
    m_vGravity = gravity;
    if (m_pScene == nullptr) return;
    m_pScene->lockWrite(kSourceFile, __LINE__);
    m_pScene->setGravity(Vec3(gravity.x, gravity.y, gravity.z));
    m_pScene->unlockWrite();
}

// ---- events and pair filtering ----------------------------------------------------------------------

void ZPhysicsManager::SleepRecords(RigidActor** actors, uint32_t count, bool asleep) {
    for (uint32_t i = 0; i < count; ++i) {
        IPhysicsUserDataAccessor* accessor = AccessorOf(actors[i]);
        ZPhysicsObject* object = accessor != nullptr ? accessor->GetPhysicsObject() : nullptr;
        if (object == nullptr) continue;
        SSleepRecord* record = m_aSleepEvents.EmplaceBack();
        ZPhysicsObjectWeakRef::Assign(record->m_Object, object);
        record->m_bAsleep = asleep;
    }
}

void ZPhysicsManager::onWake(RigidActor** actors, uint32_t count) { SleepRecords(actors, count, false); }
void ZPhysicsManager::onSleep(RigidActor** actors, uint32_t count) { SleepRecords(actors, count, true); }

void ZPhysicsManager::onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) {
    if (g_pCollisionManager != nullptr) g_pCollisionManager->OnContactReport(header, pairs, count);
}

void ZPhysicsManager::onTrigger(TriggerPair* pairs, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const TriggerPair& pair = pairs[i];
        if (pair.flags & (TriggerPairFlag::eREMOVED_SHAPE_TRIGGER | TriggerPairFlag::eREMOVED_SHAPE_OTHER)) continue;
        STriggerRecord record;
        if (IPhysicsUserDataAccessor* accessor = AccessorOf(pair.triggerActor)) accessor->GetEntityRef(record.m_TriggerEntity);
        record.m_pTrigger = record.m_TriggerEntity.QueryInterface<ITriggerPhysics>();
        if (IPhysicsUserDataAccessor* accessor = AccessorOf(pair.otherActor)) accessor->GetEntityRef(record.m_OtherEntity);
        record.m_bLeft = pair.status == PairFlag::eNOTIFY_TOUCH_LOST;
        m_aTriggerEvents.PushBack(record);
    }
}

uint16_t ZPhysicsManager::pairFound(uint32_t, uint32_t, FilterData, const RigidActor* actor0, const PhysicsShape*,
                                    uint32_t, FilterData, const RigidActor* actor1, const PhysicsShape*, uint16_t&) {
    IPhysicsUserDataAccessor* accessor0 = AccessorOf(actor0);
    IPhysicsUserDataAccessor* accessor1 = AccessorOf(actor1);
    ZPhysicsObject* a = accessor0 != nullptr ? accessor0->GetPhysicsObject() : nullptr;
    ZPhysicsObject* b = accessor1 != nullptr ? accessor1->GetPhysicsObject() : nullptr;
    if (a != nullptr && b != nullptr && !a->IsIgnoring(b)) return FilterFlag::eDEFAULT;
    return FilterFlag::eKILL;
}

void ZPhysicsManager::DispatchSimulationEvents() {
    for (SSleepRecord& record : m_aSleepEvents) {
        auto* object = static_cast<ZPhysicsObject*>(record.m_Object.Get());
        if (object == nullptr) continue;
        {
            ZScenePhysicsReadLock lock(kSourceFile, __LINE__);
            object->SetMarkedAsleep(object->GetDynamicActor() != nullptr ? record.m_bAsleep : true);
        }
        if (IDynamicPhysics* owner = object->GetDynamicPhysics()) {
            if (record.m_bAsleep) owner->OnPhysicsSleep();
            else owner->OnPhysicsWake();
        }
    }
    m_aSleepEvents.Clear();
    for (uint32_t i = 0; i < m_aTriggerEvents.Size(); ++i) {
        const STriggerRecord record = m_aTriggerEvents[i];
        if (record.m_pTrigger == nullptr) continue;
        if (record.m_bLeft) record.m_pTrigger->OnTriggerLeave(record.m_OtherEntity);
        else record.m_pTrigger->OnTriggerEnter(record.m_OtherEntity);
    }
    m_aTriggerEvents.Clear();
}
