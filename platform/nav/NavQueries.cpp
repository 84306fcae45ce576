// Geometric queries of the navigation kit: candidate polygons, segments, clearance, corridors,
// vertex fans and closest points.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/nav/NavMath.h"
#include "platform/nav/NavSystem.h"

namespace platform {

using namespace navmath;

namespace {

NavVec3 PolygonNormal(const NavPolygon& p) {
    const NavVec3 v0 = p.Vertex(0);
    return Cross(Sub(p.Vertex(1), v0), Sub(p.Vertex(p.normalVertex), v0));
}

float PlaneHeight(const NavPolygon& p, float x, float y) {
    const NavVec3 n = PolygonNormal(p);
    const NavVec3 v0 = p.Vertex(0);
    if (std::fabs(n.z) < 1e-12f) return v0.z;
    return v0.z - (n.x * (x - v0.x) + n.y * (y - v0.y)) / n.z;
}

bool Inside2D(const NavPolygon& p, const NavVec3& point, float tolerance) {
    for (uint32_t k = 0; k < p.vertexCount; ++k) {
        if (Cross2D(p.Vertex(k), p.Vertex((k + 1) % p.vertexCount), point) < -tolerance) return false;
    }
    return true;
}

// The point of segment a-b nearest to p in x and y, its height along the segment.
NavVec3 ClosestOnEdge2D(const NavVec3& a, const NavVec3& b, const NavVec3& p) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return Lerp(a, b, t);
}

// Grid cells of a graph covered by a local x-y range.
struct CellRange {
    uint32_t x0, x1, y0, y1;
};
CellRange CellsOf(const NavGraph& g, float minX, float minY, float maxX, float maxY) {
    auto cell = [&](float v, float origin, uint32_t cells) {
        const float c = (v - origin) / g.cellSize;
        if (!(c > 0.0f)) return 0u;
        return c >= float(cells - 1) ? cells - 1 : uint32_t(c);
    };
    return {cell(minX, g.gridX, g.cellsX), cell(maxX, g.gridX, g.cellsX), cell(minY, g.gridY, g.cellsY),
            cell(maxY, g.gridY, g.cellsY)};
}

// Calls visit(polygon) once for each polygon listed in the cells of the range.
template <typename F>
void ForPolygonsInCells(NavGraph& g, const CellRange& r, F&& visit) {
    if (++g.queryStamp == 0) {
        std::fill(g.queryMark.begin(), g.queryMark.end(), 0u);
        g.queryStamp = 1;
    }
    for (uint32_t y = r.y0; y <= r.y1; ++y) {
        for (uint32_t x = r.x0; x <= r.x1; ++x) {
            const size_t c = size_t(y) * g.cellsX + x;
            for (uint32_t i = g.cellStart[c]; i < g.cellStart[c + 1]; ++i) {
                const uint32_t pi = g.cellPolygons[i];
                if (g.queryMark[pi] == g.queryStamp) continue;
                g.queryMark[pi] = g.queryStamp;
                visit(g.polygons[pi]);
            }
        }
    }
}

bool Passable(const NavQueryFilter& filter, const NavPolygon& p) {
    return !NavFilterExcludes(filter, p) && !NavFilterBlocks(filter, p);
}

} // namespace

