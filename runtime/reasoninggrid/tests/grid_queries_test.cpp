// The synchronous grid queries.
#include <gtest/gtest.h>

#include "platform/nav/testing/NavTestMeshes.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/reasoninggrid/ReasoningGridQueries.h"
#include "runtime/reasoninggrid/tests/GridTestSupport.h"
#include "runtime/render/ZRoomManager.h"

using gridtest::ActiveGridTest;
using gridtest::HandGrid;
using gridtest::SWaypoint;

namespace {

float4 P(float x, float y, float z = 0.0f) { return float4(x, y, z, 1.0f); }

class GridQueries : public ActiveGridTest {};

} // namespace

TEST(GridQueriesWithoutGrid, AnswerNothing) {
    EXPECT_TRUE(GridFindNearestWaypoint(P(0, 0)).IsEmpty());
    EXPECT_TRUE(GridFindNearestWaypointFiltered(P(0, 0), [](const float4&) { return true; }).IsEmpty());
    SGridNodeRefList64 out;
    GridCollectWaypointsInRadius(P(0, 0), 5.0f, out);
    GridCollectWaypointsInBox(P(-5, -5, -5), P(5, 5, 5), out);
    EXPECT_EQ(out.m_nCount, 0u);
    EXPECT_FALSE(GridIsNodeBlocked(ZGridNodeRef()));
}

TEST_F(GridQueries, NearestLooksAtTheNineCellsAndKeepsTheFirstOfEqualDistances) {
    // Spacing 2, width 8. Waypoint 0 in cell (1, 1), 1 in cell (2, 1), both 1 m from (3, 3);
    // waypoint 2 in cell (0, 0); waypoint 3 three cells away.
    Activate(HandGrid(0, 0, 2, 8, 0,
                      {{2.0f, 3.0f, 0, {}}, {4.0f, 3.0f, 0, {}}, {0.5f, 0.5f, 0, {}}, {9.5f, 3.0f, 0, {}}}));
    EXPECT_EQ(GridFindNearestWaypoint(P(2.99f, 3)).m_nIndex, 0); // own cell first
    EXPECT_EQ(GridFindNearestWaypoint(P(4.01f, 3)).m_nIndex, 1);
    const ZGridNodeRef r = GridFindNearestWaypoint(P(3.0f, 3)); // cell (1, 1): both at 1 m
    EXPECT_EQ(r.m_nIndex, 0);
    EXPECT_EQ(r.m_pNode, &grid.m_WaypointList[0]);
    EXPECT_EQ(r.m_nReserved, -1);
    // Only the nine cells around: waypoint 3 is not found from cell (0, 0) even when nothing else is.
    EXPECT_EQ(GridFindNearestWaypoint(P(0.1f, 0.1f)).m_nIndex, 2);
    EXPECT_TRUE(GridFindNearestWaypoint(P(15.0f, 15.0f)).IsEmpty());
    // Left of vMin there is no own cell, but the neighbour cells count.
    EXPECT_EQ(GridFindNearestWaypoint(P(-2.5f, 0.5f)).m_nIndex, 2);
}

TEST_F(GridQueries, FilteredPrefersTheHighestWaypointAtMostAFootAbove) {
    // One cell: waypoints 2 m below and 0.4 m above the position; another cell with one 0.1 m below.
    Activate(HandGrid(0, 0, 4, 8, 0, {{1, 1, -2.0f, {}}, {1.5f, 1, 0.4f, {}}, {5, 1, -0.1f, {}}}));
    auto all = [](const float4&) { return true; };
    // In cell 0 the waypoint 2 m below wins over the one 0.4 m above, and it is nearer than cell 1's.
    EXPECT_EQ(GridFindNearestWaypointFiltered(P(1.2f, 1, 0), all).m_nIndex, 0);
    EXPECT_EQ(GridFindNearestWaypointFiltered(P(1.2f, 1, 0), [](const float4& p) { return p.x >= 4.0f; }).m_nIndex, 2);
    // The filter may pass a waypoint at 1 m above its position (waypoint 1 passes so, but is
    // more than 0.3 m above the position).
    auto onlyHigh = [](const float4& p) { return p.z > 0.5f; };
    EXPECT_EQ(GridFindNearestWaypointFiltered(P(1.2f, 1, 0), onlyHigh).m_nIndex, 2);
    EXPECT_TRUE(GridFindNearestWaypointFiltered(P(1.2f, 1, 0), [](const float4&) { return false; }).IsEmpty());
}

