#include "runtime/pathfinder/ZPFObstacleEntity.h"

#include <cmath>

#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "runtime/pathfinder/PathfinderTypes.h"
#include "runtime/pathfinder/ZPathfinder.h"

namespace {

// The box of m_vGlobalSize around the origin, added to the accumulators.
void AddSizeBox(const SVector3& size, float4& min, float4& max) {
    const float4 half(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, 0.0f);
    min = _mm_min_ps(min, -half);
    max = _mm_max_ps(max, half);
}

SMatrix WorldRows(ZSpatialEntity& entity) { return PathfinderAffineRows(entity.GetWorldMatrix()); }

} // namespace

// ---- ZPFObstacleEntity ------------------------------------------------------------------------------

ZPFObstacleEntity::ZPFObstacleEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {}

ZPFObstacleEntity::~ZPFObstacleEntity() {
    if (m_Obstacle.IsValid()) {
        RemovePathfinderObstacle(m_Obstacle);
        if (m_Obstacle.IsValid()) RemovePathfinderObstacle(m_Obstacle);
    }
    ZPersistentEntityManager::GetInstance()->Erase(GetEntityRefDirect());
    m_bStarted = false;
    m_Obstacle.Reset();
    m_pHelper.Release();
}

ZVariantRef ZPFObstacleEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZPFObstacleEntity>(), this); }

void* ZPFObstacleEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZPFObstacleEntity>()) return this;
    if (type == TypeOf<ISavableEntity>()) return static_cast<ISavableEntity*>(this);
    return ZBoundedEntity::QueryInterface(type);
}

void ZPFObstacleEntity::GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) {
    ZSpatialEntity::GetChildrenBounds(min, max, options, passThrough);
    AddSizeBox(m_vGlobalSize, min, max);
}

void ZPFObstacleEntity::UpdateObstacle(uint32_t blockageMask, bool enabled, bool force) {
    ZPathfinder* pathfinder = GetPathfinder();
    if (m_Obstacle.IsValid()) {
        if (enabled && !force && pathfinder != nullptr) {
            SMatrix m0 = SMatrix::Identity();
            float4 s0 = float4::Zero();
            pathfinder->GetObstacleTransform(m_Obstacle, m0, s0);
            const SMatrix m1 = WorldRows(*this);
            bool same = true;
            for (int r = 0; r < 4 && same; ++r)
                for (int c = 0; c < 4 && same; ++c) same = std::fabs(m0[r][c] - m1[r][c]) <= 0.1f;
            if (same) {
                const float4 s1 = GetLocalBoundsHalfExtents();
                const float dx = s1.x - s0.x, dy = s1.y - s0.y, dz = s1.z - s0.z;
                if (dx * dx + dy * dy + dz * dz < 0.1f) return; // kept
            }
        }
        RemovePathfinderObstacle(m_Obstacle);
    }
    if (!enabled || !m_bStarted) return;
    const float4 size = GetLocalBoundsHalfExtents();
    if (!(size.x > 0.01f && size.y > 0.01f && size.z > 0.01f)) return; // no obstacle for a flat or empty box
    const SMatrix world = WorldRows(*this);
    ZPFObstacleHandle created;
    if (pathfinder != nullptr && pathfinder->AreObstaclesEnabled()) {
        pathfinder->GetObstacleManager()->CreateObstacle(created, world, float4(size.x, size.y, size.z, 0.0f),
                                                         m_fPenaltyMultiplier, blockageMask, 2);
    }
    m_Obstacle = std::move(created);
}

void ZPFObstacleEntity::Start() {
    SetSpatialFlags(FLAG_CHANGED, false);
    m_bStarted = true;
    MarkBaseHookCalled();
    UpdateBounds();
    UpdateObstacle(m_nObstacleBlockageFlags, m_bEnabled, false);
    ZPersistentEntityManager::GetInstance()->Insert(GetEntityRefDirect());
}

void ZPFObstacleEntity::OnSpatialFlagsChanged() { UpdateObstacle(m_nObstacleBlockageFlags, m_bEnabled, false); }

void ZPFObstacleEntity::OnGlobalSizeChanged() {
    UpdateBounds();
    UpdateObstacle(m_nObstacleBlockageFlags, m_bEnabled, false);
}

void ZPFObstacleEntity::OnPenaltyChanged() {
    ZPathfinder* pathfinder = GetPathfinder();
    if (m_Obstacle.IsValid() && pathfinder != nullptr) {
        pathfinder->SetObstaclePenalty(m_Obstacle, m_fPenaltyMultiplier);
    } else {
        UpdateObstacle(m_nObstacleBlockageFlags, m_bEnabled, true);
    }
}

void ZPFObstacleEntity::OnBlockageFlagsChanged() { UpdateObstacle(m_nObstacleBlockageFlags, m_bEnabled, true); }

void ZPFObstacleEntity::OnEnabledChanged() { OnSpatialFlagsChanged(); }

void ZPFObstacleEntity::OnSetEnabledPin(bool enabled) {
    if (enabled == m_bEnabled) return;
    m_bEnabled = enabled;
    UpdateObstacle(m_nObstacleBlockageFlags, enabled, false);
}

void ZPFObstacleEntity::OnEnablePin() {
    if (m_bEnabled) return;
    m_bEnabled = true;
    UpdateObstacle(m_nObstacleBlockageFlags, true, false);
}

void ZPFObstacleEntity::OnDisablePin() {
    if (!m_bEnabled) return;
    m_bEnabled = false;
    UpdateObstacle(m_nObstacleBlockageFlags, false, false);
}

void ZPFObstacleEntity::GetSaveData(ZVariant& out) {
    SPFObstactleSaveData data;
    data.m_bEnabled = m_bEnabled;
    out = ZVariant(data);
}

void ZPFObstacleEntity::SetSaveData(const ZVariant& data) {
    const SPFObstactleSaveData* saved = ZVariantRef(data).As<SPFObstactleSaveData>();
    if (saved == nullptr) return; // not a record of this entity: keep the live state
    m_bEnabled = saved->m_bEnabled;
    UpdateObstacle(m_nObstacleBlockageFlags, m_bEnabled, false);
}

// ---- ZPFBoxEntity and ZPFSeedPoint ----------------------------------------------------------------

ZPFBoxEntity::ZPFBoxEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) { UpdateBounds(); }

ZPFBoxEntity::~ZPFBoxEntity() { m_pHelper.Release(); }

ZVariantRef ZPFBoxEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZPFBoxEntity>(), this); }

void* ZPFBoxEntity::QueryInterface(TypeID type) {
    return type == TypeOf<ZPFBoxEntity>() ? this : ZBoundedEntity::QueryInterface(type);
}

void ZPFBoxEntity::GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) {
    ZSpatialEntity::GetChildrenBounds(min, max, options, passThrough);
    AddSizeBox(m_vGlobalSize, min, max);
}

ZVariantRef ZPFSeedPoint::GetTypedSelf() { return ZVariantRef(TypeOf<ZPFSeedPoint>(), this); }

void* ZPFSeedPoint::QueryInterface(TypeID type) {
    return type == TypeOf<ZPFSeedPoint>() ? this : ZSpatialEntity::QueryInterface(type);
}