uint32_t NavSystem::FindCandidates(const NavVec3& world, float radius, NavGraph* graph, NavPolygon** out, uint32_t max) {
    NavLockScope lock(this);
    if (!m_pWorld || max == 0 || !(radius >= 0.0f)) return 0;
    constexpr uint32_t kMaxKept = 256;
    max = std::min(max, kMaxKept);
    float keptDistance[kMaxKept];
    uint32_t count = 0;
    const float r2 = radius * radius;
    auto consider = [&](NavPolygon& p, const NavVec3& local) {
        float d2 = DistanceSqToBox(local, p.boundsMin, p.boundsMax);
        if (!(d2 <= r2)) return;
        // Among polygons at the same bounds distance, those whose outline holds the point in x
        // and y come first.
        if (!Inside2D(p, local, 0.0f)) d2 += 1e-6f + d2 * 1e-4f;
        if (count == max && d2 >= keptDistance[count - 1]) return;
        uint32_t at = count < max ? count++ : count - 1;
        while (at > 0 && keptDistance[at - 1] > d2) {
            keptDistance[at] = keptDistance[at - 1];
            out[at] = out[at - 1];
            --at;
        }
        keptDistance[at] = d2;
        out[at] = &p;
    };
    auto searchGraph = [&](NavGraph& g, const NavVec3& local) {
        const float reach = std::min(radius, 1e9f);
        const CellRange cells = CellsOf(g, local.x - reach, local.y - reach, local.x + reach, local.y + reach);
        ForPolygonsInCells(g, cells, [&](NavPolygon& p) { consider(p, local); });
    };
    if (graph != nullptr) {
        searchGraph(*graph, graph->space->ToLocal(world));
    } else {
        for (NavMeshSpace* space : m_pWorld->spaces) {
            const NavVec3 local = space->ToLocal(world);
            for (auto& g : space->graphs) searchGraph(*g, local);
        }
    }
    return count;
}

bool NavSystem::SegmentQuery(const NavVec3& from, const NavVec3& to, NavVec3* hit, NavPolygon** polygon) {
    NavLockScope lock(this);
    if (!m_pWorld) return false;
    float bestT = 2.0f;
    NavPolygon* best = nullptr;
    for (NavMeshSpace* space : m_pWorld->spaces) {
        const NavVec3 a = space->ToLocal(from), b = space->ToLocal(to);
        const NavVec3 lo = Min(a, b), hi = Max(a, b);
        const NavVec3 d = Sub(b, a);
        for (auto& g : space->graphs) {
            ForPolygonsInCells(*g, CellsOf(*g, lo.x, lo.y, hi.x, hi.y), [&](NavPolygon& p) {
                constexpr float kMargin = 1e-3f;
                if (hi.x < p.boundsMin.x - kMargin || lo.x > p.boundsMax.x + kMargin || hi.y < p.boundsMin.y - kMargin ||
                    lo.y > p.boundsMax.y + kMargin || hi.z < p.boundsMin.z - kMargin || lo.z > p.boundsMax.z + kMargin)
                    return;
                const NavVec3 n = PolygonNormal(p);
                const float den = Dot(n, d);
                if (std::fabs(den) < 1e-12f) return;
                const float t = Dot(n, Sub(p.Vertex(0), a)) / den;
                if (!(t >= -1e-6f && t <= 1.0f + 1e-6f) || t >= bestT) return;
                const NavVec3 x = Add(a, Scale(d, t));
                if (!Inside2D(p, x, 1e-4f)) return;
                bestT = t;
                best = &p;
            });
        }
    }
    if (best == nullptr) return false;
    const float t = std::clamp(bestT, 0.0f, 1.0f);
    if (hit != nullptr) *hit = Lerp(from, to, t);
    if (polygon != nullptr) *polygon = best;
    return true;
}

