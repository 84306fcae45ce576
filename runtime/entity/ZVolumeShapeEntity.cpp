#include "runtime/entity/ZVolumeShapeEntity.h"

#include <utility>

ZVolumeShapeEntity::ZVolumeShapeEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {
    SetSpatialFlags(FLAG_IN_PARENT_BOUNDS, false);
    m_vBoxMin = float4::Zero();
    m_vBoxMax = float4::Zero();
    m_vCentroid = float4::Zero();
}

ZVariantRef ZVolumeShapeEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZVolumeShapeEntity>(), this); }

void* ZVolumeShapeEntity::QueryInterface(TypeID type) {
    const intptr_t self = reinterpret_cast<intptr_t>(this);
    const SInterfaceTableEntry interfaces[] = {
        {TypeOf<ZVolumeShapeEntity>(), 0},
        {TypeOf<ZBoundedEntity>(), 0},
        {TypeOf<ZSpatialEntity>(), 0},
        {TypeOf<IEntity>(), 0},
        {TypeOf<ITriggerVolume>(), reinterpret_cast<intptr_t>(static_cast<ITriggerVolume*>(this)) - self},
        {TypeOf<IPrimitivesProvider>(), reinterpret_cast<intptr_t>(static_cast<IPrimitivesProvider*>(this)) - self},
        {nullptr, 0}};
    return QueryInterfaceTable(this, interfaces, type);
}

void ZVolumeShapeEntity::Init() {
    ZBoundedEntity::Init();
    UpdateBounds();
}

void ZVolumeShapeEntity::PostInit() {
    ZSpatialEntity::PostInit();
    RebuildShape();
}

void ZVolumeShapeEntity::GetChildrenBounds(float4& min, float4& max, uint8_t, int32_t) {
    ComputePathBounds(m_aControlPoints, m_fExtrusionHeight, min, max, m_vCentroid);
    m_vBoxMin = min;
    m_vBoxMax = max;
    m_Polygon.BoundsMin = min;
    m_Polygon.BoundsMax = max;
    m_Polygon.Outline = m_aControlPoints;
}

void ZVolumeShapeEntity::RebuildShape() {
    UpdateBounds();
    m_bSelfIntersecting = IsSelfIntersecting(m_aControlPoints);
    m_bCounterClockwise = IsCounterClockwise(m_aControlPoints);
    Triangulate();
    NotifyPrimitivesChanged(*this);
}

void ZVolumeShapeEntity::Triangulate() {
    UpdateWorldTransform();
    TriangulatePath(m_aControlPoints, m_bCounterClockwise, m_aTriangles);
}

bool ZVolumeShapeEntity::ContainsPoint(const float4& worldPoint) {
    const SMatrix world = GetWorldMatrix();
    m_Polygon.XAxis = world.XAxis;
    m_Polygon.YAxis = world.YAxis;
    m_Polygon.ZAxis = world.ZAxis;
    m_Polygon.Origin = world.Trans;
    return m_Polygon.ContainsPoint(worldPoint);
}

void ZVolumeShapeEntity::GetLocalBox(float4& min, float4& max) {
    min = m_vBoxMin;
    max = m_vBoxMax;
}

void ZVolumeShapeEntity::BuildPrimitives(SPrimitiveShapeList& stream) {
    const uint32_t n = m_aControlPoints.Size();
    if (n < 2) return;
    TArray<SPrimitiveTriangle> triangles;
    triangles.Reserve(2 * (n + m_aTriangles.Size()));
    // Walls, from the lowest control point to the top of the box.
    const bool forward = m_bFlipSurfaceNormal != m_bCounterClockwise;
    for (uint32_t i = 0, d = n - 1; i < n; d = i++) {
        float4 quad[4]; // A, B, A', B'
        if (GetWallQuad(m_aControlPoints, m_fExtrusionHeight, d, i, &m_vBoxMin, &m_vBoxMax, quad)) {
            AppendWallTriangles(triangles, quad, forward);
        }
    }
    // Caps: the top at the box's top, the bottom at its bottom, wound the other way.
    auto at = [this](uint32_t index, float z) {
        float4 p = PointOf(m_aControlPoints[index]);
        p.z = z;
        return p;
    };
    const float top = m_vBoxMax.z, bottom = m_vBoxMin.z;
    for (const SShapeTriangle& cap : m_aTriangles) {
        uint32_t a = cap.m_aIndices[0], b = cap.m_aIndices[1];
        const uint32_t c = cap.m_aIndices[2];
        if (m_bFlipSurfaceNormal) std::swap(a, b);
        triangles.PushBack(SPrimitiveTriangle{{at(a, top), at(b, top), at(c, top)}});
        triangles.PushBack(SPrimitiveTriangle{{at(b, bottom), at(a, bottom), at(c, bottom)}});
    }
    stream.AddTriangles(triangles.Data(), triangles.Size(), m_vBoxMin, m_vBoxMax);
}

void ZVolumeShapeEntity::GetShapeSnapshot(SVolumeShapeSnapshot& out) {
    out.m_mWorld = GetWorldMatrix();
    out.m_vBoxMin = m_vBoxMin;
    out.m_vBoxMax = m_vBoxMax;
    const float4 size = vmath::ClearW(m_vBoxMax - m_vBoxMin);
    const float4 centre = TransformPoint(out.m_mWorld, vmath::WithW1(m_vBoxMin + size * 0.5f));
    const float4 half = (float4(vmath::Abs(out.m_mWorld.XAxis * size.x)) + float4(vmath::Abs(out.m_mWorld.YAxis * size.y)) +
                         float4(vmath::Abs(out.m_mWorld.ZAxis * size.z))) *
                        0.5f;
    out.m_vWorldBoxMin = vmath::ClearW(centre - half);
    out.m_vWorldBoxMax = vmath::ClearW(centre + half);
    out.m_vCentroid = m_vCentroid;
    out.m_fExtrusionHeight = m_fExtrusionHeight;
    out.m_aControlPoints = m_aControlPoints;
    out.m_aTriangles = m_aTriangles;
}

void NotifyPrimitivesChanged(const ZEntityImpl& entity) {
    if (auto* listener = entity.GetEntityRefDirect().QueryInterface<IPrimitivesListener>()) listener->OnPrimitivesChanged();
}
