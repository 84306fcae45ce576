#include "runtime/physics_physx/_internal/collisionmanagerphysx.h"

#include <cmath>

#include "platform/physics/PhysicsScene.h"
#include "runtime/core/configvars/GameplayConfigVars.h"
#include "runtime/physics_physx/_internal/collisionfilters.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"

ZCollisionManager* g_pCollisionManager = nullptr;

namespace {
const SInterfaceTableEntry kInterfaces[] = {
    {TypeOf<ZCollisionManager>(), 0},
    {TypeOf<ICollisionManager>(), 0},
    {nullptr, 0},
};
constexpr const char* kSourceFile = "runtime/physics_physx/_internal/collisionmanagerphysx";
} // namespace

ZCollisionManager::ZCollisionManager() {
    for (uint32_t i = 0; i < kCollisionLayerTableSize; ++i) {
        m_aLayerCollisionMask[i] = 0xFFFFFFFFu;
        m_aLayerQueryMask[i] = 0xFFFFFFFFu;
        m_aLayerSweepFilterMask[i] = 0;
        m_aLayerDebugColor[i] = 0x440000FFu;
    }
    for (uint16_t& layer : m_aDefaultLayers) layer = 0;
    for (uint16_t& layer : m_aCharacterLayers) layer = 0;
    m_nContactGroupWord[0].m_aValues[0] = 1;
    m_nContactGroupWord[1].m_aValues[0] = 2;
    for (int group = 0; group < 2; ++group) {
        m_bAsyncRaysArmed[group].store(0);
        m_nAsyncRayParticipants[group].store(0);
    }
    Initialise();
    // "physics_ShowCollisionData" turns the contact reports of the debug display on and off.
    SetShowCollisionDataHandler(&ZCollisionManager::OnShowCollisionData);
}

ZCollisionManager::~ZCollisionManager() {
    if (SetShowCollisionDataHandler(nullptr) != &ZCollisionManager::OnShowCollisionData) {
        // Another handler was installed after this one: leave it.
        SetShowCollisionDataHandler(SetShowCollisionDataHandler(nullptr));
    }
    Shutdown();
    m_vWorldMin = float4(8.5070587e37f, 8.5070587e37f, 8.5070587e37f, 0.0f);
    m_vWorldMax = float4(-8.5070587e37f, -8.5070587e37f, -8.5070587e37f, 0.0f);
    m_bWorldBoundsSet = false;
}

void ZCollisionManager::OnShowCollisionData(bool on, bool withEvents, int32_t) {
    if (g_pCollisionManager != nullptr) g_pCollisionManager->SetContactDebugReporting(on, withEvents);
}

void* ZCollisionManager::QueryInterface(TypeID type) { return QueryInterfaceTable(this, kInterfaces, type); }

void ZCollisionManager::Initialise() {
    SetWorldBounds(float4::Zero(), float4::Zero());
    m_pScene = g_pPhysicsManager != nullptr ? g_pPhysicsManager->GetScene() : nullptr;
    BuildCollisionPairFlags(false);
    // The lower triangle of the mask bits decides the symmetric pair table.
    for (uint32_t i = 0; i < kCollisionLayerTableSize; ++i) {
        for (uint32_t j = 0; j <= i; ++j) {
            const uint8_t collides = (m_aLayerCollisionMask[i] >> j) & 1u;
            g_aLayerPairCollides[i][j].store(collides, std::memory_order_relaxed);
            g_aLayerPairCollides[j][i].store(collides, std::memory_order_relaxed);
        }
    }
}

void ZCollisionManager::Shutdown() { m_pScene = nullptr; }

void ZCollisionManager::Clear() {
    // The asynchronous-ray state, the pending contact records and the listener maps are emptied
    // by the parts that own them; what the manager keeps of a scene is its settle countdown.
    m_nSettleFrames = 0;
}

void ZCollisionManager::AddAsyncRayParticipant(uint32_t group) { m_nAsyncRayParticipants[group & 1].fetch_add(1); }

void ZCollisionManager::AsyncRayParticipantDone(uint32_t group) {
    group &= 1;
    // The collection job of a kicked group starts when its last participant is done; groups are
    // armed by their kicks.
    const int32_t before = m_nAsyncRayParticipants[group].fetch_sub(1);
    if (before == 1 && m_bAsyncRaysArmed[group].load() == 1) m_bAsyncRaysArmed[group].store(0);
}

void ZCollisionManager::OnContactReport(const platform::ContactPairHeader&, const platform::ContactPair*, uint32_t) {}

void ZCollisionManager::SetWorldBounds(const float4& minimum, const float4& maximum) {
    m_vWorldMin = minimum;
    m_vWorldMax = maximum;
    m_bWorldBoundsSet = !(minimum.x == 0.0f && minimum.y == 0.0f && minimum.z == 0.0f && maximum.x == 0.0f &&
                          maximum.y == 0.0f && maximum.z == 0.0f);
}

float ZCollisionManager::GetWorldBottom() const {
    return m_bWorldBoundsSet ? m_vWorldMin.z : -INFINITY;
}

void ZCollisionManager::PostStepWork() {
    if (m_nSettleFrames == 0 || m_pScene == nullptr) return;
    if (--m_nSettleFrames == 0) {
        m_pScene->lockWrite(kSourceFile, __LINE__);
        m_pScene->setDynamicTreeRebuildRateHint(100);
        m_pScene->unlockWrite();
    }
}

void ZCollisionManager::OnGameEvent() {
    if (g_pPhysicsManager != nullptr) {
        if (g_pPhysicsManager->IsStepRunning()) g_pPhysicsManager->FinishStep();
        g_pPhysicsManager->SyncMovedObjects();
    }
    if (m_pScene == nullptr) return;
    m_pScene->lockWrite(kSourceFile, __LINE__);
    m_pScene->setDynamicTreeRebuildRateHint(4);
    m_pScene->unlockWrite();
    m_nSettleFrames = 2;
    for (int i = 0; i < 10; ++i) {
        m_pScene->lockWrite(nullptr, 0);
        const bool started = m_pScene->simulate(0.001f, nullptr, nullptr, 0, true);
        m_pScene->unlockWrite();
        if (!started) continue;
        // The short step runs as a job of the physics queue; this thread helps with it.
        while (!m_pScene->checkResults(false)) ZPhysicsManager::HelpWithStepJobs();
        m_pScene->lockWrite(nullptr, 0);
        m_pScene->fetchResults(true);
        m_pScene->unlockWrite();
    }
    if (g_pPhysicsManager != nullptr) g_pPhysicsManager->WaitForStepJobs();
}

void ZCollisionManager::SetContactDebugReporting(bool touchPersists, bool level) {
    BuildCollisionPairFlags(touchPersists);
    g_physics_CollisionEventsProfile.SetValue(level ? 15 : 0);
}
