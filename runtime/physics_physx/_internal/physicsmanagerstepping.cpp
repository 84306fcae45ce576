// Stepping of the physics manager: the step clock, the chain of step tasks on job queue 9, and the
// hand-over of a step's results (poses, events, removals) on the main thread.
#include <atomic>
#include <cmath>

#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsScene.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/physics/IDynamicPhysics.h"
#include "runtime/physics/ZWindManager.h"
#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"
#include "runtime/render/ZParticleManagerWind.h"

using namespace platform;

namespace {

std::atomic<ZPhysicsManager::PlayingQuery> s_pPlayingQuery{nullptr};

IPhysicsUserDataAccessor* AccessorOf(const RigidActor* actor) {
    return actor != nullptr ? static_cast<IPhysicsUserDataAccessor*>(actor->userData) : nullptr;
}

bool IsFinite(float x) { return std::isfinite(x); }

} // namespace

ZPhysicsManager::PlayingQuery ZPhysicsManager::SetPlayingQuery(PlayingQuery query) {
    return s_pPlayingQuery.exchange(query, std::memory_order_acq_rel);
}

// ---- the step clock ---------------------------------------------------------------------------------

void ZPhysicsManager::ComputeSteps(int64_t gameTimeTicks) {
    SPhysicsStepInfo& info = m_StepInfo;
    const float dt = GetTimeStep();
    info.m_nSteps = 0;
    info.m_fStepTime = 0.0f;
    // Where the frame's time lies between the last two simulated poses.
    float f;
    if (info.m_fSimulationClock > info.m_fGameClock) {
        f = ((info.m_fGameClock - dt) - (info.m_fSimulationClock - float(info.m_nLastSteps) * dt)) / (float(info.m_nLastSteps) * dt);
    } else {
        float x = info.m_fGameClock - info.m_fSimulationClock;
        if (info.m_nLastSteps != 0) x = (float(info.m_nLastSteps - 1) * dt + x) / float(info.m_nLastSteps);
        f = x / dt;
    }
    if (std::isnan(f)) f = 1.0f;
    info.m_fInterpolation = std::fmax(0.0f, std::fmin(1.0f, f));
    info.m_fGameClock = float(gameTimeTicks) * (1.0f / 1048576.0f);
    const float behind = std::fmax(info.m_fGameClock - info.m_fSimulationClock, 0.0f);
    const float rate = 1.0f / dt;
    uint32_t n = uint32_t(std::floor(behind * rate));
    const uint32_t nearly = uint32_t(std::floor((behind + 0.000244140625f) * rate));
    // A frame that falls short of a whole step by less than 2^-12 s still takes the last step.
    if (nearly > n && nearly == m_nMaxSubSteps) n = nearly;
    if (n == 0) return;
    if (n > m_nMaxSubSteps) {
        info.m_nSteps = info.m_nLastSteps = m_nMaxSubSteps;
        info.m_fStepTime = float(m_nMaxSubSteps) * dt;
        info.m_fSimulationClock = info.m_fGameClock;
        return;
    }
    info.m_nSteps = info.m_nLastSteps = n;
    info.m_fStepTime = float(n) * dt;
    info.m_fSimulationClock += float(n) * dt;
}

// ---- starting a step --------------------------------------------------------------------------------

