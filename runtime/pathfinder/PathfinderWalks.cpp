#include "runtime/pathfinder/PathfinderWalks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/nav/NavMath.h"
#include "runtime/pathfinder/PathfinderLocations.h"

using platform::NavLockScope;
using platform::NavPolygon;
using platform::NavQueryFilter;
using platform::NavSystem;
using platform::NavVec3;
using namespace platform::navmath;
using namespace pathfinder_detail;

float PathfinderWalkTolerance() {
    NavSystem* kit = PathfinderKit();
    return 1e-5f * (kit != nullptr ? kit->GetStartParameters().scale : 2.0f);
}

namespace {

// Ends the kit's walk state on every return.
class WalkScope {
public:
    explicit WalkScope(NavSystem* kit) : m_pKit(kit), m_nStamp(kit->BeginWalk()) {}
    ~WalkScope() { m_pKit->EndWalk(); }
    uint16_t Stamp() const { return m_nStamp; }

private:
    NavSystem* m_pKit;
    uint16_t m_nStamp;
};

float PlaneZ(const NavPolygon& p, float x, float y) {
    const NavVec3 n = PolygonNormal(p);
    const NavVec3 v0 = p.Vertex(0);
    return n.z != 0.0f ? (Dot(n, v0) - n.x * x - n.y * y) / n.z : v0.z;
}

// Whether the walk may push a polygon entered from q.
bool MayEnter(const NavPolygon* n, const NavPolygon& q, uint16_t stamp, const NavQueryFilter& filter) {
    if (n == nullptr || n->visitStamp == stamp) return false;
    if (platform::NavFilterExcludes(filter, *n) && !platform::NavFilterExcludes(filter, q)) return false;
    if (platform::NavFilterBlocks(filter, *n) && !platform::NavFilterBlocks(filter, q)) return false;
    return true;
}

void Enter(NavPolygon* n, NavPolygon* q, uint16_t stamp, SPFWalkRing& ring) {
    if (!ring.Push(n)) return;
    n->visitStamp = stamp;
    n->searchParent = q;
}

// The walk's start: line, length, direction.
struct WalkSetup {
    NavVec3 d;   // direction, x and y of (E - S) / |E - S|
    SPFWalkLine line;
    float length2D;
    float length2DSq;
};
WalkSetup SetUp(const NavVec3& s, const NavVec3& e) {
    WalkSetup w;
    const float len3 = Distance(s, e);
    w.d = {(e.x - s.x) / len3, (e.y - s.y) / len3, 0.0f};
    w.line = {w.d.y, -w.d.x, 0.0f};
    w.line.c = w.line.nx * s.x + w.line.ny * s.y;
    w.length2DSq = Distance2DSq(s, e);
    w.length2D = std::sqrt(w.length2DSq);
    return w;
}

// Fallback end of a walk that reached nothing: the closest point of the start polygon to the
// start, on an edge of it.
void FallBack(const NavPolygon& p0, const NavVec3& s, NavVec3& outPoint, int32_t& outEdge) {
    int32_t edge;
    outPoint = ClosestPointLocal(p0, s, &edge);
    if (edge == -1) {
        float best = 1e38f;
        for (uint32_t i = 0; i < p0.vertexCount; ++i) {
            const float dot = Dot(Sub(p0.Vertex((i + 1) % p0.vertexCount), p0.Vertex(i)), s);
            if (dot < best) {
                best = dot;
                edge = int32_t(i);
            }
        }
    }
    outEdge = edge;
}

// The start polygon of a walk on a handle and the walk's ends in its mesh space's local frame;
// false without a kit or a polygon. The caller holds the kit lock.
bool StartOnHandle(const ZPFPolygonHandle& handle, const SVector3& start, const SVector3& end, NavPolygon*& p0,
                   const platform::NavMeshSpace*& space, NavVec3& s, NavVec3& e) {
    p0 = handle.GetPolygon();
    if (p0 == nullptr) return false;
    space = p0->graph->space;
    s = space->ToLocal(ToNav(start));
    e = space->ToLocal(ToNav(end));
    return true;
}

} // namespace

