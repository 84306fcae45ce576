#pragma once
// ZAIGridVantorMappingVolume: a box of size m_vGlobalSize around the entity. While it runs it is
// listed in the AI grid manager's mapping-volume table (at most 64); a hero inside it is mapped to
// the position of its m_rMappingPosition entity when the hero's waypoint is looked for. It never
// counts in its parent's children bounds.
#include <cstdint>

#include "runtime/core/math/SVector.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZBoundedEntity.h"

class ZAIGridVantorMappingVolume : public ZBoundedEntity {
public:
    explicit ZAIGridVantorMappingVolume(const SEntityConstructionArgs& args);
    ~ZAIGridVantorMappingVolume() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAIGridVantorMappingVolume>(), this); }
    void* QueryInterface(TypeID type) override {
        return type == TypeOf<ZAIGridVantorMappingVolume>() ? this : ZBoundedEntity::QueryInterface(type);
    }

    void Start() override;
    void Stop() override;
    // The base result widened by the box of m_vGlobalSize around the origin.
    void GetChildrenBounds(float4& min, float4& max, uint8_t options, int32_t passThrough) override;
    // The size-changed handler: the bounds follow.
    void OnGlobalSizeChanged() { UpdateBounds(); }

    // Whether the world point lies in the box (faces count as inside).
    bool ContainsPoint(const float4& point);

    static TypeID StaticTypeID() { return TypeOf<ZAIGridVantorMappingVolume>(); }

    SVector3 m_vGlobalSize{0, 0, 0};
    TEntityRef<ZSpatialEntity> m_rMappingPosition;
};
