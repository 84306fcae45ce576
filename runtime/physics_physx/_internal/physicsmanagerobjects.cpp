// Scene membership of the physics manager: physics objects and their actors, aggregates, physics
// systems' release, the shared-material table and the deferred releases.
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsAggregate.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsScene.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics/ZPhysicsSystemBase.h"
#include "runtime/physics_physx/_internal/physicsaggregatephysx.h"
#include "runtime/physics_physx/_internal/physicsmanagerphysx.h"
#include "runtime/physics_physx/_internal/physicsobjectphysx.h"

using namespace platform;

namespace {
class ZWriteLock {
public:
    ZWriteLock(PhysicsScene* scene, uint32_t line) : m_pScene(scene) {
        if (m_pScene != nullptr) m_pScene->lockWrite(ZPhysicsManager::kSourceFile, line);
    }
    ~ZWriteLock() {
        if (m_pScene != nullptr) m_pScene->unlockWrite();
    }

private:
    PhysicsScene* m_pScene;
};
} // namespace

IPhysicsObject* ZPhysicsManager::CreatePhysicsObject(ZCollisionShape* shape, const SMatrix43& world, float density,
                                                     ZEntityRef& owner, uint32_t kind) {
    if (kind != 0) return nullptr;
    auto* object = NewObject<ZPhysicsObject>(shape, owner);
    owner = ZEntityRef();
    if (object == nullptr) return nullptr;
    object->SetWorldMatrix(world.ToSMatrix());
    object->SetDensity(density);
    return object;
}

bool ZPhysicsManager::AddObject(IPhysicsObject* target, IPhysicsAggregate* aggregateTarget) {
    auto* object = static_cast<ZPhysicsObject*>(target);
    auto* aggregate = static_cast<ZPhysicsAggregatePhysX*>(aggregateTarget);
    if (object == nullptr || m_pScene == nullptr || m_pPhysics == nullptr) return false;
    ZWriteLock lock(m_pScene, __LINE__);
    if (object->IsInScene()) return true;
    if (object->GetActor() != nullptr) {
        if (aggregate != nullptr) aggregate->AddActorOfObject(object);
        else m_pScene->addActor(*object->GetActor());
        object->ReapplySettings();
        return true;
    }
    SActorDescription d;
    object->FillActorDescription(d);
    if (object->GetMaterial() == nullptr) {
        PhysicsMaterial* material = AcquireMaterial(d.staticFriction, d.dynamicFriction, d.restitution, d.combineMode);
        if (material == nullptr) return false;
        object->SetMaterial(material);
    }
    RigidActor* actor = nullptr;
    RigidDynamic* dynamic = nullptr;
    if (!d.dynamic) {
        actor = m_pPhysics->createRigidStatic(d.pose);
    } else {
        dynamic = m_pPhysics->createRigidDynamic(d.pose);
        actor = dynamic;
        if (dynamic != nullptr) {
            dynamic->setLinearVelocity(d.linearVelocity, true);
            dynamic->setAngularVelocity(d.angularVelocity, true);
            dynamic->setLinearDamping(d.linearDamping);
            dynamic->setAngularDamping(d.angularDamping);
            dynamic->setMass(d.density);
            dynamic->setSolverIterationCounts(d.solverIterations, 1);
            dynamic->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, d.kinematic);
            dynamic->setRigidBodyFlag(RigidBodyFlag::eENABLE_CCD_MAX_CONTACT_IMPULSE, object->GetCCDMaxContactImpulse());
            dynamic->setMaxContactImpulse(object->GetMaxContactImpulse());
            dynamic->setMaxAngularVelocity(object->GetMaxAngularVelocity());
            dynamic->setSleepThreshold(object->GetSleepThreshold());
            dynamic->setRigidBodyFlag(RigidBodyFlag::eENABLE_CCD, object->GetCCDMode() != 0 && !d.kinematic);
        }
    }
    if (actor == nullptr) return false;
    object->SetActor(actor, true);
    for (uint32_t i = 0; i < d.geometries.Size(); ++i) object->CreateShapeFromEntry(d.geometries[i], d.localPoses[i], d.simulationShape);
    if (dynamic != nullptr) RigidBodyExt::setMassAndUpdateInertia(*dynamic, d.density, nullptr, false);
    if (aggregate != nullptr) aggregate->AddActorOfObject(object);
    else m_pScene->addActor(*actor);
    if (dynamic != nullptr && !d.kinematic) {
        if (d.startAsleep) dynamic->putToSleep();
        else dynamic->wakeUp();
    }
    actor->setActorFlag(ActorFlag::eSEND_SLEEP_NOTIFIES, true);
    actor->userData = d.userData;
    object->ReapplySettings();
    if (!object->IsStatic()) object->CaptureCenterOfMass();
    return true;
}