bool NavSystem::ClearanceTest(NavPolygon* polygon, const NavVec3& world, float radius, const NavQueryFilter& filter,
                              NavVec3* onPolygon, NavVec3* boundary) {
    NavLockScope lock(this);
    if (polygon == nullptr) return false;
    NavMeshSpace* space = polygon->graph->space;
    NavGraph& g = *polygon->graph;
    int32_t edge;
    const NavVec3 q = ClosestPointOnPolygon(polygon, space->ToLocal(world), &edge);
    const float r2 = radius * radius;
    float best = std::numeric_limits<float>::max();
    NavVec3 nearest = q;
    if (++g.queryStamp == 0) {
        std::fill(g.queryMark.begin(), g.queryMark.end(), 0u);
        g.queryStamp = 1;
    }
    std::vector<NavPolygon*> stack{polygon};
    g.queryMark[polygon->index] = g.queryStamp;
    while (!stack.empty()) {
        NavPolygon* p = stack.back();
        stack.pop_back();
        for (uint32_t k = 0; k < p->vertexCount; ++k) {
            const NavVec3 a = p->Vertex(k), b = p->Vertex((k + 1) % p->vertexCount);
            const NavVec3 c = ClosestOnEdge2D(a, b, q);
            const float d2 = Distance2DSq(c, q);
            if (!(d2 < r2)) continue;
            NavPolygon* n = p->neighbours[k];
            if (n == nullptr || NavSearchRefuses(filter, *n)) {
                if (d2 < best) {
                    best = d2;
                    nearest = c;
                }
            } else if (g.queryMark[n->index] != g.queryStamp) {
                g.queryMark[n->index] = g.queryStamp;
                stack.push_back(n);
            }
        }
    }
    const bool clear = !(best < r2);
    if (onPolygon != nullptr) *onPolygon = space->ToWorld(q);
    if (boundary != nullptr) *boundary = space->ToWorld(clear ? q : nearest);
    return clear;
}

bool NavSystem::CorridorTest(NavPolygon* from, const NavVec3& start, NavPolygon* to, const NavVec3& end,
                             const NavQueryFilter& filter, std::vector<NavPolygon*>* crossed) {
    NavLockScope lock(this);
    if (crossed != nullptr) crossed->clear();
    if (from == nullptr || to == nullptr) return false;
    if (crossed != nullptr) crossed->push_back(from);
    if (from == to) return true;
    if (from->graph != to->graph) return false;
    NavGraph& g = *from->graph;
    if (++g.queryStamp == 0) {
        std::fill(g.queryMark.begin(), g.queryMark.end(), 0u);
        g.queryStamp = 1;
    }
    g.queryMark[from->index] = g.queryStamp;
    const NavVec3 dir{end.x - start.x, end.y - start.y, 0.0f};
    const float dirLength = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    NavPolygon* q = from;
    for (size_t step = 0; step <= g.polygons.size(); ++step) {
        float tExit = std::numeric_limits<float>::max();
        int32_t exitEdge = -1;
        for (uint32_t k = 0; k < q->vertexCount; ++k) {
            const NavVec3 a = q->Vertex(k), b = q->Vertex((k + 1) % q->vertexCount);
            const float nx = b.y - a.y, ny = -(b.x - a.x); // outward normal
            const float den = nx * dir.x + ny * dir.y;
            if (den <= 1e-12f) continue;
            const float t = (nx * (a.x - start.x) + ny * (a.y - start.y)) / den;
            if (t < tExit) {
                tExit = t;
                exitEdge = int32_t(k);
            }
        }
        if (exitEdge < 0 || tExit >= 1.0f - 1e-6f) {
            if (q == to) return true;
            if (exitEdge >= 0 && q->neighbours[exitEdge] == to && Passable(filter, *to)) {
                if (crossed != nullptr) crossed->push_back(to);
                return true;
            }
            return false;
        }
        NavPolygon* next = q->neighbours[exitEdge];
        if (next != nullptr && g.queryMark[next->index] == g.queryStamp) next = nullptr;
        if ((next == nullptr || !Passable(filter, *next)) && dirLength > 0.0f) {
            // Leaving exactly through a corner: go on into the polygon around it that the line
            // enters.
            const NavVec3 x{start.x + dir.x * tExit, start.y + dir.y * tExit, 0.0f};
            const float tolerance = 1e-4f * std::max(1.0f, m_Parameters.scale);
            for (uint32_t side = 0; side < 2; ++side) {
                const uint32_t corner = (uint32_t(exitEdge) + side) % q->vertexCount;
                if (Distance2DSq(q->Vertex(corner), x) > tolerance * tolerance) continue;
                const uint32_t v = q->corners[corner];
                const NavVec3 ahead{x.x + dir.x / dirLength * 1e-3f, x.y + dir.y / dirLength * 1e-3f, 0.0f};
                for (uint32_t i = g.fanStart[v]; i < g.fanStart[v + 1]; ++i) {
                    NavPolygon& c = g.polygons[g.fanPolygons[i]];
                    if (&c == q || g.queryMark[c.index] == g.queryStamp || !Passable(filter, c)) continue;
                    if (Inside2D(c, ahead, 1e-6f)) {
                        next = &c;
                        break;
                    }
                }
                if (next != nullptr && Passable(filter, *next)) break;
            }
        }
        if (next == nullptr || !Passable(filter, *next)) return false;
        g.queryMark[next->index] = g.queryStamp;
        if (crossed != nullptr) crossed->push_back(next);
        q = next;
    }
    return false;
}

