#pragma once
// ZSceneEntity: the entity class of a scene's root. A spatial entity that also answers the marker
// interface ISceneEntity, so that code holding any entity can ask whether it is a scene root (a
// spatial tree whose root answers it is "in a scene"). It has no members and no behaviour of its
// own; the scene context builds one for each scene it loads (ZEntitySceneContext::CreateSceneRoot).
#include "runtime/entity/IEntity.h"
#include "runtime/entity/ZSpatialEntity.h"

class ZSceneEntity final : public ZSpatialEntity, public ISceneEntity {
public:
    explicit ZSceneEntity(const SEntityConstructionArgs& args) : ZSpatialEntity(args) {}

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZSceneEntity, ZSpatialEntity and IEntity at the entity; ISceneEntity at its part.
    void* QueryInterface(TypeID type) override;

    static TypeID StaticTypeID() { return TypeOf<ZSceneEntity>(); }
};
