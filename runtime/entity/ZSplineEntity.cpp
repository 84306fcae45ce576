#include "runtime/entity/ZSplineEntity.h"

#include <cfloat>

#include "runtime/core/math/Quaternion.h"
#include "runtime/entity/ZSplineAttacherAspect.h"

namespace {

// 1/sqrt(v) with one refinement step.
float4 NormalizeRefined(const float4& q) { return vmath::Normalize4(q); }

} // namespace

ZSplineEntity::ZSplineEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {}

ZSplineEntity::~ZSplineEntity() {
    // Nothing may keep pointing at the spline: the attachers let go of it, the points lose its
    // listeners.
    const TArray<TEntityRef<ZSplineAttacherAspect>> attachers = m_aAttachers;
    m_aAttachers.Reset();
    for (const TEntityRef<ZSplineAttacherAspect>& attacher : attachers) {
        if (ZSplineAttacherAspect* aspect = attacher.GetRawPointer()) aspect->OnSplineDestroyed(this);
    }
    for (const TEntityRef<ZSplineControlPointEntity>& point : m_aControlPointEntities) Unsubscribe(point.GetRawPointer());
    m_aControlPointEntities.Reset();
}

ZVariantRef ZSplineEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZSplineEntity>(), this); }

void* ZSplineEntity::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {{TypeOf<ZSplineEntity>(), 0}, {TypeOf<ZBoundedEntity>(), 0},
                                                         {TypeOf<ZSpatialEntity>(), 0}, {TypeOf<IEntity>(), 0},
                                                         {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}

void ZSplineEntity::Init() {
    ZBoundedEntity::Init();
    UpdateDebugColor();
    SubscribeControlPoints();
    RebuildSpline();
}

void ZSplineEntity::GetChildrenBounds(float4& min, float4& max, uint8_t, int32_t) {
    if (m_Curve.Segments.IsEmpty()) {
        min = float4::Zero();
        max = float4::Zero();
        return;
    }
    // The segments are mapped into the spline's space on copies, so the curve itself keeps its
    // world values exactly.
    SMatrix inverse;
    MatrixInverse(inverse, GetWorldMatrix());
    float4 low = float4::Splat(FLT_MAX);
    float4 high = float4::Splat(-FLT_MAX);
    for (SBezierSegment segment : m_Curve.Segments) {
        segment.Transform(inverse);
        for (const float4& p : {segment.P0, segment.P1, segment.P2, segment.P3}) {
            low = _mm_min_ps(low, p);
            high = _mm_max_ps(high, p);
        }
    }
    min = vmath::ClearW(low);
    max = vmath::ClearW(high);
}

void ZSplineEntity::OnTransformChanged(const SMatrix& local) {
    ZSpatialEntity::OnTransformChanged(local);
    UpdateBounds();
}

float ZSplineEntity::GetSplineLength() { return m_Curve.Length; }

float4 ZSplineEntity::GetPositionAt(float t) {
    if (m_Curve.Segments.IsEmpty()) return vmath::WithW1(GetWorldPosition());
    float4 position;
    return vmath::WithW1(m_Curve.PositionAt(position, t));
}

float4 ZSplineEntity::GetVelocityAt(float t) {
    float4 velocity = float4::Zero();
    if (!m_Curve.Segments.IsEmpty()) m_Curve.VelocityAt(velocity, t);
    return vmath::ClearW(velocity);
}

float4 ZSplineEntity::GetRotationAt(float t) {
    float4 rotation;
    if (!m_Curve.Segments.IsEmpty()) {
        SBezierSplineCursor cursor(&m_Curve);
        cursor.Advance(t);
        return cursor.GetRotation(rotation);
    }
    SVector3 position;
    GetWorldRotationAndPosition(rotation, position);
    return rotation;
}

void ZSplineEntity::RebuildSpline() {
    TArray<SControlPoint> records;
    records.Reserve(m_aControlPointEntities.Size());
    for (const TEntityRef<ZSplineControlPointEntity>& entry : m_aControlPointEntities) {
        ZSplineControlPointEntity* point = entry.GetRawPointer();
        if (point == nullptr) continue;
        const SMatrix world = point->GetWorldMatrix();
        float4 rotation;
        QuaternionFromMatrix(rotation, world);
        SControlPoint* record = records.EmplaceBack();
        record->Time = point->m_fTime;
        record->Position = vmath::WithW1(world.Trans);
        record->VelocityIn = TransformDirection(world, float4(point->m_vVelocityIn.x, point->m_vVelocityIn.y,
                                                             point->m_vVelocityIn.z, 0.0f));
        record->VelocityOut = TransformDirection(world, float4(point->m_vVelocityOut.x, point->m_vVelocityOut.y,
                                                              point->m_vVelocityOut.z, 0.0f));
        record->Rotation = NormalizeRefined(rotation);
        record->AngularVelocityIn = point->GetAngularVelocityIn();
        record->AngularVelocityOut = point->GetAngularVelocityOut();
    }
    m_Curve.Build(records, m_bUseControlPointTime ? false : m_bLoopControlPoints, m_bUseControlPointTime);
    UpdateBounds();
    // Copied: re-placing an attacher may change the set.
    const TArray<TEntityRef<ZSplineAttacherAspect>> attachers = m_aAttachers;
    for (const TEntityRef<ZSplineAttacherAspect>& attacher : attachers) {
        if (ZSplineAttacherAspect* aspect = attacher.GetRawPointer()) aspect->UpdateAttachment();
    }
}

void ZSplineEntity::Subscribe(ZSplineControlPointEntity* point) {
    if (point == nullptr) return;
    point->AddChangedListener(ZSplineControlPointEntity::ChangeDelegate(this, &ZSplineEntity::OnControlPointChanged));
    point->AddChangeListener(TransformListener(this, &ZSplineEntity::OnControlPointMoved));
    point->AddDeletionListener(EntityDeletionDelegate(this, &ZSplineEntity::OnControlPointDeleted));
}

void ZSplineEntity::Unsubscribe(ZSplineControlPointEntity* point) {
    if (point == nullptr) return;
    point->RemoveChangedListener(ZSplineControlPointEntity::ChangeDelegate(this, &ZSplineEntity::OnControlPointChanged));
    point->RemoveChangeListener(TransformListener(this, &ZSplineEntity::OnControlPointMoved));
    point->RemoveDeletionListener(EntityDeletionDelegate(this, &ZSplineEntity::OnControlPointDeleted));
}

void ZSplineEntity::SubscribeControlPoints() {
    for (const TEntityRef<ZSplineControlPointEntity>& point : m_aControlPointEntities) Subscribe(point.GetRawPointer());
}

void ZSplineEntity::ReplaceControlPoints(const TArray<TEntityRef<ZSplineControlPointEntity>>& previous) {
    for (const TEntityRef<ZSplineControlPointEntity>& point : previous) Unsubscribe(point.GetRawPointer());
    SubscribeControlPoints();
    RebuildSpline();
}

void ZSplineEntity::OnControlPointChanged(const ZEntityRef&) { RebuildSpline(); }

void ZSplineEntity::OnControlPointMoved(const ZEntityRef&, const SMatrix43&) { RebuildSpline(); }

void ZSplineEntity::OnControlPointDeleted(const ZEntityRef* point) {
    if (point == nullptr) return;
    // Its own events are gone with it: the entries only leave the list.
    bool removed = false;
    for (uint32_t i = m_aControlPointEntities.Size(); i > 0; --i) {
        if (m_aControlPointEntities[i - 1].GetEntityRef() == *point) {
            m_aControlPointEntities.EraseAt(m_aControlPointEntities.Begin() + (i - 1));
            removed = true;
        }
    }
    if (removed) RebuildSpline();
}

void ZSplineEntity::UpdateDebugColor() {
    m_nPackedDebugColor = m_SplineDebugColor.ToPackedRGBA8();
    SColorRGBA faded = m_SplineDebugColor;
    faded.a *= 0.3f;
    m_nPackedFadedDebugColor = faded.ToPackedRGBA8();
}

bool ZSplineEntity::InsertAttacher(const TEntityRef<ZSplineAttacherAspect>& attacher) {
    for (const TEntityRef<ZSplineAttacherAspect>& known : m_aAttachers) {
        if (known.GetEntityRef() == attacher.GetEntityRef()) return false;
    }
    m_aAttachers.PushBack(attacher);
    return true;
}

bool ZSplineEntity::EraseAttacher(const TEntityRef<ZSplineAttacherAspect>& attacher) {
    for (TEntityRef<ZSplineAttacherAspect>* known = m_aAttachers.Begin(); known != m_aAttachers.End(); ++known) {
        if (known->GetEntityRef() == attacher.GetEntityRef()) {
            m_aAttachers.EraseAt(known);
            return true;
        }
    }
    return false;
}
