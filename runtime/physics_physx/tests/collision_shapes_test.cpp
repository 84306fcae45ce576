// Collision shapes and their construction by the collision manager.
#include <gtest/gtest.h>

#include <cmath>

#include "game/main/gamemodule/GameCollisionConfiguration.h"
#include "platform/physics/PhysicsMesh.h"
#include "runtime/physics_physx/tests/PhysicsBackendTestKit.h"

namespace physics_backend_test {
namespace {

using namespace platform;

SCollisionShapeEntry& Entry(ZCollisionShape* shape, uint32_t i) { return *shape->GetEntry(i); }

TEST_F(PhysicsBackendTest, CapsulesFromSegmentsTakeLengthAndDirection) {
    for (float offset : {0.0f, 5.0f}) {
        ZCollisionShape* shape =
            Collision().CreateCapsuleShape(float4(offset, offset, 0, 0), float4(offset, offset, 2, 0), 0.3f);
        const SCollisionShapeEntry& e = Entry(shape, 0);
        ASSERT_EQ(e.geometry.getType(), GeometryType::eCAPSULE);
        EXPECT_NEAR(e.geometry.capsule().halfHeight, 1.0f, 1e-6f);
        EXPECT_NEAR(e.geometry.capsule().radius, 0.3f, 1e-6f);
        const Quat q(e.qLocalRotation.x, e.qLocalRotation.y, e.qLocalRotation.z, e.qLocalRotation.w);
        const Vec3 axis = q.rotate(Vec3(1, 0, 0));
        EXPECT_NEAR(axis.z, 1.0f, 1e-5f);
        EXPECT_EQ(e.vLocalPosition.x, 0.0f);
        EXPECT_EQ(e.bSecondContactGroup, 1);
        EXPECT_EQ(shape->Release(), 0);
    }
}

TEST_F(PhysicsBackendTest, CompoundsBuildOneEntryPerKnownPrimitive) {
    SCollisionPrimitiveList list;
    // A capsule from (0,0,0) to (2,0,0) with radius 0.25, data from index 0 (+2); a sphere; a kind
    // 3 primitive that makes nothing; a mesh of one triangle.
    list.m_aData = Array<float4>({float4(), float4(), float4(0, 0, 0, 0), float4(2, 0, 0, 0), float4(0.25f, 0, 0, 0),
                                  float4(), float4(), float4(1, 2, 3, 0), float4(0.5f, 0, 0, 0),
                                  float4(), float4(), float4(0, 0, 0, 0), float4(1, 0, 0, 0), float4(0, 1, 0, 0)});
    list.m_aPrimitives = Array<SCollisionPrimitive>({{0, 0, 7, 0}, {2, 5, 3, 0}, {3, 0, 0, 0}, {5, 9, 4, 1}});
    ZCollisionShape* shape = Collision().CreateCompoundShape(list);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetEntryCount(), 3);
    EXPECT_EQ(Entry(shape, 0).geometry.getType(), GeometryType::eCAPSULE);
    EXPECT_NEAR(Entry(shape, 0).vLocalPosition.x, 1.0f, 1e-6f);
    EXPECT_NEAR(Entry(shape, 0).qLocalRotation.w, 1.0f, 1e-6f);
    EXPECT_EQ(Entry(shape, 0).nCollisionLayer, 7u);
    EXPECT_EQ(Entry(shape, 1).geometry.getType(), GeometryType::eSPHERE);
    EXPECT_EQ(Entry(shape, 1).vLocalPosition.z, 3.0f);
    ASSERT_EQ(Entry(shape, 2).geometry.getType(), GeometryType::eTRIANGLEMESH);
    EXPECT_EQ(Entry(shape, 2).geometry.triangleMesh().triangleMesh->getNbTriangles(), 1u);
    EXPECT_FALSE(shape->CanBeDynamic());
    shape->Release();
    // A compound of only unknown kinds is an empty shape; an empty list none; data beyond the
    // array takes no part.
    list.m_aPrimitives = Array<SCollisionPrimitive>({{3, 0, 0, 0}, {2, 1000, 0, 0}});
    ZCollisionShape* empty = Collision().CreateCompoundShape(list);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetEntryCount(), 0);
    EXPECT_TRUE(empty->CanBeDynamic());
    empty->Release();
    EXPECT_EQ(Collision().CreateCompoundShape(SCollisionPrimitiveList()), nullptr);
}

