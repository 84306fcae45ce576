#include "runtime/entity/ZBoundedEntity.h"


// ---- ZBoundedEntity ---------------------------------------------------------------------------------

ZBoundedEntity::ZBoundedEntity(const SEntityConstructionArgs& args)
    : ZSpatialEntity(args), m_Bounds{{0, 0, 0}, {0, 0, 0}} {
    SetSpatialFlags(FLAG_BOUNDS_DIRTY, true);
}

ZVariantRef ZBoundedEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZBoundedEntity>(), this); }

void* ZBoundedEntity::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {{TypeOf<ZBoundedEntity>(), 0},
                                                         {TypeOf<ZSpatialEntity>(), 0},
                                                         {TypeOf<IEntity>(), 0},
                                                         {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}

void ZBoundedEntity::Init() {
    ZSpatialEntity::Init();
    SetSpatialFlags(FLAG_BOUNDS_DIRTY, true);
}

float4 ZBoundedEntity::GetLocalBoundsCentre() {
    const SEntityBounds* bounds = GetBounds();
    return float4(bounds->m_vCentre.x, bounds->m_vCentre.y, bounds->m_vCentre.z, 1.0f);
}

float4 ZBoundedEntity::GetLocalBoundsHalfExtents() {
    const SEntityBounds* bounds = GetBounds();
    return float4(bounds->m_vHalfExtents.x, bounds->m_vHalfExtents.y, bounds->m_vHalfExtents.z, 1.0f);
}

const SEntityBounds* ZBoundedEntity::GetBounds() {
    if (HasSpatialFlags(FLAG_BOUNDS_DIRTY)) UpdateBounds();
    return &m_Bounds;
}

void ZBoundedEntity::UpdateBounds() {
    SetSpatialFlags(FLAG_BOUNDS_DIRTY, false);
    float4 min = float4::Splat(kEmptyBoundsMin);
    float4 max = float4::Splat(kEmptyBoundsMax);
    GetChildrenBounds(min, max, 0, 0);
    for (int lane = 0; lane < 3; ++lane) {
        if (min[lane] == kEmptyBoundsMin) {
            min[lane] = 0.0f;
            max[lane] = 0.0f;
        }
    }
    const float4 half = (max - min) * 0.5f;
    const float4 centre = min + half;
    const SEntityBounds fresh{{centre.x, centre.y, centre.z}, {half.x, half.y, half.z}};
    if (fresh.m_vCentre.x == m_Bounds.m_vCentre.x && fresh.m_vCentre.y == m_Bounds.m_vCentre.y &&
        fresh.m_vCentre.z == m_Bounds.m_vCentre.z && fresh.m_vHalfExtents.x == m_Bounds.m_vHalfExtents.x &&
        fresh.m_vHalfExtents.y == m_Bounds.m_vHalfExtents.y && fresh.m_vHalfExtents.z == m_Bounds.m_vHalfExtents.z) {
        return;
    }
    m_Bounds = fresh;
    if (HasSpatialFlags(FLAG_NOTIFY)) OnSpatialFlagsChanged();
}
