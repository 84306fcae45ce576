#pragma once
// ZSplineAttacherAspect: an aspect that puts the entity it is part of on a spline
// (m_rSplineEntity) at the parameter m_fTime, and keeps it there when the spline, the time or the
// options change. Unless m_bPositionOnly is set the entity also takes the spline's rotation; with
// m_bRelativeRotation it keeps the rotation it had relative to the spline's rotation (the relative
// rotation follows the entity whenever something else moves it).
//
// The aspect watches its entity's spatial part (transform listeners) from the moment it finds it
// (at construction, else at Init) until Deinit or its destruction. It is in its spline's set of
// attachers while it names that spline; a spline destroyed first detaches it (OnSplineDestroyed).
#include "runtime/core/math/SMatrix.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"

class ZSpatialEntity;
class ZSplineEntity;

class ZSplineAttacherAspect : public ZEntityImpl {
public:
    explicit ZSplineAttacherAspect(const SEntityConstructionArgs& args);
    ~ZSplineAttacherAspect() override;

    ZVariantRef GetTypedSelf() override;
    // ZSplineAttacherAspect and IEntity.
    void* QueryInterface(TypeID type) override;

    void Init() override;
    void Deinit() override;

    // Places the entity at EvaluateAttachment(m_fTime) (nothing without a spline or a spatial part).
    void UpdateAttachment();
    // The world matrix on the spline at t (the identity without a spline).
    SMatrix EvaluateAttachment(float t);
    // The entity was moved (not by the aspect itself): its rotation relative to the spline's.
    void OnAttachedEntityMoved(const ZEntityRef& entity, const SMatrix43& world);
    // Leaves the previous spline's set of attachers and joins the current one's, then places the
    // entity.
    void ChangeSpline(const TEntityRef<ZSplineEntity>& previous);
    // The spline is being destroyed: the aspect forgets it.
    void OnSplineDestroyed(ZSplineEntity* spline);

    // The entity's spatial part (looked up through its entity type), or null.
    ZSpatialEntity* FindAttachedSpatial() const;
    const float4& GetRelativeRotation() const { return m_qRelativeRotation; }

    static TypeID StaticTypeID() { return TypeOf<ZSplineAttacherAspect>(); }

    float m_fTime = 0.0f;
    TEntityRef<ZSplineEntity> m_rSplineEntity;
    bool m_bPositionOnly = false;
    bool m_bRelativeRotation = false;
    bool m_bPreviewInStopMode = false;
    float m_fTimeCopy = 0.0f;
    bool m_bPlacing = false;
    float4 m_qRelativeRotation;

private:
    // Starts watching the entity's spatial part when it can be found.
    void WatchAttachedEntity();
    void StopWatching();
    TEntityRef<ZSplineAttacherAspect> SelfReference() const;

    ZSpatialEntity* m_pWatched = nullptr;
};
