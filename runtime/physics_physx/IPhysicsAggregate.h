#pragma once
// A group of physics objects that enter and leave the scene together (the kit's aggregate).
#include <cstdint>

class IPhysicsAggregate {
public:
    virtual bool GetSelfCollision() const = 0;
    virtual uint32_t GetMaxActorCount() const = 0;
    virtual bool IsInScene() const = 0;
    // Does not release the kit's aggregate (the physics manager's ReleaseAggregate does).
    virtual ~IPhysicsAggregate() = default;
};
