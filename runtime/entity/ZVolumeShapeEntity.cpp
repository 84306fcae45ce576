#include "runtime/entity/ZVolumeShapeEntity.h"

#include <cmath>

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
    UpdateWorldTransform();
    const SMatrix world = m_mWorldTransform.ToSMatrix();
    const float4 d = vmath::ClearW(worldPoint - world.Trans);
    const float4 local(vmath::Lane0(vmath::Dot3(d, world.XAxis)), vmath::Lane0(vmath::Dot3(d, world.YAxis)),
                       vmath::Lane0(vmath::Dot3(d, world.ZAxis)), 1.0f);
    for (int lane = 0; lane < 3; ++lane) {
        if (local[lane] < m_vBoxMin[lane] || local[lane] > m_vBoxMax[lane]) return false;
    }
    const uint32_t n = m_aControlPoints.Size();
    if (n < 2) return false;
    const float4 outside = m_vBoxMin - float4(1.0f, 1.0f, 1.0f, 0.0f);
    uint32_t crossings = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const float4 a = PointOf(m_aControlPoints[i == 0 ? n - 1 : i - 1]);
        const float4 b = PointOf(m_aControlPoints[i]);
        if (SegmentsCross(a, b, outside, local)) ++crossings;
    }
    return (crossings & 1) != 0;
}

void ZVolumeShapeEntity::GetLocalBox(float4& min, float4& max) {
    min = m_vBoxMin;
    max = m_vBoxMax;
}

void ZVolumeShapeEntity::BuildPrimitives(ZPrimitiveStream& stream) {
    const uint32_t n = m_aControlPoints.Size();
    if (n < 2) return;
    TArray<float4> positions;
    positions.Reserve(6 * (n + m_aTriangles.Size()));
    // Walls, from the lowest control point to the top of the box.
    const bool wallWinding = m_bFlipSurfaceNormal != m_bCounterClockwise;
    for (uint32_t i = 0, d = n - 1; i < n; d = i++) {
        float4 q[4]; // A, B, A', B'
        if (!GetWallQuad(m_aControlPoints, m_fExtrusionHeight, d, i, &m_vBoxMin, &m_vBoxMax, q)) continue;
        AppendWallTriangles(positions, q, wallWinding);
    }
    // Caps.
    auto at = [this](uint32_t index, float z) {
        float4 p = PointOf(m_aControlPoints[index]);
        p.z = z;
        return p;
    };
    for (const SShapeTriangle& triangle : m_aTriangles) {
        const uint32_t i0 = triangle.m_aIndices[0], i1 = triangle.m_aIndices[1], i2 = triangle.m_aIndices[2];
        const float top = m_vBoxMax.z, bottom = m_vBoxMin.z;
        if (!m_bFlipSurfaceNormal) {
            for (const float4& p : {at(i0, top), at(i1, top), at(i2, top), at(i1, bottom), at(i0, bottom), at(i2, bottom)})
                positions.PushBack(p);
        } else {
            for (const float4& p : {at(i1, top), at(i0, top), at(i2, top), at(i0, bottom), at(i1, bottom), at(i2, bottom)})
                positions.PushBack(p);
        }
    }
    AddTriangleList(stream, positions.Data(), positions.Size(), m_vBoxMin, m_vBoxMax);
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