NavVec3 ClosestPointOnSegment2D(const NavVec3& a, const NavVec3& b, const NavVec3& p) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    if (!(len2 > 0.0f)) return a;
    const float t = std::clamp((p.x - a.x) * dx + (p.y - a.y) * dy, 0.0f, len2) / len2;
    return {a.x + t * dx, a.y + t * dy, a.z + t * (b.z - a.z)};
}

int32_t PathfinderWalkPolygonEdges(NavPolygon* q, const NavVec3& s, const SPFWalkLine& line, uint16_t stamp,
                                   const NavQueryFilter& filter, SPFWalkRing& ring, NavVec3& outPoint, bool& outHit,
                                   float walkLength2DSq) {
    NavSystem* kit = PathfinderKit();
    const float t = PathfinderWalkTolerance();
    const bool qExcluded = platform::NavFilterExcludes(filter, *q);
    const bool qBlocked = platform::NavFilterBlocks(filter, *q);
    bool have = false, recordedTouch = false;
    float recordedDot = 0.0f;
    int32_t recordedEdge = -1;
    auto side = [&](const NavVec3& v) { return line.nx * v.x + line.ny * v.y - line.c; };
    auto pushFan = [&](uint32_t corner) {
        NavPolygon* fan[64];
        const uint32_t n = kit->VertexFan(q, corner, fan, 64);
        for (uint32_t k = 0; k < n; ++k) {
            if (MayEnter(fan[k], *q, stamp, filter)) Enter(fan[k], q, stamp, ring);
        }
    };
    for (uint32_t i = 0; i < q->vertexCount; ++i) {
        NavPolygon* n = q->neighbours[i];
        if (n != nullptr && n->visitStamp == stamp) continue;
        const uint32_t j = (i + 1) % q->vertexCount;
        const NavVec3 vi = q->Vertex(i), vj = q->Vertex(j);
        const float a = side(vi), b = side(vj);
        if (!(a > -0.005f && b < 0.005f)) continue;
        const bool wall = n == nullptr || (platform::NavFilterExcludes(filter, *n) && !qExcluded) ||
                          (platform::NavFilterBlocks(filter, *n) && !qBlocked);
        const float edgeDot = line.nx * (vj.x - vi.x) + line.ny * (vj.y - vi.y);
        const bool proper = std::fabs(a) > t && std::fabs(b) > t;
        const NavVec3 crossing = a != b ? Lerp(vi, vj, a / (a - b)) : vi;
        if (!wall && std::fabs(edgeDot) > t && Distance2DSq(crossing, s) < t + walkLength2DSq && MayEnter(n, *q, stamp, filter))
            Enter(n, q, stamp, ring);
        // The line through a corner: on into the polygons around it.
        if (std::fabs(a) <= t && Distance2DSq(vi, s) < t + walkLength2DSq) pushFan(i);
        if (std::fabs(b) <= t && Distance2DSq(vj, s) < t + walkLength2DSq) pushFan(j);
        if (proper && !wall) {
            outPoint = crossing;
            outHit = false;
            return int32_t(i);
        }
        NavVec3 point;
        bool hit;
        if (proper) {
            point = crossing;
            hit = true;
        } else if (a >= t) {
            point = vj; // a crossing at vertex i + 1 is never a wall
            hit = false;
        } else if (b <= -t) {
            point = vi;
            hit = wall;
        } else {
            point = DistanceSq(vi, s) >= DistanceSq(vj, s) ? vi : vj;
            hit = wall;
        }
        bool take = !have;
        if (have) take = (n == nullptr && recordedTouch && edgeDot <= recordedDot) || (n != nullptr && !outHit);
        if (take) {
            have = true;
            outPoint = point;
            outHit = hit;
            recordedEdge = int32_t(i);
            recordedDot = edgeDot;
            recordedTouch = !proper;
        }
    }
    return have ? recordedEdge : -1;
}

