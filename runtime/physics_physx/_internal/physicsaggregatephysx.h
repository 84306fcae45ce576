#pragma once
// ZPhysicsAggregatePhysX: the engine's aggregate over the kit's: physics objects that enter and
// leave the scene together, colliding among themselves only with self collision.
#include <cstdint>

#include "runtime/physics_physx/IPhysicsAggregate.h"

namespace platform {
class PhysicsAggregate;
}
class ZPhysicsObject;

class ZPhysicsAggregatePhysX final : public IPhysicsAggregate {
public:
    ZPhysicsAggregatePhysX(uint32_t maxActors, bool selfCollision, platform::PhysicsAggregate* aggregate)
        : m_nMaxActorCount(maxActors), m_bSelfCollision(selfCollision), m_pAggregate(aggregate) {}

    bool GetSelfCollision() const override { return m_bSelfCollision; }
    uint32_t GetMaxActorCount() const override { return m_nMaxActorCount; }
    bool IsInScene() const override;

    // Adds the object's actor to the kit's aggregate (under the scene's write lock) when both
    // exist; false when the kit refuses it.
    bool AddActorOfObject(ZPhysicsObject* object);
    platform::PhysicsAggregate* GetAggregate() const { return m_pAggregate; }
    void SetAggregate(platform::PhysicsAggregate* aggregate) { m_pAggregate = aggregate; }

    static constexpr const char* kSourceFile = "runtime/physics_physx/_internal/physicsaggregatephysx";

private:
    uint32_t m_nMaxActorCount;
    bool m_bSelfCollision;
    platform::PhysicsAggregate* m_pAggregate;
};
