// Path searches of the navigation kit: A* over the polygons of one graph and its off-mesh links,
// then the path pulled taut through the crossed edges (a funnel over the edge portals) and cut
// into one segment per polygon.
#include <algorithm>
#include <cmath>

#include "platform/nav/NavMath.h"
#include "platform/nav/NavSystem.h"

namespace platform {

using namespace navmath;

namespace {

float SearchCost(const NavQueryFilter& filter, const NavPolygon& p) {
    uint32_t cost = p.areaCostClass;
    if (p.obstaclePenalty > cost && NavFilterMatches(filter, p.obstacleFlags)) cost = p.obstaclePenalty;
    return float(cost);
}

// The edge of a whose neighbour is b, or -1.
int32_t SharedEdge(const NavPolygon& a, const NavPolygon& b) {
    for (uint32_t k = 0; k < a.vertexCount; ++k) {
        if (a.neighbours[k] == &b) return int32_t(k);
    }
    return -1;
}

class OpenHeap {
public:
    OpenHeap(std::vector<uint32_t>& heap, std::vector<NavGraph::SearchNode>& nodes) : m_heap(heap), m_nodes(nodes) {
        m_heap.clear();
    }
    bool Empty() const { return m_heap.empty(); }
    void Push(uint32_t i) {
        m_heap.push_back(i);
        m_nodes[i].heapIndex = int32_t(m_heap.size() - 1);
        Up(m_heap.size() - 1);
    }
    void Decrease(uint32_t i) { Up(size_t(m_nodes[i].heapIndex)); }
    uint32_t Pop() {
        const uint32_t top = m_heap[0];
        m_heap[0] = m_heap.back();
        m_nodes[m_heap[0]].heapIndex = 0;
        m_heap.pop_back();
        if (!m_heap.empty()) Down(0);
        m_nodes[top].heapIndex = -2;
        return top;
    }

private:
    void Place(size_t at, uint32_t i) {
        m_heap[at] = i;
        m_nodes[i].heapIndex = int32_t(at);
    }
    void Up(size_t at) {
        const uint32_t i = m_heap[at];
        while (at > 0) {
            const size_t parent = (at - 1) / 2;
            if (m_nodes[m_heap[parent]].f <= m_nodes[i].f) break;
            Place(at, m_heap[parent]);
            at = parent;
        }
        Place(at, i);
    }
    void Down(size_t at) {
        const uint32_t i = m_heap[at];
        const size_t n = m_heap.size();
        for (;;) {
            size_t child = at * 2 + 1;
            if (child >= n) break;
            if (child + 1 < n && m_nodes[m_heap[child + 1]].f < m_nodes[m_heap[child]].f) ++child;
            if (m_nodes[m_heap[child]].f >= m_nodes[i].f) break;
            Place(at, m_heap[child]);
            at = child;
        }
        Place(at, i);
    }