TEST_F(GridQueries, InRoomsKeepsWaypointsWhoseRoomsMatchTheSet) {
    Activate(HandGrid(0, 0, 4, 8, 0, {{1, 1, 0, {}}, {3, 1, 0, {}}, {5, 1, 0, {}}}));
    ZRoomManager rooms;
    SRoom room;
    room.m_Volume = SOrientedBox{float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0), P(1, 1), 1.5f, 5, 5};
    rooms.AddRoom(room); // 0: around waypoint 0
    room.m_Volume.Centre = P(5, 1);
    rooms.AddRoom(room); // 1: around waypoint 2
    ZRoomManager* previous = SetRoomManager(&rooms);
    TArray<uint16_t> set;
    EXPECT_EQ(GridFindNearestWaypointInRooms(P(3, 1), set).m_nIndex, 1); // no rooms: waypoint 1 only
    set.PushBack(1);
    EXPECT_EQ(GridFindNearestWaypointInRooms(P(3, 1), set).m_nIndex, 2);
    set[0] = 0;
    EXPECT_EQ(GridFindNearestWaypointInRooms(P(3.1f, 1), set).m_nIndex, 0);
    SetRoomManager(previous);
}

TEST_F(GridQueries, FreeNeighbourSkipsBlockedLinks) {
    Activate(HandGrid(0, 0, 1, 8, 0, {{0, 0, 0, {0xFFFF, 1, 2}}, {1, 0, 0, {0}}, {3, 0, 0, {0}}, {5, 5, 0, {}}}));
    EXPECT_EQ(GridFindNearestFreeNeighbour(Node(0), P(0, 0)).m_nIndex, 1);
    EXPECT_TRUE(GridFindNearestFreeNeighbour(Node(3), P(0, 0)).IsEmpty()); // no links
    EXPECT_TRUE(GridFindNearestFreeNeighbour(ZGridNodeRef(), P(0, 0)).IsEmpty());
    auto* validity = NewObject<ZGridByteField>(0);
    manager.SetValidityField(validity);
    validity->Release();
    validity->Set(1, 1);
    EXPECT_TRUE(GridIsNodeBlocked(Node(1)));
    EXPECT_FALSE(GridIsNodeBlocked(Node(2)));
    EXPECT_FALSE(GridIsNodeBlocked(ZGridNodeRef())); // the initial value stands in
    EXPECT_EQ(GridFindNearestFreeNeighbour(Node(0), P(0, 0)).m_nIndex, 2);
    validity->Set(2, 3);
    EXPECT_TRUE(GridFindNearestFreeNeighbour(Node(0), P(0, 0)).IsEmpty());
}

TEST_F(GridQueries, NeighboursAreWalkedSkippingGaps) {
    Activate(HandGrid(0, 0, 1, 8, 0, {{0, 0, 0, {0xFFFF, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1}}, {1, 0, 0, {}},
                                      {2, 0, 0, {}}}));
    GridNeighbourIterator it(Node(0));
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.m_Current.m_nIndex, 2);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.m_Current.m_nIndex, 1);
    EXPECT_FALSE(it.Next());
    GridNeighbourIterator none{ZGridNodeRef()};
    EXPECT_FALSE(none.Next());
    EXPECT_TRUE(GridIsNeighbour(Node(0), Node(1)));
    EXPECT_FALSE(GridIsNeighbour(Node(1), Node(0)));
    EXPECT_FALSE(GridIsNeighbour(ZGridNodeRef(), Node(0)));
}

TEST_F(GridQueries, LineOfSightReadsTheViewersBitsWithinRangeAndLayers) {
    // Columns 0 to 5 in row 0; range 2. Columns 0-2 in layer 0, 3-5 in layer 7. Waypoints see
    // everything in plane 0 and only their own layer in plane 1.
    aigrid::SRegularGrid d;
    d.columns = 6;
    d.rows = 1;
    d.visibilityRange = 2;
    d.layer = [](int32_t c, int32_t) { return int16_t(c < 3 ? 0 : 7); };
    d.sees = [](int32_t fc, int32_t, int32_t tc, int32_t, int32_t plane) {
        return plane == 0 || (fc < 3) == (tc < 3);
    };
    Activate(gridtest::Regular(d));
    EXPECT_TRUE(GridHasLineOfSight(grid, 0, 2, 0));
    EXPECT_FALSE(GridHasLineOfSight(grid, 0, 3, 0)); // three columns apart: beyond the range
    EXPECT_TRUE(GridHasLineOfSight(grid, 2, 3, 0));  // layer 7 is listed by waypoint 2
    EXPECT_FALSE(GridHasLineOfSight(grid, 2, 3, 1));
    EXPECT_TRUE(GridHasLineOfSight(grid, 4, 3, 1));
    EXPECT_FALSE(GridHasLineOfSight(grid, 0, 2, 2)); // no third plane
    EXPECT_FALSE(GridHasLineOfSight(grid, 0, 99, 0));
    // A layer the viewer's block does not list is not seen: waypoint 0 lists none.
    grid.m_WaypointList[1].nLayerIndex = 9;
    EXPECT_FALSE(GridHasLineOfSight(grid, 0, 1, 0));
    grid.m_WaypointList[1].nLayerIndex = 0;
    // Two waypoints in the same cell and layer get the same answer.
    grid.m_WaypointList[5].vPos = grid.m_WaypointList[4].vPos + float4(0.2f, 0.2f, 0, 0);
    EXPECT_EQ(GridHasLineOfSight(grid, 3, 5, 1), GridHasLineOfSight(grid, 3, 4, 1));
}

