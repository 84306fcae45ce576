#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/nav/NavSystem.h"
#include "platform/nav/testing/NavTestMeshes.h"

using namespace platform;

namespace {

constexpr float kIdentity[4] = {1, 0, 0, 0};

class CapturingLog final : public INavLog {
public:
    void Write(const char* line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

class NavKit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NavSystem::Start(NavStartParameters{}));
        kit = NavSystem::Get();
        kit->SetLog(&log);
        kit->RegisterPathPlanner();
        kit->CreateDefaultWorldSpace();
    }
    void TearDown() override { NavSystem::Destroy(); }

    NavMeshSpace* AddTwoRooms(const NavVec3& at = {0, 0, 0}, const float* rotation = kIdentity) {
        const std::vector<uint8_t> data = navtest::TwoRoomsData();
        return kit->AddNavMesh(data.data(), data.size(), at, rotation);
    }
    NavPolygon* PolygonAt(float x, float y, float z = 0.0f) {
        NavPolygon* p = nullptr;
        NavVec3 hit;
        return kit->SegmentQuery({x, y, z + 0.5f}, {x, y, z - 0.5f}, &hit, &p) ? p : nullptr;
    }

    NavSystem* kit = nullptr;
    CapturingLog log;
};

} // namespace

TEST_F(NavKit, OnlyOneKitAndOnlyTheUpAxisZ) {
    EXPECT_FALSE(NavSystem::Start(NavStartParameters{}));
    NavSystem::Destroy();
    NavStartParameters yUp;
    yUp.upAxis = 1;
    EXPECT_FALSE(NavSystem::Start(yUp));
    ASSERT_TRUE(NavSystem::Start(NavStartParameters{}));
    kit = NavSystem::Get();
    kit->CreateDefaultWorldSpace();
}

TEST_F(NavKit, BadDataIsRefusedWithAReason) {
    std::vector<uint8_t> data = navtest::TwoRoomsData();
    data[0] = 'X';
    EXPECT_EQ(kit->AddNavMesh(data.data(), data.size(), {0, 0, 0}, kIdentity), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("not NAVP"), std::string::npos);
    EXPECT_TRUE(kit->GetDefaultWorldSpace()->spaces.empty());
}

TEST_F(NavKit, HandlesAreCountedAndTurnInvalidWhenTheirNavmeshGoes) {
    NavMeshSpace* space = AddTwoRooms();
    NavPolygon* p = PolygonAt(2.5f, 2.5f);
    ASSERT_NE(p, nullptr);
    NavPolygonRef a = kit->MakeRef(p);
    NavPolygonRef b;
    kit->CopyRef(b, a);
    EXPECT_EQ(p->holder->count, 2u);
    EXPECT_EQ(a.holder, b.holder);
    EXPECT_EQ(a.space, space);
    EXPECT_TRUE(kit->IsValid(a));
    kit->RemoveNavMesh(space);
    EXPECT_FALSE(kit->IsValid(a));
    EXPECT_FALSE(kit->IsValid(b));
    const int64_t blocks = kit->GetLiveHeapBlocks();
    kit->ReleaseRef(a);
    EXPECT_EQ(a.holder, nullptr);
    kit->ReleaseRef(b);
    EXPECT_EQ(kit->GetLiveHeapBlocks(), blocks - 1); // the shared holder went with the last
}

TEST_F(NavKit, CandidatesComeNearestBoundsFirstWithinTheRadius) {
    AddTwoRooms();
    NavLockScope lock(kit);
    NavPolygon* found[10];
    const uint32_t n = kit->FindCandidates({2.5f, 2.5f, 0.2f}, 1.2f, nullptr, found, 10);
    ASSERT_EQ(n, 9u); // the cell under the point and its eight neighbours
    EXPECT_LE(found[0]->boundsMin.x, 2.5f);
    EXPECT_GE(found[0]->boundsMax.x, 2.5f);
    EXPECT_LE(found[0]->boundsMin.y, 2.5f);
    EXPECT_GE(found[0]->boundsMax.y, 2.5f);
    EXPECT_EQ(kit->FindCandidates({2.5f, 2.5f, 0.2f}, 10.0f, nullptr, found, 3), 3u);
    EXPECT_EQ(kit->FindCandidates({50, 50, 0}, 1.0f, nullptr, found, 10), 0u);
    EXPECT_EQ(kit->FindCandidates({50, 50, 0}, std::numeric_limits<float>::max(), nullptr, found, 1), 1u);
}

