#pragma once
// ZVolumeShapeEntity: a trigger volume shaped as a prism: a closed polygon of control points in
// the entity's own space, extruded upward along its Z axis by m_fExtrusionHeight above the highest
// point. It answers point tests through ITriggerVolume and hands its walls and caps to the
// renderer through IPrimitivesProvider.
//
// The geometry (box, centroid, winding, cap triangulation) is rebuilt at PostInit and whenever
// m_aControlPoints, m_fExtrusionHeight or m_bFlipSurfaceNormal is set with notification; the box
// is also recomputed whenever the bounds are updated. After a rebuild the entity's own
// IPrimitivesListener, when it has one, is told. Shapes never count in their parent's bounds
// (flag bit 15 clear). m_pHelper is a resource reference, held and released only;
// m_bIsControlPointsPathClosed is stored and reflected, the polygon is always closed.
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SPolygonVolume.h"
#include "runtime/entity/IPrimitivesProvider.h"
#include "runtime/entity/ITriggerVolume.h"
#include "runtime/entity/ShapeGeometry.h"
#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/resource/ZResourcePtr.h"

// What the AI area entities read of a volume shape.
struct SVolumeShapeSnapshot {
    SMatrix m_mWorld;
    float4 m_vBoxMin;
    float4 m_vBoxMax;
    float4 m_vWorldBoxMin;
    float4 m_vWorldBoxMax;
    float4 m_vCentroid;
    float m_fExtrusionHeight = 0.0f;
    TArray<SVector3> m_aControlPoints;
    TArray<SShapeTriangle> m_aTriangles;
};

class ZVolumeShapeEntity : public ZBoundedEntity, public ITriggerVolume, public IPrimitivesProvider {
public:
    explicit ZVolumeShapeEntity(const SEntityConstructionArgs& args);
    ~ZVolumeShapeEntity() override = default;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZVolumeShapeEntity, ZBoundedEntity, ZSpatialEntity, IEntity at the entity; ITriggerVolume and
    // IPrimitivesProvider at their parts.
    void* QueryInterface(TypeID type) override;

    // ZBoundedEntity's Init, then the bounds at once.
    void Init() override;
    // ZSpatialEntity's PostInit, then RebuildShape.
    void PostInit() override;
    // Overwrites the accumulators with the path box (the options and the children are ignored) and
    // keeps the box and centroid.
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;

    bool ContainsPoint(const float4& worldPoint) override;
    void GetLocalBox(float4& min, float4& max) override;
    void AddVolumeListener(const VolumeListener&) override {}
    void RemoveVolumeListener(const VolumeListener&) override {}

    void BuildPrimitives(SPrimitiveShapeList& stream) override;

    // The bounds, the winding, the self-intersection flag and the triangulation, then the listener.
    void RebuildShape();
    void Triangulate();
    void GetShapeSnapshot(SVolumeShapeSnapshot& out);

    bool IsCounterClockwisePath() const { return m_bCounterClockwise; }
    bool IsSelfIntersectingPath() const { return m_bSelfIntersecting; }
    const TArray<SShapeTriangle>& GetTriangles() const { return m_aTriangles; }

    static TypeID StaticTypeID() { return TypeOf<ZVolumeShapeEntity>(); }

    float4 m_vBoxMin;
    float4 m_vBoxMax;
    float4 m_vCentroid;
    TArray<SShapeTriangle> m_aTriangles;
    TArray<SVector3> m_aControlPoints;
    ZResourcePtr m_pHelper;
    float m_fExtrusionHeight = 0.0f;
    bool m_bFlipSurfaceNormal = false;
    bool m_bIsControlPointsPathClosed = false;
    bool m_bSelfIntersecting = false;
    bool m_bCounterClockwise = false;

private:
    // The outline and box that point tests use, kept with the geometry; its frame is the world
    // transform at the time of the test.
    SPolygonVolume m_Polygon;
};

// Tells the entity's own IPrimitivesListener (looked up through its entity type's interface table)
// that its primitives changed.
void NotifyPrimitivesChanged(const ZEntityImpl& entity);
