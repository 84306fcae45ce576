#pragma once
// ZSplineEntity: a path laid out by level designers as a list of control point entities
// (ZSplineControlPointEntity). The spline turns their world positions, rotations and tangents into
// a curve of cubic segments with rotations (SBezierSpline: one segment per pair of points, with a
// rotation curve beside it) and answers position, velocity and rotation for a parameter value;
// without control points it answers its own world position and rotation and zero velocity.
//
// The curve is rebuilt at Init, when m_aControlPointEntities, m_bLoopControlPoints or
// m_bUseControlPointTime is set with notification, and whenever a control point changes or moves
// (the spline listens to each point's change event and transform listeners, so a moved point
// rebuilds it twice). After a rebuild every spline attacher placed on it (ZSplineAttacherAspect)
// re-places its entity. With m_bUseControlPointTime the segments last as long as the points' times
// say and m_bLoopControlPoints has no effect; otherwise each segment spans one unit.
//
// Lifetime: a control point deleted before the spline leaves its list (the spline listens to its
// deletion); a spline destroyed before its points or attachers takes its listeners off the points
// and detaches the attachers, so that none of them is left pointing at it.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SColor.h"
#include "runtime/core/math/BezierSpline.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/entity/ZSplineControlPointEntity.h"
#include "runtime/resource/ZResourcePtr.h"

class ZSplineAttacherAspect;

class ZSplineEntity : public ZBoundedEntity {
public:
    explicit ZSplineEntity(const SEntityConstructionArgs& args);
    ~ZSplineEntity() override;

    ZVariantRef GetTypedSelf() override;
    // ZSplineEntity, ZBoundedEntity, ZSpatialEntity and IEntity.
    void* QueryInterface(TypeID type) override;

    // ZBoundedEntity's Init; the debug colour, the control points' listeners and the curve.
    void Init() override;
    // The box of the segments' position control points in the spline's own space (zero without
    // segments); overwrites the accumulators.
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;
    // ZSpatialEntity's, then the bounds at once.
    void OnTransformChanged(const SMatrix& local) override;

    // ---- after the operations of ZBoundedEntity -------------------------------------------------

    virtual float GetSplineLength();
    virtual float4 GetPositionAt(float t);
    virtual float4 GetVelocityAt(float t);
    virtual float4 GetRotationAt(float t);

    void RebuildSpline();
    // Adds the spline's listeners to every point of the list.
    void SubscribeControlPoints();
    // Takes the listeners off the points of the previous list, subscribes the current one and
    // rebuilds.
    void ReplaceControlPoints(const TArray<TEntityRef<ZSplineControlPointEntity>>& previous);
    void OnControlPointChanged(const ZEntityRef& point);
    void OnControlPointMoved(const ZEntityRef& point, const SMatrix43& world);
    void OnControlPointDeleted(const ZEntityRef* point);
    void UpdateDebugColor();

    // The attachers placed on this spline (ZSplineAttacherAspect::ChangeSpline keeps the set).
    bool InsertAttacher(const TEntityRef<ZSplineAttacherAspect>& attacher);
    bool EraseAttacher(const TEntityRef<ZSplineAttacherAspect>& attacher);
    const TArray<TEntityRef<ZSplineAttacherAspect>>& GetAttachers() const { return m_aAttachers; }

    const SBezierSpline& GetCurve() const { return m_Curve; }
    uint32_t GetPackedDebugColor() const { return m_nPackedDebugColor; }
    uint32_t GetPackedFadedDebugColor() const { return m_nPackedFadedDebugColor; }

    static TypeID StaticTypeID() { return TypeOf<ZSplineEntity>(); }

    TArray<TEntityRef<ZSplineControlPointEntity>> m_aControlPointEntities;
    bool m_bLoopControlPoints = false;
    bool m_bUseControlPointTime = false;
    SColorRGBA m_SplineDebugColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fSplineDebugThickness = 0.5f;
    ZResourcePtr m_pSplineGizmo;
    ZResourcePtr m_pMarkerGizmo;

private:
    void Subscribe(ZSplineControlPointEntity* point);
    void Unsubscribe(ZSplineControlPointEntity* point);

    SBezierSpline m_Curve;
    uint32_t m_nPackedDebugColor = 0;
    uint32_t m_nPackedFadedDebugColor = 0;
    TArray<TEntityRef<ZSplineAttacherAspect>> m_aAttachers;
};