void ZPhysicsManager::StartStep() {
    m_evPreStep.Invoke(m_StepInfo.m_nSteps);
    const SWindDescription& wind = GetWindManager().GetCurrentWind();
    SetParticleManagerWind(wind.m_nCount, wind.m_afValues[0], wind.m_afValues[1], wind.m_afValues[2]);
    // Objects released two steps ago can no longer be seen by any step.
    DestroyReleaseSet(*m_pReleaseSetDue);
    std::swap(m_pReleaseSetDue, m_pReleaseSetFilling);

    m_StepContext.m_nRemaining = 0;
    m_StepContext.m_pManager = this;
    if (g_pCollisionManager != nullptr) g_pCollisionManager->AddAsyncRayParticipant(0);
    m_StepContext.m_nRemaining = int32_t(m_StepInfo.m_nSteps);
    m_bStepRunning = true;
    m_bGateHandedOver.store(false, std::memory_order_release);
    m_StepContext.m_fStepLength = GetTimeStep();
    m_StepContext.m_pScene = m_pScene;
    m_StepContext.m_pNormalTask = m_pNormalStepTask;
    m_StepContext.m_pLastTask = m_pLastStepTask;
    if (m_StepInfo.m_nSteps == 0 || m_pScene == nullptr) {
        m_pCurrentStepTask = nullptr;
        if (g_pCollisionManager != nullptr) g_pCollisionManager->AsyncRayParticipantDone(0);
        SetStepDone();
        return;
    }
    m_StepContext.m_nRemaining = int32_t(m_StepInfo.m_nSteps) - 1;
    m_pCurrentStepTask = m_StepContext.m_nRemaining == 0 ? static_cast<ZPhysXStep*>(m_pLastStepTask)
                                                         : static_cast<ZPhysXStep*>(m_pNormalStepTask);
    // The gate: one reference more than the armed count keeps the task from running until it is
    // removed (by FinishStep, or by the asynchronous-ray group that takes it over).
    while (m_pCurrentStepTask->getReference() < 1) m_pCurrentStepTask->addReference();
    m_pCurrentStepTask->addReference();
    m_pScene->lockWrite(kSourceFile, __LINE__);
    m_pScene->simulate(m_StepContext.m_fStepLength, m_pCurrentStepTask, nullptr, 0, true);
    m_pScene->unlockWrite();
    m_pCurrentStepTask->removeReference();
}

void ZPhysicsManager::RemoveGate() {
    if (m_pCurrentStepTask != nullptr) m_pCurrentStepTask->removeReference();
}

// ---- the step tasks ------------------------------------------------------------------------------------

void ZPhysXNormalStepTask::run() {
    SPhysicsStepContext& context = *m_pContext;
    PhysicsScene* scene = context.m_pScene;
    scene->lockWrite(ZPhysicsManager::kSourceFile, __LINE__);
    scene->fetchResults(false);
    context.m_pManager->CollectActiveTransforms();
    context.m_nRemaining -= 1;
    ZPhysXStep* next = context.m_nRemaining != 0 ? static_cast<ZPhysXStep*>(context.m_pNormalTask)
                                                 : static_cast<ZPhysXStep*>(context.m_pLastTask);
    if (next->getReference() == 0) next->addReference();
    scene->simulate(context.m_fStepLength, next, nullptr, 0, true);
    next->removeReference();
    scene->unlockWrite();
}

void ZPhysXLastStepTask::run() {
    SPhysicsStepContext& context = *m_pContext;
    PhysicsScene* scene = context.m_pScene;
    scene->lockWrite(ZPhysicsManager::kSourceFile, __LINE__);
    scene->fetchResults(false);
    context.m_pManager->CollectActiveTransforms();
    scene->unlockWrite();
    if (g_pCollisionManager != nullptr) g_pCollisionManager->AsyncRayParticipantDone(0);
    context.m_pManager->SetStepDone();
}

void ZPhysicsManager::CollectActiveTransforms() {
    uint32_t count = 0;
    const ActiveTransform* transforms = m_pScene->getActiveTransforms(count);
    for (uint32_t i = 0; i < count; ++i) {
        SActiveTransformRecord* record = m_aActiveTransforms.EmplaceBack();
        IPhysicsUserDataAccessor* accessor = AccessorOf(transforms[i].actor);
        ZPhysicsObjectWeakRef::Assign(record->m_Object, accessor != nullptr ? accessor->GetPhysicsObject() : nullptr);
        Quat q = transforms[i].actor2World.q;
        if (q.magnitudeSquared() > 0.0f) q = q.getNormalized();
        record->m_aRotation[0] = q.x;
        record->m_aRotation[1] = q.y;
        record->m_aRotation[2] = q.z;
        record->m_aRotation[3] = q.w;
        record->m_aPosition[0] = transforms[i].actor2World.p.x;
        record->m_aPosition[1] = transforms[i].actor2World.p.y;
        record->m_aPosition[2] = transforms[i].actor2World.p.z;
    }
    m_bTransformsPending.store(true, std::memory_order_release);
}

// ---- finishing a step ---------------------------------------------------------------------------------

void ZPhysicsManager::WaitForStepJobs() {
    if (m_pCpuDispatcher == nullptr) return;
    while (!m_pCpuDispatcher->IsIdle()) HelpWithStepJobs();
}

