#include "game/ai/ZQK5GridManager.h"

#include "game/ai/ZAIGridVantorMappingVolume.h"
#include "game/ai/ZGridValidityFieldJob.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/reasoninggrid/ReasoningGridQueries.h"
#include "runtime/reasoninggrid/ZGridManager.h"

namespace {

int64_t CurrentGameTime() {
    const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
    return clock != nullptr ? clock->m_nGameTime : 0;
}

} // namespace

ZQK5GridManager::ZQK5GridManager() {
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance(); loop != nullptr) {
        m_pFrameRegistry = loop->GetFrameUpdateRegistry();
        if (m_pFrameRegistry != nullptr)
            RegisterFrameUpdate(m_pFrameRegistry, FrameUpdateDelegate(this, &ZQK5GridManager::Update), kUpdatePriority,
                                eUpdateMode_WhilePlaying);
    }
    m_pGridManager = ZGridManager::GetInstance();
    if (m_pGridManager != nullptr) {
        const ZGridChangedEvent::Delegate listener(this, &ZQK5GridManager::Reset);
        if (!m_pGridManager->GetGridChangedEvent().HasListener(listener))
            m_pGridManager->GetGridChangedEvent().AddListener(listener);
    }
    m_pPathfinder = GetPathfinder();
    if (m_pPathfinder != nullptr) {
        m_pPathfinder->GetNavmeshChangedEvent().AddListener(
            ZPFNavmeshChangedEvent::Delegate(this, &ZQK5GridManager::OnNavmeshChanged));
        m_pPathfinder->GetObstacleManager()->GetObstacleChangedEvent().AddListener(
            ZPFObstacleChangedEvent::Delegate(this, &ZQK5GridManager::OnObstacleChanged));
    }
    Reset();
}

ZQK5GridManager::~ZQK5GridManager() {
    if (m_pPathfinder != nullptr && GetPathfinder() == m_pPathfinder) {
        m_pPathfinder->GetObstacleManager()->GetObstacleChangedEvent().RemoveListener(
            ZPFObstacleChangedEvent::Delegate(this, &ZQK5GridManager::OnObstacleChanged));
        m_pPathfinder->GetNavmeshChangedEvent().RemoveListener(
            ZPFNavmeshChangedEvent::Delegate(this, &ZQK5GridManager::OnNavmeshChanged));
    }
    if (m_pGridManager != nullptr && ZGridManager::GetInstance() == m_pGridManager) {
        const ZGridChangedEvent::Delegate listener(this, &ZQK5GridManager::Reset);
        if (m_pGridManager->GetGridChangedEvent().HasListener(listener))
            m_pGridManager->GetGridChangedEvent().RemoveListener(listener);
    }
    ZGameLoopManager* loop = ZGameLoopManager::GetInstance();
    if (m_pFrameRegistry != nullptr && loop != nullptr && loop->GetFrameUpdateRegistry() == m_pFrameRegistry)
        UnregisterFrameUpdate(m_pFrameRegistry, FrameUpdateDelegate(this, &ZQK5GridManager::Update), kUpdatePriority,
                              eUpdateMode_WhilePlaying);
    if (ZGridManager::GetInstance() == m_pGridManager) Reset();
    AssignGridField(m_pOccupancyField, static_cast<ZGridByteField*>(nullptr));
    for (SGridMappingVolumeEntry& entry : m_aMappingVolumes) entry = SGridMappingVolumeEntry();
    for (SGridDisableAreaEntry& entry : m_aDisableAreas) entry = SGridDisableAreaEntry();
    ReleaseValidityJob();
    DropObstacleStamps();
    PathfinderHandle::Release(m_HeroLocation.m_Handle);
    m_HeroPositionProvider = HeroPositionProvider();
}

void ZQK5GridManager::ReleaseValidityJob() {
    if (m_pValidityJob != nullptr) m_pValidityJob->Release();
    m_pValidityJob = nullptr;
}

void ZQK5GridManager::DropObstacleStamps() { m_ObstacleStamps.Clear(); }

