// Ray queries of the kit: per-geometry casts, the query-word rule, static and dynamic selection,
// pre-filters, touching and blocking hits; bounds and mass of single geometries.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/GeometryQuery.h"
#include "platform/physics/PhysicsCooking.h"
#include "platform/physics/PhysicsMesh.h"
#include "platform/physics/tests/PhysicsTestKit.h"

namespace physics_test {
namespace {

struct SRayCase {
    const char* name;
    GeometryHolder geometry;
    Transform pose;
    Vec3 origin, direction;
    bool hit;
    float distance;
    Vec3 normal;
};

TEST(GeometryQueryTest, RaysAgainstPrimitivesFindTheEntryPointAndNormal) {
    const Transform tilted(Quat::FromAxisAngle(Vec3(0, 0, 1), 1.5707964f), Vec3(0, 0, 0));
    const SRayCase cases[] = {
        {"sphere", SphereGeometry(1.0f), Transform(Vec3(0, 0, 5)), Vec3(0, 0, 0), Vec3(0, 0, 1), true, 4.0f, Vec3(0, 0, -1)},
        {"sphere missed", SphereGeometry(1.0f), Transform(Vec3(3, 0, 5)), Vec3(0, 0, 0), Vec3(0, 0, 1), false, 0, Vec3()},
        {"sphere beyond reach", SphereGeometry(1.0f), Transform(Vec3(0, 0, 50)), Vec3(0, 0, 0), Vec3(0, 0, 1), false, 0, Vec3()},
        {"inside a sphere", SphereGeometry(1.0f), Transform(Vec3(0, 0, 0.5f)), Vec3(0, 0, 0), Vec3(0, 0, 1), true, 0.0f, Vec3(0, 0, -1)},
        {"box face", BoxGeometry(1, 2, 3), Transform(Vec3(10, 0, 0)), Vec3(0, 0, 0), Vec3(1, 0, 0), true, 9.0f, Vec3(-1, 0, 0)},
        {"turned box", BoxGeometry(1, 2, 3), Transform(tilted.q, Vec3(10, 0, 0)), Vec3(0, 0, 0), Vec3(1, 0, 0), true, 8.0f, Vec3(-1, 0, 0)},
        {"capsule side", CapsuleGeometry(0.5f, 2.0f), Transform(Vec3(0, 0, 3)), Vec3(1, 0, 0), Vec3(0, 0, 1), true, 2.5f, Vec3(0, 0, -1)},
        {"capsule end", CapsuleGeometry(0.5f, 2.0f), Transform(Vec3(0, 0, 0)), Vec3(-10, 0, 0), Vec3(1, 0, 0), true, 7.5f, Vec3(-1, 0, 0)},
    };
    for (const SRayCase& c : cases) {
        RaycastHit hit;
        const uint32_t n = GeometryQuery::raycast(c.origin, c.direction, c.geometry, c.pose, 20.0f, HitFlag::eDEFAULT, 1, &hit);
        ASSERT_EQ(n != 0, c.hit) << c.name;
        if (!c.hit) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f) << c.name;
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f) << c.name;
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f) << c.name;
        EXPECT_NEAR((hit.position - (c.origin + c.direction * c.distance)).magnitude(), 0.0f, 1e-4f) << c.name;
    }
}

TEST(GeometryQueryTest, BoundsAndMassOfPrimitives) {
    const Bounds3 capsule = GeometryQuery::getWorldBounds(CapsuleGeometry(0.5f, 1.0f),
                                                          Transform(Quat::FromAxisAngle(Vec3(0, 1, 0), 1.5707964f), Vec3(0, 0, 2)), 1.0f);
    EXPECT_NEAR(capsule.maximum.z, 3.5f, 1e-4f);
    EXPECT_NEAR(capsule.maximum.x, 0.5f, 1e-4f);
    MassProperties mass;
    ASSERT_TRUE(GeometryQuery::computeMassProperties(SphereGeometry(1.0f), mass));
    EXPECT_NEAR(mass.mass, 4.18879f, 1e-4f);
    EXPECT_NEAR(mass.inertiaTensor(0, 0), 0.4f * 4.18879f, 1e-4f);
    // A capsule of half height 0 is a sphere.
    ASSERT_TRUE(GeometryQuery::computeMassProperties(CapsuleGeometry(1.0f, 0.0f), mass));
    EXPECT_NEAR(mass.mass, 4.18879f, 1e-4f);
    EXPECT_NEAR(mass.inertiaTensor(1, 1), 0.4f * 4.18879f, 1e-4f);
    EXPECT_FALSE(GeometryQuery::computeMassProperties(BoxGeometry(1, 0, 1), mass));
}

// A query filter whose answer is fixed, counting its calls.
struct FixedFilter final : public QueryFilterCallback {
    explicit FixedFilter(uint8_t answer) : type(answer) {}
    uint8_t preFilter(const FilterData&, const PhysicsShape* shape, const RigidActor*, uint16_t&) override {
        ++calls;
        return shape == skip ? uint8_t(QueryHitType::eNONE) : type;
    }
    uint8_t postFilter(const FilterData&, const RaycastHit&) override { return type; }
    uint8_t type;
    const PhysicsShape* skip = nullptr;
    int calls = 0;
};

