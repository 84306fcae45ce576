// The shared AI routines: the sniping-position score, recent events, the claim queue, bounds,
// headings and graph components.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "game/ai/AIRoutines.h"
#include "game/ai/CombatPositionScore.h"
#include "game/ai/NavigationRayQuery.h"
#include "game/ai/ZClaimQueue.h"
#include "game/ai/ZUndirectedGraph.h"
#include "game/ai/tests/GridJobTestSupport.h"
#include "game/markup/MarkupTypes.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityModuleTypes.h"

namespace {

class ZScriptedRay final : public INavigationRayQuery {
public:
    bool RayHits(const float4&, const float4&, uint32_t layer) override {
        m_nLayer = layer;
        return m_bHit;
    }
    uint32_t GetQueryLayer() override { return 5; }
    bool m_bHit = false;
    uint32_t m_nLayer = 0;
};

class CombatPosition : public gridjobtest::GridJobTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        RegisterGameMarkupModuleTypes();
        ASSERT_TRUE(BuildNativeEntityType(&GetCoverPlaneTypeInfo(), nullptr, type));
        // A row of three cells that all see each other; the target 10 m behind the plane at the
        // middle waypoint (the plane's normal faces +y, the waypoints stand in front of it).
        aigrid::SRegularGrid d;
        d.columns = 3;
        d.rows = 1;
        Activate(gridtest::Regular(d));
        ZCoverPlane& plane = planes.emplace_back(SEntityConstructionArgs::ForType(type.m_pType));
        plane.m_fCoverLength = 4.0f;
        plane.m_bNPCShootOverCover = true;
        plane.Init();
        plane.Start();
        plane.SetWorldPosition(SVector3{1.5f, 0.0f, 0.0f});
        covers[1].m_aCovers[0] = plane.GetEntityRef();
        covers[1].m_nCount = 1;
        params.m_vTarget = float4(1.5f, -10.0f, 0.0f, 1.0f);
        params.m_fDistanceMax = 30.0f;
        params.m_fIdealDistance = 10.0f;
        params.m_fDistanceWeight = 1.0f;
        params.m_fCoverWeight = 1.0f;
        params.m_fMarkerWeight = 1.0f;
        MakeGridField(params.m_pDistanceField, 10.0f); // every waypoint at the ideal distance
        MakeGridField(params.m_pCoverGateField, 1.0f);
        MakeGridField(params.m_pMarkerByteField, uint8_t(1));
        params.m_pCoverLists = covers;
        params.m_nCoverListCount = 3;
        params.m_pReservationIdentity = &identity;
    }
    void TearDown() override {
        params = SCombatPositionScoreParams{};
        manager.SetValidityField(nullptr);
        planes.clear();
        type.Reset();
        DestroyEntitySlotTable();
        gridjobtest::GridJobTest::TearDown();
    }
    float Score(uint16_t waypoint, bool coverCheck = true) {
        return ScoreCombatPosition(Node(waypoint), params, observers, observerCount, coverCheck);
    }

    ZScopedTestApplication application;
    SNativeEntityType type;
    std::deque<ZCoverPlane> planes;
    SGridNodeCoverList covers[3];
    SCombatPositionScoreParams params;
    uint64_t identity = 7;
    ZGridNodeRef observers[9];
    uint32_t observerCount = 0;
};

} // namespace

TEST_F(CombatPosition, CoverAndMarkerCountOnlyWithAFreeShieldingPlane) {
    EXPECT_FLOAT_EQ(Score(1), 1.0f); // distance, cover and marker all 1
    EXPECT_FLOAT_EQ(Score(0), 1.0f / 3.0f); // no plane: cover 0, and the marker goes too
    planes.front().Reserve(8);
    EXPECT_FLOAT_EQ(Score(1), 1.0f / 3.0f);
    planes.front().Reserve(7); // this NPC's own
    EXPECT_FLOAT_EQ(Score(1), 1.0f);
    params.m_pCoverGateField->m_field[1] = 0.0f; // the gate closed
    EXPECT_FLOAT_EQ(Score(1), 1.0f / 3.0f);
    params.m_pCoverGateField->m_field[1] = 1.0f;
    // The distance term: 1 at the ideal, falling by the larger of the two spans; unreached: 0.
    params.m_pDistanceField->m_field[1] = 20.0f;
    EXPECT_FLOAT_EQ(Score(1), (1.0f + (1.0f - 10.0f / 20.0f) + 1.0f) / 3.0f);
    params.m_pDistanceField->m_field[1] = 1e38f;
    EXPECT_FLOAT_EQ(Score(1, false), 2.0f / 3.0f); // cover is looked at for unreached waypoints
    // Penalties subtract; a bias adds and divides.
    params.m_pDistanceField->m_field[1] = 10.0f;
    MakeGridField(params.m_pPenaltyField, 0.5f);
    params.m_fPenaltyFieldWeight = 2.0f;
    params.m_fBias = 1.0f;
    EXPECT_FLOAT_EQ(Score(1), (3.0f + 1.0f - 1.0f) / 4.0f);
}

