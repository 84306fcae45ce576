// Volume and topology jobs (fill volumes, exit points, islands, dead ends) and the best-node
// searches (closest float-field node, best escape location).
#include <gtest/gtest.h>

#include "game/ai/ZGridBestNodeJobs.h"
#include "game/ai/ZGridVolumeJobs.h"
#include "game/ai/tests/GridJobTestSupport.h"

using gridjobtest::Chain;
using gridjobtest::HandGrid;
using gridjobtest::Square;

namespace {

class VolumeJobs : public gridjobtest::GridJobTest {
protected:
    static SGridFillVolume Box(float x, float halfX, ZGridNodeRef start, float value) {
        SGridFillVolume volume;
        volume.m_mTransform.Trans = float4(x, 0, 0, 1);
        volume.m_vHalfExtents = float4(halfX, 1, 1, 0);
        volume.m_Start = start;
        volume.m_fValue = value;
        return volume;
    }
};

bool InExitZone(const float4& p) { return p.x >= 3.0f; }

} // namespace

TEST_F(VolumeJobs, FillVolumesAddOverTheirConnectedInsideAndCapAtTheMaximum) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(10)));
    SFillVolumeInput request;
    request.m_fInitialValue = 0.5f;
    request.m_fMaxValue = 2.0f;
    request.m_aVolumes.PushBack(Box(2, 2, Node(2), 1.0f));    // 0 to 4
    request.m_aVolumes.PushBack(Box(4, 1, Node(4), 1.0f));    // 3 to 5, on top
    request.m_aVolumes.PushBack(Box(8, 0.5f, Node(6), 5.0f)); // its start lies outside: nothing
    const ZGridJobHandle handle = StartGridFillVolumeJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    const float expected[10] = {1.5f, 1.5f, 1.5f, 2.0f, 2.0f, 1.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (uint16_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(field->m_field[i], expected[i]) << i;
    // Without volumes the output is prepared and the job is done.
    ZGridFillVolumeJob empty(SFillVolumeInput{{}, 3.0f, 5.0f, {}});
    EXPECT_EQ(ExecuteToEnd(empty), 1);
    EXPECT_EQ(empty.m_pOutput->m_field[9], 3.0f);
}

TEST_F(VolumeJobs, ExitPointsClassifyAndStopInsideClassifiedNeighbourhoods) {
    std::vector<gridtest::SWaypoint> waypoints = Chain(6);
    waypoints.push_back({20, 0, 0, {}}); // never reached
    Activate(HandGrid(0, 0, 1, 32, 0, waypoints));
    SCalculateExitPointsFieldInput request;
    request.m_Start = Node(0);
    request.m_PositionTest = ZGridPositionTest(&InExitZone);
    ZGridCalculateExitPointsFieldJob job(request);
    ExecuteToEnd(job);
    const ZGridFloatField* field = job.m_Input.m_pOutput.Get();
    EXPECT_EQ(field->m_fInitialValue, -1.0f);
    // 0 to 3 each have a neighbour at 0; 4 reads 0.5 and 5's -1 (neither 0 nor NaN): it is
    // classified all round, marked 1 and not passed, so 5 is never reached.
    const float expected[7] = {0.0f, 0.0f, 0.0f, 0.5f, 1.0f, -1.0f, -1.0f};
    for (uint16_t i = 0; i < 7; ++i) EXPECT_EQ(field->m_field[i], expected[i]) << i;
}

TEST_F(VolumeJobs, IslandsAreNumberedByTheirLowestWaypointOneIslandPerCall) {
    // Three parts: {0, 3}, {1, 2}, {4}.
    Activate(HandGrid(0, 0, 1, 32, 0, {{0, 0, 0, {3}}, {1, 0, 0, {2}}, {2, 0, 0, {1}}, {3, 0, 0, {0}}, {4, 0, 0, {}}}));
    const ZGridJobHandle handle = StartGridAssignIslandIDsJob();
    ASSERT_TRUE(RunToEnd(handle));
    auto* job = static_cast<ZGridAssignIslandIDsJob*>(handle.GetJob());
    const uint8_t expected[5] = {1, 2, 2, 1, 3};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(job->m_aIslandIds[i], expected[i]) << i;
    EXPECT_EQ(Result<uint8_t>(handle), 3);
    ZGridAssignIslandIDsJob stepped;
    EXPECT_EQ(ExecuteToEnd(stepped), 3); // never two islands in one call
    // 257 lone waypoints: the 256th island gets 0, the 257th 1 again.
    std::vector<gridtest::SWaypoint> lone(257);
    for (uint32_t i = 0; i < 257; ++i) lone[i].x = float(i % 16), lone[i].y = float(i / 16);
    Activate(HandGrid(0, 0, 1, 16, 0, lone));
    ZGridAssignIslandIDsJob many;
    ASSERT_GT(ExecuteToEnd(many), 0);
    EXPECT_EQ(many.m_aIslandIds[254], 255);
    EXPECT_EQ(many.m_aIslandIds[255], 0);
    EXPECT_EQ(many.m_aIslandIds[256], 1);
}

TEST_F(VolumeJobs, ADeadEndRegionListsItsWaypointsAndItsMouth) {
    // A chain of 8: 3 to 7 are dead ends (3 is the mouth next to open 2).
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(8)));
    grid.m_deadEndData.Resize(8);
    for (uint32_t i = 3; i < 8; ++i) grid.m_deadEndData.SetBit(i, 1);
    SDetectDeadEndInput request{Node(6), 100.0f};
    const ZGridJobHandle handle = StartGridDetectDeadEndJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    auto* job = static_cast<ZGridDetectDeadEndJob*>(handle.GetJob());
    EXPECT_EQ(job->m_nDeadEndCount, 5u);
    ASSERT_EQ(job->m_nExitCount, 1u);
    EXPECT_EQ(job->m_aExits[0].m_nIndex, 3);
    // From an open waypoint: nothing.
    ZGridDetectDeadEndJob open(SDetectDeadEndInput{Node(1), 100.0f});
    EXPECT_EQ(ExecuteToEnd(open), 1);
    EXPECT_EQ(open.m_nDeadEndCount, 0u);
}

