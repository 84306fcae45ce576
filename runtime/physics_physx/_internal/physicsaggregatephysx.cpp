#include "runtime/physics_physx/_internal/physicsaggregatephysx.h"

#include "platform/physics/PhysicsAggregate.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

bool ZPhysicsAggregatePhysX::IsInScene() const { return m_pAggregate != nullptr && m_pAggregate->getScene() != nullptr; }

bool ZPhysicsAggregatePhysX::AddActorOfObject(ZPhysicsObject* object) {
    ZScenePhysicsWriteLock lock(kSourceFile, __LINE__);
    if (m_pAggregate == nullptr || object == nullptr || object->GetActor() == nullptr) return false;
    return m_pAggregate->addActor(*object->GetActor());
}