TEST_F(GridQueries, RadiusCollectsWithinTheHorizontalRadiusAndHeightBand) {
    Activate(HandGrid(0, 0, 1, 8, 0,
                      {{2, 2, 0, {}}, {3.5f, 2, 0, {}}, {2, 2, -3.1f, {}}, {2, 2, 0.6f, {}}, {2, 4.1f, 0, {}}}));
    SGridNodeRefList64 out;
    GridCollectWaypointsInRadius(P(2, 2, 0), 2.0f, out);
    ASSERT_EQ(out.m_nCount, 2u); // not 3.1 m below, not 0.6 m above, not 2.1 m away
    EXPECT_EQ(out.m_aNodes[0].m_nIndex, 0);
    EXPECT_EQ(out.m_aNodes[1].m_nIndex, 1);
    out.m_nCount = 0;
    GridCollectWaypointsInRadius(P(2, 2, -3.0f), 0.5f, out);
    ASSERT_EQ(out.m_nCount, 1u);
    EXPECT_EQ(out.m_aNodes[0].m_nIndex, 2);
    // At most 64.
    std::vector<SWaypoint> many(100, SWaypoint{1, 1, 0, {}});
    Activate(HandGrid(0, 0, 1, 8, 0, many));
    out.m_nCount = 0;
    GridCollectWaypointsInRadius(P(1, 1), 1.0f, out);
    EXPECT_EQ(out.m_nCount, 64u);
    // A huge radius walks only the cells that exist.
    out.m_nCount = 0;
    GridCollectWaypointsInRadius(P(1, 1), 1e9f, out);
    EXPECT_EQ(out.m_nCount, 64u);
}

TEST_F(GridQueries, BoxCollectsTheCoveredCellsWithinTheHeights) {
    Activate(HandGrid(0, 0, 1, 8, 0, {{1.5f, 1.5f, 0, {}}, {3.5f, 1.5f, 0, {}}, {1.5f, 1.5f, 5, {}}, {6.5f, 6.5f, 0, {}}}));
    SGridNodeRefList64 out;
    GridCollectWaypointsInBox(P(4, 2, 1), P(1, 1, -1), out); // corners in any order
    ASSERT_EQ(out.m_nCount, 2u);
    EXPECT_EQ(out.m_aNodes[0].m_nIndex, 0);
    EXPECT_EQ(out.m_aNodes[1].m_nIndex, 1);
    // The filtered form: from min to max, without duplicates, filter applied.
    TArray<ZGridNodeRef> found;
    found.PushBack(Node(0));
    GridCollectWaypointsInBoxFiltered(P(0, 0, -1), P(8, 8, 6), [](const float4& p) { return p.z < 4.0f; }, found);
    ASSERT_EQ(found.Size(), 3u);
    EXPECT_EQ(found[1].m_nIndex, 1);
    EXPECT_EQ(found[2].m_nIndex, 3);
    // An absurd box ends.
    out.m_nCount = 0;
    GridCollectWaypointsInBox(P(-1e8f, -1e8f, -1), P(1e8f, 1e8f, 1), out);
    EXPECT_EQ(out.m_nCount, 3u);
}