TEST_F(NavKit, TransformMovesAndTurnsTheNavmesh) {
    // A quarter turn about z, then 100 m along x: local (x, y) lies at world (100 - y, x).
    const float s = std::sqrt(0.5f);
    const float quarter[4] = {s, 0, 0, s};
    AddTwoRooms({100, 0, 5}, quarter);
    NavPolygon* p = PolygonAt(100 - 2.5f, 15.5f, 5.0f); // local (15.5, 2.5): the second room
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->boundsMin.x, 15.0f);
    EXPECT_LE(p->boundsMax.x, 16.0f);
    EXPECT_EQ(PolygonAt(2.5f, 2.5f), nullptr);
}

TEST_F(NavKit, SearchGoesThroughTheDoorAndPullsTaut) {
    AddTwoRooms();
    NavLockScope lock(kit);
    NavPolygon* a = PolygonAt(1.5f, 8.5f);
    NavPolygon* b = PolygonAt(19.5f, 8.5f);
    NavPath* path = kit->FindPath(a, {1.5f, 8.5f, 0}, b, {19.5f, 8.5f, 0}, NavDefaultFilter(), {});
    ASSERT_NE(path, nullptr);
    ASSERT_GE(path->segments.size(), 19u);
    EXPECT_FLOAT_EQ(path->segments.front().start.x, 1.5f);
    EXPECT_FLOAT_EQ(path->segments.back().end.x, 19.5f);
    float length = 0.0f;
    bool throughDoor = false;
    for (size_t i = 0; i < path->segments.size(); ++i) {
        const NavPathSegment& s = path->segments[i];
        EXPECT_EQ(s.kind, kNavSegmentNavmesh);
        if (i > 0) {
            EXPECT_FLOAT_EQ(s.start.x, path->segments[i - 1].end.x);
            EXPECT_FLOAT_EQ(s.start.y, path->segments[i - 1].end.y);
        }
        length += std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
        throughDoor = throughDoor || s.polygon.holder->polygon->boundsMin.x == 10.0f;
    }
    EXPECT_TRUE(throughDoor);
    // Taut within its corridor: never longer than the path through the crossed edges' middles,
    // and not much longer than the shortest way round the door's corner (about 18.7 m).
    const float taut = std::hypot(8.5f, 2.5f) + 1.0f + std::hypot(8.5f, 2.5f);
    EXPECT_GE(length, taut - 1e-3f);
    EXPECT_LT(length, taut + 1.0f);
    NavPathOptions middles;
    middles.straighten = 0;
    NavPath* loose = kit->FindPath(a, {1.5f, 8.5f, 0}, b, {19.5f, 8.5f, 0}, NavDefaultFilter(), middles);
    ASSERT_NE(loose, nullptr);
    float looseLength = 0.0f;
    for (const NavPathSegment& s : loose->segments) looseLength += std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
    EXPECT_GT(looseLength, length + 0.5f);
    kit->Release(loose);
    kit->Release(path);
}

TEST_F(NavKit, FilterAndObstaclesDecideWhatASearchEnters) {
    AddTwoRooms();
    NavPolygon* a = PolygonAt(1.5f, 4.5f);
    NavPolygon* b = PolygonAt(19.5f, 4.5f);
    NavQueryFilter filter = NavDefaultFilter();
    filter.blockingMask = 0x4;
    // A box over the whole door, blocking mask bit 2 at the highest penalty.
    NavObstacleParams params;
    params.blockageMask = 0x4;
    params.penalty = 15.0f;
    NavObstacleHandle* h = kit->CreateBoxObstacle({10.5f, 5.0f, 0.5f}, kIdentity, {0.8f, 3.0f, 2.0f}, params);
    ASSERT_NE(h, nullptr);
    NavPath* before = kit->FindPath(a, {1.5f, 4.5f, 0}, b, {19.5f, 4.5f, 0}, filter, {});
    EXPECT_NE(before, nullptr) << "an obstacle acts from the next update on";
    kit->Release(before);
    kit->Update(0.033f);
    NavPolygon* door = PolygonAt(10.5f, 4.5f);
    EXPECT_EQ(door->obstacleFlags, 0x4u);
    EXPECT_EQ(door->obstaclePenalty, 15u);
    EXPECT_FALSE(door->impassable); // not every mask
    EXPECT_EQ(kit->FindPath(a, {1.5f, 4.5f, 0}, b, {19.5f, 4.5f, 0}, filter, {}), nullptr);
    NavQueryFilter other = filter;
    other.blockingMask = 0x8; // flags of another kind of agent pass
    NavPath* passes = kit->FindPath(a, {1.5f, 4.5f, 0}, b, {19.5f, 4.5f, 0}, other, {});
    EXPECT_NE(passes, nullptr);
    kit->Release(passes);
    // A lower penalty only makes the door dearer.
    EXPECT_TRUE(kit->SetObstaclePenalty(h, 14.99f));
    kit->Update(0.033f);
    EXPECT_EQ(door->obstaclePenalty, 14u);
    NavPath* dear = kit->FindPath(a, {1.5f, 4.5f, 0}, b, {19.5f, 4.5f, 0}, filter, {});
    EXPECT_NE(dear, nullptr);
    kit->Release(dear);
    kit->RemoveBoxObstacle(h);
    EXPECT_FALSE(kit->IsObstacleLive(h));
    kit->Update(0.033f);
    EXPECT_EQ(door->obstacleFlags, 0u);
    EXPECT_EQ(door->obstaclePenalty, 1u);
    kit->ReleaseObstacleHandle(h);
    // Areas: a polygon whose area flags miss the allowed mask is not entered.
    door->areaFlags = 0x10000000;
    PolygonAt(10.5f, 5.5f)->areaFlags = 0x10000000;
    EXPECT_EQ(kit->FindPath(a, {1.5f, 4.5f, 0}, b, {19.5f, 4.5f, 0}, NavDefaultFilter(), {}), nullptr);
}

