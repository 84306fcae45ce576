// Line-of-sight fields and the longest connected line of sight; the influence jobs and the
// occupancy field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/ai/ZGridInfluenceJobs.h"
#include "game/ai/ZGridLOSJobs.h"
#include "game/ai/tests/GridJobTestSupport.h"

using gridjobtest::Chain;
using gridjobtest::HandGrid;

namespace {

class LOSJobs : public gridjobtest::GridJobTest {
protected:
    // A row of ten cells; a waypoint sees the cells its rule allows.
    void Row(std::function<bool(int32_t from, int32_t to)> sees) {
        aigrid::SRegularGrid d;
        d.columns = 10;
        d.rows = 1;
        d.visibilityRange = 9;
        d.sees = [sees](int32_t fc, int32_t, int32_t tc, int32_t, int32_t) { return sees(fc, tc); };
        Activate(gridtest::Regular(d));
    }
};

} // namespace

TEST_F(LOSJobs, TheFieldSumsTheWeightsOfTheObserversEachWaypointSeesClampedToOne) {
    // Waypoint w sees the waypoints at most two cells away.
    Row([](int32_t a, int32_t b) { return std::abs(a - b) <= 2; });
    SCalculateGridLOSFieldInput request;
    request.m_Start = Node(0);
    request.m_fMaxDistance = 100.0f;
    request.m_aObservers[0] = Node(2);
    request.m_aObserverWeights[0] = 0.6f;
    request.m_aObservers[1] = Node(4);
    request.m_aObserverWeights[1] = 0.7f;
    request.m_aObservers[2] = ZGridNodeRef(); // skipped
    request.m_aObserverWeights[2] = 5.0f;
    request.m_aObservers[3] = Node(9);
    request.m_aObserverWeights[3] = -2.0f;
    request.m_nObserverCount = request.m_nWeightCount = 4;
    const ZGridJobHandle handle = StartGridLOSFieldJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    EXPECT_EQ(field->m_fInitialValue, 0.0f);
    const float expected[10] = {0.6f, 0.6f, 1.0f, 1.0f, 1.0f, 0.7f, 0.7f, 0.0f, 0.0f, 0.0f};
    for (uint16_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(field->m_field[i], expected[i]) << i;
}

TEST_F(LOSJobs, UnreachedWaypointsKeep1e38InAFieldPassedInAnd0InOneMade) {
    Row([](int32_t, int32_t) { return true; });
    SCalculateGridLOSFieldInput request;
    request.m_Start = Node(0);
    request.m_fMaxDistance = 1.5f; // 0, 1 and 2 are written; 2 does not expand
    ZGridCalculateLOSFieldJob made(request);
    ExecuteToEnd(made);
    EXPECT_EQ(made.m_Input.m_pOutput->m_field[2], 0.0f);
    EXPECT_EQ(made.m_Input.m_pOutput->m_field[3], 0.0f);
    MakeGridField(request.m_pOutput, 5.0f);
    ZGridCalculateLOSFieldJob given(request);
    ExecuteToEnd(given);
    EXPECT_EQ(given.m_Input.m_pOutput->m_field[2], 0.0f);
    EXPECT_EQ(given.m_Input.m_pOutput->m_field[3], 1e38f);
    EXPECT_EQ(given.m_Input.m_pOutput->m_fInitialValue, 5.0f);
}

TEST_F(LOSJobs, TheLongestConnectedLineOfSightStopsWhereTheOriginSeesNoMore) {
    // The origin (column 1) sees columns 0 to 6 except 4: the search cannot pass 4.
    Row([](int32_t a, int32_t b) { return a != 1 || (b <= 6 && b != 4); });
    SCalculateLongestConnectedLOSInput request;
    request.m_Origin = Node(1);
    request.m_fMaxDistance = 100.0f;
    const ZGridJobHandle handle = StartGridLongestConnectedLOSJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridNodeRef best = Result<ZGridNodeRef>(handle);
    EXPECT_EQ(best.m_nIndex, 3);
    EXPECT_FLOAT_EQ(static_cast<ZGridCalculateLongestConnectedLOS*>(handle.GetJob())->m_fBestDistance, 2.0f);
    // Seeing only itself: the origin is never the answer.
    Row([](int32_t a, int32_t b) { return a == b; });
    request.m_Origin = Node(1);
    ZGridCalculateLongestConnectedLOS alone(request);
    ExecuteToEnd(alone);
    EXPECT_TRUE(alone.m_BestWaypoint.IsEmpty());
    // Without an origin: done at once, no answer.
    ZGridCalculateLongestConnectedLOS none(SCalculateLongestConnectedLOSInput{});
    EXPECT_EQ(ExecuteToEnd(none), 1);
    EXPECT_EQ(none.m_BestWaypoint.m_nIndex, kNoWaypoint);
}

namespace {

class InfluenceJobs : public gridjobtest::GridJobTest {};

// radius - distance, recording the calls.
int32_t g_nCalls = 0;
float FallOff(const ZGridNodeRef&, float distance, float, float radius) {
    ++g_nCalls;
    return radius - distance;
}
float Tiny(const ZGridNodeRef&, float, float, float) {
    ++g_nCalls;
    return 0.0001f;
}

} // namespace

TEST_F(InfluenceJobs, ConnectedInfluenceAddsWeightedValuesWithinThePathRadiusAndStacks) {
    Activate(HandGrid(0, 0, 1, 16, 0, Chain(5)));
    SAddConnectedInfluenceInput request;
    request.m_Start = Node(0);
    request.m_fWeight = 2.0f;
    request.m_fRadius = 2.5f;
    request.m_Influence = ZGridInfluenceDelegate(&FallOff);
    const ZGridJobHandle first = StartGridAddConnectedInfluenceJob(request);
    ASSERT_TRUE(RunToEnd(first));
    ZGridFloatField* field = FieldResult(first);
    const float once[5] = {5.0f, 3.0f, 1.0f, 0.0f, 0.0f};
    for (uint16_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(field->m_field[i], once[i]) << i;
    // On the same field again, with a negative weight: it subtracts.
    request.m_pOutput.Assign(field);
    request.m_fWeight = -1.0f;
    ZGridAddConnectedInfluenceJob again(request);
    ExecuteToEnd(again);
    const float twice[5] = {2.5f, 1.5f, 0.5f, 0.0f, 0.0f};
    for (uint16_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(field->m_field[i], twice[i]) << i;
    // A zero radius or no start: done on the first call, the field made all the same.
    request.m_pOutput.Reset();
    request.m_fRadius = 0.0f;
    ZGridAddConnectedInfluenceJob empty(request);
    EXPECT_EQ(ExecuteToEnd(empty), 1);
    ASSERT_TRUE(empty.m_Input.m_pOutput);
    EXPECT_EQ(empty.m_Input.m_pOutput->m_field[0], 0.0f);
}

TEST_F(InfluenceJobs, PositionalInfluenceReachesOnlyWaypointsConnectedInsideTheRadius) {
    // 0 at the position, 1 far out, 2 near but linked only through 1.
    Activate(HandGrid(0, 0, 1, 16, 0, {{0, 0, 0, {1, 3}}, {6, 0, 0, {0, 2}}, {1, 1, 0, {1}}, {2, 0, 0, {0}}}));
    SAddInfluenceInput request;
    request.m_vPosition = float4(0.2f, 0, 0, 1);
    request.m_fRadius = 2.5f;
    request.m_fConstant = 4.0f;
    const ZGridJobHandle handle = StartGridAddInfluenceJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    EXPECT_FLOAT_EQ(field->m_field[0], 4.0f);
    EXPECT_FLOAT_EQ(field->m_field[1], 0.0f);
    EXPECT_FLOAT_EQ(field->m_field[2], 0.0f);
    EXPECT_FLOAT_EQ(field->m_field[3], 4.0f);
    // Without a constant the delegate gives the straight-line fall-off.
    request.m_fConstant = 0.0f;
    request.m_Influence = ZGridInfluenceDelegate(&FallOff);
    ZGridAddInfluenceJob fallOff(request);
    ExecuteToEnd(fallOff);
    EXPECT_FLOAT_EQ(fallOff.m_Input.m_pOutput->m_field[3], 0.7f);
    // No waypoint near the position: no field.
    request.m_vPosition = float4(500, 500, 0, 1);
    ZGridAddInfluenceJob nowhere(request);
    EXPECT_EQ(ExecuteToEnd(nowhere), 1);
    EXPECT_FALSE(nowhere.m_Input.m_pOutput);
}

TEST_F(InfluenceJobs, GlobalInfluenceVisitsEveryWaypointOnceAndChangesTheSourceInPlace) {
    std::vector<gridtest::SWaypoint> waypoints = Chain(150);
    waypoints.push_back({200, 0, 0, {}}); // linked to nothing: visited all the same
    Activate(HandGrid(0, 0, 1, 512, 0, waypoints));
    ZGridFloatFieldRef source;
    MakeGridField(source, 1.0f);
    SAddGlobalInfluenceInput request;
    request.m_Influence = ZGridInfluenceDelegate(&Tiny);
    request.m_pSource = source;
    g_nCalls = 0;
    ZGridAddGlobalInfluenceJob job(request);
    EXPECT_EQ(ExecuteToEnd(job), 2);
    EXPECT_EQ(g_nCalls, 151);
    EXPECT_EQ(job.m_pOutput.Get(), source.Get());
    EXPECT_FLOAT_EQ(source->m_field[150], 1.0001f);
    EXPECT_FALSE(job.m_bChanged); // every addition within 2^-12
    request.m_Influence = ZGridInfluenceDelegate(&FallOff); // adds 1e38 - 0
    ZGridAddGlobalInfluenceJob changing(request);
    ExecuteToEnd(changing);
    EXPECT_TRUE(changing.m_bChanged);
}

TEST_F(InfluenceJobs, OccupancySeedsAddALinearFallOffAndOverlapsSum) {
    Activate(HandGrid(0, 0, 1, 16, 0, Chain(8)));
    SCalculateOccupancyFieldInput request;
    request.m_aSeeds[0] = {Node(1), 2.0f};
    request.m_aSeeds[1] = {Node(2), 0.0f};           // dropped
    request.m_aSeeds[2] = {Node(3), std::nanf("")};  // dropped
    request.m_aSeeds[3] = {Node(2), 4.0f};
    request.m_nSeedCount = 4;
    MakeGridField(request.m_pOutput, 9.0f); // cleared to 0 first
    const ZGridJobHandle handle = StartGridOccupancyJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    const float expected[8] = {0.5f + 0.5f, 1.0f + 0.75f, 0.5f + 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (uint16_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(field->m_field[i], expected[i]) << i;
    EXPECT_EQ(field->m_fInitialValue, 9.0f);
}

TEST_F(InfluenceJobs, OccupancyIgnoresAHeapLeftOnItsScratchByADroppedJob) {
    Activate(HandGrid(0, 0, 1, 16, 0, Chain(4)));
    SGridSearchState state(&grid);
    state.InitFromNode(Node(3)); // another job's search, never finished
    SCalculateOccupancyFieldInput request;
    request.m_aSeeds[0] = {Node(0), 2.0f};
    request.m_nSeedCount = 1;
    ZGridOccupancyJob job(request);
    for (bool first = true; !job.Execute(state, first); first = false) {
    }
    const ZGridFloatField* field = job.m_Input.m_pOutput.Get();
    EXPECT_FLOAT_EQ(field->m_field[0], 1.0f);
    EXPECT_FLOAT_EQ(field->m_field[3], 0.0f);
}
