// Path searches, projections and straight walks of the pathfinder on a 50,000-polygon navmesh
// baked by tools/navmesh (a 367 m square hall with a 1 m pillar every 3 m), against Detour's
// findPath, findNearestPoly and raycast on the same Recast tiles, in the same run.
//
// Each benchmark walks a fixed table of 1,024 queries (seeded random positions on the navmesh;
// path and walk pairs lie at most 30 m apart) and reports queries per second.
//   - search: the pathfinder's PathfinderFindPath (plain: A* over the polygons, the path pulled
//     taut through the crossed edges, a path record with a handle per point, tracked) and the
//     navigation kit's FindPath alone (A* and the taut path), against dtNavMeshQuery::findPath
//     (A* giving the polygon corridor only) and findPath followed by findStraightPath;
//   - projection: PathfinderProjectLocation (radius 2, no hint) against findNearestPoly
//     (half extents 2, 2, 2);
//   - walk: PathfinderQueryPath (a straight walk over the polygons to the target, stopping at
//     walls) against raycast.
#include <benchmark/benchmark.h>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/PathfinderPaths.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "tools/navmesh/NavmeshBaker.h"

namespace {

constexpr int kQueries = 1024;
constexpr float kSide = 367.0f;

struct Scene {
    ZPathfinder* pathfinder = nullptr;
    dtNavMesh* detour = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<SVector3> points;            // on the navmesh
    std::vector<std::pair<int, int>> pairs;  // at most 30 m apart
    std::vector<SPFLocation> locations;      // the points, projected
    std::vector<dtPolyRef> refs;             // the points' Detour polygons
    std::vector<std::array<float, 3>> recast; // the points in Detour's frame (y up)
    size_t polygons = 0;
};

Scene* g_pScene = nullptr;

Scene& GetScene() {
    if (g_pScene != nullptr) return *g_pScene;
    auto* s = new Scene();
    navbake::Result baked;
    std::string error;
    if (!navbake::Bake(navbake::PillarHall(kSide, 3.0f), navbake::Settings{}, true, baked, error)) {
        std::fprintf(stderr, "bake failed: %s\n", error.c_str());
        std::abort();
    }
    s->polygons = baked.mesh.graphs[0].polygons.size();
    s->pathfinder = new ZPathfinder();
    SetPathfinder(s->pathfinder);
    static std::vector<uint8_t> data;
    data = baked.navp;
    s->pathfinder->AddNavmesh(&data, data.data(), data.size());
    s->detour = baked.detour;
    s->query = dtAllocNavMeshQuery();
    s->query->init(s->detour, 65535);
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(2.0f, kSide - 2.0f);
    // Adds a query point where both navmeshes have a polygon under the position.
    auto addPoint = [s](const SVector3& p) {
        SPFLocation l;
        if (!PathfinderProjectLocation(p, l, 2.0f)) return false;
        const float rp[3] = {l.x, l.z, l.y};
        const float extents[3] = {2, 2, 2};
        dtPolyRef ref = 0;
        float nearest[3];
        s->query->findNearestPoly(rp, extents, &s->filter, &ref, nearest);
        if (ref == 0) return false;
        s->points.push_back(l.GetPosition());
        s->locations.push_back(l);
        s->refs.push_back(ref);
        s->recast.push_back({nearest[0], nearest[1], nearest[2]});
        return true;
    };
    while (s->points.size() < size_t(kQueries)) addPoint(SVector3{coordinate(random), coordinate(random), 0.0f});
    std::uniform_int_distribution<int> pick(0, kQueries - 1);
    while (s->pairs.size() < size_t(kQueries)) {
        const int a = pick(random), b = pick(random);
        const float d = std::hypot(s->points[a].x - s->points[b].x, s->points[a].y - s->points[b].y);
        if (a != b && d <= 30.0f) s->pairs.push_back({a, b});
        if (a != b && d > 30.0f) {
            // Nearer partners are rare at random: move b towards a by projecting a nearer point.
            const float t = 25.0f / d;
            const SVector3 p{s->points[a].x + (s->points[b].x - s->points[a].x) * t,
                             s->points[a].y + (s->points[b].y - s->points[a].y) * t, 0.0f};
            if (addPoint(p)) s->pairs.push_back({a, int(s->points.size() - 1)});
        }
    }
    g_pScene = s;
    return *s;
}

void SetCounters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["polygons"] = double(GetScene().polygons);
}

void BM_Search_Pathfinder(benchmark::State& state) {
    Scene& s = GetScene();
    size_t i = 0;
    for (auto _ : state) {
        const auto [a, b] = s.pairs[i++ % s.pairs.size()];
        ZPFPath* path = PathfinderFindPath(s.pathfinder, s.locations[size_t(a)], s.locations[size_t(b)], 0.0f, false);
        benchmark::DoNotOptimize(path);
        if (path != nullptr) path->Release();
    }
    SetCounters(state);
}