TEST_F(CombatPosition, VisibilityComesFromObserversOrARay) {
    params.m_fVisibilityWeight = 1.0f;
    observers[0] = Node(0);
    observers[1] = ZGridNodeRef(); // counted, never seen
    observerCount = 2;
    EXPECT_FLOAT_EQ(Score(1), (3.0f + 0.5f) / 4.0f);
    params.m_bInvertVisibility = true;
    EXPECT_FLOAT_EQ(Score(1), (3.0f + 0.5f) / 4.0f);
    ZScriptedRay ray;
    INavigationRayQuery* previous = SetNavigationRayQuery(&ray);
    params.m_bUseRayForVisibility = true;
    params.m_bInvertVisibility = false;
    ray.m_bHit = true;
    EXPECT_FLOAT_EQ(Score(1), 3.0f / 4.0f);
    EXPECT_EQ(ray.m_nLayer, 5u);
    ray.m_bHit = false;
    EXPECT_FLOAT_EQ(Score(1), 1.0f);
    SetNavigationRayQuery(previous);
}

TEST_F(CombatPosition, UnusableWaypointsAndWeightsThatSumToZeroScoreMinus1000) {
    ZGridByteFieldRef validity;
    MakeGridField(validity, uint8_t(0));
    validity->Set(2, 1);
    manager.SetValidityField(validity.Get());
    EXPECT_EQ(Score(2), kCombatPositionUnusable);
    // Steeply above the target.
    params.m_bLimitElevation = true;
    params.m_fMaxElevationDegrees = 30.0f;
    params.m_vTarget = float4(-3.5f, 0.5f, -5.0f, 1.0f); // 45 degrees below

    EXPECT_EQ(Score(1), kCombatPositionUnusable);
    params.m_fMaxElevationDegrees = 89.0f;
    EXPECT_NE(Score(1), kCombatPositionUnusable);
    // No weights: no score (never a division by zero).
    params.m_fDistanceWeight = params.m_fCoverWeight = params.m_fMarkerWeight = 0.0f;
    const float none = Score(1);
    EXPECT_EQ(none, kCombatPositionUnusable);
    EXPECT_FALSE(std::isnan(none));
}

TEST(AIRoutines, RecentEventsCountFromTheNewestBack) {
    TArray<int64_t> times;
    for (const int64_t t : {1, 5, 9, 10}) times.PushBack(t << 20);
    const int64_t now = int64_t(12) << 20;
    EXPECT_TRUE(CountRecentEvents(times, 0, 0.0f, now));
    EXPECT_TRUE(CountRecentEvents(times, 2, 3.5f, now));   // 9 and 10 are newer than 8.5
    EXPECT_FALSE(CountRecentEvents(times, 3, 3.5f, now));
    EXPECT_FALSE(CountRecentEvents(times, 2, 3.0f, now)); // 9 is exactly at the threshold
    EXPECT_TRUE(CountRecentEvents(times, 4, 20.0f, now));
}

namespace {

struct SClaimant {
    ZClaimQueue<SClaimant>* m_pClaimQueue = nullptr;
};

} // namespace