TEST_F(PhysicsBackendTest, MergeCloneAndRemoveEntries) {
    ZCollisionShape* a = Collision().CreateSphereShape(1.0f);
    ZCollisionShape* b = Collision().CreateBoxShape(float4(1, 2, 3, 0));
    ZCollisionShape* merged = Collision().MergeShapes(Array<ICollisionShape*>({a, b, a, b, a}));
    ASSERT_EQ(merged->GetEntryCount(), 5);
    for (uint32_t i = 0; i < 5; ++i) Entry(merged, i).nCollisionLayer = i;
    Collision().RemoveShapeEntries(merged, Array<int32_t>({1, 3}));
    ASSERT_EQ(merged->GetEntryCount(), 3);
    EXPECT_EQ(Entry(merged, 0).nCollisionLayer, 0u);
    EXPECT_EQ(Entry(merged, 1).nCollisionLayer, 2u);
    EXPECT_EQ(Entry(merged, 2).nCollisionLayer, 4u);
    // Indices beyond the entries, or out of order, are refused.
    Collision().RemoveShapeEntries(merged, Array<int32_t>({2, 1, 7, -1}));
    EXPECT_EQ(merged->GetEntryCount(), 2);
    ZCollisionShape* none = Collision().MergeShapes(TArray<ICollisionShape*>());
    EXPECT_EQ(none->GetEntryCount(), 0);
    none->Release();
    EXPECT_EQ(Collision().MergeShapes(Array<ICollisionShape*>({a, nullptr})), nullptr);
    ZCollisionShape* clone = Collision().CloneShape(b);
    EXPECT_EQ(clone->GetEntryCount(), 1);
    EXPECT_EQ(Entry(clone, 0).geometry.box().halfExtents.y, 2.0f);
    for (ZCollisionShape* shape : {a, b, merged, clone}) shape->Release();
}

TEST_F(PhysicsBackendTest, ShapePosesLayersAndCounts) {
    ZCollisionShape* sphere = Collision().CreateSphereShape(1.0f);
    ZCollisionShape* box = Collision().CreateBoxShape(float4(1, 1, 1, 0));
    ZCollisionShape* shape = Collision().MergeShapes(Array<ICollisionShape*>({sphere, box}));
    sphere->Release();
    box->Release();
    SMatrix translation = SMatrix::Identity();
    translation.Trans = float4(1, 2, 3, 1);
    shape->Transform(translation);
    EXPECT_EQ(Entry(shape, 1).vLocalPosition.y, 2.0f);
    EXPECT_EQ(Entry(shape, 1).qLocalRotation.w, 1.0f);
    SMatrix pose;
    shape->GetLocalPoseAt(pose, 1);
    EXPECT_EQ(pose.Trans.z, 3.0f);
    // An entry beyond the list gives the identity.
    shape->GetLocalPoseAt(pose, 9);
    EXPECT_EQ(pose.Trans.z, 0.0f);
    EXPECT_EQ(pose.XAxis.x, 1.0f);
    shape->SetCollisionLayer(19);
    EXPECT_EQ(shape->GetCollisionLayer(), 19);
    EXPECT_EQ(Entry(shape, 1).nCollisionLayer, 19u);
    EXPECT_EQ(shape->QueryInterface(TypeOf<ICollisionShape>()), static_cast<ICollisionShape*>(shape));
    EXPECT_EQ(shape->AddRef(), 2);
    EXPECT_EQ(shape->Release(), 1);
    EXPECT_EQ(shape->Release(), 0);
}

TEST_F(PhysicsBackendTest, ShapesReadBackFromAnObjectsActor) {
    ConfigureGameCollision(Collision(), false);
    ZPhysicsObject* object = AddBox(float4(0, 0, 5, 1), ZPhysicsObject::MOTION_DYNAMIC, 0.5f);
    object->SetCollisionLayer(8);
    ZCollisionShape* shape = Collision().CreateShapeFromPhysicsObject(object);
    ASSERT_EQ(shape->GetEntryCount(), 1);
    EXPECT_EQ(Entry(shape, 0).geometry.getType(), GeometryType::eBOX);
    EXPECT_EQ(Entry(shape, 0).nCollisionLayer, 8u);
    EXPECT_EQ(Entry(shape, 0).bSecondContactGroup, 0);
    shape->Release();
    Manager().ReleaseObject(object);
}

} // namespace
} // namespace physics_backend_test
