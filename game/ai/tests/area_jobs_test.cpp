// Connected areas, the closest area node, search areas, zone fills, mapped values and flood fills.
#include <gtest/gtest.h>

#include "game/ai/ZGridAreaJobs.h"
#include "game/ai/tests/GridJobTestSupport.h"

using gridjobtest::Chain;
using gridjobtest::HandGrid;

namespace {

class AreaJobs : public gridjobtest::GridJobTest {
protected:
    // A row of cells 1 m wide; sees(viewer column, target column) in both planes.
    void Row(int32_t columns, std::function<bool(int32_t, int32_t)> sees) {
        aigrid::SRegularGrid d;
        d.columns = columns;
        d.rows = 1;
        d.visibilityRange = columns;
        d.sees = [sees](int32_t fc, int32_t, int32_t tc, int32_t, int32_t) { return sees(fc, tc); };
        Activate(gridtest::Regular(d));
    }
};

class ZColumnZone final : public IGridZone {
public:
    bool ContainsPoint(const float4& p) const override { return p.x >= 2.0f && p.x <= 4.0f; }
};

float TwiceTheCostPlusTheStart(const ZGridNodeRef&, float cost, const ZGridNodeRef& start) {
    return cost * 2.0f + float(start.m_nIndex);
}

} // namespace

TEST_F(AreaJobs, AConnectedAreaTagsSeedsSeenAndConnectedWaypoints) {
    // The start (column 0) is seen from columns 1, 2 and 4.
    Row(6, [](int32_t viewer, int32_t target) { return target != 0 || viewer <= 2 || viewer == 4; });
    SCalculateConnectedAreaInput request;
    request.m_Start = Node(0);
    request.m_fMaxDistance = 100.0f;
    const ZGridJobHandle handle = StartGridConnectedAreaJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const SGridConnectedArea* area = Result<ZGridConnectedAreaRef>(handle).Get();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->m_nRefCount, 1); // the job's
    ASSERT_EQ(area->m_nCount, 6u);
    const uint32_t expected[6] = {5, 6, 6, 0, 2, 0}; // 4 is seen, but no connected neighbour is listed
    for (uint16_t i = 0; i < 6; ++i) {
        const SGridAreaNode* node = area->Find(grid.m_WaypointList.Data() + i);
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->m_nFlags, expected[i]) << i;
        EXPECT_FLOAT_EQ(node->m_fCost, float(i)) << i;
    }
    // The closest node of the area from column 5, by flag mask.
    SCalculateClosestAreaNodeInput closest;
    closest.m_Start = Node(5);
    closest.m_pArea = Result<ZGridConnectedAreaRef>(handle);
    closest.m_fMaxDistance = 100.0f;
    const struct {
        uint32_t mask;
        uint16_t node;
    } cases[] = {{0, 5}, {SGridAreaNode::kSeen, 4}, {SGridAreaNode::kConnected, 2}, {SGridAreaNode::kSeed, 0}};
    for (const auto& c : cases) {
        closest.m_nFlagMask = c.mask;
        ZGridCalculateClosestAreaNode job(closest);
        ExecuteToEnd(job);
        EXPECT_EQ(job.m_Result.m_nIndex, c.node) << c.mask;
    }
}

TEST_F(AreaJobs, AConnectedAreaFromAPositionSeedsTheWaypointsInItsRadius) {
    Row(6, [](int32_t, int32_t) { return true; });
    SCalculateConnectedAreaInput request;
    request.m_vStartPosition = float4(2.5f, 0.5f, 0, 1);
    request.m_fStartRadius = 1.2f; // columns 1, 2 and 3
    request.m_fMaxDistance = 100.0f;
    ZGridCalculateConnectedAreaJob job(request);
    ExecuteToEnd(job);
    const SGridConnectedArea& area = *job.m_pResult;
    EXPECT_FLOAT_EQ(area.m_vOrigin.x, 2.5f);
    ASSERT_EQ(area.m_nCount, 6u);
    EXPECT_EQ(area.Find(grid.m_WaypointList.Data() + 1)->m_nFlags, 5u);
    EXPECT_EQ(area.Find(grid.m_WaypointList.Data() + 0)->m_nFlags, 6u);
    // No waypoint in the radius: an empty area at once.
    request.m_vStartPosition = float4(2.5f, 20.0f, 0, 1);
    ZGridCalculateConnectedAreaJob empty(request);
    EXPECT_EQ(ExecuteToEnd(empty), 1);
    EXPECT_EQ(empty.m_pResult->m_nCount, 0u);
    // No area: the closest-node job ends at once.
    ZGridCalculateClosestAreaNode none(SCalculateClosestAreaNodeInput{Node(0), {}, 0, 10.0f});
    EXPECT_EQ(ExecuteToEnd(none), 1);
    EXPECT_TRUE(none.m_Result.IsEmpty());
}

