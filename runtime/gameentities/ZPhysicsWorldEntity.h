#pragma once
// ZPhysicsWorldEntity: the physics settings of a scene (gravity, integration rate, sub-steps, the scene
// tray) pushed to the physics backend (ZPhysicsWorldSettings) at its Init, whenever a property changes
// and at every "StartSingletons" of the game loop; and its world bounds. The first physics world
// entity constructed is the current one (until it is destroyed); only the current one's bounds count.
//
// ComputePhysicsWorldBounds (which the scene context calls on its engine event) hands the collision
// side the current entity's box volume (centre and size), or the default world size (250 x 250 x 100
// around the origin) when there is none or its bounds entity is no box volume.
#include <cstdint>

#include "runtime/core/math/SVector.h"
#include "runtime/entity/ITriggerVolume.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"

class ZPhysicsWorldEntity : public ZEntityImpl {
public:
    explicit ZPhysicsWorldEntity(const SEntityConstructionArgs& args);
    ~ZPhysicsWorldEntity() override;
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZPhysicsWorldEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void Init() override;

    // Gravity (m_vGravity, 1); with the tray while the game loop is not stopped.
    void ApplyGravity();
    void ApplyIntegrationRate();
    void ApplyMaxNumSubSteps();
    void OnSetGravity(const SVector3& gravity);

    static TypeID StaticTypeID() { return TypeOf<ZPhysicsWorldEntity>(); }

    SVector3 m_vGravity = {0.0f, 0.0f, -9.81f};
    uint16_t m_nIntegrationRate = 60;
    uint32_t m_nMaxNumSubSteps = 4;
    bool m_bTray = false;
    TEntityRef<IBoxVolumeEntity> m_WorldBounds;

private:
    void OnStartSingletons(const ZString& name, const ZVariantRef& argument);
    bool m_bSubscribed = false;
};

// The current physics world entity, or null.
ZPhysicsWorldEntity* GetCurrentPhysicsWorldEntity();
// The default world size (250, 250, 100), set once at start-up.
SVector3& GetDefaultPhysicsWorldSize();
void ComputePhysicsWorldBounds();
