#pragma once
// Helpers of the reasoning grid tests: grids made by hand or by the grid writer, and a fixture
// whose grid manager has one of them active.
#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <queue>
#include <string>
#include <vector>

#include "runtime/reasoninggrid/ReasoningGridData.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "tools/aigrid/AIGridBuilder.h"

namespace gridtest {

struct SWaypoint {
    float x = 0, y = 0, z = 0;
    std::vector<uint16_t> links; // slots 0 on; the rest empty
    int16_t layer = 0;
};

// A grid of the waypoints with the placement given; every waypoint shares one visibility block
// that lists no other layer and sees nothing.
inline SReasoningGrid HandGrid(float minX, float minY, float spacing, int32_t width, int32_t range,
                               const std::vector<SWaypoint>& waypoints) {
    SReasoningGrid grid;
    grid.m_Properties.vMin = float4(minX, minY, 0, 1);
    grid.m_Properties.fGridSpacing = spacing;
    grid.m_Properties.nGridWidth = width;
    grid.m_Properties.nVisibilityRange = range;
    grid.m_nNodeCount = uint32_t(waypoints.size());
    grid.m_WaypointList.Resize(uint32_t(waypoints.size()));
    for (uint32_t i = 0; i < waypoints.size(); ++i) {
        SGWaypoint& w = grid.m_WaypointList[i];
        uint16_t links[8];
        for (uint32_t k = 0; k < 8; ++k) links[k] = k < waypoints[i].links.size() ? waypoints[i].links[k] : 0xFFFF;
        std::memcpy(&w, links, sizeof links);
        w.vPos = float4(waypoints[i].x, waypoints[i].y, waypoints[i].z, 1.0f);
        w.nLayerIndex = waypoints[i].layer;
        w.nVisionDataOffset = 0;
    }
    grid.m_pVisibilityData.Resize(uint32_t(GridVisibilityBlockSize(0, range)));
    return grid;
}

inline SReasoningGrid Regular(const aigrid::SRegularGrid& description) {
    SReasoningGrid grid;
    std::string error;
    EXPECT_TRUE(aigrid::BuildRegularGrid(description, grid, error)) << error;
    return grid;
}

// A plain Dijkstra over the grid's links (3D distances plus extra link costs), for comparison.
inline std::vector<float> ReferenceCosts(const SReasoningGrid& grid, uint16_t start, const ZGridEdgeCostMap* links) {
    const uint32_t n = grid.m_WaypointList.Size();
    std::vector<float> cost(n, -1.0f);
    using Entry = std::pair<float, uint16_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::vector<bool> done(n, false);
    cost[start] = 0.0f;
    open.push({0.0f, start});
    while (!open.empty()) {
        const auto [c, t] = open.top();
        open.pop();
        if (done[t]) continue;
        done[t] = true;
        uint16_t next[8];
        GetWaypointLinks(grid.m_WaypointList[t], next);
        for (const uint16_t m : next) {
            if (m == kNoWaypoint || done[m]) continue;
            const float4 d = grid.m_WaypointList[m].vPos - grid.m_WaypointList[t].vPos;
            float extra = 0.0f;
            if (links != nullptr) {
                if (const float* e = links->FindValue(uint32_t(t) * 65536u + m); e != nullptr) extra = *e;
            }
            const float candidate = c + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) + extra;
            if (cost[m] < 0.0f || candidate < cost[m]) {
                cost[m] = candidate;
                open.push({candidate, m});
            }
        }
    }
    return cost;
}

// A grid manager with a grid active for the test.
class ActiveGridTest : public ::testing::Test {
protected:
    void TearDown() override { manager.SetActiveGrid(nullptr); }
    void Activate(SReasoningGrid&& g) {
        grid = std::move(g);
        manager.SetActiveGrid(&grid);
    }
    ZGridNodeRef Node(uint16_t index) const { return ZGridNodeRef::Of(grid, index); }

    ZGridManager manager;
    SReasoningGrid grid;
};

} // namespace gridtest
