// Distance field jobs: plain, with link modifiers, cost volumes and an exact source; the spread
// field over the caller's link costs; the AI sound field with sound links.
#include <gtest/gtest.h>

#include "game/ai/ZGridDistanceFieldJobs.h"
#include "game/ai/tests/GridJobTestSupport.h"

using gridjobtest::Chain;
using gridjobtest::HandGrid;

namespace {

class DistanceFieldJobs : public gridjobtest::GridJobTest {
protected:
    SCalculateGridDistanceFieldInput Request(uint16_t start, float maxDistance = kGridUnreached) {
        SCalculateGridDistanceFieldInput request;
        request.m_Start = Node(start);
        request.m_fMaxDistance = maxDistance;
        return request;
    }
};

} // namespace

TEST_F(DistanceFieldJobs, TheFieldHoldsPathCostsThroughTheSchedulerAndUnreachedWaypointsKeep1e38) {
    aigrid::SRegularGrid d;
    d.columns = 30;
    d.rows = 20;
    // A wall with one gap at column 15, a closed one at column 25 (the columns beyond are cut off).
    d.keep = [](int32_t c, int32_t r) { return (c != 15 || r == 3) && c != 25; };
    d.height = [](float x, float y) { return 0.1f * x + 0.05f * y; };
    Activate(gridtest::Regular(d));
    const ZGridJobHandle handle = StartGridDistanceFieldJob(Request(0));
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_fInitialValue, kGridUnreached);
    const std::vector<float> expected = gridtest::ReferenceCosts(grid, 0, nullptr);
    ASSERT_EQ(field->Size(), expected.size());
    ASSERT_LT(expected.back(), 0.0f); // cut off
    for (uint32_t i = 0; i < field->Size(); ++i) {
        if (expected[i] < 0.0f) {
            ASSERT_EQ(field->m_field[i], kGridUnreached) << i;
        } else {
            ASSERT_NEAR(field->m_field[i], expected[i], 1e-3f) << i;
        }
    }
}

TEST_F(DistanceFieldJobs, AFieldPassedInKeepsItsInitialValueAndDisconnectedWaypointsGet1e38) {
    std::vector<gridtest::SWaypoint> waypoints = Chain(5);
    waypoints.push_back({9, 0, 0, {}}); // linked to nothing
    Activate(HandGrid(0, 0, 1, 16, 0, waypoints));
    ZGridFloatField* given = NewObject<ZGridFloatField>(3.0f);
    SCalculateGridDistanceFieldInput request = Request(1);
    request.m_pOutput.Assign(given);
    given->Release();
    ZGridCalculateDistanceFieldJob job(request);
    EXPECT_EQ(ExecuteToEnd(job), 1);
    EXPECT_EQ(given->m_fInitialValue, 3.0f);
    const float expected[] = {1, 0, 1, 2, 3, kGridUnreached};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(given->m_field[i], expected[i]) << i;
}

TEST_F(DistanceFieldJobs, TheMaximumDistanceStopsExpansionButTheWaypointIsWritten) {
    Activate(HandGrid(0, 0, 1, 16, 0, Chain(6)));
    {
        ZGridCalculateDistanceFieldJob job(Request(2, 0.0f)); // only the start
        ExecuteToEnd(job);
        const ZGridFloatField* field = job.m_Input.m_pOutput.Get();
        EXPECT_EQ(field->m_field[2], 0.0f);
        EXPECT_EQ(field->m_field[1], kGridUnreached);
        EXPECT_EQ(field->m_field[3], kGridUnreached);
    }
    ZGridCalculateDistanceFieldJob job(Request(0, 2.0f)); // waypoint 2 is reached at exactly 2
    ExecuteToEnd(job);
    const ZGridFloatField* field = job.m_Input.m_pOutput.Get();
    EXPECT_EQ(field->m_field[2], 2.0f);
    EXPECT_EQ(field->m_field[3], kGridUnreached);
}

TEST_F(DistanceFieldJobs, WithoutAStartTheJobEndsAtOnceAndMakesNoField) {
    Activate(HandGrid(0, 0, 1, 16, 0, Chain(3)));
    SCalculateGridDistanceFieldInput request;
    const ZGridJobHandle handle = StartGridDistanceFieldJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    EXPECT_EQ(FieldResult(handle), nullptr);
}

TEST_F(DistanceFieldJobs, LinkModifiersLaterWinsAndBothWaysWritesTheReverse) {
    Activate(HandGrid(0, 0, 1, 16, 0, Chain(4)));
    SCalculateGridDistanceFieldInput request = Request(0);
    SGridCostModifierBlock& block = request.m_Modifiers;
    block.m_aLinkModifiers[0] = {Node(0), Node(1), 10.0f, false};
    block.m_aLinkModifiers[1] = {Node(0), Node(1), 2.0f, false}; // replaces the first
    block.m_aLinkModifiers[2] = {Node(3), Node(2), 5.0f, true};  // and 2 -> 3
    block.m_nLinkModifierCount = 3;
    ZGridCalculateDistanceFieldJob job(request);
    ASSERT_NE(job.GetLinkCosts(), nullptr);
    EXPECT_EQ(job.GetLinkCosts()->Count(), 3u);
    ExecuteToEnd(job);
    const ZGridFloatField* field = job.m_Input.m_pOutput.Get();
    EXPECT_FLOAT_EQ(field->m_field[1], 3.0f);
    EXPECT_FLOAT_EQ(field->m_field[2], 4.0f);
    EXPECT_FLOAT_EQ(field->m_field[3], 10.0f);
    // Without modifiers the job has no map of its own.
    EXPECT_EQ(ZGridCalculateDistanceFieldJob(Request(0)).GetLinkCosts(), nullptr);
}

