#include "runtime/gameentities/ZSpatialConditionEntity.h"

#include <cmath>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/math/RayQueries.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/entity/ZSphereVolumeEntity.h"
#include "runtime/localization/EntityClassDescription.h"

namespace {

constexpr uint32_t kPointInsidePin = Crc32Of("OnPointInsideVolume");
constexpr uint32_t kShotPin = Crc32Of("OnShotVolumeIntersection");

float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

void* ZSpatialConditionEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZSpatialConditionEntity::OnCheckPointInside(const SVector3& point) {
    ITriggerVolume* volume = m_rVolume.GetRawPointer();
    if (volume == nullptr || !volume->ContainsPoint(float4(point.x, point.y, point.z, 1.0f))) return;
    const SVector3 copy = point;
    const ZVariantRef argument(copy);
    SignalOutputPin(kPointInsidePin, &argument);
}

void ZSpatialConditionEntity::OnCheckShotInside(const SHitInfo& hit) {
    ITriggerVolume* volume = m_rVolume.GetRawPointer();
    if (volume == nullptr || !volume->ContainsPoint(hit.m_vHitPos)) return;
    const float4 position = hit.m_vHitPos;
    const ZVariantRef argument(position);
    SignalOutputPin(kPointInsidePin, &argument);
}

void ZSpatialConditionEntity::OnCheckShotVolumeIntersection(const SHitInfo& hit) {
    const ZVariantRef argument(hit);
    ITriggerVolume* volume = m_rVolume.GetRawPointer();
    if (volume == nullptr || volume->ContainsPoint(hit.m_vHitPos)) {
        SignalOutputPin(kShotPin, &argument);
        return;
    }
    if (!hit.m_Projectile.IsValid()) return;
    ZSpatialEntity* spatial = m_rVolume.GetEntityRef().QueryInterface<ZSpatialEntity>();
    if (spatial == nullptr) return;
    spatial->UpdateWorldTransform();
    const SMatrix world = spatial->GetWorldMatrix();
    const float4 offset(hit.m_vHitPos.x - world.Trans.x, hit.m_vHitPos.y - world.Trans.y, hit.m_vHitPos.z - world.Trans.z, 0.0f);
    const float4 q(Dot3(world.XAxis, offset), Dot3(world.YAxis, offset), Dot3(world.ZAxis, offset), 0.0f);
    const float4& d = hit.m_Projectile.m_vDirection;
    const float4 u(Dot3(world.XAxis, d), Dot3(world.YAxis, d), Dot3(world.ZAxis, d), 0.0f);

    if (IBoxVolumeEntity* box = m_rVolume.GetEntityRef().QueryInterface<IBoxVolumeEntity>()) {
        const SVector3& size = box->GetGlobalSize();
        const float depth = m_fShotPenetrationDepth;
        float t = 0.0f;
        if (SegmentAABBIntersect(-size.x * 0.5f, -size.y * 0.5f, -size.z * 0.5f, size.x * 0.5f, size.y * 0.5f, size.z * 0.5f,
                                 q.x, q.y, q.z, u.x * depth, u.y * depth, u.z * depth, t)) {
            SignalOutputPin(kShotPin, &argument);
        }
    }
    if (ZSphereVolumeEntity* sphere = m_rVolume.GetEntityRef().QueryInterface<ZSphereVolumeEntity>()) {
        // Independently of the box test: the whole forward ray counts (u is a unit direction).
        const float r = sphere->m_fRadius;
        const float b = Dot3(u, q);
        const float c = Dot3(q, q) - r * r;
        const float disc = b * b - c;
        if (disc < 0.0f) return;
        const float root = std::sqrt(disc);
        if (-b - root >= 0.0f || root - b >= 0.0f) SignalOutputPin(kShotPin, &argument);
    }
}
