#include "runtime/entity/ZFixedAxisSpatial.h"

namespace {

float4 Direction(const SVector3& v) { return float4(v.x, v.y, v.z, 0.0f); }
float4 Normalised(const float4& v) { return float4(vmath::Normalize3(v)); }
float4 Cross(const float4& a, const float4& b) { return float4(vmath::Cross(a, b)); }

} // namespace

void* ZFixedAxisSpatial::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry s_aInterfaces[] = {{TypeOf<ZFixedAxisSpatial>(), 0},
                                                         {TypeOf<ZSpatialEntity>(), 0},
                                                         {TypeOf<IEntity>(), 0},
                                                         {nullptr, 0}};
    return QueryInterfaceTable(this, s_aInterfaces, type);
}

void ZFixedAxisSpatial::Init() {
    ZSpatialEntity::Init();
    AddChangeListener(TransformListener(this, &ZFixedAxisSpatial::OnOwnTransformChanged));
}

void ZFixedAxisSpatial::Deinit() {
    MarkBaseHookCalled();
    RemoveChangeListener(TransformListener(this, &ZFixedAxisSpatial::OnOwnTransformChanged));
}

void ZFixedAxisSpatial::OnOwnTransformChanged(const ZEntityRef&, const SMatrix43& world) {
    if (m_bPlacing) return;
    float4 x = Direction(world.XAxis);
    float4 y = Direction(world.YAxis);
    float4 z = Direction(world.ZAxis);
    if (m_bFixXAxis) {
        x = Normalised(Direction(m_vFixedXAxis));
        y = Normalised(Cross(z, x));
        z = Normalised(Cross(x, y));
    }
    if (m_bFixYAxis) {
        y = Normalised(Direction(m_vFixedYAxis));
        x = Normalised(Cross(y, z));
        z = Normalised(Cross(x, y));
    }
    if (m_bFixZAxis) {
        y = Normalised(Cross(Direction(m_vFixedZAxis), x));
        z = Normalised(Cross(x, y));
        x = Normalised(x);
    }
    ZSpatialEntity* controlled = m_rControlledSpatial.m_pInterfaceRef;
    if (controlled == nullptr) return;
    const SMatrix placed(float4(x.x, x.y, x.z, 0.0f), float4(y.x, y.y, y.z, 0.0f), float4(z.x, z.y, z.z, 0.0f),
                         float4(world.Trans.x, world.Trans.y, world.Trans.z, 1.0f));
    m_bPlacing = true;
    controlled->SetWorldMatrix(placed);
    m_bPlacing = false;
}
