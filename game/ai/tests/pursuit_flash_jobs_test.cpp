// Pursuit locations, the follow-up waypoint and the confused-target waypoint; the flash-grenade
// throw job.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/ai/ZGridFlashGrenadeThrowJob.h"
#include "game/ai/ZGridPursuitJobs.h"
#include "game/ai/tests/AIGridTestSupport.h"
#include "game/ai/tests/GridJobTestSupport.h"
#include "runtime/core/io/RandomUInt32.h"

using gridjobtest::Chain;
using gridjobtest::HandGrid;

namespace {

class PursuitJobs : public gridjobtest::GridJobTest {
protected:
    void Row(int32_t columns) {
        aigrid::SRegularGrid d;
        d.columns = columns;
        d.rows = 1;
        d.visibilityRange = columns;
        Activate(gridtest::Regular(d));
    }
};

} // namespace

TEST_F(PursuitJobs, PursuitLocationsAvoidWhatWeightingObserversSeeAndTakeBetterLinkedWaypointsFirst) {
    Row(8); // the ends have one link, the others two; everything sees everything
    SFindPursuitLocationsInput request;
    request.m_Start = Node(0);
    request.m_aWeightingObservers[0] = Node(7);
    request.m_nWeightingObserverCount = 1;
    request.m_fMaxDistance = 100.0f;
    request.m_fSightRadius = 1.5f;
    request.m_fCostScale = 3.0f;
    MakeGridField(request.m_pMarkerField, 0.0f);
    for (const uint32_t seed : {1u, 99u, 12345u}) {
        g_nRandomState = seed;
        const ZGridJobHandle handle = StartGridPursuitLocationsJob(request);
        ASSERT_TRUE(RunToEnd(handle));
        auto* job = static_cast<ZGridFindPursuitLocationsJob*>(handle.GetJob());
        // Minimum spacing 0: every candidate ends up in the result; 6 and 7 are seen, never chosen.
        ASSERT_EQ(job->m_nResultCount, 6u) << seed;
        std::set<uint16_t> chosen;
        for (uint32_t i = 0; i < job->m_nResultCount; ++i) chosen.insert(job->m_aResults[i].m_nIndex);
        EXPECT_EQ(chosen, (std::set<uint16_t>{0, 1, 2, 3, 4, 5})) << seed;
        EXPECT_EQ(job->m_aResults[5].m_nIndex, 0) << seed; // the one-link start comes last
    }
    EXPECT_EQ(request.m_pMarkerField->m_field[6], 2.0f);
    EXPECT_EQ(request.m_pMarkerField->m_field[3], 1.0f);
    // A minimum spacing: no two chosen waypoints are nearer than it.
    request.m_fMinSpacing = 1.5f;
    ZGridFindPursuitLocationsJob spaced(request);
    ExecuteToEnd(spaced);
    ASSERT_GT(spaced.m_nResultCount, 0u);
    EXPECT_LT(spaced.m_nResultCount, 6u);
    for (uint32_t i = 0; i < spaced.m_nResultCount; ++i) {
        for (uint32_t k = i + 1; k < spaced.m_nResultCount; ++k) {
            const float d = std::fabs(spaced.m_aResults[i].m_pNode->vPos.x - spaced.m_aResults[k].m_pNode->vPos.x);
            EXPECT_GE(d, 1.5f);
        }
    }
}

TEST_F(PursuitJobs, TheFollowUpWaypointLiesAheadAtTheIdealDistance) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(10)));
    SFindPursuitFollowUpNodeInput request{Node(5), Node(4), 1.0f, 3.0f, 5.0f};
    const ZGridJobHandle handle = StartGridPursuitFollowUpNodeJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    EXPECT_EQ(Result<ZGridNodeRef>(handle).m_nIndex, 8);
    request.m_Previous = Node(6);
    ZGridFindPursuitFollowUpNodeJob back(request);
    ExecuteToEnd(back);
    EXPECT_EQ(back.m_Result.m_nIndex, 2);
    // Nothing ahead within the range: a waypoint behind wins after all (5e37 swamps the distance
    // scores, so the first reached of them does).
    request = SFindPursuitFollowUpNodeInput{Node(8), Node(7), 2.0f, 3.0f, 5.0f};
    ZGridFindPursuitFollowUpNodeJob behind(request);
    ExecuteToEnd(behind);
    EXPECT_EQ(behind.m_Result.m_nIndex, 6);
}