TEST_F(AreaJobs, TheSearchAreaIsHighBehindTheDirectionAndDampedWhereTheStartSees) {
    // Only column 0 sees the start (column 3).
    Row(7, [](int32_t viewer, int32_t target) { return target != 3 || viewer == 0 || viewer == 3; });
    SCalculateSearchAreaInput request;
    request.m_Start = Node(3);
    request.m_fMaxDistance = 100.0f;
    request.m_fInnerRadius = 1.5f;
    request.m_vDirection = float4(1, 0, 0, 0);
    const ZGridJobHandle handle = StartGridSearchAreaJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    const float expected[7] = {0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // 0: 2 x 0.25
    for (uint16_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(field->m_field[i], expected[i]) << i;
}

TEST_F(AreaJobs, AZoneFillStaysInsideTheZoneAndAddsWhenAdditive) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(8)));
    const ZColumnZone zone;
    SFillZoneFieldInput request;
    request.m_pZone = &zone;
    request.m_Start = Node(3);
    request.m_fValue = 2.0f;
    const ZGridJobHandle handle = StartGridFillZoneFieldJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    ZGridFloatField* field = FieldResult(handle);
    const float once[8] = {0, 0, 2, 2, 2, 0, 0, 0};
    for (uint16_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(field->m_field[i], once[i]) << i;
    EXPECT_EQ(static_cast<ZGridFillZoneFieldJob*>(handle.GetJob())->m_Input.m_nProcessed, 5u); // 1 to 5
    request.m_pOutput.Assign(field);
    request.m_bAdditive = true;
    field->m_field[4] = -1.0f; // not above 0: not added
    ZGridFillZoneFieldJob additive(request);
    ExecuteToEnd(additive);
    EXPECT_FLOAT_EQ(field->m_field[2], 4.0f);
    EXPECT_FLOAT_EQ(field->m_field[4], 2.0f);
    // From outside the zone nothing is filled.
    request.m_Start = Node(6);
    request.m_bAdditive = false;
    ZGridFillZoneFieldJob outside(request);
    ExecuteToEnd(outside);
    EXPECT_FLOAT_EQ(field->m_field[3], 0.0f);
}

TEST_F(AreaJobs, TheMapJobWritesTheDelegatesValueWithinTheDistance) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(6)));
    SMapJobInput request;
    request.m_Start = Node(1);
    request.m_fMaxDistance = 2.0f;
    request.m_Value = ZGridMapDelegate(&TwiceTheCostPlusTheStart);
    const ZGridJobHandle handle = StartGridMapJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    const float expected[6] = {3, 1, 3, 5, 1e38f, 1e38f};
    for (uint16_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(field->m_field[i], expected[i]) << i;
}

TEST_F(AreaJobs, FloodFillsSpreadAnAmountOrWriteInnerAndOuterValues) {
    Activate(HandGrid(0, 0, 1, 32, 0, Chain(6)));
    SFloodfillInput request;
    request.m_vPosition = float4(0.1f, 0, 0, 1);
    request.m_bAmountMode = true;
    request.m_fAmount = 1.0f;
    request.m_fAmountPerWaypoint = 1.0f;
    ZGridFloodfillJob single(request);
    EXPECT_EQ(single.m_aTouched.Size(), 4u);
    ExecuteToEnd(single);
    EXPECT_EQ(single.m_nTouchedCount, 1u);
    EXPECT_FLOAT_EQ(single.m_Input.m_pOutput->m_field[0], 1.0f);
    EXPECT_FLOAT_EQ(single.m_Input.m_pOutput->m_field[1], 0.0f);
    request.m_fAmount = 2.5f;
    ZGridFloodfillJob spread(request);
    ExecuteToEnd(spread);
    ASSERT_EQ(spread.m_nTouchedCount, 3u);
    EXPECT_FLOAT_EQ(spread.m_aTouched[2].m_fValue, 0.5f);
    EXPECT_FLOAT_EQ(spread.m_fRemainingAmount, 0.0f);
    // Distance mode: inner within 1.5 m of the position, outer beyond; the waypoint at exactly the
    // maximum distance is written 0 and not passed.
    request.m_bAmountMode = false;
    request.m_fInnerRadius = 1.5f;
    request.m_fInnerValue = 7.0f;
    request.m_fOuterValue = 3.0f;
    request.m_fMaxDistance = 3.0f;
    const ZGridJobHandle handle = StartGridFloodfillJob(request);
    ASSERT_TRUE(RunToEnd(handle));
    const ZGridFloatField* field = FieldResult(handle);
    const float expected[6] = {7, 7, 3, 0, 0, 0};
    for (uint16_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(field->m_field[i], expected[i]) << i;
    EXPECT_EQ(static_cast<ZGridFloodfillJob*>(handle.GetJob())->m_nTouchedCount, 4u);
    // Nowhere near a waypoint: no field.
    request.m_vPosition = float4(100, 100, 0, 1);
    ZGridFloodfillJob nowhere(request);
    EXPECT_EQ(ExecuteToEnd(nowhere), 1);
    EXPECT_FALSE(nowhere.m_Input.m_pOutput);
}