TEST_F(DistanceFieldJobs, TheFirstCostVolumeHoldingAWaypointScalesItsOutgoingLinks) {
    Activate(HandGrid(0, 0, 1, 16, 0, Chain(4)));
    SCalculateGridDistanceFieldInput request = Request(0);
    SGridCostVolume& first = request.m_Modifiers.m_aCostVolumes[0];
    first.m_mTransform.Trans = float4(1, 0, 0, 1);
    first.m_vHalfExtents = float4(0.5f, 0.5f, 0.5f, 0);
    first.m_fCostMultiplier = 3.0f;
    SGridCostVolume& second = request.m_Modifiers.m_aCostVolumes[1]; // overlaps waypoints 1 and 2
    second.m_mTransform.Trans = float4(1.5f, 0, 0, 1);
    second.m_vHalfExtents = float4(0.5f, 0.5f, 0.5f, 0);
    second.m_fCostMultiplier = 10.0f;
    request.m_Modifiers.m_nCostVolumeCount = 2;
    ZGridCalculateDistanceFieldJob job(request);
    ExecuteToEnd(job);
    const ZGridFloatField* field = job.m_Input.m_pOutput.Get();
    EXPECT_FLOAT_EQ(field->m_field[1], 1.0f);  // leaving 0: outside both
    EXPECT_FLOAT_EQ(field->m_field[2], 4.0f);  // leaving 1: the first volume's 3
    EXPECT_FLOAT_EQ(field->m_field[3], 14.0f); // leaving 2: only the second holds it
}

TEST_F(DistanceFieldJobs, AnExactSourceGivesTheStartsNeighboursTheirHorizontalDistance) {
    // 0 - 1 - 2 in a row, with 3 above 1 (linked to 1 only).
    Activate(HandGrid(0, 0, 1, 16, 0, {{0, 0, 0, {1}}, {1, 0, 5, {0, 2, 3}}, {2, 0, 0, {1}}, {1, 1, 0, {1}}}));
    SCalculateGridDistanceFieldInput request = Request(1);
    request.m_bUseExactSource = true;
    request.m_vExactSource = float4(0.25f, 0, 100, 1);
    ZGridCalculateDistanceFieldJob job(request);
    ExecuteToEnd(job);
    const ZGridFloatField* field = job.m_Input.m_pOutput.Get();
    EXPECT_EQ(field->m_field[1], 0.0f);
    EXPECT_FLOAT_EQ(field->m_field[0], 0.25f);
    EXPECT_FLOAT_EQ(field->m_field[2], 1.75f);
    EXPECT_FLOAT_EQ(field->m_field[3], std::sqrt(0.75f * 0.75f + 1.0f));
}

TEST_F(DistanceFieldJobs, EachCallHandlesAtMostAHundredWaypoints) {
    Activate(HandGrid(0, 0, 1, 512, 0, Chain(250)));
    ZGridCalculateDistanceFieldJob job(Request(0));
    EXPECT_EQ(ExecuteToEnd(job), 3);
}

TEST_F(DistanceFieldJobs, TheSpreadFieldUsesTheCallersLinkCosts) {
    Activate(HandGrid(0, 0, 1, 16, 0, Chain(4)));
    ZGridEdgeCostMap links;
    links.Insert((1u << 16) | 2u, 7.0f);
    SCalculateSpreadDistanceFieldInput request;
    request.m_Start = Node(0);
    request.m_pLinkCosts = &links;
    request.m_fMaxDistance = 5.0f;
    const ZGridJobHandle handle = StartGridSpreadDistanceFieldJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    EXPECT_FLOAT_EQ(field->m_field[1], 1.0f);
    EXPECT_FLOAT_EQ(field->m_field[2], 9.0f); // written although beyond the maximum
    EXPECT_EQ(field->m_field[3], kGridUnreached);
}

TEST_F(DistanceFieldJobs, SoundLinksSeedFarWaypointsAndTheGridsLinkCostsApply) {
    // Two chains: 0 - 1 - 2 and, far away, 3 - 4.
    Activate(HandGrid(0, 0, 1, 512, 0, {{0, 0, 0, {1}}, {1, 0, 0, {0, 2}}, {2, 0, 0, {1}}, {300, 0, 0, {4}}, {301, 0, 0, {3}}}));
    manager.GetEdgeCosts().Insert((0u << 16) | 1u, 4.0f);
    ZGridSoundLinkMap links;
    links.Insert(2, SGridSoundLink{3, 0.5f});
    links.Insert(4, SGridSoundLink{1, 0.0f}); // to a waypoint reached already: nothing
    SCalculateAISoundDistanceFieldInput request;
    request.m_Start = Node(0);
    request.m_pSoundLinks = &links;
    const ZGridJobHandle handle = StartGridAISoundDistanceFieldJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    EXPECT_FLOAT_EQ(field->m_field[1], 5.0f);
    EXPECT_FLOAT_EQ(field->m_field[2], 6.0f);
    EXPECT_FLOAT_EQ(field->m_field[3], 6.5f);
    EXPECT_FLOAT_EQ(field->m_field[4], 7.5f);
}