void BM_Search_Kit(benchmark::State& state) {
    Scene& s = GetScene();
    platform::NavSystem* kit = platform::NavSystem::Get();
    size_t i = 0;
    for (auto _ : state) {
        const auto [a, b] = s.pairs[i++ % s.pairs.size()];
        const SPFLocation& la = s.locations[size_t(a)];
        const SPFLocation& lb = s.locations[size_t(b)];
        platform::NavPath* path = kit->FindPath(la.m_Handle.GetPolygon(), {la.x, la.y, la.z}, lb.m_Handle.GetPolygon(),
                                                {lb.x, lb.y, lb.z}, platform::NavDefaultFilter(), {});
        benchmark::DoNotOptimize(path);
        kit->Release(path);
    }
    SetCounters(state);
}

void BM_Search_DetourFindPath(benchmark::State& state) {
    Scene& s = GetScene();
    dtPolyRef corridor[2048];
    size_t i = 0;
    for (auto _ : state) {
        const auto [a, b] = s.pairs[i++ % s.pairs.size()];
        int count = 0;
        s.query->findPath(s.refs[size_t(a)], s.refs[size_t(b)], s.recast[size_t(a)].data(), s.recast[size_t(b)].data(),
                          &s.filter, corridor, &count, 2048);
        benchmark::DoNotOptimize(count);
    }
    SetCounters(state);
}

void BM_Search_DetourFindPathAndStraightPath(benchmark::State& state) {
    Scene& s = GetScene();
    dtPolyRef corridor[2048];
    float straight[3 * 256];
    size_t i = 0;
    for (auto _ : state) {
        const auto [a, b] = s.pairs[i++ % s.pairs.size()];
        int count = 0, straightCount = 0;
        s.query->findPath(s.refs[size_t(a)], s.refs[size_t(b)], s.recast[size_t(a)].data(), s.recast[size_t(b)].data(),
                          &s.filter, corridor, &count, 2048);
        if (count > 0) {
            s.query->findStraightPath(s.recast[size_t(a)].data(), s.recast[size_t(b)].data(), corridor, count, straight,
                                      nullptr, nullptr, &straightCount, 256);
        }
        benchmark::DoNotOptimize(straightCount);
    }
    SetCounters(state);
}

void BM_Projection_Pathfinder(benchmark::State& state) {
    Scene& s = GetScene();
    size_t i = 0;
    for (auto _ : state) {
        const SVector3& p = s.points[i++ % s.points.size()];
        SPFLocation l;
        benchmark::DoNotOptimize(PathfinderProjectLocation(SVector3{p.x + 0.3f, p.y - 0.2f, p.z + 0.5f}, l, 2.0f));
    }
    SetCounters(state);
}

void BM_Projection_DetourFindNearestPoly(benchmark::State& state) {
    Scene& s = GetScene();
    const float extents[3] = {2, 2, 2};
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = s.recast[i++ % s.recast.size()];
        const float q[3] = {p[0] + 0.3f, p[1] + 0.5f, p[2] - 0.2f};
        dtPolyRef ref = 0;
        float nearest[3];
        s.query->findNearestPoly(q, extents, &s.filter, &ref, nearest);
        benchmark::DoNotOptimize(ref);
    }
    SetCounters(state);
}

void BM_Walk_Pathfinder(benchmark::State& state) {
    Scene& s = GetScene();
    size_t i = 0;
    for (auto _ : state) {
        const auto [a, b] = s.pairs[i++ % s.pairs.size()];
        SPFLocation end;
        benchmark::DoNotOptimize(PathfinderQueryPath(end, s.locations[size_t(a)], s.points[size_t(b)], nullptr, 0xFFFF));
    }
    SetCounters(state);
}

void BM_Walk_DetourRaycast(benchmark::State& state) {
    Scene& s = GetScene();
    dtPolyRef visited[512];
    size_t i = 0;
    for (auto _ : state) {
        const auto [a, b] = s.pairs[i++ % s.pairs.size()];
        float t = 0.0f, normal[3];
        int count = 0;
        s.query->raycast(s.refs[size_t(a)], s.recast[size_t(a)].data(), s.recast[size_t(b)].data(), &s.filter, &t, normal,
                         visited, &count, 512);
        benchmark::DoNotOptimize(t);
    }
    SetCounters(state);
}

} // namespace

BENCHMARK(BM_Search_Pathfinder);
BENCHMARK(BM_Search_Kit);
BENCHMARK(BM_Search_DetourFindPath);
BENCHMARK(BM_Search_DetourFindPathAndStraightPath);
BENCHMARK(BM_Projection_Pathfinder);
BENCHMARK(BM_Projection_DetourFindNearestPoly);
BENCHMARK(BM_Walk_Pathfinder);
BENCHMARK(BM_Walk_DetourRaycast);

BENCHMARK_MAIN();
