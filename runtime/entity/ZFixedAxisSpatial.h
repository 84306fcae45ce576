#pragma once
// ZFixedAxisSpatial: a spatial entity that copies its own world transform to another spatial
// entity (m_rControlledSpatial) with some axes held fixed, between Init and Deinit.
//
// On every change of its world transform W (rows X, Y, Z, T), in this order:
//   fixed X: X := n(m_vFixedXAxis); Y := n(Z × X); Z := n(X × Y);
//   fixed Y: Y := n(m_vFixedYAxis); X := n(Y × Z); Z := n(X × Y) (Y kept, the others rebuilt
//            around it the way the X case does);
//   fixed Z: Y := n(m_vFixedZAxis × X); Z := n(X × Y); X := n(X) (X kept, Z turned to the part
//            of the fixed axis perpendicular to X);
// then the controlled entity, when it is a spatial entity, is placed at the rows (X, Y, Z, T).
// n is the refined normalise (a zero vector gives non-numbers). A controlled entity whose
// placement changes this entity's own transform (itself, or an ancestor) is not placed again
// from inside that placement.
#include "runtime/entity/ZSpatialEntity.h"

class ZFixedAxisSpatial : public ZSpatialEntity {
public:
    explicit ZFixedAxisSpatial(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZFixedAxisSpatial>(), this); }
    void* QueryInterface(TypeID type) override;

    // ZSpatialEntity's Init, then its own transform listener.
    void Init() override;
    // Removes the transform listener.
    void Deinit() override;

    // The transform listener.
    void OnOwnTransformChanged(const ZEntityRef& self, const SMatrix43& world);

    static TypeID StaticTypeID() { return TypeOf<ZFixedAxisSpatial>(); }

    TEntityRef<ZSpatialEntity> m_rControlledSpatial;
    bool m_bFixXAxis = false;
    SVector3 m_vFixedXAxis{0, 0, 0};
    bool m_bFixYAxis = false;
    SVector3 m_vFixedYAxis{0, 0, 0};
    bool m_bFixZAxis = false;
    SVector3 m_vFixedZAxis{0, 0, 0};

private:
    bool m_bPlacing = false;
};
