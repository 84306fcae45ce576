#include <cmath>
#include <thread>

#include "runtime/pathfinder/PathfinderWalks.h"
#include "runtime/pathfinder/ZPathModifierPushCorners.h"
#include "runtime/pathfinder/tests/PathfinderTestFixture.h"

using platform::NavMeshDescription;

namespace {

float PathLength2D(const ZPFPath& p) {
    float length = 0.0f;
    for (uint32_t i = 1; i < p.m_aPoints.Size(); ++i)
        length += std::hypot(p.m_aPoints[i].x - p.m_aPoints[i - 1].x, p.m_aPoints[i].y - p.m_aPoints[i - 1].y);
    return length;
}

} // namespace

// ---- walks -----------------------------------------------------------------------------------------

TEST_F(PathfinderTest, StraightWalksStopAtWallsAndPassDoors) {
    AddRooms();
    SPFLocation start = At(5.5f, 1.5f);
    SPFLocation end;
    SPFWalkResult detail;
    detail.m_nEdge = 99;
    // East into the wall between the rooms.
    EXPECT_FALSE(PathfinderQueryPath(end, start, SVector3{15.5f, 1.5f, 0}, &detail, 0xFFFF));
    EXPECT_NEAR(end.x, 10.0f, 1e-4f);
    EXPECT_NEAR(end.y, 1.5f, 1e-4f);
    EXPECT_TRUE(end.m_bOnMesh);
    EXPECT_EQ(detail.m_nEdge, 1); // the square's east edge
    EXPECT_NEAR(detail.m_EndLocation.x, 10.0f, 1e-4f);
    // Through the door.
    SPFLocation a = At(5.5f, 4.5f);
    EXPECT_TRUE(PathfinderQueryPath(end, a, SVector3{15.5f, 5.5f, 0}, &detail, 0xFFFF));
    EXPECT_EQ(detail.m_nEdge, -1);
    EXPECT_FLOAT_EQ(end.x, 15.5f);
    // Inside one polygon, and a walk of almost nothing.
    SPFLocation b = At(5.2f, 4.2f);
    EXPECT_TRUE(PathfinderIsStraightLineClear(b, SVector3{5.8f, 4.8f, 0}));
    EXPECT_TRUE(PathfinderIsStraightLineClear(b, SVector3{5.2f, 4.2005f, 0}));
    // Exactly through shared corners of four squares, diagonally.
    SPFLocation c = At(1.5f, 1.5f);
    EXPECT_TRUE(PathfinderIsStraightLineClear(c, SVector3{8.5f, 8.5f, 0}));
    // A start that is not on the navmesh leaves the output alone.
    SPFLocation off = SPFLocation::OffMesh(SVector3{30, 30, 0});
    SPFLocation untouched = At(2.5f, 2.5f);
    EXPECT_FALSE(PathfinderQueryPath(untouched, off, SVector3{2, 2, 0}, nullptr, 0xFFFF));
    EXPECT_FLOAT_EQ(untouched.x, 2.5f);
}

TEST_F(PathfinderTest, AreaBitsDecideWhatAWalkEnters) {
    AddRooms();
    TArray<ZPFPolygonHandle> polygons;
    {
        platform::NavLockScope lock(PathfinderKit());
        At(10.5f, 4.5f).m_Handle.GetPolygon()->areaFlags = 0x10000000; // only a disabled-area bit
        At(10.5f, 5.5f).m_Handle.GetPolygon()->areaFlags = 0x10000001; // also a low bit
    }
    SPFLocation a = At(8.5f, 4.5f), b = At(8.5f, 5.5f);
    EXPECT_FALSE(PathfinderIsStraightLineClear(a, SVector3{12.5f, 4.5f, 0}));
    EXPECT_TRUE(PathfinderIsStraightLineClear(b, SVector3{12.5f, 5.5f, 0}));
}