TEST_F(VolumeJobs, ClosestFloatFieldNodeWeighsValueAgainstDistance) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(8)));
    SCalculateClosestFloatFieldNodeInput request;
    request.m_Origin = Node(0);
    request.m_pSearchedField = Field({9, 9, 5, 9, 1, 9, 9, 0});
    request.m_fMaxValue = 6.0f;
    // Weight 0: the nearest in range (the origin is rejected by the minimum distance of 0).
    ZGridCalculateClosestFloatFieldNode nearest(request);
    ExecuteToEnd(nearest);
    EXPECT_EQ(nearest.m_BestWaypoint.m_nIndex, 2);
    // A large weight prefers the low values.
    request.m_fValueWeight = 10.0f;
    ZGridCalculateClosestFloatFieldNode low(request);
    ExecuteToEnd(low);
    EXPECT_EQ(low.m_BestWaypoint.m_nIndex, 7);
    // A plane with 4 on its boundary and 7 behind it: 4 stays, 7 is excluded (the origin never).
    request.m_ExclusionPlanes.Add(float4(-1, 0, 0, 4)); // keeps x <= 4
    ZGridCalculateClosestFloatFieldNode planed(request);
    ExecuteToEnd(planed);
    EXPECT_EQ(planed.m_BestWaypoint.m_nIndex, 4);
    // A condition on a second field, and the search bounded by the maximum distance.
    request.m_ExclusionPlanes.m_nCount = 0;
    const ZGridFloatFieldRef second = Field({0, 0, 0, 0, 1, 0, 0, 0});
    request.AddCondition(second.Get(), -1.0f, 0.5f);
    request.AddCondition(nullptr, 0.0f, 0.0f); // nothing
    EXPECT_EQ(request.m_nConditionCount, 1u);
    request.m_fMaxDistance = 5.5f;
    ZGridCalculateClosestFloatFieldNode conditioned(request);
    ExecuteToEnd(conditioned);
    EXPECT_EQ(conditioned.m_BestWaypoint.m_nIndex, 2); // 4 fails the condition, 7 lies beyond reach
}

TEST_F(VolumeJobs, ADirectionCountsWaypointsAheadAtNoDistance) {
    // 0 in the middle of a row: 1 to the right (+x), 2 to the left.
    Activate(HandGrid(0, 0, 1, 32, 0, {{5, 0, 0, {1, 2}}, {8, 0, 0, {0}}, {3, 0, 0, {0}}}));
    SCalculateClosestFloatFieldNodeInput request;
    request.m_Origin = Node(0);
    request.m_pSearchedField = Field({9, 1, 1});
    request.m_fMaxValue = 6.0f;
    request.m_bUseDirection = true;
    request.m_vDirection = float4(1, 0, 0, 0);
    request.m_fMinDistance = -1.0f;
    ZGridCalculateClosestFloatFieldNode job(request);
    ExecuteToEnd(job);
    // Behind (reached first): e = 0, distance 2; ahead: e = 1, distance 0, which wins.
    EXPECT_EQ(job.m_BestWaypoint.m_nIndex, 1);
    EXPECT_FLOAT_EQ(job.m_fBestDistanceTerm, 0.0f);
}

TEST_F(VolumeJobs, EscapeScoresFallOffWithDistanceAndFullyValuedPlacesStopTheSearch) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(6)));
    SFindBestEscapeLocationInput request;
    request.m_Origin = Node(0);
    request.m_fFallOffDistance = 10.0f;
    request.m_pEscapeField = Field({0, 0, 4, 0, 0, 8});
    const ZGridJobHandle handle = StartGridBestEscapeLocationJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    auto* job = static_cast<ZGridFindBestEscapeLocation*>(handle.GetJob());
    EXPECT_TRUE(job->m_bFound);
    EXPECT_EQ(job->m_BestWaypoint.m_nIndex, 5); // 0.5 x 8 beats 0.8 x 4
    EXPECT_FLOAT_EQ(job->m_fBestScore, 4.0f);
    // Where every neighbour holds a value the search stops: 3 lies between 4 and 8.
    request.m_pEscapeField = Field({0, 0, 4, 0, 8, 8});
    ZGridFindBestEscapeLocation stopped(request);
    ExecuteToEnd(stopped);
    EXPECT_EQ(stopped.m_BestWaypoint.m_nIndex, 2);
    // All zero: the origin scores 0, which beats -1000.
    request.m_pEscapeField = Field({});
    ZGridFindBestEscapeLocation zeros(request);
    ExecuteToEnd(zeros);
    EXPECT_TRUE(zeros.m_bFound);
    EXPECT_EQ(zeros.m_BestWaypoint.m_nIndex, 0);
    // No origin: not found.
    request.m_Origin = ZGridNodeRef();
    ZGridFindBestEscapeLocation none(request);
    EXPECT_EQ(ExecuteToEnd(none), 1);
    EXPECT_FALSE(none.m_bFound);
    EXPECT_EQ(none.m_fBestScore, -1000.0f);
}
