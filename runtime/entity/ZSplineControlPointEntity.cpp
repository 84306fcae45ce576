#include "runtime/entity/ZSplineControlPointEntity.h"

#include <cmath>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/OwnedEvent.h"

ZSplineControlPointEntity::ZSplineControlPointEntity(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}

ZSplineControlPointEntity::~ZSplineControlPointEntity() {
    DeleteObject(m_pChangeEvent);
    m_pChangeEvent = nullptr;
}

ZVariantRef ZSplineControlPointEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZSplineControlPointEntity>(), this); }

void* ZSplineControlPointEntity::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {{TypeOf<ZSplineControlPointEntity>(), 0},
                                                         {TypeOf<ZSpatialEntity>(), 0},
                                                         {TypeOf<IEntity>(), 0},
                                                         {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}

void ZSplineControlPointEntity::OnTransformChanged(const SMatrix& local) {
    ZSpatialEntity::OnTransformChanged(local);
    NotifyChanged();
}

float4 ZSplineControlPointEntity::AngularVelocity(const SVector3& axis, float angle) {
    const SMatrix world = GetWorldMatrix();
    constexpr float kZero = 0.000244140625f; // 2^-12
    if (std::fabs(axis.x) <= kZero && std::fabs(axis.y) <= kZero && std::fabs(axis.z) <= kZero) {
        float4 y = vmath::NormalizeEstimate3(vmath::ClearW(world.YAxis));
        y.w = 0.0f;
        return y;
    }
    float4 w = vmath::NormalizeEstimate3(vmath::ClearW(TransformDirection(world, float4(axis.x, axis.y, axis.z, 0.0f))));
    w.w = angle;
    return w;
}

float4 ZSplineControlPointEntity::GetAngularVelocityIn() {
    return AngularVelocity(m_vAngularVelocityInAxis, m_fAngularVelocityInAngle);
}

float4 ZSplineControlPointEntity::GetAngularVelocityOut() {
    return AngularVelocity(m_vAngularVelocityOutAxis, m_fAngularVelocityOutAngle);
}

void ZSplineControlPointEntity::NotifyChanged() {
    if (m_pChangeEvent != nullptr) m_pChangeEvent->Invoke(GetEntityRefDirect());
}

void ZSplineControlPointEntity::AddChangedListener(const ChangeDelegate& listener) {
    AddOwnedEventListener(m_pChangeEvent, listener);
}

void ZSplineControlPointEntity::RemoveChangedListener(const ChangeDelegate& listener) {
    RemoveOwnedEventListener(m_pChangeEvent, listener);
}