// Fault mended: more than 32 polygons open in a walk's ring used to overwrite open polygons
// silently; the walk now ends as failed.
TEST_F(PathfinderTest, AWalkWithMoreThan32OpenPolygonsFails) {
    // A fan of 40 thin triangles around the origin, with a square beyond it on the east.
    NavMeshDescription mesh;
    platform::NavGraphDescription g;
    constexpr int kSpokes = 40;
    g.vertices.push_back({0, 0, 0});
    for (int i = 0; i < kSpokes; ++i) {
        const float angle = 2.0f * 3.14159265f * float(i) / kSpokes + 0.01f;
        g.vertices.push_back({2.0f * std::cos(angle), 2.0f * std::sin(angle), 0});
    }
    for (int i = 0; i < kSpokes; ++i) {
        platform::NavPolygonDescription t;
        t.corners = {0, uint32_t(1 + i), uint32_t(1 + (i + 1) % kSpokes)};
        g.polygons.push_back(t);
    }
    g.ComputeNeighbours();
    mesh.graphs.push_back(g);
    const std::vector<uint8_t> data = platform::WriteNavMeshData(mesh);
    pathfinder->AddNavmesh(&mesh, data.data(), data.size());
    // From inside one spoke, straight through the centre vertex to the opposite side.
    const float a0 = 2.0f * 3.14159265f * 0.5f / kSpokes + 0.01f;
    SPFLocation s = At(std::cos(a0), std::sin(a0));
    ASSERT_TRUE(s.m_bOnMesh);
    SPFLocation end;
    EXPECT_FALSE(PathfinderQueryPath(end, s, SVector3{-std::cos(a0), -std::sin(a0), 0}, nullptr, 0xFFFF));
    SPFQueryFilter filter;
    EXPECT_TRUE(PathfinderIsSegmentBlocked(s.GetPosition(), s.m_Handle, SVector3{-std::cos(a0), -std::sin(a0), 0}, filter));
    // A walk that stays in fewer polygons still works.
    EXPECT_TRUE(PathfinderIsStraightLineClear(s, SVector3{0.5f * std::cos(a0), 0.5f * std::sin(a0), 0}));
}

// ---- searches --------------------------------------------------------------------------------------

TEST_F(PathfinderTest, FoundPathsAreRefinedAndTracked) {
    AddRooms();
    SPFLocation a = At(1.5f, 8.5f), b = At(19.5f, 8.5f);
    ASSERT_TRUE(PathfinderAreLocationsConnected(a, b));
    ZPFPath* plain = PathfinderFindPath(pathfinder, a, b, 0.0f, false);
    ZPFPath* refined = PathfinderFindPath(pathfinder, a, b, 0.0f, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(refined, nullptr);
    EXPECT_TRUE(plain->m_aCorridor.IsEmpty());
    EXPECT_FALSE(refined->m_aCorridor.IsEmpty());
    EXPECT_EQ(refined->m_aCorridor.Size(), refined->m_aCorridorCosts.Size());
    EXPECT_LT(refined->m_aPoints.Size(), plain->m_aPoints.Size());
    EXPECT_LE(PathLength2D(*refined), PathLength2D(*plain) + 1e-3f);
    // The refined path turns at the door: not much longer than the shortest way, about 18.7 m.
    EXPECT_GE(PathLength2D(*refined), 2.0f * std::hypot(8.5f, 2.5f) + 1.0f - 1e-3f);
    EXPECT_LT(PathLength2D(*refined), 2.0f * std::hypot(8.5f, 2.5f) + 1.0f + 0.6f);
    EXPECT_FLOAT_EQ(refined->m_aPoints[0].x, 1.5f);
    EXPECT_FLOAT_EQ(refined->m_aPoints.Back().x, 19.5f);
    EXPECT_EQ(pathfinder->GetTrackedPathCount(), 2u);
    // A path whose only other holder lets go disappears with the next frame.
    plain->Release();
    Frame();
    EXPECT_EQ(pathfinder->GetTrackedPathCount(), 1u);
    refined->Release();
    EXPECT_GT(PathfinderGetPathLength(pathfinder, SVector3{1.5f, 1.5f, 0}, SVector3{1.5f, 9.5f, 0}, 0.0f), 7.9f);
}

TEST_F(PathfinderTest, DisconnectedIslandsGiveNoPath) {
    NavMeshDescription mesh;
    mesh.graphs.push_back(platform::navtest::GridGraph(5, 1, 1.0f, 0.0f, 0.0f, [](int x, int) { return x != 2; }));
    const std::vector<uint8_t> data = platform::WriteNavMeshData(mesh);
    pathfinder->AddNavmesh(&mesh, data.data(), data.size());
    SPFLocation a = At(0.5f, 0.5f), b = At(4.5f, 0.5f);
    EXPECT_FALSE(PathfinderAreLocationsConnected(a, b));
    EXPECT_EQ(PathfinderGetPathLength(pathfinder, SVector3{0.5f, 0.5f, 0}, SVector3{4.5f, 0.5f, 0}, 0.0f), -1.0f);
    ZPFPathRequest* request = PathfinderRequestPath(pathfinder, a, b, 0xFFFFFFFF, false, nullptr);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetResult(), nullptr);
    EXPECT_EQ(request->GetState(), 0);
    EXPECT_EQ(pathfinder->GetPendingRequestCount(), 0u);
    request->Release();
}