bool PathfinderWalkToPoint(const NavVec3& s, NavPolygon* p0, const NavVec3& e, const NavQueryFilter& filter,
                           NavVec3& outPoint, NavPolygon*& outPolygon, int32_t& outEdge) {
    NavSystem* kit = PathfinderKit();
    NavLockScope lock(kit);
    WalkScope walk(kit);
    if (Distance2DSq(s, e) < 0.001f * 0.001f) {
        outPoint = s;
        outPolygon = p0;
        return true;
    }
    const WalkSetup w = SetUp(s, e);
    SPFWalkRing ring;
    p0->visitStamp = walk.Stamp();
    p0->searchParent = nullptr;
    ring.Push(p0);
    float best = 1e12f;
    NavPolygon* bestPolygon = nullptr;
    NavVec3 bestPoint{};
    int32_t bestEdge = -1;
    while (!ring.IsEmpty()) {
        NavPolygon* q = ring.Pop();
        NavVec3 x;
        bool hit = false;
        const int32_t edge = PathfinderWalkPolygonEdges(q, s, w.line, walk.Stamp(), filter, ring, x, hit, w.length2DSq);
        if (ring.m_bOverflow) break;
        if (edge < 0) continue;
        const float r = (e.x - x.x) * w.d.x + (e.y - x.y) * w.d.y;
        if (r >= w.length2D + 0.001f) continue;
        if (r <= 0.001f) {
            outPoint = e;
            outPolygon = q;
            return true;
        }
        if (hit && r < best) {
            best = r;
            bestPolygon = q;
            bestPoint = x;
            bestEdge = edge;
        }
    }
    if (bestPolygon != nullptr && !ring.m_bOverflow) {
        outPoint = bestPoint;
        outPolygon = bestPolygon;
        outEdge = bestEdge;
        return false;
    }
    // Nothing hit, or too many polygons open at once: the walk failed where it started.
    FallBack(*p0, s, outPoint, outEdge);
    outPolygon = p0;
    return false;
}

bool PathfinderWalkStraight(const SVector3& start, const ZPFPolygonHandle& startHandle, const SVector3& end,
                            const SPFQueryFilter& filter, SVector3& outEnd, ZPFPolygonHandle& outHandle, int32_t& outEdge) {
    NavSystem* kit = PathfinderKit();
    if (kit == nullptr) return false;
    NavLockScope lock(kit);
    NavPolygon* p0;
    const platform::NavMeshSpace* space;
    NavVec3 s, e;
    if (!StartOnHandle(startHandle, start, end, p0, space, s, e)) return false;
    NavVec3 point{};
    NavPolygon* polygon = p0;
    const bool reached = PathfinderWalkToPoint(s, p0, e, filter.ToKit(), point, polygon, outEdge);
    point.z = PlaneZ(*polygon, point.x, point.y);
    outEnd = ToVector3(space->ToWorld(point));
    outHandle = ZPFPolygonHandle::FromPolygon(polygon);
    return reached;
}

bool PathfinderIsSegmentBlocked(const SVector3& start, const ZPFPolygonHandle& startHandle, const SVector3& end,
                                const SPFQueryFilter& spfFilter) {
    NavSystem* kit = PathfinderKit();
    if (kit == nullptr) return false;
    NavLockScope lock(kit);
    NavPolygon* p0;
    const platform::NavMeshSpace* space;
    NavVec3 s, e;
    if (!StartOnHandle(startHandle, start, end, p0, space, s, e)) return false;
    if (Distance2DSq(s, e) < 0.001f * 0.001f) return false;
    const NavQueryFilter filter = spfFilter.ToKit();
    WalkScope walk(kit);
    const WalkSetup w = SetUp(s, e);
    SPFWalkRing ring;
    p0->visitStamp = walk.Stamp();
    p0->searchParent = nullptr;
    ring.Push(p0);
    while (!ring.IsEmpty()) {
        NavPolygon* q = ring.Pop();
        if (q->obstaclePenalty >= 2 && platform::NavFilterMatches(filter, q->obstacleFlags)) return true;
        NavVec3 x;
        bool hit = false;
        const int32_t edge = PathfinderWalkPolygonEdges(q, s, w.line, walk.Stamp(), filter, ring, x, hit, w.length2DSq);
        if (ring.m_bOverflow) return true; // the walk failed: the segment is not known to be free
        if (edge < 0) continue;
        const float r = (e.x - x.x) * w.d.x + (e.y - x.y) * w.d.y;
        if (r >= w.length2D + 0.001f) continue;
        if (r <= 0.001f) return false;
        if (hit && r < 1e12f) return true;
    }
    return false;
}