TEST(AIRoutines, AClaimQueueServesClaimantsInArrivalOrder) {
    ZClaimQueue<SClaimant> queue;
    SClaimant a, b, c;
    EXPECT_FALSE(queue.Claim(nullptr));
    EXPECT_TRUE(queue.Claim(&a));
    EXPECT_FALSE(queue.Claim(&b));
    EXPECT_FALSE(queue.Claim(&b)); // waits once
    EXPECT_EQ(queue.GetWaiting().Size(), 1u);
    b.m_pClaimQueue = &queue;
    queue.Release(&a);
    EXPECT_FALSE(queue.Claim(&c)); // b was first in line
    EXPECT_EQ(queue.GetOwner(), &b);
    EXPECT_TRUE(queue.Claim(&b));
    queue.Release(&b);
    EXPECT_EQ(b.m_pClaimQueue, nullptr);
    queue.Release(&c); // leaves the line
    EXPECT_TRUE(queue.GetWaiting().IsEmpty());
}

TEST(AIRoutines, HeadingAnglesLieInZeroTo360) {
    const float4 d(0, -1, 0, 0); // facing -y: straight ahead is +y
    EXPECT_EQ(GetHeadingAngle(float4(0, 5, 0, 1), float4(0, 0, 0, 1), d), 360.0f);
    EXPECT_NEAR(GetHeadingAngle(float4(-5, 0, 0, 1), float4(0, 0, 0, 1), d), 90.0f, 1e-4f);
    EXPECT_NEAR(GetHeadingAngle(float4(5, 0, 0, 1), float4(0, 0, 0, 1), d), 270.0f, 1e-4f);
    EXPECT_EQ(GetHeadingAngle(float4(0, 0, 0, 1), float4(0.0001f, 0, 0, 1), d), 0.0f);
    EXPECT_EQ(GetHeadingAngle(float4(0, 5, 0, 1), float4(0, 0, 0, 1), float4(0, 0, 1, 0)), 0.0f);
}

TEST(AIRoutines, GraphComponentsInVertexOrder) {
    ZUndirectedGraph graph;
    ASSERT_TRUE(graph.Init(5));
    graph.AddEdge(3, 1);
    graph.AddEdge(1, 4);
    graph.AddEdge(1, 3); // once only
    graph.AddEdge(2, 2);
    graph.AddEdge(2, 9); // outside: ignored
    EXPECT_EQ(graph.GetNeighbours(1).Size(), 2u);
    EXPECT_EQ(graph.GetNeighbours(2).Size(), 2u); // (2, 2) lists 2 twice
    ZGraphComponents components(graph);
    components.Compute();
    ASSERT_EQ(components.GetSizes().Size(), 3u);
    EXPECT_EQ(components.GetSizes()[0], 1);
    EXPECT_EQ(components.GetSizes()[1], 3);
    EXPECT_EQ(components.GetStarts()[2], 4);
    EXPECT_EQ(components.GetMembers()[1], 1);
    // Without edges: n components of one, in order.
    ZUndirectedGraph bare;
    ASSERT_TRUE(bare.Init(3));
    ZGraphComponents singles(bare);
    singles.Compute();
    EXPECT_EQ(singles.GetSizes().Size(), 3u);
    EXPECT_EQ(singles.GetMembers()[2], 2);
    ZUndirectedGraph huge;
    EXPECT_FALSE(huge.Init(70000));
}

TEST(AIRoutines, APointIsInsideAnEntitysBoundsOnItsFaces) {
    ZScopedTestApplication application;
    ASSERT_TRUE(CreateEntitySlotTable());
    RegisterEntityModuleTypes();
    SNativeEntityType type;
    ASSERT_TRUE(BuildNativeEntityType(GetTypeRegistry()->FindType("ZBoxVolumeEntity"), nullptr, type));
    {
        ZBoxVolumeEntity box(SEntityConstructionArgs::ForType(type.m_pType));
        box.m_vGlobalSize = SVector3{2, 4, 6};
        box.Init();
        box.SetWorldPosition(SVector3{10, 0, 0});
        box.UpdateBounds();
        EXPECT_TRUE(IsInsideEntityBounds(float4(10, 0, 0, 1), &box));
        EXPECT_TRUE(IsInsideEntityBounds(float4(11, 2, 3, 1), &box));
        EXPECT_FALSE(IsInsideEntityBounds(float4(11.01f, 0, 0, 1), &box));
        EXPECT_FALSE(IsInsideEntityBounds(float4(10, 0, 0, 1), nullptr));
    }
    type.Reset();
    DestroyEntitySlotTable();
}
