#pragma once
// ZPhysicsManager: the one object through which the engine owns the physics kit. It makes the
// kit's foundation and factory and the one scene, holds gravity and the step settings, offers the
// scene's locks, steps the scene at a fixed rate on job queue 9 (physicsmanagerstepping.cpp), is
// the scene's event and pair-filter callback, and puts objects into and out of the scene with
// their shared materials and deferred releases (physicsmanagerobjects.cpp).
#include <atomic>
#include <cstdint>

#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsTask.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/entity/ZEntityRef.h"
#include "runtime/physics/ZPhysicsObjectWeakRef.h"
#include "runtime/physics_physx/IPhysicsManager.h"

namespace platform {
class Physics;
class PhysicsFoundation;
class PhysicsMaterial;
} // namespace platform

class ITriggerPhysics;
class ZPhysicsAllocator;
class ZPhysicsManager;
class ZPhysicsObject;

// The CPU dispatcher of the scene: every kit task becomes one detached job of queue 9 that runs
// the task and then releases it.
// Hands the scene's tasks to job queue 9 (each job runs the task, then releases it) and counts the
// jobs not yet through: a task may be re-armed or freed only once its job has let go of it.
class C2CpuDispatcher final : public platform::PhysicsCpuDispatcher {
public:
    void submitTask(platform::PhysicsBaseTask& task) override;
    uint32_t getWorkerCount() const override;
    bool IsIdle() const { return m_nInFlight.load(std::memory_order_acquire) == 0; }

private:
    std::atomic<int32_t> m_nInFlight{0};
};

class ZPhysXNormalStepTask;
class ZPhysXLastStepTask;
class ZPhysXStep;

// What the two step tasks share.
struct SPhysicsStepContext {
    platform::PhysicsScene* m_pScene = nullptr;
    float m_fStepLength = 0.0f;
    int32_t m_nRemaining = 0;
    ZPhysicsManager* m_pManager = nullptr;
    ZPhysXNormalStepTask* m_pNormalTask = nullptr;
    ZPhysXLastStepTask* m_pLastTask = nullptr;
};

class ZPhysXStep : public platform::PhysicsLightCpuTask {
public:
    explicit ZPhysXStep(SPhysicsStepContext* context) : m_pContext(context) {}

protected:
    SPhysicsStepContext* m_pContext;
};

// Fetches a sub-step's results and starts the next sub-step.
class ZPhysXNormalStepTask final : public ZPhysXStep {
public:
    using ZPhysXStep::ZPhysXStep;
    void run() override;
    const char* getName() const override { return "ZPhysXNormalStepTask"; }
};

// Fetches the last sub-step's results and ends the step.
class ZPhysXLastStepTask final : public ZPhysXStep {
public:
    using ZPhysXStep::ZPhysXStep;
    void run() override;
    const char* getName() const override { return "ZPhysXLastStepTask"; }
};

