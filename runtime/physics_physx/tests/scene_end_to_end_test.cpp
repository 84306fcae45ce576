// One scene from end to end, built directly: a floor of cooked triangles written as an "ALOC"
// resource by the authoring kit and installed through the resource layer, a hundred boxes owned
// by entities dropped onto it, and 300 frames of the frame function. Every box comes to rest on
// the floor, its owner hears that it went to sleep, and a ray down finds it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/PhysicsCooking.h"
#include "runtime/physics_physx/ZPhysicsInstaller.h"
#include "runtime/physics_physx/ZPhysicsResourceData.h"
#include "runtime/physics_physx/tests/PhysicsBackendTestKit.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/physics/ZPhysXUserStream.h"
#include "tools/physics/CookedMeshWriter.h"
#include "tools/physics/PhysicsKitHost.h"
#include "tools/physics/ZAlocWriter.h"

namespace physics_backend_test {
namespace {

using namespace platform;

// A flat floor at z = 0 from -20 to 20 in x and y: a grid of 8 x 8 squares, two triangles each,
// cooked and written as an "ALOC" resource with one triangle-mesh block.
std::vector<uint8_t> FloorResource(ZPhysicsManager& manager) {
    const SGridFloor floor = MakeGridFloor(8, 5.0f);
    PhysicsCooking* cooking = CreatePhysicsCooking(kPhysicsVersion, *manager.GetFoundation(), CookingParams());
    ZPhysXUserStream cooked;
    const bool ok = CookTriangleMesh(*cooking, *manager.GetPhysics(), floor.Desc(), cooked);
    cooking->release();
    EXPECT_TRUE(ok);
    ZAlocWriter writer;
    writer.m_aTriangleMeshes.push_back(
        SAlocTriangleMesh{0, 0, std::vector<uint8_t>(cooked.GetData(), cooked.GetData() + cooked.getLength())});
    return writer.Write();
}

TEST_F(PhysicsBackendTest, BoxesDroppedOnAnInstalledFloorRestSleepAndAreFoundByRays) {
    ZTestResourceSystem resources;
    ZPhysicsInstaller installer;
    const std::vector<uint8_t> floorBytes = FloorResource(Manager());
    const ZRuntimeResourceID floorId = ZRuntimeResourceID::FromResourceID("[assembly:/physics/floor.aloc].pc_coll"_zs);
    resources.Source().AddResource(floorId, kPhysicsResourceType, floorBytes.data(), uint32_t(floorBytes.size()));
    ZResourcePtr floorResource = resources.Manager().GetResourcePtrFromRuntimeResourceID(floorId);
    ASSERT_TRUE(resources.UpdateUntilIdle());
    ASSERT_EQ(floorResource.GetState(), RESOURCE_STATE_VALID);
    auto* floorData = static_cast<ZPhysicsResourceData*>(floorResource.GetRawPointer());
    ASSERT_NE(floorData, nullptr);
    ASSERT_NE(floorData->GetCollisionShape(), nullptr);

    ZRecordingPhysicsEntity* floorOwner = m_pEntities->Make();
    ZEntityRef floorRef = floorOwner->GetEntityRef(); // cleared by the manager
    const SMatrix43 identity{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    auto* floor = static_cast<ZPhysicsObject*>(
        Manager().CreatePhysicsObject(floorData->GetCollisionShape(), identity, 1.0f, floorRef, 0));
    ASSERT_NE(floor, nullptr);
    floor->SetMotionKind(ZPhysicsObject::MOTION_STATIC, false);
    ASSERT_TRUE(Manager().AddObject(floor, nullptr));

    // Ten rows of ten boxes, 3 m apart, dropped from 1.5 m to 3.3 m (their sides off the lines of the
    // floor's squares).
    std::vector<ZRecordingPhysicsEntity*> owners;
    std::vector<ZPhysicsObject*> boxes;
    for (int i = 0; i < 100; ++i) {
        owners.push_back(m_pEntities->Make());
        const float4 at(-13.25f + 3.0f * float(i % 10), -13.25f + 3.0f * float(i / 10), 1.5f + 0.2f * float(i % 10), 1);
        boxes.push_back(AddBox(at, ZPhysicsObject::MOTION_DYNAMIC, 0.5f, owners.back()->GetEntityRef()));
    }

    Frames(300);
    Manager().FinishStep();
    Manager().SyncMovedObjects();

    for (int i = 0; i < 100; ++i) {
        float4 position;
        boxes[size_t(i)]->GetPosition(position);
        // Where it fell (a landing may push it a little aside), on the floor.
        EXPECT_NEAR(position.x, -13.25f + 3.0f * float(i % 10), 0.5f) << i;
        EXPECT_NEAR(position.y, -13.25f + 3.0f * float(i / 10), 0.5f) << i;
        EXPECT_NEAR(position.z, 0.5f, 0.02f) << i;
        EXPECT_GE(owners[size_t(i)]->m_nSleeps, 1) << i;
        EXPECT_TRUE(static_cast<RigidDynamic*>(boxes[size_t(i)]->GetActor())->isSleeping()) << i;
        ZRayQueryInput down;
        down.m_vStart = float4(position.x, position.y, 5.0f, 1);
        down.m_vEnd = float4(position.x, position.y, -5.0f, 1);
        ZRayQueryOutput hit;
        ASSERT_TRUE(Collision().RayCast(down, hit)) << i;
        EXPECT_TRUE(hit.m_HitEntity == owners[size_t(i)]->GetEntityRef()) << i;
        EXPECT_NEAR(hit.m_vPosition.z, 1.0f, 0.02f) << i;
    }
    // Beside the boxes the ray finds the floor.
    ZRayQueryInput gap;
    gap.m_vStart = float4(18.0f, 18.0f, 5.0f, 1);
    gap.m_vEnd = float4(18.0f, 18.0f, -5.0f, 1);
    ZRayQueryOutput hit;
    ASSERT_TRUE(Collision().RayCast(gap, hit));
    EXPECT_TRUE(hit.m_HitEntity == floorOwner->GetEntityRef());
    EXPECT_EQ(hit.m_HitObject.Get(), floor);
    EXPECT_NEAR(hit.m_vPosition.z, 0.0f, 1e-4f);

    for (ZPhysicsObject* box : boxes) Manager().ReleaseObject(box);
    Manager().ReleaseObject(floor);
    Frames(3);
    floorResource.Release();
    resources.UpdateUntilIdle();
}

} // namespace
} // namespace physics_backend_test