void PathfinderClipSegmentToPolygon(const NavPolygon& p, const NavVec3& a, const NavVec3& b, NavVec3& outEntry,
                                    NavVec3& outExit) {
    bool haveEntry = false, haveExit = false;
    for (uint32_t i = 0; i < p.vertexCount && !(haveEntry && haveExit); ++i) {
        const NavVec3 v0 = p.Vertex(i), v1 = p.Vertex((i + 1) % p.vertexCount);
        const bool aInside = Cross2D(v0, v1, a) >= 0.0f;
        const bool bInside = Cross2D(v0, v1, b) >= 0.0f;
        if (aInside && bInside) continue;
        if (!aInside && !bInside) {
            outEntry = ClosestPointOnSegment2D(v0, v1, a);
            outExit = ClosestPointOnSegment2D(v0, v1, b);
            return;
        }
        // Intersect a-b with the edge.
        const float ex = v1.x - v0.x, ey = v1.y - v0.y, dx = b.x - a.x, dy = b.y - a.y;
        const float den = dx * ey - dy * ex;
        if (std::fabs(den) < 1e-12f) continue;
        const float u = ((v0.x - a.x) * ey - (v0.y - a.y) * ex) / den; // along a-b
        const float v = ((v0.x - a.x) * dy - (v0.y - a.y) * dx) / den; // along the edge
        if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) continue;
        const NavVec3 x = Lerp(v0, v1, v);
        if (aInside) {
            outExit = x;
            haveExit = true;
        } else {
            outEntry = x;
            haveEntry = true;
        }
    }
    if (!haveEntry) outEntry = {a.x, a.y, PlaneZ(p, a.x, a.y)};
    if (!haveExit) outExit = {b.x, b.y, PlaneZ(p, b.x, b.y)};
}

namespace {

// A crossed polygon that makes a straight stretch dearer or blocked.
bool Costly(const NavPolygon& p) {
    if (p.areaCostClass > 1) return true;
    return p.obstaclePenalty >= 2 && (platform::NavFilterMatches(platform::NavDefaultFilter(), p.obstacleFlags) || p.impassable);
}

NavVec3 Unit2D(const NavVec3& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0.0f ? NavVec3{v.x / len, v.y / len, 0.0f} : NavVec3{0, 0, 0};
}

} // namespace

