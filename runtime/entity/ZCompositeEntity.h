#pragma once
// ZCompositeEntity: a registered spatial entity class with nothing of its own, by whose type id
// other subsystems find entities that stand for a group. It is built like any native class and
// has nothing to do with the composite blueprints (ZCompositeEntityBlueprintFactoryBase).
#include "runtime/entity/ZSpatialEntity.h"

class ZCompositeEntity : public ZSpatialEntity {
public:
    explicit ZCompositeEntity(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCompositeEntity>(), this); }
    // ZCompositeEntity, ZSpatialEntity and IEntity, at the entity.
    void* QueryInterface(TypeID type) override;

    static TypeID StaticTypeID() { return TypeOf<ZCompositeEntity>(); }
};