TEST_F(PursuitJobs, TheConfusedTargetWaypointIsARandomCandidateWithinTheLimits) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(10)));
    SFindConfusedTargetNodeInput request;
    request.m_Start = Node(0);
    request.m_Fallback = Node(9);
    request.m_pDistanceField = Field({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    request.m_pLimitField = Field({0, 0, 0, 0, 0, 0, 10, 0, 0, 0}); // 6 stops the search
    MakeGridField(request.m_pExcludedField, uint8_t(0));
    request.m_pExcludedField->Set(3, 1);
    request.m_fDistanceLimit = 100.0f;
    request.m_fFieldLimit = 5.0f;
    std::set<uint16_t> results;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        g_nRandomState = seed * 7919u;
        const ZGridJobHandle handle = StartGridConfusedTargetNodeJob(request);
        ASSERT_TRUE(RunToEnd(handle));
        results.insert(Result<ZGridNodeRef>(handle).m_nIndex);
    }
    EXPECT_EQ(results, (std::set<uint16_t>{2, 4, 5})); // 1 is at exactly 1; 3 is excluded
    // The start past the field limit: the fallback at once.
    request.m_pLimitField->m_field[0] = 6.0f;
    ZGridFindConfusedTargetNode fallback(request);
    EXPECT_EQ(ExecuteToEnd(fallback), 1);
    EXPECT_EQ(fallback.m_Result.m_nIndex, 9);
    // A missing field or a tiny distance limit: nothing.
    request.m_pLimitField->m_field[0] = 0.0f;
    request.m_fDistanceLimit = 1.0f / 8192.0f;
    ZGridFindConfusedTargetNode tiny(request);
    EXPECT_EQ(ExecuteToEnd(tiny), 1);
    EXPECT_TRUE(tiny.m_Result.IsEmpty());
    request.m_fDistanceLimit = 100.0f;
    request.m_pExcludedField.Reset();
    ZGridFindConfusedTargetNode missing(request);
    EXPECT_EQ(ExecuteToEnd(missing), 1);
    EXPECT_TRUE(missing.m_Result.IsEmpty());
}

TEST(FlashGrenadeThrow, AThrowScoresDistanceTimingAndAngle) {
    SFindBestFlashGrenadeThrowInput request;
    request.m_fMinThrowDistance = 5.0f;
    request.m_fMaxThrowDistance = 15.0f;
    request.m_fFirstTimeOffset = 0.5f;
    request.m_fSecondTimeOffset = 0.5f;
    request.m_fTurnRate = 3.14159265f;
    SGridFlashTarget target;
    target.m_fDirY = 1.0f; // the throw comes from the side: pi / 2
    SGridFlashScore score;
    ASSERT_TRUE(ZGridFindBestFlashGrenadeThrowJob::ScoreThrow(request, float4(10, 0, 0, 1), 1.0f, target, score));
    EXPECT_NEAR(score.m_fDistance, 10.0f, 1e-4f);
    EXPECT_NEAR(score.m_fTiming, 17.5f, 1e-4f);
    EXPECT_NEAR(score.m_fAngle, 10.0f, 1e-4f);
    EXPECT_NEAR(score.Total(), 37.5f, 1e-4f);
    // At the range's ends the distance scores 0; a mismatch of 4 s or more times 0; from straight
    // behind the facing the angle scores 0.
    target.m_fDirY = 0.0f;
    target.m_fDirX = -1.0f;
    ASSERT_TRUE(ZGridFindBestFlashGrenadeThrowJob::ScoreThrow(request, float4(15, 0, 0, 1), 10.0f, target, score));
    EXPECT_NEAR(score.m_fDistance, 0.0f, 1e-5f);
    EXPECT_NEAR(score.m_fTiming, 0.0f, 1e-5f);
    EXPECT_NEAR(score.m_fAngle, 0.0f, 1e-4f);
    ASSERT_TRUE(ZGridFindBestFlashGrenadeThrowJob::ScoreThrow(request, float4(5, 0, 0, 1), 0.0f, target, score));
    EXPECT_NEAR(score.m_fDistance, 0.0f, 1e-5f);
    // Outside the range, or at the target itself: no throw.
    EXPECT_FALSE(ZGridFindBestFlashGrenadeThrowJob::ScoreThrow(request, float4(15.5f, 0, 0, 1), 0.0f, target, score));
    request.m_fMinThrowDistance = 0.0f;
    EXPECT_FALSE(ZGridFindBestFlashGrenadeThrowJob::ScoreThrow(request, float4(0, 0, 0, 1), 0.0f, target, score));
}

