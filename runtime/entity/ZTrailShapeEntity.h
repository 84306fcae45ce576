#pragma once
// ZTrailShapeEntity: an open path of control points in the entity's own space, extruded upward by
// m_fExtrusionHeight into a strip of walls that it hands to the renderer (IPrimitivesProvider). The
// box is rebuilt at PostInit and whenever m_aControlPoints, m_fExtrusionHeight or
// m_bFlipSurfaceNormal is set with notification, after which the entity's own IPrimitivesListener
// is told. It never counts in its parent's bounds. m_pHelper is held and released only;
// m_bIsControlPointsPathClosed is stored and reflected, the trail never closes its path.
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/IPrimitivesProvider.h"
#include "runtime/entity/ShapeGeometry.h"
#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/resource/ZResourcePtr.h"

class ZTrailShapeEntity : public ZBoundedEntity, public IPrimitivesProvider {
public:
    explicit ZTrailShapeEntity(const SEntityConstructionArgs& args);
    ~ZTrailShapeEntity() override = default;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZTrailShapeEntity, ZBoundedEntity, ZSpatialEntity, IEntity at the entity; IPrimitivesProvider
    // at its part.
    void* QueryInterface(TypeID type) override;

    void Init() override;
    void PostInit() override;
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;

    void BuildPrimitives(SPrimitiveShapeList& stream) override;

    // The bounds, then the listener.
    void RebuildShape();

    static TypeID StaticTypeID() { return TypeOf<ZTrailShapeEntity>(); }

    float4 m_vBoxMin;
    float4 m_vBoxMax;
    TArray<SVector3> m_aControlPoints;
    ZResourcePtr m_pHelper;
    float m_fExtrusionHeight = 0.0f;
    bool m_bFlipSurfaceNormal = false;
    bool m_bIsControlPointsPathClosed = false;
};
