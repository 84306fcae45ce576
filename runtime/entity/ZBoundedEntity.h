#pragma once
// ZBoundedEntity: the spatial entity that keeps an axis-aligned box in its own space, as a centre
// and half extents, recomputed lazily (flag bit 16, bounds dirty) from the extent that its class
// adds in GetChildrenBounds. Empty components give centre 0 and half extent 0.
#include "runtime/entity/ZSpatialEntity.h"

// The bounds record: centre, then half extents.
struct SEntityBounds {
    SVector3 m_vCentre;
    SVector3 m_vHalfExtents;
};
static_assert(sizeof(SEntityBounds) == 24);

class ZBoundedEntity : public ZSpatialEntity {
public:
    explicit ZBoundedEntity(const SEntityConstructionArgs& args);

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override; // ZBoundedEntity, ZSpatialEntity, IEntity

    // ZSpatialEntity's Init, then bit 16.
    void Init() override;

    const ZBoundedEntity* GetBoundedEntity() const override { return this; }
    ZBoundedEntity* GetBoundedEntity() override { return this; }
    // (centre, 1) and (half extents, 1), brought up to date first when bit 16 is set.
    float4 GetLocalBoundsCentre() override;
    float4 GetLocalBoundsHalfExtents() override;

    // Recomputes the bounds from GetChildrenBounds with options 0 (the class's own extent); calls
    // OnSpatialFlagsChanged (with bit 11) when they changed.
    virtual void UpdateBounds();

    // The bounds, brought up to date first when bit 16 is set.
    const SEntityBounds* GetBounds();

    static TypeID StaticTypeID() { return TypeOf<ZBoundedEntity>(); }

    SEntityBounds m_Bounds;
};
