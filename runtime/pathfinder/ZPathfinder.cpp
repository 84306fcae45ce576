#include "runtime/pathfinder/ZPathfinder.h"

#include <cstring>

#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/pathfinder/IPathModifier.h"
#include "runtime/pathfinder/PathfinderPaths.h"
#include "runtime/pathfinder/PathfinderWalks.h"
#include "runtime/pathfinder/ZPFObstacleManagerDeprecated.h"

using platform::NavLockScope;
using platform::NavSystem;
using platform::ScopedLock;

namespace {

std::atomic<ZPathfinder*> g_pPathfinder{nullptr};

const SInterfaceTableEntry kInterfaces[] = {{TypeOf<ZPathfinder>(), 0}, {nullptr, 0}};

constexpr float kIdentityRotation[4] = {1, 0, 0, 0};

FrameUpdateRegistry* FrameRegistry() {
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    return loop != nullptr ? loop->GetFrameUpdateRegistry() : nullptr;
}

} // namespace

ZPathfinder* GetPathfinder() { return g_pPathfinder.load(std::memory_order_acquire); }
void SetPathfinder(ZPathfinder* pathfinder) { g_pPathfinder.store(pathfinder, std::memory_order_release); }

void* ZPathfinder::QueryInterface(TypeID type) { return QueryInterfaceTable(this, kInterfaces, type); }

ZPathfinder::ZPathfinder() {
    m_nNavmeshCount.exchange(0);
    NavSystem::Start(platform::NavStartParameters{2.0f, 2, false});
    if (NavSystem* kit = NavSystem::Get(); kit != nullptr) {
        kit->RegisterPathPlanner();
        NavLockScope lock(kit);
        kit->CreateDefaultWorldSpace();
    }
    RegisterFrameUpdates();
    m_pObstacleManager = NewObject<ZPFObstacleManagerDeprecated>(this);
}

ZPathfinder::~ZPathfinder() {
    if (FrameUpdateRegistry* registry = FrameRegistry(); registry != nullptr && registry == m_pFrameRegistry) {
        UnregisterFrameUpdate(registry, FrameUpdateDelegate(this, &ZPathfinder::OnFrameUpdateStart), kFrameUpdateStartPriority,
                              eUpdateMode_Always);
        UnregisterFrameUpdate(registry, FrameUpdateDelegate(this, &ZPathfinder::OnFrameUpdateEnd), kFrameUpdateEndPriority,
                              eUpdateMode_Always);
    }
    // A frame job still running finishes before anything it uses goes.
    if (m_nFrameJob != 0) JqWaitJob(m_nFrameJob, 9, 10);
    // The obstacle manager gives its kit obstacles back before the kit goes.
    DeleteObject(static_cast<ZPFObstacleManagerDeprecated*>(m_pObstacleManager));
    m_pObstacleManager = nullptr;
    {
        ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
        for (SPFPendingPathRequest& entry : m_aPendingRequests) {
            if (NavSystem* kit = NavSystem::Get(); kit != nullptr) kit->Release(entry.m_pTask);
            entry.m_pRequest->Release();
        }
        m_aPendingRequests.Clear();
        for (ZPFPath* path : m_aTrackedPaths) path->Release();
        m_aTrackedPaths.Clear();
    }
    if (NavSystem* kit = NavSystem::Get(); kit != nullptr) {
        {
            NavLockScope lock(kit);
            if (kit->IsRunning()) kit->Stop();
            kit->DestroyDefaultWorldSpace();
        }
        if (kit->UsesDefaultLog()) kit->SetLog(platform::NavStandardOutputLog());
        NavSystem::Destroy();
    }
    for (SPFNavmeshEntry& entry : m_aNavmeshes) MemFree(entry.m_pCopy);
    m_aNavmeshes.Clear();
    if (GetPathfinder() == this) SetPathfinder(nullptr);
}

void ZPathfinder::RegisterFrameUpdates() {
    FrameUpdateRegistry* registry = FrameRegistry();
    if (registry == nullptr || registry == m_pFrameRegistry) return;
    RegisterFrameUpdate(registry, FrameUpdateDelegate(this, &ZPathfinder::OnFrameUpdateStart), kFrameUpdateStartPriority,
                        eUpdateMode_Always);
    RegisterFrameUpdate(registry, FrameUpdateDelegate(this, &ZPathfinder::OnFrameUpdateEnd), kFrameUpdateEndPriority,
                        eUpdateMode_Always);
    m_pFrameRegistry = registry;
}

// ---- navmeshes -----------------------------------------------------------------------------------

void ZPathfinder::AddEntry(const void* owner, const void* data, uint64_t size, const platform::NavVec3& translation,
                           const float rotation[4]) {
    RegisterFrameUpdates();
    void* copy = size != 0 ? MemAlloc(size) : nullptr;
    if (copy != nullptr) std::memcpy(copy, data, size);
    SPFNavmeshEntry entry{owner, data, size, copy, nullptr};
    if (NavSystem* kit = NavSystem::Get(); kit != nullptr && copy != nullptr) {
        entry.m_pSpace = kit->AddNavMesh(copy, size, translation, rotation);
    }
    m_aNavmeshes.PushBack(entry);
    m_nNavmeshCount.exchange(int32_t(m_aNavmeshes.Size()));
    m_NavmeshChangedEvent.Invoke(0);
    m_bHasNavmesh = true;
}

void ZPathfinder::AddNavmesh(const void* owner, const void* data, uint64_t size) {
    AddEntry(owner, data, size, platform::NavVec3{0, 0, 0}, kIdentityRotation);
}

