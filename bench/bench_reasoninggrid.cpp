// Nearest-waypoint queries of the reasoning grid on one thread over a 65,535-waypoint grid written
// by tools/aigrid (256 x 256 cells of 1 m, one waypoint at each cell's centre but the last, links
// to the eight neighbours), against a brute-force scan of every waypoint in the same run.
//
// Each benchmark cycles through 1,024 fixed query points (seeded random positions over the grid,
// heights within half a metre of the waypoints') and reports queries per second.
//   - GridFindNearestWaypoint: the nine cells around the position through the cell map;
//   - brute force: the smallest squared distance over all waypoints.
// The set-up checks that both give the same waypoint for every query point.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <random>
#include <vector>

#include "runtime/reasoninggrid/ReasoningGridQueries.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "tools/aigrid/AIGridBuilder.h"

namespace {

constexpr int kQueries = 1024;
constexpr int32_t kSide = 256;

struct Scene {
    ZGridManager manager;
    SReasoningGrid grid;
    std::vector<float4> points;
};

Scene* g_pScene = nullptr;

uint16_t BruteForceNearest(const SReasoningGrid& grid, const float4& p) {
    float best = FLT_MAX;
    uint16_t found = kNoWaypoint;
    const uint32_t n = grid.m_WaypointList.Size();
    const SGWaypoint* waypoints = grid.m_WaypointList.Data();
    for (uint32_t i = 0; i < n; ++i) {
        const float dx = p.x - waypoints[i].vPos.x, dy = p.y - waypoints[i].vPos.y, dz = p.z - waypoints[i].vPos.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            found = uint16_t(i);
        }
    }
    return found;
}

Scene& GetScene() {
    if (g_pScene != nullptr) return *g_pScene;
    g_pScene = new Scene();
    aigrid::SRegularGrid d;
    d.columns = kSide;
    d.rows = kSide;
    d.visibilityRange = 1;
    d.keep = [](int32_t c, int32_t r) { return !(c == kSide - 1 && r == kSide - 1); };
    std::string error;
    if (!aigrid::BuildRegularGrid(d, g_pScene->grid, error)) std::fprintf(stderr, "grid: %s\n", error.c_str());
    g_pScene->manager.SetActiveGrid(&g_pScene->grid);
    std::mt19937 random(37);
    std::uniform_real_distribution<float> xy(0.0f, float(kSide)), z(-0.5f, 0.5f);
    int mismatches = 0;
    for (int i = 0; i < kQueries; ++i) {
        const float4 p(xy(random), xy(random), z(random), 1.0f);
        g_pScene->points.push_back(p);
        mismatches += GridFindNearestWaypoint(p).m_nIndex != BruteForceNearest(g_pScene->grid, p) ? 1 : 0;
    }
    std::fprintf(stderr, "%u waypoints, %d of %d queries answered differently\n", g_pScene->grid.m_nNodeCount,
                 mismatches, kQueries);
    return *g_pScene;
}

void BM_GridFindNearestWaypoint(benchmark::State& state) {
    Scene& scene = GetScene();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GridFindNearestWaypoint(scene.points[i]));
        i = (i + 1) & (kQueries - 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_GridFindNearestWaypoint);

void BM_BruteForceNearestWaypoint(benchmark::State& state) {
    Scene& scene = GetScene();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BruteForceNearest(scene.grid, scene.points[i]));
        i = (i + 1) & (kQueries - 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_BruteForceNearestWaypoint);

} // namespace

BENCHMARK_MAIN();