bool ZPhysicsManager::HelpWithStepJobs() {
    static const uint8_t kQueues[4] = {9, 7, 6, 5};
    SJqReadyJob job;
    if (!JqTakeReadyJob(kQueues, 4, job)) return false;
    JqRunInvocation(job.m_nQueue, job.m_nHandle, job.m_nInvocation);
    return true;
}

void ZPhysicsManager::FinishStep() {
    if (m_bStepRunning) {
        if (!m_bGateHandedOver.load(std::memory_order_acquire) && m_pCurrentStepTask != nullptr) RemoveGate();
        // Help with the step's jobs (and others) until it is done; never sleep.
        while (!IsStepDone()) HelpWithStepJobs();
        // The step's tasks are re-armed by the next step (and freed with the manager) only once
        // their jobs have released them.
        WaitForStepJobs();
        DispatchSimulationEvents();
        m_bStepRunning = false;
        m_bStepDone.store(false, std::memory_order_release);
        if (m_bTransformsPending.load(std::memory_order_acquire)) ApplyActiveTransforms();
        if (m_aObjectsToRemove.Size() != 0) {
            ZScenePhysicsWriteLock lock(kSourceFile, __LINE__);
            for (ZPhysicsObjectWeakRef& reference : m_aObjectsToRemove) {
                auto* object = static_cast<ZPhysicsObject*>(reference.Get());
                if (object == nullptr) continue;
                if (IDynamicPhysics* owner = object->GetDynamicPhysics()) owner->OnRemovedFromSimulation(object);
                if (object->IsInScene()) {
                    m_pScene->removeActor(*object->GetActor(), false);
                    object->RaiseUpdateEvent();
                }
            }
            m_aObjectsToRemove.Clear();
        }
    }
    m_evPostStep.Invoke(m_StepInfo.m_nSteps);
}

void ZPhysicsManager::ApplyActiveTransforms() {
    ZScenePhysicsReadLock lock(kSourceFile, __LINE__);
    for (ZPhysicsObject* object : m_aMovedObjects) {
        if (object != nullptr) object->KeepCurrentAsPrevious();
    }
    m_aMovedObjects.Clear();
    const float bottom = g_pCollisionManager != nullptr ? g_pCollisionManager->GetWorldBottom() : -INFINITY;
    for (SActiveTransformRecord& record : m_aActiveTransforms) {
        auto* object = static_cast<ZPhysicsObject*>(record.m_Object.Get());
        if (object == nullptr || object->IsKinematic()) continue;
        const float* q = record.m_aRotation;
        const float* p = record.m_aPosition;
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        const bool valid = IsFinite(p[0]) && IsFinite(p[1]) && IsFinite(p[2]) && IsFinite(q[0]) && IsFinite(q[1]) &&
                           IsFinite(q[2]) && IsFinite(q[3]) && std::fabs(length - 1.0f) < 0.01f;
        if (valid && p[2] >= bottom) {
            if (object->IsInScene()) object->TakeSimulatedPose(Quat(q[0], q[1], q[2], q[3]), Vec3(p[0], p[1], p[2]));
            m_aMovedObjects.PushBack(object);
        } else if (valid) {
            QueueObjectRemoval(object);
        } else {
            if (IDynamicPhysics* owner = object->GetDynamicPhysics()) owner->OnRemovedFromSimulation(object);
            if (object->IsInScene()) {
                m_pScene->unlockRead();
                m_pScene->lockWrite(kSourceFile, __LINE__);
                m_pScene->removeActor(*object->GetActor(), false);
                m_pScene->unlockWrite();
                m_pScene->lockRead(kSourceFile, __LINE__);
            }
        }
    }
    m_aActiveTransforms.Clear();
    m_bTransformsPending.store(false, std::memory_order_release);
}

void ZPhysicsManager::QueueObjectRemoval(ZPhysicsObject* object) { m_aObjectsToRemove.EmplaceBack(object); }

void ZPhysicsManager::SyncMovedObjects() {
    PlayingQuery playing = s_pPlayingQuery.load(std::memory_order_acquire);
    if (playing != nullptr && !playing()) return;
    for (ZPhysicsObject* object : m_aMovedObjects) {
        if (object == nullptr) continue;
        if (IDynamicPhysics* owner = object->GetDynamicPhysics()) owner->SyncFromPhysics(object);
    }
    if (g_pCollisionManager != nullptr) g_pCollisionManager->PostStepWork();
}