void PathfinderKitRotation(const SMatrix& matrix, float outWXYZ[4]) {
    float4 q;
    QuaternionFromMatrix(q, matrix);
    outWXYZ[0] = q.w;
    outWXYZ[1] = -q.x;
    outWXYZ[2] = -q.y;
    outWXYZ[3] = -q.z;
}

SMatrix PathfinderAffineRows(const SMatrix& matrix) {
    SMatrix m = matrix;
    m.XAxis.w = 0.0f;
    m.YAxis.w = 0.0f;
    m.ZAxis.w = 0.0f;
    m.Trans.w = 1.0f;
    return m;
}

void ZPathfinder::AddNavmeshTransformed(const void* owner, const void* data, uint64_t size, const SMatrix& m) {
    float rotation[4];
    PathfinderKitRotation(m, rotation);
    AddEntry(owner, data, size, platform::NavVec3{m.Trans.x, m.Trans.y, m.Trans.z}, rotation);
}

void ZPathfinder::FreeEntry(SPFNavmeshEntry& entry) {
    if (NavSystem* kit = NavSystem::Get(); kit != nullptr && entry.m_pSpace != nullptr) kit->RemoveNavMesh(entry.m_pSpace);
    MemFree(entry.m_pCopy);
    entry.m_pCopy = nullptr;
    entry.m_pSpace = nullptr;
}

bool ZPathfinder::RemoveNavmesh(const void* owner) {
    for (SPFNavmeshEntry* it = m_aNavmeshes.Begin(); it != m_aNavmeshes.End(); ++it) {
        if (it->m_pOwner != owner) continue;
        FreeEntry(*it);
        m_aNavmeshes.EraseAt(it);
        m_bHasNavmesh = !m_aNavmeshes.IsEmpty();
        m_nNavmeshCount.exchange(int32_t(m_aNavmeshes.Size()));
        m_NavmeshChangedEvent.Invoke(0);
        return true;
    }
    return false;
}

void ZPathfinder::RemoveAllNavmeshes() {
    if (m_aNavmeshes.IsEmpty()) return;
    for (SPFNavmeshEntry& entry : m_aNavmeshes) FreeEntry(entry);
    m_aNavmeshes.Reset();
    m_bHasNavmesh = false;
    m_nNavmeshCount.exchange(0);
    m_NavmeshChangedEvent.Invoke(0);
}

// ---- frame ---------------------------------------------------------------------------------------

void ZPathfinder::OnFrameUpdateStart(const SGameUpdateEvent& update) {
    const int64_t frameTicks = update.m_nGameTimeDelta;
    m_nGameTime.store(update.m_nGameTime, std::memory_order_relaxed);
    if (GetNavmeshCount() == 0 || !m_bHasNavmesh) return;
    m_pObstacleManager->PreUpdate();
    const float seconds = float(frameTicks) * (1.0f / 1048576.0f);
    ZPathfinder* self = this;
    m_nFrameJob = JqAdd([self, seconds]() { self->RunFrameJob(seconds); }, 2, 1, -1, 0);
}

void ZPathfinder::RunFrameJob(float seconds) {
    m_pObstacleManager->ExecuteRequests();
    if (m_pObstacleManager->HaveObstaclesChanged()) ValidateTrackedPaths();
    if (NavSystem* kit = NavSystem::Get(); kit != nullptr) kit->Update(seconds);
    ProcessPathRequests();
    ReleaseUnusedPaths();
}

void ZPathfinder::OnFrameUpdateEnd(const SGameUpdateEvent&) {
    if (m_nFrameJob == 0) return;
    JqWaitJob(m_nFrameJob, 9, 10);
    m_nFrameJob = 0;
    m_pObstacleManager->PostUpdate();
    if (m_pObstacleManager->HaveObstaclesChanged()) m_NavmeshChangedEvent.Invoke(1);
}

// ---- obstacles -----------------------------------------------------------------------------------

void RemovePathfinderObstacle(ZPFObstacleHandle& obstacle) {
    ZPathfinder* pathfinder = GetPathfinder();
    if (pathfinder != nullptr && !obstacle.IsEmpty()) {
        ZPFObstacleHandle held = obstacle;
        pathfinder->GetObstacleManager()->RemoveObstacle(held);
    }
    obstacle.Reset();
}

void ZPathfinder::SetObstaclePenalty(const ZPFObstacleHandle& obstacle, float penalty) {
    m_pObstacleManager->SetObstaclePenalty(obstacle, penalty);
}

void ZPathfinder::GetObstacleTransform(const ZPFObstacleHandle& obstacle, SMatrix& outTransform, float4& outSize) {
    m_pObstacleManager->GetObstacleTransform(obstacle, outTransform, outSize);
}

// ---- area costs ----------------------------------------------------------------------------------

void PathfinderSetAreaCost(uint32_t areaMask, uint32_t costClass, TArray<ZPFPolygonHandle>& outPolygons) {
    NavSystem* kit = NavSystem::Get();
    if (kit == nullptr) return;
    NavLockScope lock(kit);
    platform::NavWorldSpace* world = kit->GetDefaultWorldSpace();
    if (world == nullptr) return;
    for (platform::NavMeshSpace* space : world->spaces) {
        for (auto& graph : space->graphs) {
            for (platform::NavPolygon& p : graph->polygons) {
                if ((p.areaFlags & areaMask) == 0) continue;
                if (costClass != 0) {
                    p.areaFlags &= ~platform::kNavDisabledAreaBit;
                    p.blockedByFlags = 0;
                    p.areaCostClass = costClass >= 16 ? 15 : costClass;
                } else {
                    p.areaFlags |= platform::kNavDisabledAreaBit;
                    p.blockedByFlags = 1;
                    p.areaCostClass = 1;
                }
                outPolygons.PushBack(ZPFPolygonHandle::FromPolygon(&p));
            }
        }
    }
}