void ZQK5GridManager::Reset() {
    PathfinderHandle::Release(m_HeroLocation.m_Handle);
    m_HeroLocation = SPFLocation();
    m_HeroWaypoint = ZGridNodeRef();
    ReleaseValidityJob();
    // The stamps belong to the field that goes now.
    DropObstacleStamps();
    ZGridManager* grids = ZGridManager::GetInstance();
    if (grids != nullptr) grids->SetValidityField(nullptr);
    m_nValidityComputedTime = kResetComputedTime;
    m_nValidityChangeTime = 0;
    m_bHeroInMappingVolume = false;
    if (grids != nullptr) {
        grids->SetJobDebugger(nullptr);
        if (grids->GetScheduler() != nullptr) grids->GetScheduler()->SetDebugger(nullptr);
    }
    AssignGridField(m_pOccupancyField, static_cast<ZGridByteField*>(nullptr));
    if (GetActiveReasoningGrid() != nullptr) {
        m_pOccupancyField = NewObject<ZGridByteField>(0); // the construction reference is ours
    }
}

void ZQK5GridManager::MarkValidityChanged() {
    const int64_t now = CurrentGameTime();
    m_nValidityChangeTime = now > m_nValidityComputedTime ? now : m_nValidityComputedTime + 1;
}

void ZQK5GridManager::OnNavmeshChanged(uint32_t kind) {
    if (kind == 0) MarkValidityChanged();
}

void ZQK5GridManager::Update(const SGameUpdateEvent&) {
    ZGridManager* grids = ZGridManager::GetInstance();
    ZPathfinder* pathfinder = GetPathfinder();
    if (grids == nullptr || GetActiveReasoningGrid() == nullptr || pathfinder == nullptr ||
        pathfinder->GetNavmeshCount() == 0)
        return;

    float4 p = m_HeroPositionProvider();
    m_bHeroInMappingVolume = false;
    for (uint32_t i = 0; i < m_nMappingVolumeCount; ++i) {
        ZAIGridVantorMappingVolume* volume = m_aMappingVolumes[i].m_pVolume;
        if (volume == nullptr) continue;
        volume->UpdateWorldTransform();
        ZSpatialEntity* mapped = volume->m_rMappingPosition.GetRawPointer();
        if (mapped == nullptr || !volume->ContainsPoint(p)) continue;
        m_bHeroInMappingVolume = true;
        p = mapped->GetWorldPosition();
        p.w = 1.0f;
        break;
    }

    PathfinderProjectLocation(SVector3{p.x, p.y, p.z}, m_HeroLocation, 2.0f);
    if (PathfinderLocationIsValid(m_HeroLocation)) {
        const ZGridNodeRef found = GridFindNearestReachableWaypoint(m_HeroLocation);
        if (!found.IsEmpty()) m_HeroWaypoint = found;
    }

    // The previous pass of grid jobs ends here, before the validity field may be replaced under it.
    if (grids->GetScheduler() != nullptr) grids->GetScheduler()->Stop();
    UpdateValidityField();
    if (grids->GetScheduler() != nullptr) grids->GetScheduler()->Update();
}

void ZQK5GridManager::UpdateValidityField() {
    ZGridManager* grids = ZGridManager::GetInstance();
    if (grids == nullptr) return;
    if (m_nValidityComputedTime < m_nValidityChangeTime && m_pValidityJob == nullptr) {
        m_nValidityComputedTime = m_nValidityChangeTime;
        // The job fills a field of its own: the installed field keeps its stamps meanwhile.
        SGridValidityFieldInput request;
        request.m_pField = GetActiveReasoningGrid() != nullptr ? NewObject<ZGridByteField>(0) : nullptr;
        request.TakeAreas(*this);
        ZGridJobHandle handle = StartGridValidityFieldJob(request);
        m_pValidityJob = handle.GetJob();
        if (m_pValidityJob != nullptr) m_pValidityJob->AddRef();
        m_nValidityJobTime = handle.GetSubmitTime();
    }
    if (m_pValidityJob != nullptr && m_pValidityJob->IsFinished()) {
        ZGridByteField* field = *static_cast<ZGridByteField**>(m_pValidityJob->GetResult());
        grids->SetValidityField(field);
        DropObstacleStamps();
        ZPathfinder* pathfinder = GetPathfinder();
        IPFObstacleManager* obstacles = pathfinder != nullptr ? pathfinder->GetObstacleManager() : nullptr;
        const int32_t count = obstacles != nullptr ? obstacles->GetObstacleCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            ZPFObstacleHandle obstacle;
            SMatrix transform;
            float4 size;
            obstacles->GetObstacle(obstacle, i, transform, size);
            if (!obstacle.IsEmpty() && obstacle->IsValid() && obstacle->IsImpassable())
                StampObstacle(obstacle, transform, size);
        }
        ReleaseValidityJob();
    }
}