TEST_F(PathfinderTest, RequestsAreFinishedByTheNextFrame) {
    AddRooms();
    SPFLocation a = At(1.5f, 1.5f), b = At(19.5f, 1.5f);
    ZPathModifierPushCorners modifier;
    ZPFPathRequest* request = PathfinderRequestPath(pathfinder, a, b, 0xFFFFFFFF, true, &modifier);
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(pathfinder->GetPendingRequestCount(), 1u);
    Frame();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetState(), 2);
    ASSERT_NE(request->GetResult(), nullptr);
    EXPECT_EQ(request->GetResult(), modifier.GetResult()); // the modifier's path was taken
    EXPECT_EQ(pathfinder->GetPendingRequestCount(), 0u);
    EXPECT_FLOAT_EQ(request->GetResult()->m_aPoints.Back().x, 19.5f);
    request->Release();
    modifier.Reset();
    Frame();
    EXPECT_EQ(pathfinder->GetTrackedPathCount(), 0u);
}

TEST_F(PathfinderTest, BestReachableLocationAndDirectReachability) {
    AddRooms();
    SPFLocation a = At(5.5f, 5.5f);
    const SPFLocation best = PathfinderFindBestReachableLocation(a, SVector3{15.5f, 5.5f, 0.5f}, 1.0f, 0.0f);
    // Of the candidates within 1 m of the target, the one nearest by path: the closest point of
    // the square west of the target's.
    ASSERT_TRUE(best.m_bOnMesh);
    EXPECT_NEAR(best.x, 15.0f, 1e-4f);
    EXPECT_NEAR(best.y, 5.5f, 1e-4f);
    EXPECT_FALSE(PathfinderFindBestReachableLocation(a, SVector3{50, 50, 0}, 1.0f, 0.0f).m_bOnMesh);
    SPFLocation b = At(7.5f, 5.5f), c = At(15.5f, 1.5f);
    EXPECT_TRUE(PathfinderIsDirectlyReachable(a, b));
    EXPECT_FALSE(PathfinderIsDirectlyReachable(a, c));
    SPFLocation off1 = SPFLocation::OffMesh(SVector3{40, 0, 0}), off2 = SPFLocation::OffMesh(SVector3{50, 0, 0});
    EXPECT_TRUE(PathfinderIsDirectlyReachable(off1, off2)); // two invalid handles compare equal
    SPFLocation moving = At(5.5f, 1.5f);
    EXPECT_FALSE(PathfinderMoveLocationTowards(moving, SVector3{15.5f, 1.5f, 0}));
    EXPECT_NEAR(moving.x, 10.0f, 1e-4f);
}