uint32_t NavSystem::VertexFan(const NavPolygon* polygon, uint32_t corner, NavPolygon** out, uint32_t max) {
    NavLockScope lock(this);
    if (polygon == nullptr || corner >= polygon->vertexCount) return 0;
    NavGraph& g = *polygon->graph;
    const uint32_t v = polygon->corners[corner];
    uint32_t n = 0;
    for (uint32_t i = g.fanStart[v]; i < g.fanStart[v + 1] && n < max; ++i) out[n++] = &g.polygons[g.fanPolygons[i]];
    return n;
}

NavVec3 NavSystem::ClosestPointOnPolygon(const NavPolygon* p, const NavVec3& local, int32_t* edge) {
    if (Inside2D(*p, local, 0.0f)) {
        if (edge != nullptr) *edge = -1;
        return {local.x, local.y, PlaneHeight(*p, local.x, local.y)};
    }
    float best = std::numeric_limits<float>::max();
    NavVec3 point = p->Vertex(0);
    int32_t bestEdge = 0;
    for (uint32_t k = 0; k < p->vertexCount; ++k) {
        const NavVec3 c = ClosestOnEdge2D(p->Vertex(k), p->Vertex((k + 1) % p->vertexCount), local);
        const float d2 = Distance2DSq(c, local);
        if (d2 < best) {
            best = d2;
            point = c;
            bestEdge = int32_t(k);
        }
    }
    if (edge != nullptr) *edge = bestEdge;
    return point;
}

NavVec3 NavSystem::ProjectOntoPolygon(const NavPolygon* p, const NavVec3& local, int32_t* edge) {
    const NavVec3 n = PolygonNormal(*p);
    if (std::fabs(n.z) >= std::fabs(n.x) && std::fabs(n.z) >= std::fabs(n.y)) return ClosestPointOnPolygon(p, local, edge);
    // A steep polygon: onto its plane, then to its nearest edge when outside.
    const float len2 = Dot(n, n);
    const NavVec3 onPlane = len2 > 0.0f ? Sub(local, Scale(n, Dot(n, Sub(local, p->Vertex(0))) / len2)) : local;
    bool inside = true;
    for (uint32_t k = 0; k < p->vertexCount && inside; ++k) {
        const NavVec3 a = p->Vertex(k), b = p->Vertex((k + 1) % p->vertexCount);
        inside = Dot(Cross(Sub(b, a), Sub(onPlane, a)), n) >= 0.0f;
    }
    if (inside) {
        if (edge != nullptr) *edge = -1;
        return onPlane;
    }
    float best = std::numeric_limits<float>::max();
    NavVec3 point = p->Vertex(0);
    for (uint32_t k = 0; k < p->vertexCount; ++k) {
        const NavVec3 a = p->Vertex(k), b = p->Vertex((k + 1) % p->vertexCount);
        const NavVec3 ab = Sub(b, a);
        const float l2 = Dot(ab, ab);
        const float t = l2 > 0.0f ? std::clamp(Dot(Sub(onPlane, a), ab) / l2, 0.0f, 1.0f) : 0.0f;
        const NavVec3 c = Lerp(a, b, t);
        const float d2 = DistanceSq(c, onPlane);
        if (d2 < best) {
            best = d2;
            point = c;
            if (edge != nullptr) *edge = int32_t(k);
        }
    }
    return point;
}

} // namespace platform