void ZQK5GridManager::StampObstacle(const ZPFObstacleHandle& obstacle, const SMatrix& transform, const float4& size) {
    if (m_ObstacleStamps.Contains(obstacle.Get())) return; // stamped already
    SObstacleStamp stamp;
    stamp.m_Obstacle = obstacle;
    GridApplyObstacleBox(transform, size, true, &stamp.m_aWaypoints);
    m_ObstacleStamps.Insert(obstacle.Get(), std::move(stamp));
}

void ZQK5GridManager::OnObstacleChanged(const ZPFObstacleHandle& obstacle, bool added) {
    ZGridManager* grids = ZGridManager::GetInstance();
    if (grids == nullptr || GetActiveReasoningGrid() == nullptr || obstacle.IsEmpty()) return;
    ZGridByteField* field = grids->GetValidityField();
    if (field == nullptr) return;
    if (added) {
        if (!obstacle->IsValid() || !obstacle->IsImpassable()) return;
        ZPathfinder* pathfinder = GetPathfinder();
        if (pathfinder == nullptr) return;
        SMatrix transform = SMatrix::Identity();
        float4 size = float4::Zero();
        pathfinder->GetObstacleTransform(obstacle, transform, size);
        StampObstacle(obstacle, transform, size);
        return;
    }
    // A removed obstacle is no longer valid; its remembered stamp is taken back.
    const auto found = m_ObstacleStamps.Find(obstacle.Get());
    if (found.Get() == nullptr) return;
    for (const uint16_t waypoint : found->m_value.m_aWaypoints) {
        if (waypoint < field->Size()) field->Add(waypoint, -1);
    }
    m_ObstacleStamps.Erase(found);
}

// ---- tables ------------------------------------------------------------------------------------------

namespace {

// Appends an entry when the table has room.
template <typename TEntry, uint32_t N>
bool AddTableEntry(TEntry (&table)[N], uint32_t& count, const TEntry& entry) {
    if (count >= N) return false;
    table[count++] = entry;
    return true;
}

// Removes the entity's entry, moving the later ones down and clearing the freed last one.
template <typename TEntry, uint32_t N>
bool RemoveTableEntry(TEntry (&table)[N], uint32_t& count, const ZEntityRef& entity) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!(table[i].m_Entity == entity)) continue;
        for (uint32_t j = i + 1; j < count; ++j) table[j - 1] = table[j];
        table[--count] = TEntry();
        return true;
    }
    return false;
}

} // namespace

bool ZQK5GridManager::AddDisableArea(const ZEntityRef& entity, ZDisableGridArea* area) {
    return AddTableEntry(m_aDisableAreas, m_nDisableAreaCount, SGridDisableAreaEntry{entity, area});
}

bool ZQK5GridManager::RemoveDisableArea(const ZEntityRef& entity) {
    return RemoveTableEntry(m_aDisableAreas, m_nDisableAreaCount, entity);
}

bool ZQK5GridManager::AddMappingVolume(const ZEntityRef& entity, ZAIGridVantorMappingVolume* volume) {
    return AddTableEntry(m_aMappingVolumes, m_nMappingVolumeCount, SGridMappingVolumeEntry{entity, volume});
}

bool ZQK5GridManager::RemoveMappingVolume(const ZEntityRef& entity) {
    return RemoveTableEntry(m_aMappingVolumes, m_nMappingVolumeCount, entity);
}