namespace {

class FlashGrenadeScene : public aitest::AIGridScene {
protected:
    void SetUp() override { Build(30, 30, nullptr, 16); }
    SGridFlashTarget Target(int32_t column, int32_t row, float dirX, float dirY) {
        SGridFlashTarget target;
        target.m_Node = ZGridNodeRef::Of(grid, WaypointAt(column, row));
        target.m_fX = float(column) + 0.5f;
        target.m_fY = float(row) + 0.5f;
        target.m_fDirX = dirX;
        target.m_fDirY = dirY;
        return target;
    }
};

} // namespace

TEST_F(FlashGrenadeScene, OriginsAreWalkedSnappedAndScoredAgainstEveryTargetBestFirst) {
    SFindBestFlashGrenadeThrowInput request;
    request.m_Thrower = ZGridNodeRef::Of(grid, WaypointAt(2, 2));
    request.m_aOrigins[0] = float4(10.5f, 2.5f, 0, 1.0f); // sorted by time: walked second
    request.m_aOrigins[1] = float4(5.5f, 2.5f, 0, 0.5f);
    request.m_nOriginCount = 2;
    request.m_aTargets[0] = Target(20, 2, 0, 1);  // from the side
    request.m_aTargets[1] = Target(15, 2, -1, 0); // facing the origins
    request.m_aTargets[2] = Target(29, 29, 1, 0); // beyond every throw
    request.m_nTargetCount = 3;
    request.m_fMinThrowDistance = 5.0f;
    request.m_fMaxThrowDistance = 15.0f;
    request.m_fFirstTimeOffset = 0.5f;
    request.m_fSecondTimeOffset = 0.5f;
    request.m_fTurnRate = 3.14159265f;
    request.m_bDebug = true;
    const ZGridJobHandle handle = grids.SubmitJob<ZGridFindBestFlashGrenadeThrowJob>(request);
    ASSERT_FALSE(handle.IsEmpty());
    for (int32_t i = 0; i < 100 && !handle.IsFinished(); ++i) {
        grids.GetScheduler()->Update();
        grids.GetScheduler()->Stop();
    }
    ASSERT_TRUE(handle.IsFinished());
    auto* job = static_cast<ZGridFindBestFlashGrenadeThrowJob*>(handle.GetJob());
    // Walked in time order, each from the last point reached; each is snapped to a waypoint.
    ASSERT_EQ(job->m_nReachableCount, 2u);
    const float4 first = job->m_aReachable[0].m_vPosition, second = job->m_aReachable[1].m_vPosition;
    EXPECT_NEAR(first.x, 5.5f, 0.6f);
    EXPECT_NEAR(second.x, 10.5f, 0.6f);
    EXPECT_EQ(job->m_aReachable[0].m_fTimeValue, 0.5f);
    ASSERT_EQ(job->m_nOriginWaypointCount, 2u);
    // Target 1 is best served from the first origin (facing it, about 10 m), target 0 from the
    // second (from the side); the better throw comes first.
    ASSERT_EQ(job->m_nResultCount, 2u);
    EXPECT_EQ(job->m_aResults[0].m_nTargetIndex, 1u);
    EXPECT_EQ(job->m_aResults[0].m_vThrowPosition.x, first.x);
    EXPECT_EQ(job->m_aResults[1].m_nTargetIndex, 0u);
    EXPECT_EQ(job->m_aResults[1].m_vThrowPosition.x, second.x);
    SGridFlashScore expected;
    ASSERT_TRUE(ZGridFindBestFlashGrenadeThrowJob::ScoreThrow(request, second, 1.0f, request.m_aTargets[0], expected));
    EXPECT_NEAR(job->m_aCandidates[1].m_fScore, expected.Total(), 1e-4f);
    ASSERT_NE(job->m_pDebug, nullptr);
    EXPECT_EQ(job->m_pDebug->m_aTargets.Size(), 2u);
}

TEST_F(FlashGrenadeScene, WithoutOriginsTheThrowerThrowsFromWhereItStands) {
    SFindBestFlashGrenadeThrowInput request;
    request.m_Thrower = ZGridNodeRef::Of(grid, WaypointAt(2, 2));
    request.m_aTargets[0] = Target(12, 2, -1, 0);
    request.m_nTargetCount = 1;
    request.m_fMinThrowDistance = 5.0f;
    request.m_fMaxThrowDistance = 15.0f;
    request.m_fTurnRate = 1.0f;
    ZGridFindBestFlashGrenadeThrowJob job(request);
    SGridSearchState state(&grid);
    for (bool first = true; !job.Execute(state, first); first = false) {
    }
    ASSERT_EQ(job.m_nResultCount, 1u);
    EXPECT_NEAR(job.m_aResults[0].m_vThrowPosition.x, 2.5f, 1e-4f);
}
