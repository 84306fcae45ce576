#include <cmath>

#include "runtime/pathfinder/tests/PathfinderTestFixture.h"

using platform::NavMeshDescription;
using platform::NavPolygonDescription;

TEST_F(PathfinderTest, NavmeshesAreAddedAndRemovedByOwner) {
    std::vector<uint32_t> events;
    pathfinder->GetNavmeshChangedEvent().AddListener(ZDelegate<void(uint32_t)>(+[](uint32_t) {}));
    struct Listener {
        std::vector<uint32_t>* seen;
        void On(uint32_t v) { seen->push_back(v); }
    } listener{&events};
    pathfinder->GetNavmeshChangedEvent().AddListener(ZDelegate<void(uint32_t)>(&listener, &Listener::On));
    // Without a navmesh no frame job runs.
    pathfinder->OnFrameUpdateStart(SGameUpdateEvent{1000});
    EXPECT_FALSE(pathfinder->HasFrameJob());
    pathfinder->OnFrameUpdateEnd(SGameUpdateEvent{});
    int first = 1, second = 2;
    pathfinder->AddNavmesh(&first, rooms.data(), rooms.size());
    pathfinder->AddNavmesh(&second, rooms.data(), rooms.size());
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 2);
    EXPECT_TRUE(pathfinder->RemoveNavmesh(&first));
    EXPECT_EQ(pathfinder->GetNavmeshCount(), 1);
    EXPECT_TRUE(pathfinder->HasNavmesh());
    EXPECT_FALSE(pathfinder->RemoveNavmesh(&first));
    EXPECT_TRUE(pathfinder->RemoveNavmesh(&second));
    EXPECT_FALSE(pathfinder->HasNavmesh());
    EXPECT_EQ(events, (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST_F(PathfinderTest, ProjectionFindsThePolygonUnderAPosition) {
    AddRooms();
    SPFLocation l;
    EXPECT_TRUE(PathfinderProjectLocation(SVector3{2.3f, 3.4f, 0.5f}, l, 2.0f));
    EXPECT_FLOAT_EQ(l.x, 2.3f);
    EXPECT_FLOAT_EQ(l.z, 0.0f);
    EXPECT_TRUE(l.m_bOnMesh);
    // In the wall between the rooms: the nearest point is on the wall's edge.
    EXPECT_TRUE(PathfinderProjectLocation(SVector3{10.3f, 2.0f, 0.0f}, l, 2.0f));
    EXPECT_FLOAT_EQ(l.x, 10.0f);
    // Far away: the position stays, with an empty handle.
    EXPECT_FALSE(PathfinderProjectLocation(SVector3{40.0f, 2.0f, 0.0f}, l, 2.0f));
    EXPECT_FLOAT_EQ(l.x, 40.0f);
    EXPECT_FALSE(l.m_bOnMesh);
    EXPECT_TRUE(l.m_Handle.IsEmpty());
}

TEST_F(PathfinderTest, APositionExactlyAtTheRadiusIsNotFound) {
    AddRooms();
    // 1 m outside the south wall: every candidate's closest point lies exactly 1 m away.
    const SPFLocation l = PathfinderFindNearestLocation(SVector3{5.5f, -1.0f, 0.0f}, 1.0f, g_EmptyPolygonHandle);
    EXPECT_FALSE(l.m_bOnMesh);
    EXPECT_TRUE(PathfinderFindNearestLocation(SVector3{5.5f, -1.0f, 0.0f}, 1.01f, g_EmptyPolygonHandle).m_bOnMesh);
}

TEST_F(PathfinderTest, ACandidateStraightBelowIsTakenAtOnce) {
    // A triangle whose bounds hold the position (it comes first) but whose closest point is 0.5 m
    // to the side, and a square 0.9 m straight below: the square is taken although farther.
    NavMeshDescription mesh;
    platform::NavGraphDescription g;
    g.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1.4f, 0.0f, 0.9f}, {2.4f, 0.0f, 0.9f}, {2.4f, 1.0f, 0.9f}};
    NavPolygonDescription square, triangle;
    square.corners = {0, 1, 2, 3};
    triangle.corners = {4, 5, 6};
    g.polygons = {square, triangle};
    g.ComputeNeighbours();
    mesh.graphs.push_back(g);
    const std::vector<uint8_t> data = platform::WriteNavMeshData(mesh);
    pathfinder->AddNavmesh(&mesh, data.data(), data.size());
    const SPFLocation l = PathfinderFindNearestLocation(SVector3{0.9f, 0.5f, 0.9f}, 2.0f, g_EmptyPolygonHandle);
    ASSERT_TRUE(l.m_bOnMesh);
    EXPECT_FLOAT_EQ(l.z, 0.0f);
}

