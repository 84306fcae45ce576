#pragma once
// ZSplineControlPointEntity: one control point of a spline (ZSplineEntity). It contributes its
// world position and rotation and four tangents in its own space: linear velocity in and out, and
// angular velocity in and out as an axis and an angle. Setting any of its values, or moving it,
// raises its change event (NotifyChanged), on which the splines that use it rebuild.
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/math/SVector.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/resource/ZResourcePtr.h"

// Stored and reflected; the curve construction does not read it.
enum EContinuity : int32_t {
    CONTINUITY_POSITION = 0,
    CONTINUITY_TANGENT = 1,
    CONTINUITY_CURVATURE = 2,
};

class ZSplineControlPointEntity : public ZSpatialEntity {
public:
    using ChangeDelegate = ZDelegate<void(const ZEntityRef&)>;
    using ChangeEvent = ZEvent<void(const ZEntityRef&)>;

    explicit ZSplineControlPointEntity(const SEntityConstructionArgs& args);
    // Frees the change event (its listeners are not told).
    ~ZSplineControlPointEntity() override;

    ZVariantRef GetTypedSelf() override;
    // ZSplineControlPointEntity, ZSpatialEntity and IEntity.
    void* QueryInterface(TypeID type) override;

    // ZSpatialEntity's, then NotifyChanged.
    void OnTransformChanged(const SMatrix& local) override;

    // The angular velocity as a world axis (x, y, z) and an angle (w). An axis whose components
    // are all within 2^-12 of zero gives the point's world Y axis and angle 0.
    float4 GetAngularVelocityIn();
    float4 GetAngularVelocityOut();
    // Raises the change event with the point's reference.
    void NotifyChanged();

    // The change event's listeners (the event is made by the first and freed with the last).
    void AddChangedListener(const ChangeDelegate& listener);
    void RemoveChangedListener(const ChangeDelegate& listener);
    uint32_t GetChangedListenerCount() const { return m_pChangeEvent != nullptr ? m_pChangeEvent->GetListenerCount() : 0; }

    static TypeID StaticTypeID() { return TypeOf<ZSplineControlPointEntity>(); }

    float m_fTime = 0.0f;
    EContinuity m_eContinuity = CONTINUITY_POSITION;
    SVector3 m_vVelocityIn{0.0f, 1.0f, 0.0f};
    SVector3 m_vVelocityOut{0.0f, 1.0f, 0.0f};
    SVector3 m_vAngularVelocityInAxis{0.0f, 1.0f, 0.0f};
    float m_fAngularVelocityInAngle = 0.0f;
    SVector3 m_vAngularVelocityOutAxis{0.0f, 1.0f, 0.0f};
    float m_fAngularVelocityOutAngle = 0.0f;
    ZResourcePtr m_pControlPointGizmo;
    ChangeEvent* m_pChangeEvent = nullptr;

private:
    float4 AngularVelocity(const SVector3& axis, float angle);
};
