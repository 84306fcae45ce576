#pragma once
// ZEntity: the plain entity class, an entity with nothing but the base (ZEntityImpl). Its type
// answers ZEntity and IEntity.
#include "runtime/entity/ZEntityImpl.h"

class ZEntity : public ZEntityImpl {
public:
    explicit ZEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    static TypeID StaticTypeID() { return TypeOf<ZEntity>(); }
};