TEST_F(PathfinderTest, LocationsAreRepairedAfterAReloadOnlyWhereTheyStood) {
    AddRooms();
    SPFLocation kept = At(3.5f, 3.5f);
    SPFLocation free = SPFLocation::OffMesh(SVector3{3.5f, 3.5f, 0.0f});
    ASSERT_TRUE(PathfinderLocationIsValid(kept));
    EXPECT_FALSE(PathfinderLocationIsValid(free)); // never projected
    pathfinder->RemoveNavmesh(&rooms);
    EXPECT_FALSE(kept.m_Handle.IsValid());
    EXPECT_FALSE(PathfinderLocationIsValid(kept));
    AddRooms();
    EXPECT_TRUE(PathfinderLocationIsValid(kept));
    EXPECT_FLOAT_EQ(kept.x, 3.5f);
    // One that is 0.05 m above its polygon is not repaired.
    SPFLocation moved = At(4.5f, 4.5f);
    pathfinder->RemoveNavmesh(&rooms);
    moved.z = 0.05f;
    AddRooms();
    EXPECT_FALSE(PathfinderLocationIsValid(moved));
}

TEST_F(PathfinderTest, RangeVerticalAndCollectQueries) {
    AddRooms();
    SPFLocation out;
    EXPECT_TRUE(PathfinderFindLocationInRange(float4(2.5f, 2.5f, 0.3f, 1), out, 0.5f, 0.2f));
    EXPECT_FLOAT_EQ(out.z, 0.0f);
    EXPECT_FALSE(PathfinderFindLocationInRange(float4(2.5f, 2.5f, 0.8f, 1), out, 0.5f, 0.2f));
    EXPECT_FLOAT_EQ(out.z, 0.8f);
    EXPECT_TRUE(out.m_Handle.IsEmpty());
    EXPECT_TRUE(PathfinderFindLocationInHeightRange(float4(2.5f, 2.5f, 1.5f, 1), out, 0.0f, 2.0f, 0.2f));
    EXPECT_FALSE(PathfinderFindLocationInHeightRange(float4(2.5f, 2.5f, 1.5f, 1), out, 2.0f, 1.0f, 0.2f));
    SPFLocation v = PathfinderProjectVertically(SVector3{2.5f, 2.5f, 1.5f}, 2.0f);
    EXPECT_TRUE(v.m_bOnMesh);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_FALSE(PathfinderProjectVertically(SVector3{2.5f, 2.5f, 1.5f}, 1.0f).m_bOnMesh);
    TArray<SPFLocation> found;
    PathfinderCollectLocations(SVector3{2.5f, 2.5f, 0.0f}, 5.0f, found);
    EXPECT_EQ(found.Size(), 10u);
    for (const SPFLocation& l : found) EXPECT_TRUE(l.m_bOnMesh);
}

TEST_F(PathfinderTest, PolygonQueries) {
    AddRooms();
    SPFLocation l = At(0.3f, 5.5f);
    float4 a, b;
    ASSERT_TRUE(PathfinderFindNearestBoundaryEdge(l, a, b));
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    EXPECT_FLOAT_EQ(b.x, 0.0f);
    EXPECT_FLOAT_EQ(a.w, 1.0f);
    const float4 plane = PathfinderGetPolygonPlane(l.m_Handle);
    EXPECT_FLOAT_EQ(plane.z, 1.0f);
    EXPECT_FLOAT_EQ(plane.w, 0.0f);
    SPFEdgeResult edge;
    const SVector3 q = PathfinderClosestPointOnPolygon(l.m_Handle, SVector3{-2.0f, 5.5f, 0.0f}, &edge);
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_TRUE(edge.m_bClampedToEdge);
    EXPECT_EQ(edge.m_nEdge, 3);
    SPFClearanceResult c = PathfinderTestClearance(l, 0.5f);
    EXPECT_TRUE(c.m_bOnMesh);
    EXPECT_FALSE(c.m_bClear);
    EXPECT_FLOAT_EQ(c.m_vNearestBoundaryPoint.x, 0.0f);
    EXPECT_TRUE(PathfinderTestClearance(At(5.5f, 5.5f), 0.5f).m_bClear);
    SPFLocation off = SPFLocation::OffMesh(SVector3{5, 5, 0});
    EXPECT_FALSE(PathfinderTestClearance(off, 0.5f).m_bOnMesh);
    EXPECT_EQ(PathfinderGetAreaFlagsInRadius(l, 1.0f), 1u);
}