TEST_F(NavKit, CostLimitAndSearchLimitEndASearch) {
    AddTwoRooms();
    NavPolygon* a = PolygonAt(0.5f, 0.5f);
    NavPolygon* b = PolygonAt(9.5f, 0.5f);
    NavQueryFilter filter = NavDefaultFilter();
    filter.useCostLimit = true;
    filter.costLimit = 5.0f;
    EXPECT_EQ(kit->FindPath(a, {0.5f, 0.5f, 0}, b, {9.5f, 0.5f, 0}, filter, {}), nullptr);
    filter.costLimit = 20.0f;
    NavPath* p = kit->FindPath(a, {0.5f, 0.5f, 0}, b, {9.5f, 0.5f, 0}, filter, {});
    EXPECT_NE(p, nullptr);
    kit->Release(p);
    filter = NavDefaultFilter();
    filter.searchLimit = 3.0f;
    EXPECT_EQ(kit->FindPath(a, {0.5f, 0.5f, 0}, b, {9.5f, 0.5f, 0}, filter, {}), nullptr);
}

TEST_F(NavKit, PathTasksAreSearchedByTheUpdate) {
    AddTwoRooms();
    NavPolygonRef a = kit->MakeRef(PolygonAt(1.5f, 1.5f));
    NavPolygonRef b = kit->MakeRef(PolygonAt(19.5f, 1.5f));
    NavPathTask* task = kit->CreatePathTask(a, {1.5f, 1.5f, 0}, b, {19.5f, 1.5f, 0}, NavDefaultFilter(), {});
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->state, kNavTaskWaiting);
    EXPECT_EQ(kit->GetWaitingTaskCount(), 1u);
    kit->Update(0.033f);
    EXPECT_EQ(task->state, kNavTaskFinished);
    ASSERT_NE(task->result, nullptr);
    EXPECT_GT(task->result->segments.size(), 10u);
    EXPECT_EQ(task->refCount, 1u);
    kit->Release(task);
    kit->ReleaseRef(a);
    kit->ReleaseRef(b);
}

TEST_F(NavKit, ComponentsAndTheirLinks) {
    NavMeshDescription mesh;
    mesh.graphs.push_back(navtest::GridGraph(5, 1, 1.0f, 0.0f, 0.0f, [](int x, int) { return x != 2; }));
    auto islands = WriteNavMeshData(mesh);
    mesh.graphs[0].links.push_back({1, 2, {1.9f, 0.5f, 0}, {3.1f, 0.5f, 0}, 0});
    auto linked = WriteNavMeshData(mesh);
    NavMeshSpace* s1 = kit->AddNavMesh(islands.data(), islands.size(), {0, 0, 0}, kIdentity);
    NavMeshSpace* s2 = kit->AddNavMesh(linked.data(), linked.size(), {0, 10, 0}, kIdentity);
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    NavLockScope lock(kit);
    NavGraph* g1 = s1->graphs[0].get();
    const NavGraph* g2 = s2->graphs[0].get();
    EXPECT_EQ(g1->componentCount, 2u);
    EXPECT_EQ(g1->polygons[0].component, g1->polygons[1].component);
    EXPECT_NE(g1->polygons[1].component, g1->polygons[2].component);
    EXPECT_FALSE(kit->ComponentsLinked(g1, 0, 1, NavDefaultFilter()));
    EXPECT_TRUE(kit->ComponentsLinked(g2, 0, 1, NavDefaultFilter()));
    // The search takes the link: navmesh, link, navmesh segments.
    NavPolygon* from = &s2->graphs[0]->polygons[0];
    NavPolygon* to = &s2->graphs[0]->polygons[3];
    NavPath* path = kit->FindPath(from, {0.5f, 10.5f, 0}, to, {4.5f, 10.5f, 0}, NavDefaultFilter(), {});
    ASSERT_NE(path, nullptr);
    int links = 0;
    for (const NavPathSegment& s : path->segments) links += s.kind == kNavSegmentLink;
    EXPECT_EQ(links, 1);
    kit->Release(path);
    EXPECT_EQ(kit->FindPath(&g1->polygons[0], {0.5f, 0.5f, 0}, &g1->polygons[3], {4.5f, 0.5f, 0}, NavDefaultFilter(), {}),
              nullptr);
}

