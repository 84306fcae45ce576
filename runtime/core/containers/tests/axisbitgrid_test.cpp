#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "runtime/core/containers/ZAxisBitGrid.h"

namespace {

SAxisBitGridBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return SAxisBitGridBox{{x0, y0, z0, 0}, {x1, y1, z1, 0}};
}

std::vector<uint16_t> QueryBox(const ZAxisBitGrid& grid, const SAxisBitGridBox& box, uint32_t max = 1000) {
    std::vector<uint16_t> out(max);
    out.resize(grid.QueryBox(out.data(), max, box.m_aMin, box.m_aMax));
    return out;
}

std::vector<uint16_t> QueryPoint(const ZAxisBitGrid& grid, float x, float y, float z) {
    std::vector<uint16_t> out(1000);
    const float p[3] = {x, y, z};
    out.resize(grid.QueryPoint(out.data(), 1000, p));
    return out;
}

const float kMin[4] = {0, 0, 0, 0};
const float kMax[4] = {10, 10, 10, 0};

TEST(ZAxisBitGrid, ASmallBoxMarksOneRowPerAxis) {
    ZAxisBitGrid grid(10, 5, 4, 1);
    const SAxisBitGridBox box = Box(2.5f, 4.1f, 7.6f, 2.7f, 4.2f, 7.7f);
    grid.BuildFromBoxes(kMin, kMax, &box, 1);
    const uint32_t expectedCell[3] = {2, 2, 3};
    for (int a = 0; a < 3; ++a) {
        for (uint32_t cell = 0; cell < grid.GetCellCount(a); ++cell) {
            EXPECT_EQ(grid.GetRow(a, cell)[0], cell == expectedCell[a] ? 1u : 0u) << a << " " << cell;
        }
    }
}

TEST(ZAxisBitGrid, BoundsAreInclusive) {
    ZAxisBitGrid grid(4, 4, 4, 3);
    const SAxisBitGridBox boxes[] = {
        Box(8, 8, 8, 12, 12, 12),      // reaches past the maximum: clipped to the last cell
        Box(-5, -5, -5, -1, -1, -1),   // outside the grid: skipped
        Box(0, 0, 0, 1, 1, 1),
    };
    grid.BuildFromBoxes(kMin, kMax, boxes, 3);
    EXPECT_EQ(QueryPoint(grid, 10, 10, 10), std::vector<uint16_t>{0});
    EXPECT_EQ(QueryPoint(grid, 0, 0, 0), std::vector<uint16_t>{2});
    EXPECT_EQ(QueryPoint(grid, 10.01f, 5, 5), std::vector<uint16_t>{}) << "outside the bounds";
    EXPECT_EQ(QueryPoint(grid, -3, -3, -3), std::vector<uint16_t>{}) << "object 1 was never marked";
    // A query box that only touches the grid maximum finds the box in the last cell.
    EXPECT_EQ(QueryBox(grid, Box(10, 10, 10, 20, 20, 20)), std::vector<uint16_t>{0});
    EXPECT_EQ(QueryBox(grid, Box(10.5f, 0, 0, 20, 20, 20)), std::vector<uint16_t>{});
    EXPECT_EQ(QueryBox(grid, Box(-100, -100, -100, 100, 100, 100)), (std::vector<uint16_t>{0, 2}));
}

TEST(ZAxisBitGrid, ResultsStopAtTheMaximumCountAndAppendToArrays) {
    ZAxisBitGrid grid(2, 2, 2, 0);
    std::vector<SAxisBitGridBox> boxes(70, Box(1, 1, 1, 2, 2, 2));
    grid.BuildFromBoxes(kMin, kMax, boxes.data(), 70);
    EXPECT_EQ(grid.GetObjectCount(), 70u);
    EXPECT_EQ(grid.GetWordsPerRow(), 3u);
    const std::vector<uint16_t> five = QueryBox(grid, Box(0, 0, 0, 3, 3, 3), 5);
    EXPECT_EQ(five, (std::vector<uint16_t>{0, 1, 2, 3, 4}));
    uint16_t one[1] = {0};
    const float p[3] = {1.5f, 1.5f, 1.5f};
    EXPECT_EQ(grid.QueryPoint(one, 1, p), 1u);

    TArray<int32_t> found;
    found.PushBack(-7);
    const float lo[3] = {0, 0, 0}, hi[3] = {3, 3, 3};
    EXPECT_EQ(grid.QueryBoxToArray(lo, hi, found), 70u);
    ASSERT_EQ(found.Size(), 71u);
    EXPECT_EQ(found[0], -7);
    for (uint32_t i = 1; i < 71; ++i) EXPECT_EQ(found[i], int32_t(i - 1));
}

