// Collision-geometry resources ("ALOC"): the header and flag rules, the shape blocks with cooked
// meshes and primitives, bone bodies and kinematic parts, and damaged data, which fails the
// install instead of reading beyond it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsMesh.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics_physx/ZPhysicsInstaller.h"
#include "runtime/physics_physx/tests/PhysicsBackendTestKit.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/physics/ZPhysXUserStream.h"
#include "tools/physics/CookedMeshWriter.h"
#include "tools/physics/PhysicsKitHost.h"
#include "tools/physics/ZAlocWriter.h"

namespace physics_backend_test {
namespace {

using namespace platform;

// Bone names get ids in the order they are first asked for.
std::map<std::string, int32_t>& BoneIds() {
    static std::map<std::string, int32_t> ids;
    return ids;
}
int32_t TestBoneId(const char* name, uint32_t length) {
    auto& ids = BoneIds();
    const std::string key(name, length);
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    const int32_t id = int32_t(ids.size()) + 100;
    ids[key] = id;
    return id;
}

class AlocTest : public PhysicsBackendTest {
protected:
    void SetUp() override {
        PhysicsBackendTest::SetUp();
        m_Context.m_pPhysics = Manager().GetPhysics();
        m_Context.m_pCollisionManager = &Collision();
        m_Context.m_pBoneIdResolver = TestBoneId;
    }
    struct SRelease {
        void operator()(ZPhysicsResourceData* data) const { DeleteObject(data); }
    };
    using DataPtr = std::unique_ptr<ZPhysicsResourceData, SRelease>;
    DataPtr Read(const std::vector<uint8_t>& bytes) {
        return DataPtr(ReadPhysicsResourceData(bytes.data(), uint32_t(bytes.size()), m_Context));
    }
    // Cooked records of a cube, as a hull and as triangles.
    std::vector<uint8_t> CubeRecord(bool convex) {
        PhysicsCooking* cooking = CreatePhysicsCooking(kPhysicsVersion, *Manager().GetFoundation(), CookingParams());
        ZPhysXUserStream out;
        const bool cooked = convex ? CookConvexMesh(*cooking, *Manager().GetPhysics(), CubeHullDesc(), out)
                                   : CookTriangleMesh(*cooking, *Manager().GetPhysics(), CubeTrianglesDesc(), out);
        cooking->release();
        EXPECT_TRUE(cooked);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.getLength());
    }
    ZAlocWriter FullWriter() {
        ZAlocWriter writer;
        writer.m_aConvexes.push_back(SAlocConvex{3, 1, {{1, 2, 3}, {0, 0, 0, 1}}, CubeRecord(true)});
        writer.m_aTriangleMeshes.push_back(SAlocTriangleMesh{1, 0, CubeRecord(false)});
        writer.m_aPrimitives.push_back(SAlocPrimitive::Capsule(0.3f, 0.5f, 5, 2));
        writer.m_aPrimitives.push_back(SAlocPrimitive::Box(1, 2, 3, 4, 0));
        SAlocBoneBody root{1, 0, "Pelvis", 0, 0, 7, "", {2}, {SAlocPrimitive::Sphere(0.2f)}, {}};
        SAlocBoneBody spine{2, 1, "Spine", 1, 1, 0, "", {1, 99}, {}, {}};
        writer.m_aBodies = {root, spine};
        writer.m_aKinematicParts.push_back(SAlocKinematicPart{0, 42, "Head", {SAlocPrimitive::Sphere(0.1f)}});
        writer.m_nCollisionFlags = 0x33;
        return writer;
    }

    SPhysicsResourceReadContext m_Context;
};

TEST_F(AlocTest, FlagsFollowTheHeaderRules) {
    ZAlocWriter writer;
    writer.m_aPrimitives.push_back(SAlocPrimitive::Sphere(1.0f));
    auto data = Read(writer.Write());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_nContentFlags, 0x04u);
    EXPECT_EQ(data->m_nCollisionFlags, 3u);
    // Content 0x02 and the default collision flags: 1, so the triangles are read but no bones.
    ZAlocWriter triangles;
    triangles.m_aTriangleMeshes.push_back(SAlocTriangleMesh{1, 0, CubeRecord(false)});
    triangles.m_aBodies.push_back(SAlocBoneBody{1, 0, "Pelvis", 0, 0, 0, "", {}, {}, {}});
    std::vector<uint8_t> bytes = triangles.Write();
    const uint32_t contentOnlyTriangles = 0x02 | 0x10;
    std::memcpy(bytes.data(), &contentOnlyTriangles, 4);
    data = Read(bytes);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_nCollisionFlags, 1u);
    ASSERT_NE(data->GetCollisionShape(), nullptr);
    EXPECT_EQ(data->GetCollisionShape()->GetEntryCount(), 1);
    EXPECT_EQ(data->GetBoneTable(), nullptr);
    // No "PhysX" at offset 14, or content flags 0: nothing installs.
    bytes = writer.Write();
    bytes[14] = 'Q';
    EXPECT_EQ(Read(bytes), nullptr);
    bytes = writer.Write();
    std::memset(bytes.data(), 0, 4);
    EXPECT_EQ(Read(bytes), nullptr);
}