TEST_F(NavKit, SegmentClearanceCorridorAndFan) {
    AddTwoRooms();
    NavLockScope lock(kit);
    NavVec3 hit;
    NavPolygon* p = nullptr;
    ASSERT_TRUE(kit->SegmentQuery({3.2f, 3.7f, 2.0f}, {3.2f, 3.7f, -2.0f}, &hit, &p));
    EXPECT_NEAR(hit.z, 0.0f, 1e-5f);
    EXPECT_FALSE(kit->SegmentQuery({10.5f, 1.5f, 2.0f}, {10.5f, 1.5f, -2.0f}, &hit, &p)); // in the wall
    // Clearance: 0.3 m from the room's south wall.
    NavPolygon* q = PolygonAt(5.5f, 0.3f);
    NavVec3 on, boundary;
    EXPECT_FALSE(kit->ClearanceTest(q, {5.5f, 0.3f, 0}, 0.5f, NavDefaultFilter(), &on, &boundary));
    EXPECT_NEAR(boundary.y, 0.0f, 1e-5f);
    EXPECT_NEAR(boundary.x, 5.5f, 1e-5f);
    EXPECT_TRUE(kit->ClearanceTest(q, {5.5f, 0.3f, 0}, 0.25f, NavDefaultFilter(), &on, &boundary));
    // Corridors: straight through the door passes, into the wall does not.
    std::vector<NavPolygon*> crossed;
    NavPolygon* a = PolygonAt(8.5f, 5.0f);
    NavPolygon* b = PolygonAt(12.5f, 5.0f);
    EXPECT_TRUE(kit->CorridorTest(a, {8.5f, 4.7f, 0}, b, {12.5f, 4.7f, 0}, NavDefaultFilter(), &crossed));
    EXPECT_EQ(crossed.size(), 5u);
    NavPolygon* c = PolygonAt(12.5f, 1.5f);
    EXPECT_FALSE(kit->CorridorTest(PolygonAt(8.5f, 1.5f), {8.5f, 1.5f, 0}, c, {12.5f, 1.5f, 0}, NavDefaultFilter(), nullptr));
    // Exactly through a shared corner: on through the polygons around it.
    EXPECT_TRUE(kit->CorridorTest(PolygonAt(1.5f, 1.5f), {1.5f, 1.5f, 0}, PolygonAt(3.5f, 3.5f), {3.5f, 3.5f, 0},
                                  NavDefaultFilter(), &crossed));
    // The fan of an inner grid vertex has four squares.
    NavPolygon* fan[8];
    EXPECT_EQ(kit->VertexFan(PolygonAt(1.5f, 1.5f), 2, fan, 8), 4u);
}

TEST_F(NavKit, LockIsReentrantAndSharedBetweenThreads) {
    AddTwoRooms();
    NavPolygon* p = PolygonAt(1.5f, 1.5f);
    NavPolygonRef ref = kit->MakeRef(p);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                NavPolygonRef copy;
                kit->CopyRef(copy, ref);
                NavLockScope outer(kit);
                NavLockScope inner(kit);
                EXPECT_TRUE(kit->IsValid(copy));
                kit->ReleaseRef(copy);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(p->holder->count, 1u);
    kit->ReleaseRef(ref);
}

TEST_F(NavKit, LiveBlocksAreReportedAtShutdown) {
    AddTwoRooms();
    NavPolygonRef kept = kit->MakeRef(PolygonAt(1.5f, 1.5f));
    (void)kept;
    NavSystem::Destroy();
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("1 heap blocks still live"), std::string::npos);
    ASSERT_TRUE(NavSystem::Start(NavStartParameters{}));
}