    std::vector<uint32_t>& m_heap;
    std::vector<NavGraph::SearchNode>& m_nodes;
};

// Crossing points of a run of edge-joined polygons: one per portal between polygon k and k + 1.
void CrossRun(const std::vector<NavPolygon*>& run, const NavVec3& start, const NavVec3& end, bool straighten,
              std::vector<NavVec3>& crossings) {
    const size_t m = run.size() - 1;
    std::vector<NavVec3> left(m), right(m);
    for (size_t k = 0; k < m; ++k) {
        const int32_t e = SharedEdge(*run[k], *run[k + 1]);
        const NavPolygon& p = *run[k];
        right[k] = p.Vertex(uint32_t(e));
        left[k] = p.Vertex((uint32_t(e) + 1) % p.vertexCount);
    }
    crossings.resize(m);
    if (!straighten) {
        for (size_t k = 0; k < m; ++k) crossings[k] = Lerp(right[k], left[k], 0.5f);
        return;
    }
    // Funnel over the portal list: 0 the start, 1..m the edges, m + 1 the end.
    struct Corner {
        NavVec3 point;
        size_t portal; // list index
    };
    auto portalLeft = [&](size_t i) { return i == 0 ? start : (i == m + 1 ? end : left[i - 1]); };
    auto portalRight = [&](size_t i) { return i == 0 ? start : (i == m + 1 ? end : right[i - 1]); };
    std::vector<Corner> path{{start, 0}};
    NavVec3 apex = start, l = start, r = start;
    size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
    auto same = [](const NavVec3& a, const NavVec3& b) { return a.x == b.x && a.y == b.y; };
    for (size_t i = 1; i <= m + 1; ++i) {
        const NavVec3 nl = portalLeft(i), nr = portalRight(i);
        if (Cross2D(apex, r, nr) >= 0.0f) {
            if (same(apex, r) || Cross2D(apex, l, nr) < 0.0f) {
                r = nr;
                rightIndex = i;
            } else {
                path.push_back({l, leftIndex});
                apex = l;
                apexIndex = leftIndex;
                r = l = apex;
                rightIndex = leftIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
        if (Cross2D(apex, l, nl) <= 0.0f) {
            if (same(apex, l) || Cross2D(apex, r, nl) > 0.0f) {
                l = nl;
                leftIndex = i;
            } else {
                path.push_back({r, rightIndex});
                apex = r;
                apexIndex = rightIndex;
                r = l = apex;
                rightIndex = leftIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
    }
    path.push_back({end, m + 1});
    // Where the taut path crosses each portal.
    size_t c = 0;
    for (size_t k = 0; k < m; ++k) {
        const size_t listIndex = k + 1;
        while (path[c + 1].portal < listIndex) ++c;
        if (path[c + 1].portal == listIndex) {
            crossings[k] = path[c + 1].point;
            continue;
        }
        const NavVec3 a = path[c].point, b = path[c + 1].point;
        const NavVec3 pr = right[k], pl = left[k];
        // Parameter along the portal where the line a-b meets it.
        const float ex = pl.x - pr.x, ey = pl.y - pr.y, dx = b.x - a.x, dy = b.y - a.y;
        const float den = dx * ey - dy * ex;
        float s = 0.5f;
        if (std::fabs(den) > 1e-12f) s = (dx * (a.y - pr.y) - dy * (a.x - pr.x)) / den;
        crossings[k] = Lerp(pr, pl, std::clamp(s, 0.0f, 1.0f));
    }
}

} // namespace

NavPath* NavSystem::FindPath(NavPolygon* start, const NavVec3& startWorld, NavPolygon* goal, const NavVec3& goalWorld,
                             const NavQueryFilter& filter, const NavPathOptions& options) {
    NavLockScope lock(this);
    if (start == nullptr || goal == nullptr || start->graph != goal->graph) return nullptr;
    NavGraph& g = *start->graph;
    NavMeshSpace& space = *g.space;
    const NavVec3 s = space.ToLocal(startWorld), e = space.ToLocal(goalWorld);
    if (NavSearchRefuses(filter, *goal)) return nullptr;

    std::vector<NavPolygon*> corridor;
    std::vector<int32_t> enteredBy; // link index that led into corridor[i], -1 for an edge
    if (start == goal) {
        corridor.push_back(start);
        enteredBy.push_back(-1);
    } else {
        if (++g.searchStamp == 0) {
            for (auto& n : g.searchNodes) n.stamp = 0;
            g.searchStamp = 1;
        }
        auto& nodes = g.searchNodes;
        OpenHeap open(g.searchHeap, nodes);
        const float searchLimit = filter.searchLimit > 0.0f ? filter.searchLimit : 0.0f;
        auto relax = [&](uint32_t from, NavPolygon& to, float cost, const NavVec3& position, int32_t link) {
            if (searchLimit > 0.0f && cost > searchLimit) return;
            const float f = cost + (&to == goal ? 0.0f : Distance(position, e));
            if (filter.useCostLimit && f > filter.costLimit) return;
            NavGraph::SearchNode& n = nodes[to.index];
            const bool fresh = n.stamp != g.searchStamp;
            if (!fresh && cost >= n.g) return;
            n.stamp = g.searchStamp;
            n.g = cost;
            n.f = f;
            n.parent = int32_t(from);
            n.viaLink = link;
            n.position = position;
            if (fresh || n.heapIndex == -2) open.Push(to.index);
            else open.Decrease(to.index);
        };
        NavGraph::SearchNode& first = nodes[start->index];
        first = {0.0f, Distance(s, e), -1, -1, g.searchStamp, -1, s};
        open.Push(start->index);
        bool found = false;
        while (!open.Empty()) {
            const uint32_t ci = open.Pop();
            if (ci == goal->index) {
                found = true;
                break;
            }
            const NavPolygon& cur = g.polygons[ci];
            const NavGraph::SearchNode here = nodes[ci];
            const float costHere = SearchCost(filter, cur);
            for (uint32_t k = 0; k < cur.vertexCount; ++k) {
                NavPolygon* n = cur.neighbours[k];
                if (n == nullptr || NavSearchRefuses(filter, *n)) continue;
                const NavVec3 mid = Lerp(cur.Vertex(k), cur.Vertex((k + 1) % cur.vertexCount), 0.5f);
                float cost = here.g + Distance(here.position, mid) * costHere;
                if (n == goal) cost += Distance(mid, e) * SearchCost(filter, *n);
                relax(ci, *n, cost, mid, -1);
            }
            for (uint32_t li = cur.firstLink; li < cur.firstLink + cur.linkCount; ++li) {
                const NavGraphLink& link = g.links[li];
                NavPolygon& n = g.polygons[link.to];
                if (NavSearchRefuses(filter, n)) continue;
                float cost = here.g + Distance(here.position, link.start) * costHere + link.length;
                if (&n == goal) cost += Distance(link.end, e) * SearchCost(filter, n);
                relax(ci, n, cost, link.end, int32_t(li));
            }
        }
        if (!found) return nullptr;
        for (int32_t i = int32_t(goal->index); i >= 0; i = nodes[size_t(i)].parent) {
            corridor.push_back(&g.polygons[size_t(i)]);
            enteredBy.push_back(nodes[size_t(i)].viaLink);
        }
        std::reverse(corridor.begin(), corridor.end());
        std::reverse(enteredBy.begin(), enteredBy.end());
        enteredBy.erase(enteredBy.begin());
        enteredBy.push_back(-1);
        // enteredBy[i] now tells how corridor[i + 1] was entered.
    }

    auto* path = HeapNew<NavPath>();
    if (path == nullptr) return nullptr;
    path->refCount = 1;
    path->state = 0;
    path->kind = 1;
    std::vector<NavPolygon*> run;
    std::vector<NavVec3> crossings;
    NavVec3 runStart = s;
    size_t i = 0;
    while (i < corridor.size()) {
        run.clear();
        run.push_back(corridor[i]);
        while (i + 1 < corridor.size() && enteredBy[i] < 0) run.push_back(corridor[++i]);
        const int32_t link = i + 1 < corridor.size() ? enteredBy[i] : -1;
        const NavVec3 runEnd = link >= 0 ? g.links[size_t(link)].start : e;
        CrossRun(run, runStart, runEnd, options.straighten != 0, crossings);
        for (size_t k = 0; k < run.size(); ++k) {
            const NavVec3 a = k == 0 ? runStart : crossings[k - 1];
            const NavVec3 b = k + 1 < run.size() ? crossings[k] : runEnd;
            path->segments.push_back({kNavSegmentNavmesh, space.ToWorld(a), space.ToWorld(b), MakeRef(run[k])});
        }
        if (link >= 0) {
            const NavGraphLink& l = g.links[size_t(link)];
            path->segments.push_back(
                {kNavSegmentLink, space.ToWorld(l.start), space.ToWorld(l.end), MakeRef(&g.polygons[l.to])});
            runStart = l.end;
        }
        ++i;
    }
    return path;
}

} // namespace platform