class SceneQueryTest : public PhysicsKitTest {
protected:
    void SetUp() override {
        PhysicsKitTest::SetUp();
        // Along +x: a static wall at 10 (query word0 bit 0), dynamic boxes at 4 and 7 (bits 1, 2).
        m_pWall = Add(m_pPhysics->createRigidStatic(Transform(Vec3(10, 0, 0))), {Shape(BoxGeometry(0.5f, 5, 5))});
        m_pWall->getShape(0)->setQueryFilterData(FilterData(1, 0, 0, 0));
        m_pNear = Box(Vec3(4, 0, 0));
        m_pNear->getShape(0)->setQueryFilterData(FilterData(2, 0, 0, 0));
        m_pFar = Box(Vec3(7, 0, 0));
        m_pFar->getShape(0)->setQueryFilterData(FilterData(4, 0, 0, 0));
        for (RigidDynamic* body : {m_pNear, m_pFar}) body->setActorFlag(ActorFlag::eDISABLE_GRAVITY, true);
    }
    RaycastBuffer Cast(const QueryFilterData& filter, QueryFilterCallback* callback = nullptr, uint32_t touches = 0) {
        RaycastBuffer buffer(touches != 0 ? m_aTouches : nullptr, touches);
        m_pScene->lockRead();
        m_pScene->raycast(Vec3(0, 0, 0), Vec3(1, 0, 0), 20.0f, buffer, HitFlag::eDEFAULT, filter, callback);
        m_pScene->unlockRead();
        return buffer;
    }
    RigidStatic* m_pWall = nullptr;
    RigidDynamic* m_pNear = nullptr;
    RigidDynamic* m_pFar = nullptr;
    RaycastHit m_aTouches[8];
};

TEST_F(SceneQueryTest, TheClosestHitRespectsWordsAndObjectKinds) {
    struct SCase {
        const char* name;
        QueryFilterData filter;
        RigidActor* expected;
    } cases[] = {
        {"all words zero: every shape", QueryFilterData(), m_pNear},
        {"word0 bit 2 only", QueryFilterData(FilterData(4, 0, 0, 0), QueryFlag::eSTATIC | QueryFlag::eDYNAMIC), m_pFar},
        {"word0 bits 0 and 2", QueryFilterData(FilterData(5, 0, 0, 0), QueryFlag::eSTATIC | QueryFlag::eDYNAMIC), m_pFar},
        {"statics only", QueryFilterData(QueryFlag::eSTATIC), m_pWall},
        {"word1 set, shapes have none", QueryFilterData(FilterData(0, 1, 0, 0), QueryFlag::eSTATIC | QueryFlag::eDYNAMIC), nullptr},
    };
    for (const SCase& c : cases) {
        const RaycastBuffer hits = Cast(c.filter);
        EXPECT_EQ(hits.hasBlock ? hits.block.actor : nullptr, c.expected) << c.name;
    }
    const RaycastBuffer hits = Cast(QueryFilterData());
    EXPECT_NEAR(hits.block.distance, 3.5f, 1e-4f);
    EXPECT_NEAR(hits.block.normal.x, -1.0f, 1e-4f);
}

TEST_F(SceneQueryTest, TouchBuffersCollectEveryHitNearestFirstAndPreFiltersDecide) {
    RaycastBuffer all = Cast(QueryFilterData(), nullptr, 8);
    EXPECT_FALSE(all.hasBlock);
    ASSERT_EQ(all.nbTouches, 3u);
    EXPECT_EQ(m_aTouches[0].actor, m_pNear);
    EXPECT_EQ(m_aTouches[1].actor, m_pFar);
    EXPECT_EQ(m_aTouches[2].actor, m_pWall);
    // Two records take the two nearest.
    RaycastBuffer two = Cast(QueryFilterData(), nullptr, 2);
    EXPECT_EQ(two.nbTouches, 2u);
    EXPECT_EQ(m_aTouches[1].actor, m_pFar);
    // A pre-filter that blocks on everything but the near box: the far box blocks, touches
    // behind it are dropped, the near box is never hit.
    FixedFilter blocking(QueryHitType::eBLOCK);
    blocking.skip = m_pNear->getShape(0);
    RaycastBuffer blocked = Cast(QueryFilterData(FilterData(), QueryFlag::eSTATIC | QueryFlag::eDYNAMIC | QueryFlag::ePREFILTER),
                                 &blocking, 8);
    ASSERT_TRUE(blocked.hasBlock);
    EXPECT_EQ(blocked.block.actor, m_pFar);
    EXPECT_EQ(blocked.nbTouches, 0u);
    EXPECT_EQ(blocking.calls, 3);
    // Without ePREFILTER the callback is not asked.
    FixedFilter unused(QueryHitType::eNONE);
    EXPECT_TRUE(Cast(QueryFilterData(), &unused).hasBlock);
    EXPECT_EQ(unused.calls, 0);
    // eNO_BLOCK turns blocking answers into touches.
    FixedFilter touching(QueryHitType::eBLOCK);
    RaycastBuffer noBlock = Cast(
        QueryFilterData(FilterData(), QueryFlag::eSTATIC | QueryFlag::eDYNAMIC | QueryFlag::ePREFILTER | QueryFlag::eNO_BLOCK),
        &touching, 8);
    EXPECT_FALSE(noBlock.hasBlock);
    EXPECT_EQ(noBlock.nbTouches, 3u);
}