TEST_F(AlocTest, ShapeBlocksBuildEntriesWithCookedMeshesAndTurnedCapsules) {
    auto data = Read(FullWriter().Write());
    ASSERT_NE(data, nullptr);
    ZCollisionShape* shape = data->GetCollisionShape();
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetEntryCount(), 4);
    const SCollisionShapeEntry& convex = *shape->GetEntry(0);
    ASSERT_EQ(convex.geometry.getType(), GeometryType::eCONVEXMESH);
    EXPECT_EQ(convex.geometry.convexMesh().convexMesh->getNbVertices(), 8u);
    EXPECT_EQ(convex.vLocalPosition.y, 2.0f);
    EXPECT_EQ(convex.nCollisionLayer, 3u);
    EXPECT_EQ(convex.nShapeClass, 1);
    EXPECT_EQ(shape->GetEntry(1)->geometry.getType(), GeometryType::eTRIANGLEMESH);
    const SCollisionShapeEntry& capsule = *shape->GetEntry(2);
    ASSERT_EQ(capsule.geometry.getType(), GeometryType::eCAPSULE);
    EXPECT_FLOAT_EQ(capsule.geometry.capsule().radius, 0.3f);
    EXPECT_FLOAT_EQ(capsule.geometry.capsule().halfHeight, 0.5f);
    EXPECT_EQ(capsule.nCollisionLayer, 5u);
    EXPECT_EQ(capsule.nShapeClass, 2);
    EXPECT_NEAR(capsule.qLocalRotation.x, -0.7071068f, 1e-6f);
    EXPECT_EQ(capsule.qLocalRotation.y, 0.0f);
    EXPECT_EQ(capsule.qLocalRotation.z, 0.0f);
    EXPECT_NEAR(capsule.qLocalRotation.w, 0.7071068f, 1e-6f);
    EXPECT_EQ(shape->GetEntry(3)->geometry.box().halfExtents.z, 3.0f);
}

TEST_F(AlocTest, BoneBodiesAndKinematicParts) {
    ZAlocWriter writer = FullWriter();
    // A body count of 0x10002 counts two bodies; a third body names a parent that comes later.
    writer.m_aBodies.push_back(SAlocBoneBody{3, 4, "Arm", 0, 0, 0, "", {}, {}, {}});
    writer.m_aBodies.push_back(SAlocBoneBody{4, 0, "Hand", 0, 0, 0, "", {}, {}, {}});
    auto data = Read(writer.Write());
    ASSERT_NE(data, nullptr);
    const SBoneTable* table = data->GetBoneTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->m_aBodies.Size(), 4u);
    const SBoneCollisionBody& root = table->m_aBodies[0];
    const SBoneCollisionBody& spine = table->m_aBodies[1];
    EXPECT_TRUE(root.m_bFlagA);
    EXPECT_EQ(root.m_nValueC, 7u);
    ASSERT_NE(root.m_pShape, nullptr);
    EXPECT_EQ(root.m_pShape->GetEntryCount(), 1);
    EXPECT_TRUE(spine.m_bNoShape);
    EXPECT_EQ(spine.m_nParent, 0);
    // Bodies whose parent is not found count as children of body 0 (index 0 is lower).
    ASSERT_EQ(root.m_aChildren.Size(), 3u);
    EXPECT_EQ(root.m_aChildren[0], 1);
    // Linked ids became indices; an id of no body went.
    ASSERT_EQ(spine.m_aLinked.Size(), 1u);
    EXPECT_EQ(spine.m_aLinked[0], 0);
    EXPECT_EQ(table->m_aBodies[2].m_nParent, 0);
    EXPECT_TRUE(table->m_aBodies[3].m_aChildren.IsEmpty());
    EXPECT_EQ(data->FindBoneBody(uint32_t(TestBoneId("Spine", 5))), &spine);
    EXPECT_EQ(data->FindBoneBody(12345), nullptr);
    const TArray<SKinematicBonePart>* parts = data->GetKinematicBoneParts();
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->Size(), 1u);
    EXPECT_EQ((*parts)[0].m_nValue, 42u);
    EXPECT_EQ((*parts)[0].m_nBoneId, uint32_t(TestBoneId("Head", 4)));
    ASSERT_NE((*parts)[0].m_pShape, nullptr);

    std::vector<uint8_t> bytes = writer.Write();
    // Find the body count after the "BCP" tag and give it the high bit 0x10000.
    const uint8_t tag[4] = {'B', 'C', 'P', 0};
    auto at = std::search(bytes.begin(), bytes.end(), tag, tag + 4);
    ASSERT_NE(at, bytes.end());
    const uint32_t count = 0x10002;
    std::memcpy(&*(at + 4), &count, 4);
    data = Read(bytes);
    ASSERT_NE(data, nullptr);
    // Two bodies read; the rest of the block is then not where the kinematic parts are expected.
    ASSERT_NE(data->GetBoneTable(), nullptr);
    EXPECT_EQ(data->GetBoneTable()->m_aBodies.Size(), 2u);
}