class ZPhysicsManager final : public IPhysicsManager,
                              public platform::SimulationEventCallback,
                              public platform::SimulationFilterCallback {
public:
    // Makes the kit and the scene (CreatePhysics, CreateScene, ResetState).
    ZPhysicsManager();
    ~ZPhysicsManager() override;
    ZPhysicsManager(const ZPhysicsManager&) = delete;
    ZPhysicsManager& operator=(const ZPhysicsManager&) = delete;

    // ---- IComponentInterface -------------------------------------------------------------------
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZPhysicsManager>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // ---- IPhysicsManager -----------------------------------------------------------------------
    void ComputeSteps(int64_t gameTimeTicks) override;
    void StartStep() override;
    void FinishStep() override;
    bool IsStepRunning() const override { return m_bStepRunning; }
    SPhysicsStepInfo* GetStepInfo() override { return &m_StepInfo; }
    void SetMaxSubSteps(uint32_t count) override { m_nMaxSubSteps = count; }
    uint32_t GetMaxSubSteps() const override { return m_nMaxSubSteps; }
    int32_t ResetStepClock() override;
    void LockWrite(const char* fileName, uint32_t line) override;
    void UnlockWrite() override;
    void LockRead(const char* fileName, uint32_t line) override;
    void UnlockRead() override;
    void SetCCDEnabled(bool enabled) override;
    void SyncMovedObjects() override;
    void FlushDeferredReleases() override;
    void ClearMovedObjects() override { m_aMovedObjects.Clear(); }
    float GetTimeStep() const override { return m_nStepsPerSecond != 0 ? 1.0f / float(m_nStepsPerSecond) : 1.0f / 60.0f; }
    bool HasPreStepListener(const PhysicsStepListener& listener) const override { return m_evPreStep.HasListener(listener); }
    void AddPreStepListener(const PhysicsStepListener& listener) override { m_evPreStep.AddListener(listener); }
    void RemovePreStepListener(const PhysicsStepListener& listener) override { m_evPreStep.RemoveListener(listener); }
    void AddPostStepListener(const PhysicsStepListener& listener) override { m_evPostStep.AddListener(listener); }
    void RemovePostStepListener(const PhysicsStepListener& listener) override { m_evPostStep.RemoveListener(listener); }
    void SetGravity(const float4& gravity) override;
    const float4* GetGravity() const override { return &m_vGravity; }
    void SetStepsPerSecond(uint16_t steps) override { m_nStepsPerSecond = steps; }
    uint16_t GetStepsPerSecond() const override { return m_nStepsPerSecond; }
    IPhysicsObject* CreatePhysicsObject(ZCollisionShape* shape, const SMatrix43& world, float density, ZEntityRef& owner,
                                        uint32_t kind) override;
    bool AddObject(IPhysicsObject* object, IPhysicsAggregate* aggregate) override;
    void RemoveObject(IPhysicsObject* object) override;
    void ReleaseObject(IPhysicsObject* object) override;
    IPhysicsAggregate* CreateAggregate(uint32_t maxActors, bool selfCollision) override;
    bool AddAggregate(IPhysicsAggregate* aggregate) override;
    void RemoveAggregate(IPhysicsAggregate* aggregate) override;
    void ReleaseAggregate(IPhysicsAggregate* aggregate) override;
    void ReleasePhysicsSystem(ZPhysicsSystemBase* system) override;
    void SetUserValueA(int32_t value) override { m_nUserValueA = value; }
    bool ReservedQuery() override { return false; }
    void ReservedOperation() override {}
    void SetUserValueB(int32_t value) override { m_nUserValueB = value; }
    void DestroyScene(bool releasePhysics) override;
    void RecreateScene() override;

    // ---- the kit's event and filter callbacks --------------------------------------------------
    void onConstraintBreak(platform::ConstraintInfo*, uint32_t) override {}
    void onWake(platform::RigidActor** actors, uint32_t count) override;
    void onSleep(platform::RigidActor** actors, uint32_t count) override;
    void onContact(const platform::ContactPairHeader& header, const platform::ContactPair* pairs, uint32_t count) override;
    void onTrigger(platform::TriggerPair* pairs, uint32_t count) override;
    void onAdvance(const platform::RigidBody* const*, const platform::Transform*, uint32_t) override {}
    uint16_t pairFound(uint32_t pairId, uint32_t attributes0, platform::FilterData filterData0,
                       const platform::RigidActor* actor0, const platform::PhysicsShape* shape0, uint32_t attributes1,
                       platform::FilterData filterData1, const platform::RigidActor* actor1,
                       const platform::PhysicsShape* shape1, uint16_t& pairFlags) override;
    void pairLost(uint32_t, uint32_t, platform::FilterData, uint32_t, platform::FilterData, bool) override {}
    bool statusChange(uint32_t&, uint16_t&, uint16_t&) override { return false; }

    // ---- members of the backend ------------------------------------------------------------------
    // The activation manager's call (priority 0): a deactivation (0) finishes a running step and
    // flushes the deferred releases; other values do nothing.
    void OnActivation(int32_t value);
    void CreatePhysics();
    void ReleasePhysics();
    void CreateScene();
    void ReleaseScene();
    void ResetState();
    void DispatchSimulationEvents();
    void CollectActiveTransforms();
    void ApplyActiveTransforms();
    void QueueObjectRemoval(ZPhysicsObject* object);
    // The shared-material table.
    platform::PhysicsMaterial* AcquireMaterial(float staticFriction, float dynamicFriction, float restitution,
                                               uint8_t combineMode);
    bool ReleaseMaterial(platform::PhysicsMaterial* material);
    uint32_t GetMaterialCount() const { return m_aMaterials.Size(); }
    int32_t GetMaterialUseCount(platform::PhysicsMaterial* material) const;
    // The step tasks' end: the step is done.
    void SetStepDone() { m_bStepDone.store(true, std::memory_order_release); }
    bool IsStepDone() const { return m_bStepDone.load(std::memory_order_acquire); }
    // Runs one ready job of the queues the physics steps use (physics first); false when none was
    // ready. Threads that wait for a step help with it this way and never sleep.
    static bool HelpWithStepJobs();
    // Helps until every job handed to the physics queue has run and let go of its task.
    void WaitForStepJobs();
    // Set by every kick of an asynchronous-ray group: the group takes over the gate.
    void SetGateHandedOver() { m_bGateHandedOver.store(true, std::memory_order_release); }
    // Removes the gate of the running step (the asynchronous-ray group that took it over does).
    void RemoveGate();

    // Whether the game loop plays (moved objects are handed to their owners only then). The game
    // loop installs the query; without one the game counts as playing.
    using PlayingQuery = bool (*)();
    static PlayingQuery SetPlayingQuery(PlayingQuery query);

    platform::PhysicsScene* GetScene() const { return m_pScene; }
    platform::Physics* GetPhysics() const { return m_pPhysics; }
    platform::PhysicsFoundation* GetFoundation() const { return m_pFoundation; }
    ZPhysicsAllocator* GetAllocator() const { return m_pAllocator; }
    const TArray<ZPhysicsObject*>& GetMovedObjects() const { return m_aMovedObjects; }
    uint32_t GetQueuedRemovalCount() const { return m_aObjectsToRemove.Size(); }
    uint32_t GetActiveTransformRecordCount() const { return m_aActiveTransforms.Size(); }
    bool IsReleasePending(ZPhysicsObject* object) const;
    int32_t GetConstraintCount(uint32_t kind) const { return m_nConstraintCount[kind % 3]; }
    int32_t GetPhysicsSystemCount(uint32_t kind) const { return m_nPhysicsSystemCount[kind % 3]; }
    uint32_t GetTriggerEventCount() const { return m_aTriggerEvents.Size(); }
    uint32_t GetSleepEventCount() const { return m_aSleepEvents.Size(); }

    static constexpr const char* kSourceFile = "runtime/physics_physx/_internal/physicsmanagerphysx";

    // Records of the step's results.
    struct SActiveTransformRecord {
        ZPhysicsObjectWeakRef m_Object;
        float m_aRotation[4];
        float m_aPosition[3];
    };
    struct STriggerRecord {
        ZEntityRef m_TriggerEntity;
        ITriggerPhysics* m_pTrigger = nullptr;
        ZEntityRef m_OtherEntity;
        bool m_bLeft = false;
    };
    struct SSleepRecord {
        ZPhysicsObjectWeakRef m_Object;
        bool m_bAsleep = false;
    };
    struct SReleaseSet {
        THashMap<ZPhysicsObject*, uint8_t> m_Objects;
        THashMap<ZPhysicsSystemBase*, uint8_t> m_Systems;
    };
    struct SSharedMaterial {
        int32_t m_nUseCount;
        platform::PhysicsMaterial* m_pMaterial;
    };

private:
    void DestroyReleaseSet(SReleaseSet& set);
    void DropObjectRecords(ZPhysicsObject* object);
    void SleepRecords(platform::RigidActor** actors, uint32_t count, bool asleep);

    float4 m_vGravity = float4(0.0f, 0.0f, -15.0f, 0.0f);
    uint16_t m_nStepsPerSecond = 60;
    platform::PhysicsFoundation* m_pFoundation = nullptr;
    platform::Physics* m_pPhysics = nullptr;
    ZPhysicsAllocator* m_pAllocator = nullptr;
    C2CpuDispatcher* m_pCpuDispatcher = nullptr;
    platform::PhysicsScene* m_pScene = nullptr;
    bool m_bStepRunning = false;
    ZEvent<void(uint32_t)> m_evPreStep;
    ZEvent<void(uint32_t)> m_evPostStep;
    std::atomic<bool> m_bTransformsPending{false};
    std::atomic<bool> m_bGateHandedOver{false};
    ZPhysXNormalStepTask* m_pNormalStepTask = nullptr;
    ZPhysXLastStepTask* m_pLastStepTask = nullptr;
    TArray<SActiveTransformRecord> m_aActiveTransforms;
    TArray<ZPhysicsObject*> m_aMovedObjects;
    SPhysicsStepInfo m_StepInfo;
    TArray<ZPhysicsObjectWeakRef> m_aObjectsToRemove;
    uint32_t m_nMaxSubSteps = 1;
    SReleaseSet m_aReleaseSets[2];
    SReleaseSet* m_pReleaseSetFilling = &m_aReleaseSets[0];
    SReleaseSet* m_pReleaseSetDue = &m_aReleaseSets[1];
    TArray<SSharedMaterial> m_aMaterials;
    std::atomic<bool> m_bStepDone{false};
    ZPhysXStep* m_pCurrentStepTask = nullptr;
    int32_t m_nUserValueA = 0;
    SPhysicsStepContext m_StepContext;
    TArray<STriggerRecord> m_aTriggerEvents;
    TArray<SSleepRecord> m_aSleepEvents;
    int32_t m_nConstraintCount[3] = {0, 0, 0};
    int32_t m_nPhysicsSystemCount[3] = {0, 0, 0};
    int32_t m_nUserValueB = 0;
};
