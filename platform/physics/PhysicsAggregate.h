#pragma once
// An aggregate: a group of actors that enter and leave a scene together. Pairs between actors of
// one aggregate collide only when the aggregate allows self collision.
#include <cstdint>

#include "platform/physics/PhysicsTypes.h"

namespace platform {

class PhysicsScene;
class RigidActor;

class PhysicsAggregate {
public:
    // Adds an actor that belongs to no aggregate and, while the aggregate is in a scene, puts it
    // into the scene; false (reported) when the aggregate is full, the actor belongs to another
    // aggregate or lies in a scene on its own.
    bool addActor(RigidActor& actor);
    // Takes the actor out of the aggregate (and out of the aggregate's scene); false when it is
    // not the aggregate's.
    bool removeActor(RigidActor& actor);
    uint32_t getNbActors() const { return m_nCount; }
    uint32_t getMaxNbActors() const { return m_nMaxActors; }
    uint32_t getActors(RigidActor** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    bool getSelfCollision() const { return m_bSelfCollision; }
    PhysicsScene* getScene() const { return m_pScene; }
    uint16_t getConcreteType() const { return ConcreteType::eAGGREGATE; }
    // Takes the aggregate out of its scene (its actors too), frees it and leaves its actors alone.
    void release();

    // ---- kit internal ----------------------------------------------------------------------
    static PhysicsAggregate* Create(uint32_t maxActors, bool selfCollision);
    void SetScene(PhysicsScene* scene) { m_pScene = scene; }

private:
    PhysicsAggregate() = default;
    ~PhysicsAggregate();

    uint32_t m_nMaxActors = 0;
    bool m_bSelfCollision = false;
    uint32_t m_nCount = 0;
    RigidActor** m_apActors = nullptr;
    PhysicsScene* m_pScene = nullptr;
};

} // namespace platform
