#include "runtime/physics/ZPhysicsSystemBase.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics_physx/IPhysicsConstraint.h"
#include "runtime/physics_physx/IPhysicsObject.h"

ZPhysicsSystemBase::~ZPhysicsSystemBase() = default;

void ZPhysicsSystemBase::ReleaseMembers(IPhysicsManager& manager) {
    for (IPhysicsObject* object : m_aObjects) {
        if (object != nullptr) manager.ReleaseObject(object);
    }
    for (IPhysicsConstraint* constraint : m_aConstraints) DeleteObject(constraint);
    m_aObjects.Clear();
    m_aConstraints.Clear();
}