TEST_F(PathfinderTest, PathRecordOperations) {
    AddRooms();
    TArray<float4> points;
    points.PushBack(float4(1.5f, 1.5f, 0, 1));
    points.PushBack(float4(4.5f, 1.5f, 0, 1));
    points.PushBack(float4(4.5f, 5.5f, 0, 1));
    ZPFPath* path = PathfinderCreatePathFromPoints(points);
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->m_fLength, 7.0f);
    EXPECT_EQ(path->FindNextPointIndex(float4(3.0f, 1.5f, 0, 1)), 1);
    EXPECT_EQ(path->FindNextPointIndex(float4(4.6f, 3.0f, 0, 1)), 2);
    SPFLocation at = path->GetLocationAtDistance(4.0f);
    EXPECT_NEAR(at.x, 4.5f, 1e-3f);
    EXPECT_NEAR(at.y, 2.5f, 1e-2f);
    EXPECT_TRUE(at.m_bOnMesh);
    EXPECT_FLOAT_EQ(path->GetLocationAtDistance(100.0f).y, 5.5f);
    points.PushBack(float4(40.0f, 5.5f, 0, 1)); // not on the navmesh
    ZPFPath* failed = PathfinderCreatePathFromPoints(points);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->m_aPoints.Size(), 0u);
    EXPECT_EQ(failed->m_fLength, -1.0f);
    failed->Release();
    TArray<float4> more;
    more.PushBack(float4(4.5f, 5.5f, 0, 1));
    more.PushBack(float4(8.5f, 5.5f, 0, 1));
    path->AddRef();
    ZPFPath* tail = PathfinderCreatePathFromPoints(more);
    path->Append(tail);
    EXPECT_EQ(path->m_aPoints.Size(), 4u);
    EXPECT_FLOAT_EQ(path->m_fLength, 11.0f);
    // A path past whose points the location stands is not tested and not blocked.
    SPFLocation beyond = At(8.5f, 5.5f);
    EXPECT_FALSE(PathfinderIsPathBlocked(path, beyond, 0xFFFFFFFF));
    path->Release();
}

TEST_F(PathfinderTest, AreaCostsDisableAndReenablePolygons) {
    AddRooms();
    {
        platform::NavLockScope lock(PathfinderKit());
        At(10.5f, 4.5f).m_Handle.GetPolygon()->areaFlags = 0x3;
        At(10.5f, 5.5f).m_Handle.GetPolygon()->areaFlags = 0x3;
    }
    SPFLocation a = At(1.5f, 5.5f), b = At(19.5f, 5.5f);
    ZPFPath* through = PathfinderFindPath(pathfinder, a, b, 0.0f, true);
    ASSERT_NE(through, nullptr);
    TArray<ZPFPolygonHandle> changed;
    PathfinderSetAreaCost(0x2, 0, changed);
    EXPECT_EQ(changed.Size(), 2u);
    {
        platform::NavLockScope lock(PathfinderKit());
        const platform::NavPolygon* door = changed[0].GetPolygon();
        EXPECT_EQ(door->areaFlags, 0x10000003u);
        EXPECT_TRUE(door->blockedByFlags);
        EXPECT_EQ(door->areaCostClass, 1u);
    }
    pathfinder->InvalidatePathsThroughPolygons(changed);
    EXPECT_TRUE(through->m_bInvalidated);
    TArray<ZPFPolygonHandle> again;
    PathfinderSetAreaCost(0x2, 3, again);
    EXPECT_EQ(again.Size(), 2u);
    platform::NavLockScope lock(PathfinderKit());
    EXPECT_EQ(again[0].GetPolygon()->areaFlags, 0x3u);
    EXPECT_FALSE(again[0].GetPolygon()->blockedByFlags);
    EXPECT_EQ(again[0].GetPolygon()->areaCostClass, 3u);
    through->Release();
}