void PathfinderStraightenKitPath(const platform::NavPath& path, TArray<SPFPathCorner>& corners) {
    NavSystem* kit = PathfinderKit();
    NavLockScope lock(kit);
    corners.Reset();
    if (path.segments.empty()) return;
    NavPolygon* first = kit->GetPolygon(path.segments.front().polygon);
    if (first == nullptr) return;
    const platform::NavMeshSpace& space = *first->graph->space;
    const platform::NavQueryFilter& filter = platform::NavDefaultFilter();
    auto localOf = [&](const NavVec3& w) { return space.ToLocal(w); };
    corners.PushBack({localOf(path.segments.front().start), {0, 0, 0}, first, 1.0f});
    std::vector<NavPolygon*> crossed;
    for (size_t i = 1; i < path.segments.size(); ++i) {
        NavPolygon* candidatePolygon = kit->GetPolygon(path.segments[i].polygon);
        const NavVec3 c = localOf(path.segments[i].end);
        const SPFPathCorner& last = corners.Back();
        const bool passes = candidatePolygon != nullptr &&
                            kit->CorridorTest(last.m_pPolygon, last.m_vPosition, candidatePolygon, c, filter, &crossed);
        bool corner = !passes;
        if (passes && last.m_pPolygon->areaCostClass == 1 && !Costly(*last.m_pPolygon)) {
            for (NavPolygon* x : crossed) corner = corner || Costly(*x);
        }
        if (!corner) continue;
        NavPolygon* cornerPolygon = kit->GetPolygon(path.segments[i - 1].polygon);
        if (cornerPolygon == nullptr) continue;
        const NavVec3 p = localOf(path.segments[i - 1].end);
        const NavVec3 k = last.m_vPosition;
        const NavVec3 pk = Sub(p, k);
        const NavVec3 u = Unit2D({pk.y, -pk.x, 0.0f});
        const NavVec3 w = Unit2D(Sub(p, c));
        NavVec3 slide = Scale(Add(u, NavVec3{-w.y, w.x, 0.0f}), 0.5f);
        if (u.x * (p.x - c.x) + u.y * (p.y - c.y) < 0.0f) slide = Scale(slide, -1.0f);
        corners.PushBack({p, slide, cornerPolygon, u.y * w.x - u.x * w.y});
    }
    NavPolygon* lastPolygon = kit->GetPolygon(path.segments.back().polygon);
    if (lastPolygon == nullptr) lastPolygon = corners.Back().m_pPolygon;
    corners.PushBack({localOf(path.segments.back().end), {0, 0, 0}, lastPolygon, 1.0f});
    // Slide the middle corners off the polygon corners where the way stays free.
    for (uint32_t i = 1; i + 1 < corners.Size(); ++i) {
        SPFPathCorner& k = corners[i];
        const float step = std::fabs(k.m_fTurn) >= 0.95f ? 0.1f : 0.5f;
        for (float s : {step, step / 2.0f}) {
            const NavVec3 candidate = Add(k.m_vPosition, Scale(k.m_vSlide, s));
            NavPolygon* under = nullptr;
            if (kit->FindCandidates(space.ToWorld(candidate), 3.4e38f, k.m_pPolygon->graph, &under, 1) == 0) continue;
            int32_t edge;
            const NavVec3 projected = kit->ProjectOntoPolygon(under, candidate, &edge);
            if (edge != -1 && under->neighbours[edge] == nullptr) continue;
            if (!kit->CorridorTest(corners[i - 1].m_pPolygon, corners[i - 1].m_vPosition, under, projected, filter, nullptr))
                continue;
            if (!kit->CorridorTest(under, projected, corners[i + 1].m_pPolygon, corners[i + 1].m_vPosition, filter, nullptr))
                continue;
            k.m_vPosition = projected;
            k.m_pPolygon = under;
            break;
        }
    }
    PathfinderDropRedundantCorners(corners);
}

void PathfinderDropRedundantCorners(TArray<SPFPathCorner>& corners) {
    NavSystem* kit = PathfinderKit();
    NavLockScope lock(kit);
    for (uint32_t i = 1; i < corners.Size();) {
        if (Distance2DSq(corners[i].m_vPosition, corners[i - 1].m_vPosition) < 1e-4f) {
            // Keep the path's end: drop the corner before it instead (never the first).
            if (i + 1 == corners.Size() && i > 1) corners.EraseAt(&corners[i - 1]);
            else if (i + 1 < corners.Size()) corners.EraseAt(&corners[i]);
            else break;
        } else {
            ++i;
        }
    }
    std::vector<NavPolygon*> crossed;
    uint32_t k = 0;
    while (k + 2 < corners.Size()) {
        const SPFPathCorner& a = corners[k];
        const SPFPathCorner& c = corners[k + 2];
        bool removable = kit->CorridorTest(a.m_pPolygon, a.m_vPosition, c.m_pPolygon, c.m_vPosition,
                                           platform::NavDefaultFilter(), &crossed);
        for (NavPolygon* x : crossed) removable = removable && !Costly(*x);
        if (removable) {
            const NavVec3 b = corners[k + 1].m_vPosition;
            const float u = Distance(b, a.m_vPosition), v = Distance(c.m_vPosition, a.m_vPosition);
            const NavVec3 along = v > 0.0f ? Lerp(a.m_vPosition, c.m_vPosition, u / v) : a.m_vPosition;
            if (u < 1e-5f || v < 1e-5f || DistanceSq(b, along) < 0.0625f) {
                corners.EraseAt(&corners[k + 1]);
                continue;
            }
        }
        ++k;
    }
}