void ZPhysicsManager::DropObjectRecords(ZPhysicsObject* object) {
    // Its active-transform records go (order kept) and its first entry in the moved list is nulled.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_aActiveTransforms.Size(); ++i) {
        if (m_aActiveTransforms[i].m_Object.Get() == object) continue;
        if (kept != i) m_aActiveTransforms[kept] = std::move(m_aActiveTransforms[i]);
        ++kept;
    }
    while (m_aActiveTransforms.Size() > kept) m_aActiveTransforms.PopBack();
    for (ZPhysicsObject*& moved : m_aMovedObjects) {
        if (moved == object) {
            moved = nullptr;
            break;
        }
    }
}

void ZPhysicsManager::RemoveObject(IPhysicsObject* target) {
    auto* object = static_cast<ZPhysicsObject*>(target);
    if (object == nullptr || !object->IsInScene()) return;
    ZWriteLock lock(m_pScene, __LINE__);
    RigidActor* actor = object->GetActor();
    // (Removing a static actor would make every character controller invalidate its cache; the
    // controllers come with their own part.)
    if (PhysicsAggregate* aggregate = actor->getAggregate()) aggregate->removeActor(*actor);
    else actor->getScene()->removeActor(*actor, true);
    DropObjectRecords(object);
}

void ZPhysicsManager::ReleaseObject(IPhysicsObject* target) {
    auto* object = static_cast<ZPhysicsObject*>(target);
    if (object == nullptr) return;
    object->ReleaseCollisionShape();
    object->SetAssociatedEntity(ZEntityRef());
    object->SetOwner(ZEntityRef());
    m_pReleaseSetFilling->m_Objects.InsertIfAbsent(object, 1);
    for (ZPhysicsObject*& moved : m_aMovedObjects) {
        if (moved == object) {
            moved = nullptr;
            break;
        }
    }
}

bool ZPhysicsManager::IsReleasePending(ZPhysicsObject* object) const {
    return m_aReleaseSets[0].m_Objects.Contains(object) || m_aReleaseSets[1].m_Objects.Contains(object);
}

IPhysicsAggregate* ZPhysicsManager::CreateAggregate(uint32_t maxActors, bool selfCollision) {
    if (m_pPhysics == nullptr) return nullptr;
    PhysicsAggregate* aggregate = m_pPhysics->createAggregate(maxActors, selfCollision);
    if (aggregate == nullptr) return nullptr;
    auto* wrapper = NewObject<ZPhysicsAggregatePhysX>(maxActors, selfCollision, aggregate);
    if (wrapper == nullptr) aggregate->release();
    return wrapper;
}

bool ZPhysicsManager::AddAggregate(IPhysicsAggregate* target) {
    auto* aggregate = static_cast<ZPhysicsAggregatePhysX*>(target);
    if (aggregate == nullptr) return false;
    if (aggregate->IsInScene()) return true;
    if (aggregate->GetAggregate() == nullptr || m_pScene == nullptr) return false;
    ZWriteLock lock(m_pScene, __LINE__);
    m_pScene->addAggregate(*aggregate->GetAggregate());
    return aggregate->IsInScene();
}

