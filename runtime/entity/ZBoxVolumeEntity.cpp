#include "runtime/entity/ZBoxVolumeEntity.h"

#include <cmath>

ZBoxVolumeEntity::ZBoxVolumeEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {
    SetSpatialFlags(FLAG_IN_PARENT_BOUNDS, false);
}

ZBoxVolumeEntity::~ZBoxVolumeEntity() { m_Listeners.Clear(); }

ZVariantRef ZBoxVolumeEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZBoxVolumeEntity>(), this); }

void* ZBoxVolumeEntity::QueryInterface(TypeID type) {
    const intptr_t volume = reinterpret_cast<intptr_t>(static_cast<IBoxVolumeEntity*>(this)) -
                            reinterpret_cast<intptr_t>(this);
    const SInterfaceTableEntry interfaces[] = {{TypeOf<ZBoxVolumeEntity>(), 0}, {TypeOf<ZBoundedEntity>(), 0},
                                               {TypeOf<ZSpatialEntity>(), 0},   {TypeOf<IEntity>(), 0},
                                               {TypeOf<IBoxVolumeEntity>(), volume}, {TypeOf<ITriggerVolume>(), volume},
                                               {nullptr, 0}};
    return QueryInterfaceTable(this, interfaces, type);
}

void ZBoxVolumeEntity::Init() {
    ZBoundedEntity::Init();
    UpdateBounds();
}

void ZBoxVolumeEntity::GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) {
    ZSpatialEntity::GetChildrenBounds(min, max, options, passThrough);
    const float4 half(m_vGlobalSize.x * 0.5f, m_vGlobalSize.y * 0.5f, m_vGlobalSize.z * 0.5f, 0.0f);
    min = _mm_min_ps(min, -half);
    max = _mm_max_ps(max, half);
}

bool ZBoxVolumeEntity::ContainsPoint(const float4& worldPoint) {
    const SMatrix world = GetWorldMatrix();
    const float4 d = worldPoint - world.Trans;
    return std::fabs(vmath::Lane0(vmath::Dot3(d, world.XAxis))) <= m_vGlobalSize.x * 0.5f &&
           std::fabs(vmath::Lane0(vmath::Dot3(d, world.YAxis))) <= m_vGlobalSize.y * 0.5f &&
           std::fabs(vmath::Lane0(vmath::Dot3(d, world.ZAxis))) <= m_vGlobalSize.z * 0.5f;
}

void ZBoxVolumeEntity::GetLocalBox(float4& min, float4& max) {
    max = float4(m_vGlobalSize.x * 0.5f, m_vGlobalSize.y * 0.5f, m_vGlobalSize.z * 0.5f, 0.0f);
    min = -max;
}

void ZBoxVolumeEntity::OnSizeChanged() {
    m_Listeners.Raise(GetEntityRefDirect());
    UpdateBounds();
    OnTransformChanged(GetLocalMatrix());
}
