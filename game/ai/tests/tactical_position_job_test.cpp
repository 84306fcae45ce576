// The best tactical position job: scoring by the distance band, picks, preferred and nearest
// requesters, and the space taken around each pick.
#include <gtest/gtest.h>

#include "game/ai/ZGridTacticalPositionJob.h"
#include "game/ai/tests/GridJobTestSupport.h"

using gridjobtest::Chain;
using gridjobtest::HandGrid;

namespace {

class TacticalPosition : public gridjobtest::GridJobTest {
protected:
    void SetUp() override { Activate(HandGrid(0, 0, 1, 32, 0, Chain(12))); }

    SFindBestTacticalPositionInput Request(float bandMin, float bandMax, float falloff) {
        SFindBestTacticalPositionInput request;
        request.m_Start = Node(0);
        request.m_fMaxDistance = 100.0f;
        request.m_fBandMin = bandMin;
        request.m_fBandMax = bandMax;
        request.m_fBandFalloff = falloff;
        request.m_fDistanceWeight = 10.0f;
        request.m_fOccupancyRadius = 1.5f;
        request.m_fFreeBonus = 1.0f;
        return request;
    }
    void AddRequester(SFindBestTacticalPositionInput& request, uint16_t at, uint16_t preferred = kNoWaypoint) {
        SGridTacticalRequester& r = request.m_aRequesters[request.m_nRequesterCount++];
        r.m_Current = Node(at);
        if (preferred != kNoWaypoint) r.m_Preferred = Node(preferred);
    }
    static const TArray<SGridTacticalAssignment>& Assignments(ZGridJob& job) {
        return *static_cast<TArray<SGridTacticalAssignment>*>(job.GetResult());
    }
};

} // namespace

TEST_F(TacticalPosition, TheDistanceScoreIsFullWithinTheBandAndFadesOverTheFalloff) {
    SFindBestTacticalPositionInput request = Request(3, 5, 2);
    request.m_bDebugFields = true;
    AddRequester(request, 9);
    ZGridFindBestTacticalPositionSeasonTwoJob job(request);
    ExecuteToEnd(job);
    const float expected[10] = {0, 0, 5, 10, 10, 10, 5, 0, 0, 0}; // the start is not scored
    for (uint16_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(job.m_pScores->m_field[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(job.m_aDebugParts[ZGridFindBestTacticalPositionSeasonTwoJob::PART_DISTANCE]->m_field[6], 5.0f);
    // The first of the best, 3, goes to the only requester.
    ASSERT_EQ(Assignments(job).Size(), 1u);
    EXPECT_EQ(Assignments(job)[0].m_Waypoint.m_nIndex, 3);
    EXPECT_TRUE(Assignments(job)[0].m_pPickDebug); // the pick's record, with debug fields
    EXPECT_EQ(job.m_nPhase, 6);
}

TEST_F(TacticalPosition, ThreeRequestersAreSpreadWithTheSpaceAroundEachPickTaken) {
    SFindBestTacticalPositionInput request = Request(2, 8, 1);
    AddRequester(request, 11);
    AddRequester(request, 10);
    AddRequester(request, 9);
    const ZGridJobHandle handle = StartGridBestTacticalPositionJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const TArray<SGridTacticalAssignment>& assignments = Result<TArray<SGridTacticalAssignment>>(handle);
    ASSERT_EQ(assignments.Size(), 3u);
    // Each pick goes to the requester nearest to it; 3 and 5 are near taken ones, so 4 and 6 win.
    EXPECT_EQ(assignments[2].m_Waypoint.m_nIndex, 2);
    EXPECT_EQ(assignments[1].m_Waypoint.m_nIndex, 4);
    EXPECT_EQ(assignments[0].m_Waypoint.m_nIndex, 6);
    auto* job = static_cast<ZGridFindBestTacticalPositionSeasonTwoJob*>(handle.GetJob());
    EXPECT_EQ(job->m_pOccupancy->Get(2), 2);
    EXPECT_EQ(job->m_pOccupancy->Get(3), 1);
    EXPECT_EQ(job->m_pOccupancy->Get(5), 1);
    EXPECT_EQ(job->m_pOccupancy->Get(6), 0); // the last pick takes no space: nobody is left
}

TEST_F(TacticalPosition, APreferredWaypointGoesToTheRequesterThatPrefersIt) {
    SFindBestTacticalPositionInput request = Request(2, 8, 1);
    request.m_fPreferredBonus = 5.0f;
    AddRequester(request, 11, 7);
    // An NPC already holds 3: it and the space around it are taken.
    request.m_aOccupied[0] = Node(3);
    request.m_nOccupiedCount = 1;
    ZGridFindBestTacticalPositionSeasonTwoJob job(request);
    ExecuteToEnd(job);
    EXPECT_EQ(Assignments(job)[0].m_Waypoint.m_nIndex, 7);
    EXPECT_EQ(job.m_pOccupancy->Get(3), 2);
    EXPECT_EQ(job.m_pOccupancy->Get(4), 1);
    EXPECT_EQ(job.m_pScores->m_field[3], 0.0f); // taken: not scored
    EXPECT_EQ(job.m_nPhase, 6);
}

TEST_F(TacticalPosition, NothingToPickOrNobodyToServeEndsTheJob) {
    SFindBestTacticalPositionInput request = Request(2, 8, 1);
    ZGridFindBestTacticalPositionSeasonTwoJob nobody(request);
    EXPECT_EQ(ExecuteToEnd(nobody), 1);
    EXPECT_TRUE(Assignments(nobody).IsEmpty());
    // Every score 0 and no free bonus: nothing beats the starting best of 0.
    request.m_fDistanceWeight = 0.0f;
    request.m_fFreeBonus = 0.0f;
    AddRequester(request, 5);
    ZGridFindBestTacticalPositionSeasonTwoJob nothing(request);
    ExecuteToEnd(nothing);
    ASSERT_EQ(Assignments(nothing).Size(), 1u);
    EXPECT_TRUE(Assignments(nothing)[0].m_Waypoint.IsEmpty());
}

TEST_F(TacticalPosition, WithoutAFalloffTheBandEndsSharplyInsteadOfGivingNaN) {
    SFindBestTacticalPositionInput request = Request(3, 5, 0);
    AddRequester(request, 9);
    ZGridFindBestTacticalPositionSeasonTwoJob job(request);
    ExecuteToEnd(job);
    const float expected[10] = {0, 0, 0, 10, 10, 10, 0, 0, 0, 0};
    for (uint16_t i = 0; i < 10; ++i) EXPECT_EQ(job.m_pScores->m_field[i], expected[i]) << i;
    EXPECT_EQ(Assignments(job)[0].m_Waypoint.m_nIndex, 3);
}
