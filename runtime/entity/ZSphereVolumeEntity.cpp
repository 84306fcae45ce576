#include "runtime/entity/ZSphereVolumeEntity.h"

ZSphereVolumeEntity::ZSphereVolumeEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {}

ZSphereVolumeEntity::~ZSphereVolumeEntity() { m_Listeners.Clear(); }

ZVariantRef ZSphereVolumeEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZSphereVolumeEntity>(), this); }

void* ZSphereVolumeEntity::QueryInterface(TypeID type) {
    const intptr_t volume = reinterpret_cast<intptr_t>(static_cast<ITriggerVolume*>(this)) -
                            reinterpret_cast<intptr_t>(this);
    const SInterfaceTableEntry interfaces[] = {{TypeOf<ZSphereVolumeEntity>(), 0}, {TypeOf<ZBoundedEntity>(), 0},
                                               {TypeOf<ZSpatialEntity>(), 0},      {TypeOf<IEntity>(), 0},
                                               {TypeOf<ITriggerVolume>(), volume},  {nullptr, 0}};
    return QueryInterfaceTable(this, interfaces, type);
}

void ZSphereVolumeEntity::Init() {
    ZBoundedEntity::Init();
    UpdateBounds();
}

void ZSphereVolumeEntity::GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) {
    ZSpatialEntity::GetChildrenBounds(min, max, options, passThrough);
    const SMatrix world = GetWorldMatrix();
    const float4 extent = (float4(vmath::Abs(world.XAxis)) + float4(vmath::Abs(world.YAxis)) +
                           float4(vmath::Abs(world.ZAxis))) *
                          m_fRadius;
    const float4 e(extent.x, extent.y, extent.z, 0.0f);
    min = _mm_min_ps(min, -e);
    max = _mm_max_ps(max, e);
}

bool ZSphereVolumeEntity::ContainsPoint(const float4& worldPoint) {
    const float4 d = worldPoint - GetWorldPosition();
    return vmath::Lane0(vmath::Dot3(d, d)) < m_fRadius * m_fRadius;
}

void ZSphereVolumeEntity::GetLocalBox(float4& min, float4& max) {
    max = float4(m_fRadius, m_fRadius, m_fRadius, 0.0f);
    min = -max;
}

void ZSphereVolumeEntity::OnRadiusChanged() {
    m_Listeners.Raise(GetEntityRefDirect());
    UpdateBounds();
}
