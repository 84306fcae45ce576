#include "runtime/entity/ZTrailShapeEntity.h"

#include "runtime/entity/ZVolumeShapeEntity.h"

ZTrailShapeEntity::ZTrailShapeEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {
    SetSpatialFlags(FLAG_IN_PARENT_BOUNDS, false);
    m_vBoxMin = float4::Zero();
    m_vBoxMax = float4::Zero();
}

ZVariantRef ZTrailShapeEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZTrailShapeEntity>(), this); }

void* ZTrailShapeEntity::QueryInterface(TypeID type) {
    const intptr_t primitives =
        reinterpret_cast<intptr_t>(static_cast<IPrimitivesProvider*>(this)) - reinterpret_cast<intptr_t>(this);
    const SInterfaceTableEntry interfaces[] = {{TypeOf<ZTrailShapeEntity>(), 0},        {TypeOf<ZBoundedEntity>(), 0},
                                               {TypeOf<ZSpatialEntity>(), 0},           {TypeOf<IEntity>(), 0},
                                               {TypeOf<IPrimitivesProvider>(), primitives}, {nullptr, 0}};
    return QueryInterfaceTable(this, interfaces, type);
}

void ZTrailShapeEntity::Init() {
    ZBoundedEntity::Init();
    UpdateBounds();
}

void ZTrailShapeEntity::PostInit() {
    ZSpatialEntity::PostInit();
    RebuildShape();
}

void ZTrailShapeEntity::GetChildrenBounds(float4& min, float4& max, uint8_t, int32_t) {
    float4 centroid;
    ComputePathBounds(m_aControlPoints, m_fExtrusionHeight, min, max, centroid);
    m_vBoxMin = min;
    m_vBoxMax = max;
}

void ZTrailShapeEntity::RebuildShape() {
    UpdateBounds();
    NotifyPrimitivesChanged(*this);
}

void ZTrailShapeEntity::BuildPrimitives(SPrimitiveShapeList& stream) {
    const uint32_t n = m_aControlPoints.Size();
    if (n < 2) return;
    TArray<SPrimitiveTriangle> triangles;
    for (uint32_t i = 1; i < n; ++i) {
        float4 quad[4]; // A, B, A', B'
        if (GetWallQuad(m_aControlPoints, m_fExtrusionHeight, i - 1, i, nullptr, nullptr, quad)) {
            AppendWallTriangles(triangles, quad, !m_bFlipSurfaceNormal);
        }
    }
    if (!triangles.IsEmpty()) stream.AddTriangles(triangles.Data(), triangles.Size(), m_vBoxMin, m_vBoxMax);
}