TEST_F(AlocTest, DamagedContentLeavesThePartAbsentButInstalls) {
    ZAlocWriter writer = FullWriter();
    // A cooked hull whose face names a corner beyond its vertices: the kit refuses it.
    std::vector<uint8_t>& hull = writer.m_aConvexes[0].m_aCooked;
    const uint32_t bad = 9999;
    std::memcpy(hull.data() + 24 + 12 * 8, &bad, 4);
    auto data = Read(writer.Write());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetCollisionShape(), nullptr);
    // An unknown primitive kind.
    ZAlocWriter primitives;
    primitives.m_aPrimitives.push_back(SAlocPrimitive::Sphere(1.0f));
    std::vector<uint8_t> bytes = primitives.Write();
    bytes[19 + 8] = 'X';
    data = Read(bytes);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetCollisionShape(), nullptr);
}

TEST_F(AlocTest, DataThatEndsEarlyOrClaimsTooMuchFailsTheInstall) {
    const std::vector<uint8_t> full = FullWriter().Write();
    // Every truncation of the resource fails it (the last byte belongs to its last block).
    for (size_t length = 0; length < full.size(); ++length) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(length));
        EXPECT_EQ(Read(cut), nullptr) << length;
    }
    // A count far beyond the data.
    ZAlocWriter writer;
    writer.m_aPrimitives.push_back(SAlocPrimitive::Sphere(1.0f));
    std::vector<uint8_t> bytes = writer.Write();
    const uint32_t huge = 0x40000000;
    std::memcpy(bytes.data() + 19 + 4, &huge, 4);
    EXPECT_EQ(Read(bytes), nullptr);
    // A cooked record whose length runs past the data.
    ZAlocWriter meshes;
    meshes.m_aTriangleMeshes.push_back(SAlocTriangleMesh{1, 0, CubeRecord(false)});
    bytes = meshes.Write();
    const uint32_t longRecord = 1u << 30;
    std::memcpy(bytes.data() + 19 + 8 + 8 + 8, &longRecord, 4);
    EXPECT_EQ(Read(bytes), nullptr);
}

TEST_F(AlocTest, TheInstallerSetsTheStateOfItsResources) {
    ZTestResourceSystem resources;
    ZPhysicsInstaller installer;
    ZAlocWriter writer;
    writer.m_aPrimitives.push_back(SAlocPrimitive::Box(1, 1, 1));
    const std::vector<uint8_t> good = writer.Write();
    std::vector<uint8_t> bad = good;
    bad[8] = 'X';
    const ZRuntimeResourceID goodId = ZRuntimeResourceID::FromResourceID("[assembly:/physics/good.aloc].pc_coll"_zs);
    const ZRuntimeResourceID badId = ZRuntimeResourceID::FromResourceID("[assembly:/physics/bad.aloc].pc_coll"_zs);
    resources.Source().AddResource(goodId, kPhysicsResourceType, good.data(), uint32_t(good.size()));
    resources.Source().AddResource(badId, kPhysicsResourceType, bad.data(), uint32_t(bad.size()));
    ZResourcePtr goodPointer = resources.Manager().GetResourcePtrFromRuntimeResourceID(goodId);
    ZResourcePtr badPointer = resources.Manager().GetResourcePtrFromRuntimeResourceID(badId);
    ASSERT_TRUE(resources.UpdateUntilIdle());
    EXPECT_EQ(goodPointer.GetState(), RESOURCE_STATE_VALID);
    auto* data = static_cast<ZPhysicsResourceData*>(goodPointer.GetRawPointer());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetCollisionShape()->GetEntryCount(), 1);
    EXPECT_EQ(badPointer.GetState(), RESOURCE_STATE_FAILED);
    goodPointer.Release();
    badPointer.Release();
    resources.UpdateUntilIdle();
}

} // namespace
} // namespace physics_backend_test