// Fault mended: the pending and tracked lists had no lock while other threads' searches or the
// frame job touched them. Searches on workers run here while frames run (and the sanitizer build
// checks the access).
TEST_F(PathfinderTest, SearchesOnOtherThreadsRunBesideTheFrameJob) {
    AddRooms();
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&, t] {
            SPFLocation a = At(1.5f + float(t), 1.5f), b = At(19.5f - float(t), 8.5f);
            while (!stop.load()) {
                ZPFPath* p = PathfinderFindPath(pathfinder, a, b, 0.0f, (t & 1) != 0);
                ASSERT_NE(p, nullptr);
                p->Release();
                ZPFPathRequest* r = PathfinderRequestPath(pathfinder, a, b, 0xFFFFFFFF, false, nullptr);
                r->Release();
            }
        });
    }
    for (int i = 0; i < 50; ++i) Frame();
    stop = true;
    for (auto& w : workers) w.join();
    Frame();
    Frame();
    EXPECT_EQ(pathfinder->GetPendingRequestCount(), 0u);
    EXPECT_EQ(pathfinder->GetTrackedPathCount(), 0u);
}

// ---- modifiers -------------------------------------------------------------------------------------

TEST_F(PathfinderTest, CornersArePushedOffTheWalls) {
    AddRooms();
    // A straight two-point path comes back as the same two points.
    TArray<float4> straight;
    straight.PushBack(float4(2.5f, 2.5f, 0, 1));
    straight.PushBack(float4(7.5f, 2.5f, 0, 1));
    ZPFPath* input = PathfinderCreatePathFromPoints(straight);
    ZPathModifierPushCorners modifier;
    modifier.SetInputPath(input);
    ASSERT_TRUE(modifier.Modify());
    ASSERT_EQ(modifier.GetResult()->m_aPoints.Size(), 2u);
    EXPECT_FLOAT_EQ(modifier.GetResult()->m_aPoints[1].x, 7.5f);
    input->Release();
    // A right-angle turn around the door's corner: the corner moves away from the wall corner.
    SPFLocation a = At(5.5f, 8.5f), b = At(15.5f, 8.5f);
    ZPFPath* found = PathfinderFindPath(pathfinder, a, b, 0.0f, true);
    ASSERT_NE(found, nullptr);
    modifier.SetInputPath(found);
    ASSERT_TRUE(modifier.Modify());
    const ZPFPath* pushed = modifier.GetResult();
    ASSERT_GE(pushed->m_aPoints.Size(), 3u);
    // Every pushed point keeps at least 0.3 m from the door's corners (10, 6) and (11, 6).
    for (uint32_t i = 1; i + 1 < pushed->m_aPoints.Size(); ++i) {
        const SPFLocation& p = pushed->m_aPoints[i];
        EXPECT_GT(std::hypot(p.x - 10.0f, p.y - 6.0f), 0.3f) << i;
        EXPECT_GT(std::hypot(p.x - 11.0f, p.y - 6.0f), 0.3f) << i;
        EXPECT_TRUE(p.m_bOnMesh);
    }
    found->Release();
    modifier.Reset();
    EXPECT_FALSE(modifier.HasResult());
}

TEST_F(PathfinderTest, TheLightModifierThinsClosePoints) {
    AddRooms();
    TArray<float4> points;
    points.PushBack(float4(2.5f, 2.5f, 0, 1));
    points.PushBack(float4(2.6f, 2.5f, 0, 1)); // 0.1 m after the first: dropped
    points.PushBack(float4(4.5f, 2.5f, 0, 1));
    points.PushBack(float4(6.5f, 2.5f, 0, 1));
    ZPFPath* input = PathfinderCreatePathFromPoints(points);
    ZPathModifierPushCornersAlt modifier;
    modifier.SetInputPath(input);
    ASSERT_TRUE(modifier.Modify());
    EXPECT_EQ(modifier.GetResult()->m_aPoints.Size(), 3u);
    input->Release();
}

TEST_F(PathfinderTest, WalkToleranceFollowsTheKitScale) { EXPECT_FLOAT_EQ(PathfinderWalkTolerance(), 2e-5f); }
