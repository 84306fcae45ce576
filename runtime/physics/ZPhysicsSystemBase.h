#pragma once
// ZPhysicsSystemBase: the entity side's base of physics systems (ragdolls and other jointed
// bodies): the system's physics objects, its constraints and the resource it was built from. The
// physics backend's systems derive from it; the backend releases a system through its release
// step and destroys it once no step can still see it.
//
// The body-list operations work on any array of body records whose m_pPhysicsObject member is
// the body's physics object (or null).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/physics_physx/IPhysicsManager.h"
#include "runtime/resource/ZResourcePtr.h"

class IPhysicsObject;
class IPhysicsConstraint;

class ZPhysicsSystemBase {
public:
    virtual ~ZPhysicsSystemBase();

    // Each physics object to the manager's ReleaseObject, each constraint deleted, both lists
    // emptied.
    void ReleaseMembers(IPhysicsManager& manager);

    TArray<IPhysicsObject*> m_aObjects;
    TArray<IPhysicsConstraint*> m_aConstraints;
    ZResourcePtr m_pResource;
};

// Adds every body with a physics object to the scene.
template <typename TBody>
void AddBodiesToScene(IPhysicsManager& manager, TArray<TBody>& bodies) {
    for (TBody& body : bodies) {
        if (body.m_pPhysicsObject != nullptr) manager.AddObject(body.m_pPhysicsObject, nullptr);
    }
}

template <typename TBody>
void RemoveBodiesFromScene(IPhysicsManager& manager, TArray<TBody>& bodies) {
    for (TBody& body : bodies) {
        if (body.m_pPhysicsObject != nullptr) manager.RemoveObject(body.m_pPhysicsObject);
    }
}

template <typename TBody>
bool AnyBodyInScene(const TArray<TBody>& bodies) {
    for (const TBody& body : bodies) {
        if (body.m_pPhysicsObject != nullptr && body.m_pPhysicsObject->IsInScene()) return true;
    }
    return false;
}

// Releases every body's physics object and nulls it.
template <typename TBody>
void ReleaseBodies(IPhysicsManager& manager, TArray<TBody>& bodies) {
    for (TBody& body : bodies) {
        if (body.m_pPhysicsObject == nullptr) continue;
        manager.ReleaseObject(body.m_pPhysicsObject);
        body.m_pPhysicsObject = nullptr;
    }
}