TEST_F(SceneQueryTest, ShapesOutsideQueriesAndMovedActorsAreSeenAsTheyAre) {
    m_pScene->lockWrite();
    m_pNear->getShape(0)->setFlag(ShapeFlag::eSCENE_QUERY_SHAPE, false);
    m_pFar->setGlobalPose(Transform(Vec3(2, 0, 0)));
    m_pScene->unlockWrite();
    const RaycastBuffer hits = Cast(QueryFilterData());
    ASSERT_TRUE(hits.hasBlock);
    EXPECT_EQ(hits.block.actor, m_pFar);
    EXPECT_NEAR(hits.block.distance, 1.5f, 1e-4f);
}

// A cube of half size 1 as cooked triangles and as a hull.
const float kCubePoints[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

TEST_F(PhysicsKitTest, CookedHullsAreClosedConvexAndCastLikeTheirSolid) {
    PhysicsCooking* cooking = CreatePhysicsCooking(kPhysicsVersion, *m_pFoundation, CookingParams());
    ASSERT_NE(cooking, nullptr);
    ConvexMeshDesc desc;
    desc.points = {8, 12, kCubePoints};
    ConvexMesh* hull = cooking->createConvexMesh(desc, m_pPhysics->getPhysicsInsertionCallback());
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getNbVertices(), 8u);
    EXPECT_EQ(hull->getNbTriangles(), 12u);
    EXPECT_NEAR(hull->getMassInformation().mass, 8.0f, 1e-4f);
    EXPECT_NEAR(hull->getMassInformation().inertiaTensor(2, 2), 8.0f * 2.0f / 3.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_EQ(GeometryQuery::raycast(Vec3(0, 0, 10), Vec3(0, 0, -1), ConvexMeshGeometry(hull, MeshScale{Vec3(1, 1, 2), Quat()}),
                                     Transform::Identity(), 20.0f, HitFlag::eDEFAULT, 1, &hit),
              1u);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
    hull->release();
    // Points in a plane span no volume.
    const float flat[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    desc.points = {4, 12, flat};
    EXPECT_EQ(cooking->createConvexMesh(desc, m_pPhysics->getPhysicsInsertionCallback()), nullptr);
    cooking->release();
}

TEST_F(PhysicsKitTest, CookedTriangleMeshesDropDegenerateTrianglesAndAreHitFromBothSides) {
    PhysicsCooking* cooking = CreatePhysicsCooking(kPhysicsVersion, *m_pFoundation, CookingParams());
    const float points[4][3] = {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}};
    const uint32_t triangles[3][3] = {{0, 1, 2}, {0, 2, 3}, {1, 1, 2}};
    TriangleMeshDesc desc;
    desc.points = {4, 12, points};
    desc.triangles = {3, 12, triangles};
    TriangleMesh* mesh = cooking->createTriangleMesh(desc, m_pPhysics->getPhysicsInsertionCallback());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
    for (float from : {3.0f, -3.0f}) {
        RaycastHit hit;
        ASSERT_EQ(GeometryQuery::raycast(Vec3(1, 1, from), Vec3(0, 0, from > 0 ? -1.0f : 1.0f), TriangleMeshGeometry(mesh),
                                         Transform::Identity(), 10.0f, HitFlag::eDEFAULT, 1, &hit),
                  1u);
        EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.z, from > 0 ? 1.0f : -1.0f, 1e-4f);
        EXPECT_LT(hit.faceIndex, 2u);
    }
    // An index beyond the points is refused.
    const uint32_t bad[1][3] = {{0, 1, 4}};
    desc.triangles = {1, 12, bad};
    EXPECT_EQ(cooking->createTriangleMesh(desc, m_pPhysics->getPhysicsInsertionCallback()), nullptr);
    // A dynamic body cannot carry a triangle mesh; a kinematic one can.
    PhysicsShape* shape = m_pPhysics->createShape(TriangleMeshGeometry(mesh), *m_pMaterial);
    RigidDynamic* body = m_pPhysics->createRigidDynamic(Transform::Identity());
    EXPECT_FALSE(body->attachShape(*shape));
    body->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
    EXPECT_TRUE(body->attachShape(*shape));
    body->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, false);
    EXPECT_TRUE(body->getRigidBodyFlags() & RigidBodyFlag::eKINEMATIC);
    shape->release();
    body->release();
    mesh->release();
    cooking->release();
}

} // namespace
} // namespace physics_test