TEST_F(GridQueries, ObstacleBoxesStampTheValidityFieldAndBalance) {
    std::vector<SWaypoint> waypoints;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) waypoints.push_back({float(x) + 0.5f, float(y) + 0.5f, 0, {}});
    Activate(HandGrid(0, 0, 1, 6, 0, waypoints));
    // Without a validity field nothing happens.
    SMatrix box = SMatrix::Identity();
    box.Trans = P(2.5f, 2.5f, 0);
    GridApplyObstacleBox(box, float4(1.1f, 0.6f, 1, 0), true);
    auto* validity = NewObject<ZGridByteField>(0);
    manager.SetValidityField(validity);
    validity->Release();
    TArray<uint16_t> stamped;
    GridApplyObstacleBox(box, float4(1.1f, 0.6f, 1, 0), true, &stamped);
    ASSERT_EQ(stamped.Size(), 3u); // x 1.5 to 3.5 at y 2.5
    EXPECT_EQ(validity->Get(2 * 6 + 1), 1);
    EXPECT_EQ(validity->Get(2 * 6 + 3), 1);
    EXPECT_EQ(validity->Get(3 * 6 + 2), 0);
    // Rotated by 90 degrees about z the box covers the column instead.
    SMatrix turned = box;
    turned.XAxis = float4(0, 1, 0, 0);
    turned.YAxis = float4(-1, 0, 0, 0);
    GridApplyObstacleBox(turned, float4(1.1f, 0.6f, 1, 0), true);
    EXPECT_EQ(validity->Get(2 * 6 + 2), 2);
    EXPECT_EQ(validity->Get(1 * 6 + 2), 1);
    GridApplyObstacleBox(turned, float4(1.1f, 0.6f, 1, 0), false);
    GridApplyObstacleBox(box, float4(1.1f, 0.6f, 1, 0), false);
    for (uint32_t i = 0; i < validity->Size(); ++i) EXPECT_EQ(validity->Get(i), 0) << i;
}

// ---- the reachable waypoint, over a navmesh ----------------------------------------------------------

TEST(GridReachableQuery, ReachedHeightMustMatchTheWaypoint) {
    ZPathfinder pathfinder;
    SetPathfinder(&pathfinder);
    platform::NavMeshDescription mesh;
    mesh.graphs.push_back(platform::navtest::GridGraph(10, 10, 1.0f));
    const std::vector<uint8_t> data = platform::WriteNavMeshData(mesh);
    pathfinder.AddNavmesh(&data, data.data(), data.size());
    {
        ZGridManager manager;
        // Waypoint 0 is nearer but 1 m above the floor; waypoint 1 farther on the floor.
        SReasoningGrid grid = HandGrid(0, 0, 2, 8, 0, {{3.0f, 3.0f, 1.0f, {}}, {4.6f, 3.0f, 0.0f, {}}});
        manager.SetActiveGrid(&grid);
        SPFLocation from;
        ASSERT_TRUE(PathfinderProjectLocation(SVector3{2.5f, 3.0f, 0.0f}, from, 2.0f));
        EXPECT_EQ(GridFindNearestWaypoint(float4(2.5f, 3.0f, 0.0f, 1.0f)).m_nIndex, 0);
        EXPECT_EQ(GridFindNearestReachableWaypoint(from).m_nIndex, 1);
        grid.m_WaypointList[0].vPos.z = 0.29f;
        EXPECT_EQ(GridFindNearestReachableWaypoint(from).m_nIndex, 0);
        SPFLocation off = SPFLocation::OffMesh(SVector3{2.5f, 3.0f, 0.0f});
        EXPECT_TRUE(GridFindNearestReachableWaypoint(off).IsEmpty());
        manager.SetActiveGrid(nullptr);
    }
    SetPathfinder(nullptr);
}

TEST_F(GridQueries, GridsWithWidelySpreadCellsAnswerThroughTheMap) {
    // Width 100,000: the second waypoint's cell id is about 2,000,000, far beyond a table's reach.
    Activate(HandGrid(0, 0, 1, 100000, 0, {{0.5f, 0.5f, 0, {}}, {7.5f, 20.5f, 0, {}}}));
    EXPECT_EQ(GridFindNearestWaypoint(P(7.2f, 20.2f)).m_nIndex, 1);
    EXPECT_EQ(GridFindNearestWaypoint(P(1.2f, 0.2f)).m_nIndex, 0);
    EXPECT_TRUE(GridFindNearestWaypoint(P(3.5f, 10.5f)).IsEmpty());
    ASSERT_NE(manager.FindCell(7 + 20 * 100000), nullptr);
    EXPECT_EQ(manager.FindCell(8 + 20 * 100000), nullptr);
    SGridNodeRefList64 out;
    GridCollectWaypointsInBox(P(6, 19, -1), P(9, 22, 1), out);
    ASSERT_EQ(out.m_nCount, 1u);
    EXPECT_EQ(out.m_aNodes[0].m_nIndex, 1);
}
