#pragma once
// ZActuatorMoveEntity: "Value" v puts m_Entity at m_Source1 + (m_Source2 - m_Source1) x v (world
// positions; v is not clamped, so values outside [0, 1] extrapolate), keeping its rotation. Nothing
// happens while any of the three references is empty.
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZSpatialEntity.h"

class ZActuatorMoveEntity : public ZEntityImpl {
public:
    explicit ZActuatorMoveEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZActuatorMoveEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnValue(float value);

    static TypeID StaticTypeID() { return TypeOf<ZActuatorMoveEntity>(); }

    TEntityRef<ZSpatialEntity> m_Entity;
    TEntityRef<ZSpatialEntity> m_Source1;
    TEntityRef<ZSpatialEntity> m_Source2;
};