void ZPhysicsManager::RemoveAggregate(IPhysicsAggregate* target) {
    auto* aggregate = static_cast<ZPhysicsAggregatePhysX*>(target);
    if (aggregate == nullptr || !aggregate->IsInScene()) return;
    ZWriteLock lock(m_pScene, __LINE__);
    m_pScene->removeAggregate(*aggregate->GetAggregate(), true);
}

void ZPhysicsManager::ReleaseAggregate(IPhysicsAggregate* target) {
    auto* aggregate = static_cast<ZPhysicsAggregatePhysX*>(target);
    if (aggregate == nullptr) return;
    RemoveAggregate(aggregate);
    {
        ZWriteLock lock(m_pScene, __LINE__);
        if (aggregate->GetAggregate() != nullptr) aggregate->GetAggregate()->release();
        aggregate->SetAggregate(nullptr);
    }
    DeleteObject(aggregate);
}

void ZPhysicsManager::ReleasePhysicsSystem(ZPhysicsSystemBase* system) {
    if (system == nullptr) return;
    system->ReleaseMembers(*this);
    m_pReleaseSetFilling->m_Systems.InsertIfAbsent(system, 1);
}

// ---- deferred releases ------------------------------------------------------------------------------

void ZPhysicsManager::DestroyReleaseSet(SReleaseSet& set) {
    if (!set.m_Objects.IsEmpty()) {
        ZWriteLock lock(m_pScene, __LINE__);
        for (auto& entry : set.m_Objects) {
            ZPhysicsObject* object = entry.m_key;
            if (object->GetMaterial() != nullptr) ReleaseMaterial(object->GetMaterial());
            if (object->IsInScene()) RemoveObject(object);
            object->Detach();
            DeleteObject(object);
        }
        set.m_Objects.Clear();
    }
    for (auto& entry : set.m_Systems) DeleteObject(entry.m_key);
    set.m_Systems.Clear();
}

void ZPhysicsManager::FlushDeferredReleases() {
    // (The collision manager's queued collision events go with the contact part.)
    DestroyReleaseSet(*m_pReleaseSetFilling);
    DestroyReleaseSet(*m_pReleaseSetDue);
    FlushDeferredWeakRefReleases();
    if (m_pScene == nullptr) return;
    ZWriteLock lock(m_pScene, __LINE__);
    m_pScene->flushSimulation(false);
}

// ---- the shared-material table ----------------------------------------------------------------------

PhysicsMaterial* ZPhysicsManager::AcquireMaterial(float staticFriction, float dynamicFriction, float restitution,
                                                 uint8_t combineMode) {
    for (SSharedMaterial& entry : m_aMaterials) {
        PhysicsMaterial* m = entry.m_pMaterial;
        if (std::fabs(m->getStaticFriction() - staticFriction) <= 0.0001f &&
            std::fabs(m->getDynamicFriction() - dynamicFriction) <= 0.0001f &&
            std::fabs(m->getRestitution() - restitution) <= 0.0001f && m->getRestitutionCombineMode() == combineMode) {
            ++entry.m_nUseCount;
            return m;
        }
    }
    if (m_pPhysics == nullptr) return nullptr;
    PhysicsMaterial* material = m_pPhysics->createMaterial(staticFriction, dynamicFriction, restitution);
    if (material == nullptr) return nullptr;
    material->setRestitutionCombineMode(combineMode);
    m_aMaterials.PushBack(SSharedMaterial{1, material});
    return material;
}

bool ZPhysicsManager::ReleaseMaterial(PhysicsMaterial* material) {
    for (uint32_t i = 0; i < m_aMaterials.Size(); ++i) {
        if (m_aMaterials[i].m_pMaterial != material) continue;
        if (--m_aMaterials[i].m_nUseCount == 0) {
            material->release();
            m_aMaterials.EraseAt(m_aMaterials.Data() + i);
        }
        return true;
    }
    return false;
}

int32_t ZPhysicsManager::GetMaterialUseCount(PhysicsMaterial* material) const {
    for (const SSharedMaterial& entry : m_aMaterials) {
        if (entry.m_pMaterial == material) return entry.m_nUseCount;
    }
    return 0;
}
