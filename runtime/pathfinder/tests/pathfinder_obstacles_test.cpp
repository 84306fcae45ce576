#include <cmath>
#include <limits>

#include "runtime/core/math/RotationMatrix.h"
#include "runtime/pathfinder/PathfinderWalks.h"
#include "runtime/pathfinder/ZPFObstacleManagerDeprecated.h"
#include "runtime/pathfinder/tests/PathfinderTestFixture.h"

namespace {

SMatrix Placed(float x, float y, float z) {
    SMatrix m = SMatrix::Identity();
    m.Trans = float4(x, y, z, 1.0f);
    return m;
}

struct ChangeLog {
    std::vector<std::pair<IPFObstacleInternal*, bool>> seen;
    void On(const ZPFObstacleHandle& h, bool added) { seen.push_back({h.Get(), added}); }
};

uint32_t State(const ZPFObstacleHandle& h) { return static_cast<ZPFObstacleInternalDep*>(h.Get())->m_nState; }

} // namespace

class ObstacleTest : public PathfinderTest {
protected:
    void SetUp() override {
        PathfinderTest::SetUp();
        AddRooms();
        manager = pathfinder->GetObstacleManager();
        manager->GetObstacleChangedEvent().AddListener(ZObstacleDelegate(&log, &ChangeLog::On));
    }
    using ZObstacleDelegate = ZDelegate<void(const ZPFObstacleHandle&, bool)>;
    ZPFObstacleHandle Create(const SMatrix& m, const float4& size, float penalty, uint32_t mask = 0xFFFFFFFF) {
        ZPFObstacleHandle h;
        manager->CreateObstacle(h, m, size, penalty, mask, 2);
        return h;
    }
    platform::NavObstacleHandle* KitHandle(const ZPFObstacleHandle& h) {
        return static_cast<ZPFObstacleInternalDep*>(h.Get())->m_pKitHandle;
    }

    IPFObstacleManager* manager = nullptr;
    ChangeLog log;
};

TEST_F(ObstacleTest, SizeReachesTheKitAsFullExtents) {
    ZPFObstacleHandle h = Create(Placed(5, 5, 1), float4(1, 2, 3, 0), 15.0f);
    Frame();
    ASSERT_EQ(State(h), 2u);
    platform::NavVec3 centre, extents;
    float rotation[4];
    ASSERT_TRUE(PathfinderKit()->GetObstacleBox(KitHandle(h), &centre, rotation, &extents));
    EXPECT_FLOAT_EQ(extents.x, 2.0f);
    EXPECT_FLOAT_EQ(extents.y, 4.0f);
    EXPECT_FLOAT_EQ(extents.z, 6.0f);
    EXPECT_FLOAT_EQ(centre.x, 5.0f);
    EXPECT_FLOAT_EQ(centre.z, 1.0f);
    EXPECT_FLOAT_EQ(rotation[0], 1.0f);
}

