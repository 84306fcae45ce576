#pragma once
// The base the user data of every engine actor of the physics kit points at: it names the entity
// that owns the actor and the physics object it belongs to.
#include "runtime/entity/ZEntityRef.h"

class ZPhysicsObject;

class IPhysicsUserDataAccessor {
public:
    virtual ~IPhysicsUserDataAccessor() = default;
    // Writes the owner's entity reference.
    virtual void GetEntityRef(ZEntityRef& out) const = 0;
    // The physics object, or null for accessors that are not physics objects.
    virtual ZPhysicsObject* GetPhysicsObject() = 0;
};
