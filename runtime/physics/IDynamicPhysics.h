#pragma once
// IDynamicPhysics: what an entity that owns a simulated physics object hears from the physics
// backend. Found through the owner entity's interface table; all calls come on the main thread,
// when the backend hands a step's results over.
#include "runtime/core/module/IComponentInterface.h"

class ZPhysicsObject;

class IDynamicPhysics : public IComponentInterface {
public:
    // The object woke up / went to sleep in the last step.
    virtual void OnPhysicsWake() = 0;
    virtual void OnPhysicsSleep() = 0;
    // The backend took the object out of the scene (it fell out of the world, or its pose became
    // invalid).
    virtual void OnRemovedFromSimulation(ZPhysicsObject* object) = 0;
    // The object moved: the entity takes the object's pose as its world transform.
    virtual void SyncFromPhysics(ZPhysicsObject* object) = 0;

    static TypeID StaticTypeID() { return TypeOf<IDynamicPhysics>(); }
};