TEST_F(ObstacleTest, PenaltiesOutOfRangeReachTheKitAs15) {
    const struct {
        float given, kit;
    } cases[] = {{0.5f, 15.0f}, {20.0f, 15.0f}, {std::numeric_limits<float>::quiet_NaN(), 15.0f}, {14.99f, 14.99f},
                 {15.0f, 15.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        ZPFObstacleHandle h = Create(Placed(5, 5, 0), float4(0.5f, 0.5f, 0.5f, 0), c.given);
        Frame();
        platform::NavObstacleParams params;
        ASSERT_TRUE(PathfinderKit()->GetObstacleParams(KitHandle(h), &params)) << c.given;
        EXPECT_FLOAT_EQ(params.penalty, c.kit) << c.given;
        EXPECT_EQ(params.first, -1);
        EXPECT_EQ(params.kind, 0);
        RemovePathfinderObstacle(h);
        Frame();
    }
}

TEST_F(ObstacleTest, RemovedBeforeTheNextPreUpdateNeverReachesTheKit) {
    ZPFObstacleHandle h = Create(Placed(5, 5, 0), float4(1, 1, 1, 0), 15.0f);
    ZPFObstacleHandle kept = h;
    EXPECT_TRUE(h.IsValid());
    manager->RemoveObstacle(h);
    EXPECT_TRUE(h.IsEmpty());
    EXPECT_EQ(State(kept), 4u);
    EXPECT_FALSE(kept.IsValid());
    Frame();
    EXPECT_EQ(PathfinderKit()->GetObstacleCount(), 0u);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(manager->GetObstacleCount(), 0);
    EXPECT_FALSE(manager->HasPendingObstacles());
}

TEST_F(ObstacleTest, RemovingAnActiveObstacleRaisesTheEventAtTheNextPreUpdate) {
    ZPFObstacleHandle h = Create(Placed(5, 5, 0), float4(1, 1, 1, 0), 15.0f);
    EXPECT_EQ(manager->GetObstacleCount(), 0); // waiting to be added is not counted
    Frame();
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_TRUE(log.seen[0].second);
    EXPECT_EQ(manager->GetObstacleCount(), 1);
    ZPFObstacleHandle kept = h;
    RemovePathfinderObstacle(h);
    EXPECT_TRUE(h.IsEmpty());
    EXPECT_EQ(log.seen.size(), 1u) << "not at the call";
    EXPECT_EQ(State(kept), 3u);
    EXPECT_EQ(manager->GetObstacleCount(), 1);
    pathfinder->OnFrameUpdateStart(SGameUpdateEvent{1 << 15}); // PreUpdate
    ASSERT_EQ(log.seen.size(), 2u);
    EXPECT_EQ(log.seen[1].first, kept.Get());
    EXPECT_FALSE(log.seen[1].second);
    EXPECT_EQ(manager->GetObstacleCount(), 0);
    pathfinder->OnFrameUpdateEnd(SGameUpdateEvent{});
    EXPECT_EQ(State(kept), 4u);
    EXPECT_EQ(PathfinderKit()->GetObstacleCount(), 0u);
}

TEST_F(ObstacleTest, RemovalDuringTheAddIsDoneOneCycleLater) {
    ZPFObstacleHandle h = Create(Placed(5, 5, 0), float4(1, 1, 1, 0), 15.0f);
    pathfinder->OnFrameUpdateStart(SGameUpdateEvent{1 << 15});
    ZPFObstacleHandle kept = h;
    manager->RemoveObstacle(h);
    EXPECT_FALSE(h.IsEmpty()) << "the add is in flight: the caller's handle stays";
    pathfinder->OnFrameUpdateEnd(SGameUpdateEvent{});
    EXPECT_EQ(State(kept), 3u);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(PathfinderKit()->GetObstacleCount(), 1u);
    Frame();
    EXPECT_EQ(State(kept), 4u);
    EXPECT_EQ(PathfinderKit()->GetObstacleCount(), 0u);
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(ObstacleTest, PenaltyChangesOnlyOnceTheKitObstacleExists) {
    auto* concrete = static_cast<ZPFObstacleManagerDeprecated*>(manager);
    ZPFObstacleHandle h = Create(Placed(5, 5, 0), float4(1, 1, 1, 0), 5.0f);
    pathfinder->SetObstaclePenalty(h, 7.0f);
    EXPECT_FLOAT_EQ(h->GetPenalty(), 5.0f);
    Frame();
    pathfinder->SetObstaclePenalty(h, 7.0f);
    EXPECT_TRUE(concrete->HasPenaltyChanged());
    EXPECT_FLOAT_EQ(h->GetPenalty(), 7.0f);
    Frame();
    pathfinder->SetObstaclePenalty(h, 7.0f);
    EXPECT_FALSE(concrete->HasPenaltyChanged()) << "the same value sets nothing";
    pathfinder->SetObstaclePenalty(h, 0.5f);
    EXPECT_FLOAT_EQ(h->GetPenalty(), 15.0f);
    Frame();
    pathfinder->SetObstaclePenalty(h, 20.0f); // differs from 15 before clamping
    EXPECT_TRUE(concrete->HasPenaltyChanged());
    SMatrix m;
    float4 size;
    pathfinder->GetObstacleTransform(h, m, size);
    EXPECT_FLOAT_EQ(size.y, 1.0f);
    EXPECT_FLOAT_EQ(m.Trans.x, 5.0f);
    RemovePathfinderObstacle(h);
}

TEST_F(ObstacleTest, AnObstacleInTheDoorInvalidatesPathsAndBlocksRequests) {
    SPFLocation a = PathfinderTest::At(1.5f, 8.5f);
    SPFLocation b = PathfinderTest::At(19.5f, 8.5f);
    ZPFPath* path = PathfinderFindPath(pathfinder, a, b, 0.0f, true);
    ASSERT_NE(path, nullptr);
    int changes = 0;
    struct Count {
        int* n;
        void On(uint32_t v) {
            if (v == 1) ++*n;
        }
    } counter{&changes};
    pathfinder->GetNavmeshChangedEvent().AddListener(ZDelegate<void(uint32_t)>(&counter, &Count::On));
    // A quarter turn about z: the box's long side (x) lies along y, across the door.
    SMatrix turned;
    MatrixFromAxisAngle(turned, SVector3{0, 0, 1}, 1.5707964f);
    turned.Trans = float4(10.5f, 5.0f, 0.5f, 1.0f);
    ZPFObstacleHandle h = Create(turned, float4(1.5f, 0.4f, 1.0f, 0), 15.0f);
    Frame(); // added; the kit applies it in this frame's update
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(path->m_bInvalidated) << "paths are validated one frame after the change";
    Frame();
    EXPECT_TRUE(path->m_bInvalidated);
    ZPFPathRequest* request = PathfinderRequestPath(pathfinder, a, b, 0xFFFFFFFF, true, nullptr);
    Frame();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetResult(), nullptr);
    request->Release();
    SPFLocation near = PathfinderTest::At(9.5f, 4.5f);
    SPFQueryFilter filter;
    EXPECT_TRUE(PathfinderIsSegmentBlocked(near.GetPosition(), near.m_Handle, SVector3{12.5f, 4.5f, 0}, filter));
    path->Release();
    RemovePathfinderObstacle(h);
    Frame();
    Frame();
    ZPFPath* again = PathfinderFindPath(pathfinder, a, b, 0.0f, true);
    EXPECT_NE(again, nullptr);
    if (again != nullptr) again->Release();
}

TEST_F(ObstacleTest, TheBoxIsTurnedAsItsTransform) {
    // A long thin box turned a quarter about z: its long side runs along y.
    SMatrix turned;
    MatrixFromAxisAngle(turned, SVector3{0, 0, 1}, 1.5707964f);
    turned.Trans = float4(5.5f, 5.5f, 0.0f, 1.0f);
    ZPFObstacleHandle h = Create(turned, float4(3.0f, 0.2f, 1.0f, 0), 15.0f);
    Frame();
    platform::NavLockScope lock(PathfinderKit());
    EXPECT_NE(PathfinderTest::At(5.5f, 3.5f).m_Handle.GetPolygon()->obstacleFlags, 0u);
    EXPECT_EQ(PathfinderTest::At(3.5f, 5.5f).m_Handle.GetPolygon()->obstacleFlags, 0u);
    EXPECT_TRUE(PathfinderTest::At(5.5f, 3.5f).m_Handle.GetPolygon()->impassable);
    EXPECT_TRUE(h->IsImpassable());
}
