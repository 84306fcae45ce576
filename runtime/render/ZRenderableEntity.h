#pragma once
// ZRenderableEntity: the bounded entity that the renderer draws. So far what room visibility needs
// of it: the index of the room it stands in, which the room manager (ZRoomManager) assigns; an
// index outside the manager's rooms means no room (never visible).
#include <cstdint>

#include "runtime/entity/ZBoundedEntity.h"

class ZRenderableEntity : public ZBoundedEntity {
public:
    static constexpr int32_t kNoRoom = -1;

    explicit ZRenderableEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {}

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override; // ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IEntity

    int32_t GetRoomIndex() const { return m_nRoomIndex; }

    static TypeID StaticTypeID() { return TypeOf<ZRenderableEntity>(); }

    // Written by the room manager.
    int32_t m_nRoomIndex = kNoRoom;
};

// Registers ZRenderableEntity with TEntityRef<ZRenderableEntity> and its array (once; the entity
// module's types first).
void RegisterRenderableEntityTypes();
