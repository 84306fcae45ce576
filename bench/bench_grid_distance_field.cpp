// A full distance field over a 65,535-waypoint grid written by tools/aigrid (256 x 256 cells of
// 1 m, one waypoint at each cell's centre but the last, linked to their eight neighbours, heights
// rolling by up to a metre), on one thread, against a textbook binary-heap Dijkstra over the same
// links in the same run.
//   - distance field job: ZGridCalculateDistanceFieldJob stepped to its end on one search state,
//     100 waypoints a call as on a grid job worker, into a field passed in (no link modifiers or
//     cost volumes);
//   - textbook Dijkstra: std::priority_queue of (cost, waypoint) with lazy deletion, pushing only
//     improved costs, the same 3D link lengths, into a float array.
// Each iteration computes the whole field from a start that cycles through 16 fixed waypoints. The
// set-up checks that both give the same costs (within 1e-3) from every start.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "game/ai/ZGridDistanceFieldJobs.h"
#include "runtime/reasoninggrid/SGridSearchState.h"
#include "runtime/reasoninggrid/ZGridManager.h"
#include "tools/aigrid/AIGridBuilder.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int kStarts = 16;

struct Scene {
    ZGridManager manager;
    SReasoningGrid grid;
    std::vector<uint16_t> starts;
    ZGridFloatField* field = nullptr;
};

Scene* g_pScene = nullptr;

void TextbookDijkstra(const SReasoningGrid& grid, uint16_t start, std::vector<float>& cost) {
    const uint32_t n = grid.m_WaypointList.Size();
    const SGWaypoint* waypoints = grid.m_WaypointList.Data();
    cost.assign(n, 1e38f);
    using Entry = std::pair<float, uint16_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[start] = 0.0f;
    open.push({0.0f, start});
    while (!open.empty()) {
        const auto [c, t] = open.top();
        open.pop();
        if (c > cost[t]) continue; // a stale entry
        uint16_t links[8];
        GetWaypointLinks(waypoints[t], links);
        for (const uint16_t m : links) {
            if (m == kNoWaypoint) continue;
            const float4 d = waypoints[m].vPos - waypoints[t].vPos;
            const float candidate = c + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (candidate < cost[m]) {
                cost[m] = candidate;
                open.push({candidate, m});
            }
        }
    }
}

void RunJob(Scene& scene, SGridSearchState& state, uint16_t start) {
    SCalculateGridDistanceFieldInput request;
    request.m_pOutput.Assign(scene.field);
    request.m_Start = ZGridNodeRef::Of(scene.grid, start);
    ZGridCalculateDistanceFieldJob job(request);
    for (bool first = true; !job.Execute(state, first); first = false) {
    }
}

Scene& GetScene() {
    if (g_pScene != nullptr) return *g_pScene;
    g_pScene = new Scene();
    aigrid::SRegularGrid d;
    d.columns = kSide;
    d.rows = kSide;
    d.visibilityRange = 1;
    d.keep = [](int32_t c, int32_t r) { return !(c == kSide - 1 && r == kSide - 1); };
    d.height = [](float x, float y) { return 0.5f * std::sin(x * 0.1f) + 0.5f * std::cos(y * 0.07f); };
    std::string error;
    if (!aigrid::BuildRegularGrid(d, g_pScene->grid, error)) std::fprintf(stderr, "grid: %s\n", error.c_str());
    g_pScene->manager.SetActiveGrid(&g_pScene->grid);
    g_pScene->field = NewObject<ZGridFloatField>(1e38f);
    std::mt19937 random(11);
    int mismatches = 0;
    SGridSearchState state(&g_pScene->grid);
    std::vector<float> reference;
    for (int i = 0; i < kStarts; ++i) {
        const uint16_t start = uint16_t(random() % g_pScene->grid.m_nNodeCount);
        g_pScene->starts.push_back(start);
        RunJob(*g_pScene, state, start);
        TextbookDijkstra(g_pScene->grid, start, reference);
        for (uint32_t k = 0; k < reference.size(); ++k)
            mismatches += std::fabs(g_pScene->field->m_field[k] - reference[k]) > 1e-3f ? 1 : 0;
    }
    std::fprintf(stderr, "%u waypoints, %d costs differ over %d starts\n", g_pScene->grid.m_nNodeCount, mismatches, kStarts);
    return *g_pScene;
}

void BM_DistanceFieldJob(benchmark::State& state) {
    Scene& scene = GetScene();
    SGridSearchState search(&scene.grid);
    int i = 0;
    for (auto _ : state) {
        RunJob(scene, search, scene.starts[size_t(i)]);
        benchmark::DoNotOptimize(scene.field->m_field[0]);
        i = (i + 1) % kStarts;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * scene.grid.m_nNodeCount);
}
BENCHMARK(BM_DistanceFieldJob)->Unit(benchmark::kMillisecond);

void BM_TextbookDijkstra(benchmark::State& state) {
    Scene& scene = GetScene();
    std::vector<float> cost;
    int i = 0;
    for (auto _ : state) {
        TextbookDijkstra(scene.grid, scene.starts[size_t(i)], cost);
        benchmark::DoNotOptimize(cost.data());
        i = (i + 1) % kStarts;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * scene.grid.m_nNodeCount);
}
BENCHMARK(BM_TextbookDijkstra)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
