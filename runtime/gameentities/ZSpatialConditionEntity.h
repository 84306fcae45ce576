#pragma once
// ZSpatialConditionEntity: tests points and shots against its trigger volume.
//   "CheckPointInside" p (SVector3): signals "OnPointInsideVolume" with p when the volume holds it.
//   "CheckShotInside" hit: signals "OnPointInsideVolume" with the hit position (float4) when the
//     volume holds it.
//   "CheckShotVolumeIntersection" hit: signals "OnShotVolumeIntersection" with the hit when there is
//     no volume or it holds the hit position; otherwise, for a hit with a projectile path, when the
//     shot enters a box volume within m_fShotPenetrationDepth, or its forward ray meets a sphere
//     volume.
#include "runtime/core/math/SVector.h"
#include "runtime/entity/ITriggerVolume.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/physics/SHitInfo.h"

class ZSpatialConditionEntity : public ZEntityImpl {
public:
    explicit ZSpatialConditionEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSpatialConditionEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnCheckPointInside(const SVector3& point);
    void OnCheckShotInside(const SHitInfo& hit);
    void OnCheckShotVolumeIntersection(const SHitInfo& hit);

    static TypeID StaticTypeID() { return TypeOf<ZSpatialConditionEntity>(); }

    TEntityRef<ITriggerVolume> m_rVolume;
    float m_fShotPenetrationDepth = 0.0f;
};