TEST(ZAxisBitGrid, PointsMarkOneCellPerAxis) {
    ZAxisBitGrid grid(5, 5, 5, 0);
    const float points[] = {1, 1, 1, /**/ 10, 10, 10, /**/ 11, 5, 5, /**/ 9.9f, 0.5f, 3};
    grid.BuildFromPoints(kMin, kMax, points, 4);
    EXPECT_EQ(grid.GetObjectCount(), 4u);
    EXPECT_EQ(QueryPoint(grid, 1.5f, 1.5f, 1.5f), std::vector<uint16_t>{0});
    EXPECT_EQ(QueryPoint(grid, 9, 9, 9), std::vector<uint16_t>{1}) << "the maximum falls in the last cell";
    EXPECT_EQ(QueryBox(grid, Box(8, 0, 2, 10, 1, 4)), std::vector<uint16_t>{3});
    EXPECT_EQ(QueryBox(grid, Box(-1, -1, -1, 11, 11, 11)), (std::vector<uint16_t>{0, 1, 3}))
        << "the point outside the bounds marks nothing";

    grid.BuildFromPoints(kMin, kMax, points, 0);
    EXPECT_EQ(grid.GetObjectCount(), 0u);
    EXPECT_EQ(QueryPoint(grid, 1, 1, 1), std::vector<uint16_t>{});
}

TEST(ZAxisBitGrid, AFlatGridStillHasExtent) {
    ZAxisBitGrid grid(4, 4, 4, 0);
    const SAxisBitGridBox box = Box(0, 0, 5, 1, 1, 5);
    const float flatMax[3] = {10, 10, 0}; // z extent 0 becomes 0.01
    const float flatMin[3] = {0, 0, 0};
    grid.BuildFromBoxes(flatMin, flatMax, &box, 1);
    EXPECT_NEAR(grid.GetScale()[2], 400.0f, 0.01f);
    EXPECT_EQ(QueryBox(grid, Box(0, 0, 0, 10, 10, 0)), std::vector<uint16_t>{}) << "box lies above the grid";
}

// The grid is conservative: every box that overlaps a query is reported, and nothing is reported
// that lies more than a cell away from it.
TEST(ZAxisBitGrid, QueriesFindEveryOverlapAndNothingFarAway) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-2.0f, 12.0f), size(0.0f, 3.0f);
    ZAxisBitGrid grid(8, 6, 5, 0);
    std::vector<SAxisBitGridBox> boxes;
    for (int i = 0; i < 150; ++i) {
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        boxes.push_back(Box(x, y, z, x + size(random), y + size(random), z + size(random)));
    }
    grid.BuildFromBoxes(kMin, kMax, boxes.data(), uint32_t(boxes.size()));
    const float cell[3] = {10.0f / 8, 10.0f / 6, 10.0f / 5};
    for (int q = 0; q < 300; ++q) {
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        const SAxisBitGridBox query = q % 2 == 0 ? Box(x, y, z, x, y, z)
                                                 : Box(x, y, z, x + size(random), y + size(random), z + size(random));
        const std::vector<uint16_t> found = q % 2 == 0 ? QueryPoint(grid, x, y, z) : QueryBox(grid, query);
        ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
        for (uint32_t i = 0; i < boxes.size(); ++i) {
            bool overlaps = true, near = true;
            for (int a = 0; a < 3; ++a) {
                // Overlap inside the grid's bounds.
                const float lo = std::max({boxes[i].m_aMin[a], query.m_aMin[a], 0.0f});
                const float hi = std::min({boxes[i].m_aMax[a], query.m_aMax[a], 10.0f});
                if (lo > hi) overlaps = false;
                if (boxes[i].m_aMin[a] > query.m_aMax[a] + cell[a] || boxes[i].m_aMax[a] < query.m_aMin[a] - cell[a])
                    near = false;
            }
            const bool reported = std::find(found.begin(), found.end(), i) != found.end();
            EXPECT_TRUE(!overlaps || reported) << "missed: query " << q << " box " << i;
            EXPECT_TRUE(!reported || near) << "far away: query " << q << " box " << i;
        }
    }
}

} // namespace
