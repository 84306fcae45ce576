// Node-picking jobs: best search node, highest value, move away and best line of sight.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/ai/ZGridNodePickingJobs.h"
#include "game/ai/tests/GridJobTestSupport.h"

using gridjobtest::Chain;
using gridjobtest::HandGrid;
using gridjobtest::Square;

namespace {

class NodePicking : public gridjobtest::GridJobTest {
protected:
    void Block(uint16_t index) {
        if (manager.GetValidityField() == nullptr) {
            ZGridByteFieldRef validity;
            MakeGridField(validity, uint8_t(0));
            manager.SetValidityField(validity.Get());
        }
        manager.GetValidityField()->Set(index, 1);
    }
};

} // namespace

TEST_F(NodePicking, BestSearchNodeWeighsValueAgainstDistanceWithItsConditions) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(8)));
    SCalculateBestSearchNodeInput request;
    request.m_Start = Node(0);
    request.m_pSearchField = Field({5, 1, 2, 6, 2, 0, 9, 1});
    request.m_fMaxDistance = 100.0f;
    request.m_fMaxValue = 100.0f;
    // Scores v * v / c: 1, 2, 12, 1, 0, 13.5, 1/7 (the start, at cost 0, is no candidate).
    ZGridCalculateBestSearchNode plain(request);
    ExecuteToEnd(plain);
    EXPECT_EQ(plain.m_Result.m_nIndex, 6);
    // A weight field doubles 3; two neighbours in range needed: 6 has 0 (out of range) and 1.
    request.m_pWeightField = Field({0, 0, 0, 1});
    request.m_fMinValue = 1.0f;
    request.m_nRequiredNeighbours = 1;
    ZGridCalculateBestSearchNode conditioned(request);
    ExecuteToEnd(conditioned);
    EXPECT_EQ(conditioned.m_Result.m_nIndex, 3);
    // Excluded 3, and a filter that keeps values whose neighbourhood averages at most 3.
    request.m_Excluded.Add(Node(3));
    request.m_nRequiredNeighbours = 0;
    request.m_aFilters[0].m_pField = request.m_pSearchField;
    request.m_aFilters[0].m_fMin = 0.0f;
    request.m_aFilters[0].m_fMax = 3.0f;
    request.m_aFilters[0].m_bAverageWithNeighbours = true;
    request.m_nFilterCount = 1;
    ZGridCalculateBestSearchNode filtered(request);
    ExecuteToEnd(filtered);
    EXPECT_EQ(filtered.m_Result.m_nIndex, 2); // (1 + 2 + 6) / 3 = 3
    // A blocked waypoint ends the search there.
    request.m_nFilterCount = 0;
    request.m_Excluded.m_nCount = 0;
    Block(2);
    ZGridCalculateBestSearchNode blocked(request);
    ExecuteToEnd(blocked);
    EXPECT_EQ(blocked.m_Result.m_nIndex, 1);
    // No search field: done at once.
    request.m_pSearchField.Reset();
    ZGridCalculateBestSearchNode none(request);
    EXPECT_EQ(ExecuteToEnd(none), 1);
    EXPECT_TRUE(none.m_Result.IsEmpty());
}

TEST_F(NodePicking, HighestValueBreaksTiesByTheNeighboursSum) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(7)));
    SFindHighestValueFloatFieldNodeInput request;
    request.m_Start = Node(0);
    request.m_fMaxDistance = 100.0f;
    request.m_pField = Field({0, 1, 5, 1, 2, 5, 3});
    ZGridFindHighestValueFloatFieldNode job(request);
    ExecuteToEnd(job);
    EXPECT_EQ(job.m_Result.m_nIndex, 5); // equal to 2, and its neighbours sum 5 against 2
    request.m_pField = Field({0, 4, 5, 1, 0, 5, 0});
    ZGridFindHighestValueFloatFieldNode earlier(request);
    ExecuteToEnd(earlier);
    EXPECT_EQ(earlier.m_Result.m_nIndex, 2);
    // Only values at least 0 win; a range and a half-space narrow the choice.
    request.m_fMax = 4.5f;
    request.m_HalfSpaces.Add(float4(-1, 0, 0, 0.5f)); // keeps x <= 0.5
    ZGridFindHighestValueFloatFieldNode narrowed(request);
    ExecuteToEnd(narrowed);
    EXPECT_EQ(narrowed.m_Result.m_nIndex, 0);
}

TEST_F(NodePicking, MoveAwayFindsTheNearestWaypointAboveTheMargin) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(6)));
    SCalculateMoveAwayNodeInput request;
    request.m_Start = Node(2);
    request.m_pField = Field({4, 1, 2, 2.5f, 3.0f, 9});
    request.m_fMinIncrease = 1.0f;
    request.m_fMaxDistance = 100.0f;
    ZGridCalculateMoveAwayNode job(request);
    ExecuteToEnd(job);
    EXPECT_EQ(job.m_Result.m_nIndex, 0); // 4 is not above 2 + 1; 5 lies farther
    request.m_fMinIncrease = 1.0f / 8192.0f;
    ZGridCalculateMoveAwayNode tiny(request);
    EXPECT_EQ(ExecuteToEnd(tiny), 1);
    EXPECT_TRUE(tiny.m_Result.IsEmpty());
}

TEST_F(NodePicking, BestLOSNodeNeedsTheWaypointAndItsNeighboursToSeeTheTarget) {
    // A 5 x 5 square; the target at its centre (12) is seen from every cell except column 0.
    aigrid::SRegularGrid d;
    d.columns = 5;
    d.rows = 5;
    d.diagonalLinks = false;
    d.sees = [](int32_t fc, int32_t, int32_t tc, int32_t tr, int32_t plane) {
        return plane != 1 || !(tc == 2 && tr == 2) || fc != 0;
    };
    Activate(gridtest::Regular(d));
    SCalculateBestLOSNodeInput request;
    request.m_Reference = Node(0);
    request.m_Target = Node(12);
    request.m_pRangeField = Field({}, 4.0f);
    for (uint32_t i = 0; i < 25; ++i) request.m_pRangeField->m_field[i] = float(i % 5); // the column
    request.m_pRangeField->m_field[0] = 4.0f;                                              // the range scale
    request.m_pPenaltyField = Field({});
    request.m_fIdealRange = 1.0f;
    request.m_fMaxDistance = 100.0f;
    ZGridCalculateBestLOSNode job(request);
    ExecuteToEnd(job);
    // Column 1 is at the ideal range, but its neighbours in column 0 do not see the target; column
    // 2 (range 1 away) keeps robust sight and wins.
    ASSERT_FALSE(job.m_Result.IsEmpty());
    EXPECT_EQ(job.m_Result.m_nIndex % 5, 2);
    EXPECT_FLOAT_EQ(job.m_fBestScore, 0.75f * 10.0f + 100.0f + 1.0f);
    // Everything excluded: no result.
    request.m_HalfSpaces.Add(float4(0, 0, 1, -50.0f));
    ZGridCalculateBestLOSNode none(request);
    ExecuteToEnd(none);
    EXPECT_TRUE(none.m_Result.IsEmpty());
    EXPECT_EQ(none.m_fBestScore, -1000.0f);
}
