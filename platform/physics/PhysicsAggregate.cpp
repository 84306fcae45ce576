#include "platform/physics/PhysicsAggregate.h"

#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsFoundation.h"
#include "platform/physics/PhysicsScene.h"

namespace platform {

using namespace physics_detail;

PhysicsAggregate* PhysicsAggregate::Create(uint32_t maxActors, bool selfCollision) {
    if (maxActors == 0 || maxActors > 128) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_PARAMETER, "createAggregate: 1 to 128 actors, not %u", maxActors);
        return nullptr;
    }
    auto* actors = static_cast<RigidActor**>(Allocate(sizeof(RigidActor*) * maxActors, "aggregate actors", __FILE__, __LINE__));
    if (actors == nullptr) return nullptr;
    void* block = Allocate(sizeof(PhysicsAggregate), "PhysicsAggregate", __FILE__, __LINE__);
    if (block == nullptr) {
        Deallocate(actors);
        return nullptr;
    }
    auto* aggregate = new (block) PhysicsAggregate();
    aggregate->m_nMaxActors = maxActors;
    aggregate->m_bSelfCollision = selfCollision;
    aggregate->m_apActors = actors;
    return aggregate;
}

PhysicsAggregate::~PhysicsAggregate() { Deallocate(m_apActors); }

void PhysicsAggregate::release() {
    if (m_pScene != nullptr) m_pScene->removeAggregate(*this, true);
    for (uint32_t i = 0; i < m_nCount; ++i) m_apActors[i]->SetAggregate(nullptr);
    this->~PhysicsAggregate();
    Deallocate(this);
}

bool PhysicsAggregate::addActor(RigidActor& actor) {
    if (m_nCount == m_nMaxActors || actor.getAggregate() != nullptr || actor.getScene() != nullptr) {
        VANTOR_PHYSICS_ERROR(ErrorCode::eINVALID_OPERATION,
                             "aggregate addActor: the aggregate is full, or the actor is in an aggregate or a scene");
        return false;
    }
    m_apActors[m_nCount++] = &actor;
    actor.SetAggregate(this);
    if (m_pScene != nullptr) m_pScene->AddActorOfAggregate(actor);
    return true;
}

bool PhysicsAggregate::removeActor(RigidActor& actor) {
    for (uint32_t i = 0; i < m_nCount; ++i) {
        if (m_apActors[i] != &actor) continue;
        if (actor.getScene() != nullptr) actor.getScene()->RemoveActorOfAggregate(actor, true);
        for (uint32_t j = i + 1; j < m_nCount; ++j) m_apActors[j - 1] = m_apActors[j];
        --m_nCount;
        actor.SetAggregate(nullptr);
        return true;
    }
    return false;
}

uint32_t PhysicsAggregate::getActors(RigidActor** buffer, uint32_t bufferSize, uint32_t startIndex) const {
    uint32_t n = 0;
    for (uint32_t i = startIndex; i < m_nCount && n < bufferSize; ++i) buffer[n++] = m_apActors[i];
    return n;
}

} // namespace platform
