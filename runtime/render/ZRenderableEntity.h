#pragma once
// ZRenderableEntity: the bounded entity that the renderer draws. So far what room visibility needs
// of it: the index of the room it stands in, which the room manager (ZRoomManager) assigns; an
// index outside the manager's rooms means no room (never visible). And what render-state producers
// need: the render-state bits changed since the render graph last took them (MarkRenderStateChanged;
// video players and UI entities mark bit 2), whether the entity is registered with the render graph
// (from its Init), and whether the last visibility pass found it visible.
#include <cstdint>

#include "runtime/entity/ZBoundedEntity.h"

class ZRenderableEntity : public ZBoundedEntity {
public:
    static constexpr int32_t kNoRoom = -1;

    explicit ZRenderableEntity(const SEntityConstructionArgs& args) : ZBoundedEntity(args) {}

    ZVariantRef GetTypedSelf() override;
    void* QueryInterface(TypeID type) override; // ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IEntity

    int32_t GetRoomIndex() const { return m_nRoomIndex; }

    // ZBoundedEntity's Init (transform, bounds), then the registration with the render graph.
    void Init() override;
    // Records changed render-state bits; the render graph takes them while the entity is registered.
    void MarkRenderStateChanged(uint32_t bits);
    // The bits changed since they were last taken, and clears them (the render graph's side).
    uint32_t TakeRenderStateChanges();
    uint32_t GetRenderStateChanges() const { return m_nRenderStateChanges; }
    uint32_t GetRenderStateChangeCount() const { return m_nRenderStateChangeCount; }
    bool IsRegisteredWithRenderGraph() const { return m_bRegisteredWithRenderGraph; }
    // Set by the render graph's visibility pass.
    void SetVisibleInLastPass(bool visible) { m_bVisibleInLastPass = visible; }

    static TypeID StaticTypeID() { return TypeOf<ZRenderableEntity>(); }

    // Written by the room manager.
    int32_t m_nRoomIndex = kNoRoom;

private:
    friend bool IsRenderableEntityVisible(const ZRenderableEntity* entity);
    uint32_t m_nRenderStateChanges = 0;
    uint32_t m_nRenderStateChangeCount = 0;
    bool m_bRegisteredWithRenderGraph = false;
    bool m_bVisibleInLastPass = false;
};

// Whether the render graph marked the entity visible in its last visibility pass (false for null).
bool IsRenderableEntityVisible(const ZRenderableEntity* entity);

// Registers ZRenderableEntity with TEntityRef<ZRenderableEntity> and its array (once; the entity
// module's types first).
void RegisterRenderableEntityTypes();