void PathfinderRefineKitPath(const platform::NavPath& path, TArray<SPFLocation>& outPoints,
                             TArray<ZPFPolygonHandle>& outCorridor) {
    NavSystem* kit = PathfinderKit();
    NavLockScope lock(kit);
    outPoints.Reserve(uint32_t(path.segments.size()));
    outCorridor.Reserve(uint32_t(path.segments.size()));
    TArray<SPFPathCorner> corners;
    PathfinderStraightenKitPath(path, corners);
    if (corners.IsEmpty()) return;
    const platform::NavMeshSpace& space = *corners[0].m_pPolygon->graph->space;
    auto emit = [&](const NavVec3& local, NavPolygon* polygon) {
        outPoints.PushBack(MakeLocation(space.ToWorld(local), polygon));
        outPoints.Back().m_bOnMesh = true;
    };
    auto addToCorridor = [&](NavPolygon* polygon) {
        if (outCorridor.IsEmpty() || outCorridor.Back().GetPolygon() != polygon)
            outCorridor.PushBack(ZPFPolygonHandle::FromPolygon(polygon));
    };
    emit(corners[0].m_vPosition, corners[0].m_pPolygon);
    addToCorridor(corners[0].m_pPolygon);
    NavVec3 z = corners[0].m_vPosition; // the last emitted point
    std::vector<NavPolygon*> crossed;
    for (uint32_t ci = 1; ci < corners.Size(); ++ci) {
        const SPFPathCorner& bc = corners[ci - 1];
        const SPFPathCorner& cc = corners[ci];
        if (bc.m_pPolygon == cc.m_pPolygon) {
            addToCorridor(cc.m_pPolygon);
        } else {
            if (!kit->CorridorTest(bc.m_pPolygon, bc.m_vPosition, cc.m_pPolygon, cc.m_vPosition, platform::NavDefaultFilter(),
                                   &crossed))
                crossed = {bc.m_pPolygon, cc.m_pPolygon};
            const NavVec3 b = bc.m_vPosition, c = cc.m_vPosition;
            const bool alongY = (c.x - b.x) < (c.y - b.y);
            auto horizontal = [&](const NavVec3& from, const NavVec3& to) {
                return std::fabs(alongY ? to.y - from.y : to.x - from.x);
            };
            NavVec3 entry, exit;
            PathfinderClipSegmentToPolygon(*crossed[0], b, c, entry, exit);
            float h = horizontal(z, exit);
            float hi = std::atan2(exit.z - z.z + 0.3f, h), lo = std::atan2(exit.z - z.z - 0.3f, h);
            for (size_t k = 1; k < crossed.size(); ++k) {
                NavPolygon* p = crossed[k];
                addToCorridor(p);
                PathfinderClipSegmentToPolygon(*p, b, c, entry, exit);
                if (Distance2DSq(z, entry) <= 0.09f) continue;
                h = horizontal(z, exit);
                hi = std::min(hi, std::atan2(exit.z - z.z + 0.3f, h));
                lo = std::max(lo, std::atan2(exit.z - z.z - 0.3f, h));
                if (hi < lo) {
                    emit(entry, p);
                    z = entry;
                    h = horizontal(z, exit);
                    hi = std::atan2(exit.z - z.z + 0.3f, h);
                    lo = std::atan2(exit.z - z.z - 0.3f, h);
                }
            }
        }
        if (DistanceSq(cc.m_vPosition, z) > 0.0001f) {
            emit(cc.m_vPosition, cc.m_pPolygon);
            z = cc.m_vPosition;
        }
    }
}
