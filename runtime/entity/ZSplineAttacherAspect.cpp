#include "runtime/entity/ZSplineAttacherAspect.h"

#include "runtime/core/math/Quaternion.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/entity/ZSplineEntity.h"

namespace {

float4 Normalized(const float4& q) { return vmath::Normalize4(q); }

float4 Conjugate(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }

float4 Multiply(const float4& a, const float4& b) {
    float4 out;
    QuaternionMultiply(out, a, b);
    return out;
}

float4 RotationOf(const SMatrix& m) {
    float4 q;
    QuaternionFromMatrix(q, m);
    return Normalized(q);
}

} // namespace

ZSplineAttacherAspect::ZSplineAttacherAspect(const SEntityConstructionArgs& args)
    : ZEntityImpl(args), m_qRelativeRotation(0.0f, 0.0f, 0.0f, 1.0f) {
    WatchAttachedEntity();
}

ZSplineAttacherAspect::~ZSplineAttacherAspect() {
    StopWatching();
    if (ZSplineEntity* spline = m_rSplineEntity.GetRawPointer()) spline->EraseAttacher(SelfReference());
    m_rSplineEntity = ZEntityRef();
}

ZVariantRef ZSplineAttacherAspect::GetTypedSelf() { return ZVariantRef(TypeOf<ZSplineAttacherAspect>(), this); }

void* ZSplineAttacherAspect::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {
        {TypeOf<ZSplineAttacherAspect>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}

void ZSplineAttacherAspect::Init() {
    ZEntityImpl::Init();
    WatchAttachedEntity();
}

void ZSplineAttacherAspect::Deinit() {
    // The spatial part may be destroyed before the aspect: the listener goes while both live.
    StopWatching();
    ZEntityImpl::Deinit();
}

ZSpatialEntity* ZSplineAttacherAspect::FindAttachedSpatial() const {
    const ZEntityRef entity = GetEntityRefDirect();
    if (entity.IsEmpty() || entity.GetEntityType() == nullptr) return nullptr;
    return entity.QueryInterface<ZSpatialEntity>();
}

TEntityRef<ZSplineAttacherAspect> ZSplineAttacherAspect::SelfReference() const {
    TEntityRef<ZSplineAttacherAspect> self;
    self.m_ref = GetEntityRefDirect();
    self.m_pInterfaceRef = const_cast<ZSplineAttacherAspect*>(this);
    return self;
}

void ZSplineAttacherAspect::WatchAttachedEntity() {
    if (m_pWatched != nullptr) return;
    ZSpatialEntity* spatial = FindAttachedSpatial();
    if (spatial == nullptr) return;
    m_pWatched = spatial;
    OnAttachedEntityMoved(spatial->GetEntityRefDirect(), SMatrix43::FromSMatrix(spatial->GetWorldMatrix()));
    spatial->AddChangeListener(ZSpatialEntity::TransformListener(this, &ZSplineAttacherAspect::OnAttachedEntityMoved));
}

void ZSplineAttacherAspect::StopWatching() {
    if (m_pWatched == nullptr) return;
    m_pWatched->RemoveChangeListener(ZSpatialEntity::TransformListener(this, &ZSplineAttacherAspect::OnAttachedEntityMoved));
    m_pWatched = nullptr;
}

SMatrix ZSplineAttacherAspect::EvaluateAttachment(float t) {
    ZSplineEntity* spline = m_rSplineEntity.GetRawPointer();
    if (spline == nullptr) return SMatrix::Identity();
    SMatrix result = SMatrix::Identity();
    if (ZSpatialEntity* spatial = FindAttachedSpatial()) {
        const SMatrix world = spatial->GetWorldMatrix();
        result.XAxis = world.XAxis;
        result.YAxis = world.YAxis;
        result.ZAxis = world.ZAxis;
    }
    if (!m_bPositionOnly) {
        const float4 q = spline->GetRotationAt(t);
        float4 rotation = q;
        if (m_bRelativeRotation) {
            const float4 q0 = spline->GetRotationAt(0.0f);
            rotation = Normalized(Multiply(m_qRelativeRotation, Normalized(Multiply(Conjugate(Normalized(q0)), q))));
        }
        __m128 x, y, z;
        vmath::QuaternionToRows(rotation, x, y, z);
        result.XAxis = vmath::ClearW(x);
        result.YAxis = vmath::ClearW(y);
        result.ZAxis = vmath::ClearW(z);
    }
    result.Trans = vmath::WithW1(spline->GetPositionAt(t));
    return result;
}

void ZSplineAttacherAspect::UpdateAttachment() {
    if (m_rSplineEntity.GetRawPointer() == nullptr) return;
    ZSpatialEntity* spatial = FindAttachedSpatial();
    if (spatial == nullptr) return;
    const SMatrix world = EvaluateAttachment(m_fTime);
    m_bPlacing = true;
    spatial->SetWorldMatrix(world);
    m_bPlacing = false;
}

void ZSplineAttacherAspect::OnAttachedEntityMoved(const ZEntityRef&, const SMatrix43& world) {
    if (m_bPlacing) return;
    const float4 rotation = RotationOf(world.ToSMatrix());
    ZSplineEntity* spline = m_rSplineEntity.GetRawPointer();
    if (spline == nullptr) {
        m_qRelativeRotation = rotation;
        return;
    }
    const float4 q0 = spline->GetRotationAt(0.0f);
    const float4 q = spline->GetRotationAt(m_fTime);
    m_qRelativeRotation = Normalized(Multiply(rotation, Normalized(Multiply(q0, Conjugate(Normalized(q))))));
}

void ZSplineAttacherAspect::ChangeSpline(const TEntityRef<ZSplineEntity>& previous) {
    if (ZSplineEntity* old = previous.GetRawPointer()) old->EraseAttacher(SelfReference());
    if (ZSplineEntity* spline = m_rSplineEntity.GetRawPointer()) {
        spline->InsertAttacher(SelfReference());
        UpdateAttachment();
    }
}

void ZSplineAttacherAspect::OnSplineDestroyed(ZSplineEntity* spline) {
    if (m_rSplineEntity.GetRawPointer() == spline) m_rSplineEntity = ZEntityRef();
}
