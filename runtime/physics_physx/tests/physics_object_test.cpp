// Physics objects: their settings and defaults, shared materials, the filter words they write into
// their shapes, ignore sets, layer swaps, sleeping, forces and mass.
#include <gtest/gtest.h>

#include "game/main/gamemodule/GameCollisionConfiguration.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsMaterial.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics/ZPhysicsObjectWeakRef.h"
#include "runtime/physics_physx/tests/PhysicsBackendTestKit.h"

namespace physics_backend_test {
namespace {

using namespace platform;

FilterData SimulationWords(ZPhysicsObject* object, uint32_t shape = 0) {
    return object->GetActor()->getShape(shape)->getSimulationFilterData();
}
FilterData QueryWords(ZPhysicsObject* object, uint32_t shape = 0) {
    return object->GetActor()->getShape(shape)->getQueryFilterData();
}

TEST_F(PhysicsBackendTest, ObjectsStartWithTheirDefaultsAndClampTheirSettings) {
    ZCollisionShape* shape = Collision().CreateBoxShape(float4(1, 1, 1, 0));
    shape->SetCollisionLayer(5);
    ZPhysicsObject object(shape, ZEntityRef());
    shape->Release();
    EXPECT_EQ(object.GetStaticFriction(), 0.6f);
    EXPECT_EQ(object.GetDynamicFriction(), 0.5f);
    EXPECT_EQ(object.GetRestitution(), 0.4f);
    EXPECT_EQ(object.GetDensity(), 5.0f);
    EXPECT_EQ(object.GetFlagsB(), 0x8F);
    EXPECT_EQ(object.GetFlagsA(), 0xC5);
    EXPECT_EQ(object.GetFlagsC(), 0x10);
    EXPECT_EQ(object.GetFilterFlags(), 0x18);
    EXPECT_EQ(object.GetSolverIterations(), 1u);
    EXPECT_EQ(object.GetMotionKind(), 0u);
    object.SetRestitution(1.5f);
    EXPECT_EQ(object.GetRestitution(), 1.0f);
    object.SetRestitution(-1.0f);
    EXPECT_EQ(object.GetRestitution(), 0.0f);
    object.SetDensity(0.0f);
    EXPECT_EQ(object.GetDensity(), 1.0f);
    object.SetSolverQuality(3);
    EXPECT_EQ(object.GetSolverIterations(), 30u);
    object.SetSolverQuality(7);
    EXPECT_EQ(object.GetSolverQuality(), 3u);
    EXPECT_EQ(object.GetSolverIterations(), 30u);
    object.SetLinearVelocity(1.0f, NAN, 0.0f);
    float4 velocity;
    object.GetLinearVelocity(velocity);
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(object.GetContactOffset(), -1.0f);
    object.SetLinearDamping(0.3f);
    EXPECT_EQ(object.GetLinearDamping(), 0.3f);
}

TEST_F(PhysicsBackendTest, NearlyEqualMaterialsAreSharedAndOutliveOneUser) {
    ZPhysicsObject* a = AddBox(float4(0, 0, 10, 1));
    ZCollisionShape* shape = Collision().CreateBoxShape(float4(0.5f, 0.5f, 0.5f, 0));
    ZPhysicsObject* b = NewObject<ZPhysicsObject>(shape, ZEntityRef());
    shape->Release();
    a->SetFriction(0.5f, 0.5f);
    b->SetFriction(0.50005f, 0.5f);
    b->SetMotionKind(ZPhysicsObject::MOTION_DYNAMIC, false);
    ASSERT_TRUE(Manager().AddObject(b, nullptr));
    ASSERT_NE(a->GetMaterial(), nullptr);
    EXPECT_EQ(a->GetMaterial(), b->GetMaterial());
    EXPECT_EQ(Manager().GetMaterialUseCount(a->GetMaterial()), 2);
    EXPECT_EQ(b->GetActor()->getShape(0)->getFirstMaterial(), a->GetMaterial());
    PhysicsMaterial* shared = a->GetMaterial();
    Manager().ReleaseObject(a);
    Manager().FlushDeferredReleases();
    EXPECT_EQ(Manager().GetMaterialUseCount(shared), 1);
    EXPECT_EQ(b->GetMaterial(), shared);
    // Setting the same value again does not rebuild the material.
    b->SetRestitution(b->GetRestitution());
    EXPECT_EQ(b->GetMaterial(), shared);
    Manager().ReleaseObject(b);
}

TEST_F(PhysicsBackendTest, ObjectsWriteTheirLayerGroupsAndClassesIntoEveryShape) {
    ZPhysicsObject* object = AddBox(float4(0, 0, 10, 1));
    object->SetCollisionLayer(6);
    EXPECT_EQ(SimulationWords(object).word0, 6u);
    EXPECT_EQ(SimulationWords(object).word2, 3u); // groups 1 | 2 (second contact group)
    EXPECT_EQ(SimulationWords(object).word3, 0u);
    EXPECT_EQ(QueryWords(object).word0, 1u << 6);
    EXPECT_EQ(QueryWords(object).word1, 1u << 6);
    // Shape classes of a dynamic object by mode 0, 1, 2: 5, 6, 4.
    const uint32_t expected[3] = {5, 6, 4};
    for (uint32_t mode = 0; mode < 3; ++mode) {
        object->SetShapeClassMode(mode);
        EXPECT_EQ(QueryWords(object).word3, expected[mode]) << mode;
    }
    object->SetShapeClassMode(3);
    EXPECT_EQ(QueryWords(object).word3, 5u);
    object->SetKinematicContacts(true);
    EXPECT_EQ(SimulationWords(object).word3, 1u);
    // Pair types 5-7 are stored but not written; layers wrap at 32.
    object->SetCollisionPairType(2);
    object->SetCollisionPairType(6);
    EXPECT_EQ(object->GetCollisionPairType(), 6u);
    EXPECT_EQ(SimulationWords(object).word1 & 7, 2u);
    object->SetCollisionLayer(33);
    EXPECT_EQ(object->GetCollisionLayer(), 1u);
    EXPECT_EQ(SimulationWords(object).word0, 1u);
    // Disabled but raycast-visible: a query shape for rays only, no contacts, asleep.
    object->DisableCollision();
    const uint8_t flags = object->GetActor()->getShape(0)->getFlags();
    EXPECT_FALSE(flags & ShapeFlag::eSIMULATION_SHAPE);
    EXPECT_TRUE(flags & ShapeFlag::eSCENE_QUERY_SHAPE);
    EXPECT_EQ(QueryWords(object).word0, 1u << 1);
    EXPECT_EQ(QueryWords(object).word1, 0u);
    EXPECT_TRUE(object->GetDynamicActor()->isSleeping());
    Manager().ReleaseObject(object);
}

TEST_F(PhysicsBackendTest, IgnoringObjectsPassThroughEachOtherUntilTheyStop) {
    ZPhysicsObject* floor = AddBox(float4(0, 0, -1, 1), ZPhysicsObject::MOTION_STATIC, 1.0f);
    ZPhysicsObject* box = AddBox(float4(0, 0, 1, 1));
    floor->AddIgnoredObject(box);
    box->AddIgnoredObject(floor);
    EXPECT_TRUE(box->IsIgnoring(floor));
    EXPECT_TRUE(SimulationWords(box).word1 & 0x8000);
    EXPECT_TRUE(Collision().LayerPairCollides(box->GetCollisionLayer(), floor->GetCollisionLayer()));
    EXPECT_FALSE(Collision().ObjectsCollide(box, floor));
    Frames(40);
    float4 position;
    box->GetPosition(position);
    EXPECT_LT(position.z, -1.0f);
    // The last entry goes: the set is freed and the callback flag cleared.
    box->RemoveIgnoredObject(floor);
    EXPECT_EQ(box->GetIgnoreCount(), 0);
    EXPECT_FALSE(SimulationWords(box).word1 & 0x8000);
    // Objects of one owner ignore each other when asked to.
    ZRecordingPhysicsEntity* owner = m_pEntities->Make();
    ZPhysicsObject* c = AddBox(float4(10, 0, 0, 1), ZPhysicsObject::MOTION_DYNAMIC, 0.5f, owner->GetEntityRef());
    ZPhysicsObject* d = AddBox(float4(20, 0, 0, 1), ZPhysicsObject::MOTION_DYNAMIC, 0.5f, owner->GetEntityRef());
    EXPECT_FALSE(c->IsIgnoring(d));
    c->SetIgnoreSameOwner(true);
    EXPECT_TRUE(c->IsIgnoring(d));
    for (ZPhysicsObject* object : {floor, box, c, d}) Manager().ReleaseObject(object);
}

TEST_F(PhysicsBackendTest, KinematicSwitchesSwapLayersAlongTheDefaultTable) {
    ConfigureGameCollision(Collision(), false);
    ZPhysicsObject* object = AddBox(float4(0, 0, 5, 1));
    object->SetCollisionLayer(2); // default index 3: dynamic
    object->SetKinematic(true, true);
    EXPECT_EQ(object->GetCollisionLayer(), 6u);
    EXPECT_TRUE(object->GetDynamicActor()->getRigidBodyFlags() & RigidBodyFlag::eKINEMATIC);
    // Alternate character layers are for dynamic objects only.
    object->SetAlternateLayerSet(true);
    EXPECT_FALSE(object->GetFlagsB() & ZPhysicsObject::FLAGB_ALTERNATE_LAYER_SET);
    object->SetKinematic(false, true);
    EXPECT_EQ(object->GetCollisionLayer(), 2u);
    object->SetAlternateLayerSet(true); // character index 0 -> 2
    EXPECT_EQ(object->GetCollisionLayer(), 25u);
    // Static with adjustment, only without an actor: dynamic index 3 becomes index 0.
    ZCollisionShape* shape = Collision().CreateBoxShape(float4(1, 1, 1, 0));
    ZPhysicsObject loose(shape, ZEntityRef());
    shape->Release();
    loose.SetCollisionLayer(2);
    loose.SetMotionKind(ZPhysicsObject::MOTION_STATIC, true);
    EXPECT_EQ(loose.GetCollisionLayer(), 1u);
    EXPECT_TRUE(loose.IsStatic());
    object->SetMotionKind(ZPhysicsObject::MOTION_STATIC, true);
    EXPECT_TRUE(object->IsDynamic());
    Manager().ReleaseObject(object);
}

TEST_F(PhysicsBackendTest, SleepingWakingAndForces) {
    ZPhysicsObject* object = AddBox(float4(0, 0, 100, 1));
    Frame();
    // WakeUp raises the wake counter to two steps, never lowers it.
    platform::RigidDynamic* actor = object->GetDynamicActor();
    ASSERT_TRUE(object->WakeUp(0.0f));
    EXPECT_GE(actor->getWakeCounter(), 2.0f / 60.0f - 1e-6f);
    EXPECT_TRUE(object->WakeUp(5.0f));
    EXPECT_NEAR(actor->getWakeCounter(), 5.0f, 1e-5f);
    EXPECT_TRUE(object->WakeUp(1.0f));
    EXPECT_NEAR(actor->getWakeCounter(), 5.0f, 1e-5f);
    // An impulse changes the velocity; a kinematic object takes none.
    object->SetLinearVelocity(0, 0, 0);
    object->AddImpulse(float4(2, 0, 0, 0));
    float4 velocity;
    object->GetLinearVelocity(velocity);
    EXPECT_NEAR(velocity.x, 2.0f / actor->getMass(), 1e-4f);
    EXPECT_NEAR(object->GetKineticEnergy(), 0.5f * actor->getMass() * velocity.x * velocity.x, 1e-3f);
    object->SetKinematic(true, false);
    EXPECT_FALSE(object->WakeUp(0.0f));
    object->AddImpulse(float4(100, 0, 0, 0));
    // Put to sleep outside a scene: the actor made later starts asleep.
    ZCollisionShape* shape = Collision().CreateBoxShape(float4(1, 1, 1, 0));
    ZPhysicsObject* later = NewObject<ZPhysicsObject>(shape, ZEntityRef());
    shape->Release();
    later->SetMotionKind(ZPhysicsObject::MOTION_DYNAMIC, false);
    EXPECT_FALSE(later->PutToSleep());
    EXPECT_TRUE(later->IsMarkedAsleep());
    ASSERT_TRUE(Manager().AddObject(later, nullptr));
    EXPECT_TRUE(later->GetDynamicActor()->isSleeping());
    ZPhysicsObject* wall = AddBox(float4(50, 0, 0, 1), ZPhysicsObject::MOTION_STATIC);
    EXPECT_EQ(wall->GetKineticEnergy(), 0.0f);
    for (ZPhysicsObject* o : {object, later, wall}) Manager().ReleaseObject(o);
}

TEST_F(PhysicsBackendTest, DensityGivesMassAndObjectsAroundExistingActorsScaleIt) {
    ZPhysicsObject* object = AddBox(float4(0, 0, 100, 1), ZPhysicsObject::MOTION_DYNAMIC, 1.0f);
    object->SetDensity(2.0f);
    EXPECT_NEAR(object->GetDynamicActor()->getMass(), 16.0f, 1e-3f);
    platform::RigidDynamic* actor = Manager().GetPhysics()->createRigidDynamic(Transform(Vec3(0, 0, 0)));
    actor->setMass(2.0f);
    {
        ZPhysicsObject wrapper(actor);
        EXPECT_NEAR(actor->getMass(), 2000000.0f, 1.0f);
        EXPECT_EQ(wrapper.GetDensity(), actor->getMass());
        EXPECT_TRUE(wrapper.IsDynamic());
        EXPECT_EQ(actor->userData, static_cast<IPhysicsUserDataAccessor*>(&wrapper));
        wrapper.Detach();
    }
    actor->release();
    Manager().ReleaseObject(object);
}

TEST_F(PhysicsBackendTest, WeakReferencesReadNullOnceTheObjectIsGone) {
    ZPhysicsObject* object = AddBox(float4(0, 0, 0, 1));
    ZPhysicsObjectWeakRef reference(object);
    ZPhysicsObjectWeakRef copy = reference;
    EXPECT_EQ(copy.Get(), object);
    CreateDeferredWeakRefReleaseList();
    Manager().ReleaseObject(object);
    EXPECT_TRUE(Manager().IsReleasePending(object));
    // Still valid through the next step start; gone after the second.
    Frame();
    EXPECT_EQ(reference.Get(), object);
    Frame();
    EXPECT_EQ(reference.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    reference.Reset();
    copy.Reset();
    EXPECT_TRUE(HasDeferredWeakRefReleaseList());
    Manager().FlushDeferredReleases();
    EXPECT_FALSE(HasDeferredWeakRefReleaseList());
}

} // namespace
} // namespace physics_backend_test
