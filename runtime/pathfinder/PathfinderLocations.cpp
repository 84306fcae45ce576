#include "runtime/pathfinder/PathfinderLocations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/nav/NavMath.h"

using platform::NavLockScope;
using platform::NavPolygon;
using platform::NavSystem;
using platform::NavVec3;
using namespace platform::navmath;
using namespace pathfinder_detail;

namespace pathfinder_detail {

NavVec3 PolygonNormal(const NavPolygon& p) {
    const NavVec3 v0 = p.Vertex(0);
    const NavVec3 n = Cross(Sub(p.Vertex(1), v0), Sub(p.Vertex(p.normalVertex), v0));
    const float len = Length(n);
    constexpr float kTiny = 1.0842022e-19f; // 2^-63
    return len < kTiny ? NavVec3{0, 0, 0} : Scale(n, 1.0f / len);
}

NavVec3 ClosestPointLocal(const NavPolygon& p, const NavVec3& local, int32_t* edge) {
    float best = std::numeric_limits<float>::max();
    NavVec3 point{};
    int32_t bestEdge = -1;
    for (uint32_t i = 0; i < p.vertexCount; ++i) {
        const NavVec3 a = p.Vertex(i), b = p.Vertex((i + 1) % p.vertexCount);
        const float dx = b.x - a.x, dy = b.y - a.y;
        if (dx * (local.y - a.y) - dy * (local.x - a.x) >= 0.0f) continue; // not strictly outside
        const float len2 = dx * dx + dy * dy;
        const float t = len2 > 0.0f ? std::clamp(((local.x - a.x) * dx + (local.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        const NavVec3 q = Lerp(a, b, t);
        const float d2 = Distance2DSq(q, local);
        if (d2 < best) {
            best = d2;
            point = q;
            bestEdge = int32_t(i);
        }
    }
    if (bestEdge < 0) {
        const NavVec3 n = PolygonNormal(p);
        const NavVec3 v0 = p.Vertex(0);
        const float z = n.z != 0.0f ? (Dot(n, v0) - n.x * local.x - n.y * local.y) / n.z : v0.z;
        point = {local.x, local.y, z};
    }
    if (edge != nullptr) *edge = bestEdge;
    return point;
}

SPFLocation MakeLocation(const NavVec3& world, NavPolygon* polygon) {
    SPFLocation l;
    l.x = world.x;
    l.y = world.y;
    l.z = world.z;
    l.m_Handle = ZPFPolygonHandle::FromPolygon(polygon);
    l.m_bOnMesh = l.m_Handle.IsValid();
    return l;
}

} // namespace pathfinder_detail

namespace {

// The closest point of a polygon to a world position (world), with the edge it lies on.
NavVec3 ClosestPointWorld(const NavPolygon& p, const NavVec3& world, int32_t* edge) {
    const platform::NavMeshSpace& space = *p.graph->space;
    return space.ToWorld(ClosestPointLocal(p, space.ToLocal(world), edge));
}

// Locations of the candidate polygons within radius, filtered and chosen by the caller.
template <typename Keep>
bool FindInRange(const float4& position, const NavVec3& centre, float halfHeight, float horizontal, SPFLocation& out,
                 Keep&& keep) {
    NavSystem* kit = PathfinderKit();
    const NavVec3 p = ToNav(position);
    if (kit != nullptr) {
        NavLockScope lock(kit);
        NavPolygon* candidates[10];
        const uint32_t n = kit->FindCandidates(centre, std::max(halfHeight, horizontal), nullptr, candidates, 10);
        float best = 1e38f;
        NavPolygon* chosen = nullptr;
        NavVec3 chosenPoint{};
        for (uint32_t i = 0; i < n; ++i) {
            const NavVec3 q = ClosestPointWorld(*candidates[i], centre, nullptr);
            if (!keep(q)) continue;
            const float d2 = DistanceSq(q, p);
            if (d2 < best) {
                best = d2;
                chosen = candidates[i];
                chosenPoint = q;
            }
        }
        if (chosen != nullptr) {
            out = MakeLocation(chosenPoint, chosen);
            return true;
        }
    }
    out = SPFLocation::OffMesh(ToVector3(p));
    return false;
}

} // namespace

SPFLocation PathfinderFindNearestLocation(const SVector3& position, float radius, const ZPFPolygonHandle& hint) {
    NavSystem* kit = PathfinderKit();
    if (kit == nullptr) return SPFLocation::OffMesh(position);
    NavLockScope lock(kit);
    const NavVec3 p = ToNav(position);
    NavPolygon* hintPolygon = hint.GetPolygon();
    NavPolygon* candidates[10];
    const uint32_t n = kit->FindCandidates(p, radius, hintPolygon != nullptr ? hintPolygon->graph : nullptr, candidates, 10);
    float best = 1e38f;
    NavPolygon* chosen = nullptr;
    NavVec3 chosenPoint{};
    for (uint32_t i = 0; i < n; ++i) {
        int32_t edge;
        const NavVec3 q = ClosestPointWorld(*candidates[i], p, &edge);
        const float d2 = DistanceSq(q, p);
        if (edge == -1 && d2 < 1.0f) {
            chosen = candidates[i];
            chosenPoint = q;
            best = d2;
            break;
        }
        if (d2 < best) {
            best = d2;
            chosen = candidates[i];
            chosenPoint = q;
        }
    }
    if (chosen == nullptr || radius * radius <= best) return SPFLocation::OffMesh(position);
    return MakeLocation(chosenPoint, chosen);
}

bool PathfinderProjectLocation(const SVector3& position, SPFLocation& location, float radius) {
    if (location.m_Handle.IsValid()) location = PathfinderFindNearestLocation(position, radius, location.m_Handle);
    if (!location.m_Handle.IsValid()) location = PathfinderFindNearestLocation(position, radius, g_EmptyPolygonHandle);
    return location.m_Handle.IsValid();
}

bool PathfinderLocationIsValid(SPFLocation& location) {
    if (location.m_Handle.IsValid()) return true;
    if (!location.m_bOnMesh) return false;
    SPFLocation projected;
    PathfinderProjectLocation(location.GetPosition(), projected, 2.0f);
    if (projected.m_Handle.IsValid()) {
        const float dx = projected.x - location.x, dy = projected.y - location.y, dz = projected.z - location.z;
        if (dx * dx + dy * dy + dz * dz < 0.001f) location.m_Handle = projected.m_Handle;
    }
    return location.m_Handle.IsValid();
}

void PathfinderCollectLocations(const SVector3& position, float radius, TArray<SPFLocation>& out) {
    NavSystem* kit = PathfinderKit();
    if (kit == nullptr) return;
    NavLockScope lock(kit);
    const NavVec3 p = ToNav(position);
    NavPolygon* candidates[10];
    const uint32_t n = kit->FindCandidates(p, radius, nullptr, candidates, 10);
    for (uint32_t i = 0; i < n; ++i) out.PushBack(MakeLocation(ClosestPointWorld(*candidates[i], p, nullptr), candidates[i]));
}

bool PathfinderFindLocationInRange(const float4& position, SPFLocation& out, float verticalTolerance,
                                   float horizontalRadius) {
    const NavVec3 p = ToNav(position);
    return FindInRange(position, p, verticalTolerance, horizontalRadius, out, [&](const NavVec3& q) {
        return std::fabs(q.z - p.z) <= verticalTolerance && Distance2DSq(q, p) <= horizontalRadius * horizontalRadius;
    });
}

bool PathfinderFindLocationInHeightRange(const float4& position, SPFLocation& out, float up, float down,
                                         float horizontalRadius) {
    const NavVec3 c{position.x, position.y, position.z + (up - down) / 2.0f};
    const float half = (up + down) / 2.0f;
    return FindInRange(position, c, half, horizontalRadius, out, [&](const NavVec3& q) {
        return std::fabs(q.z - c.z) <= half && Distance2DSq(q, c) <= horizontalRadius * horizontalRadius;
    });
}

SVector3 PathfinderClosestPointOnPolygon(const ZPFPolygonHandle& handle, const SVector3& position, SPFEdgeResult* edge) {
    NavLockScope lock(PathfinderKit());
    NavPolygon* p = handle.GetPolygon();
    if (p == nullptr) return SVector3{0.0f, 0.0f, 0.0f};
    int32_t e;
    const NavVec3 q = ClosestPointWorld(*p, ToNav(position), &e);
    if (edge != nullptr) *edge = {e != -1, e};
    return ToVector3(q);
}

SPFLocation PathfinderProjectVertically(const SVector3& position, float verticalRange) {
    NavSystem* kit = PathfinderKit();
    if (kit == nullptr) return SPFLocation::OffMesh(position);
    NavLockScope lock(kit);
    const NavVec3 p = ToNav(position);
    NavVec3 down{}, up{};
    NavPolygon* downPolygon = nullptr;
    NavPolygon* upPolygon = nullptr;
    const bool hitDown = kit->SegmentQuery(p, {p.x, p.y, p.z - verticalRange}, &down, &downPolygon);
    const bool hitUp = kit->SegmentQuery(p, {p.x, p.y, p.z + verticalRange}, &up, &upPolygon);
    NavVec3 kept = down;
    NavPolygon* keptPolygon = hitDown ? downPolygon : nullptr;
    if (hitUp && (keptPolygon == nullptr || p.z - down.z > up.z - p.z)) {
        kept = up;
        keptPolygon = upPolygon;
    }
    if (keptPolygon == nullptr) return SPFLocation::OffMesh(position);
    return MakeLocation(kept, keptPolygon);
}

uint32_t PathfinderGetAreaFlagsInRadius(SPFLocation& location, float radius) {
    if (!PathfinderLocationIsValid(location)) return 0;
    NavSystem* kit = PathfinderKit();
    NavLockScope lock(kit);
    NavPolygon* hint = location.m_Handle.GetPolygon();
    NavPolygon* candidates[256];
    const uint32_t n = kit->FindCandidates(ToNav(location.GetPosition()), radius, hint != nullptr ? hint->graph : nullptr,
                                           candidates, 256);
    uint32_t flags = 0;
    for (uint32_t i = 0; i < n; ++i) flags |= candidates[i]->areaFlags;
    return flags;
}

float4 PathfinderGetPolygonPlane(const ZPFPolygonHandle& handle) {
    NavLockScope lock(PathfinderKit());
    NavPolygon* p = handle.GetPolygon();
    if (p == nullptr) return float4::Zero();
    const platform::NavMeshSpace& space = *p->graph->space;
    const NavVec3 n = space.DirectionToWorld(PolygonNormal(*p));
    const NavVec3 v = space.ToWorld(p->Vertex(0));
    return float4(n.x, n.y, n.z, -Dot(n, v));
}

bool PathfinderFindNearestBoundaryEdge(SPFLocation& location, float4& edgeStart, float4& edgeEnd) {
    if (!PathfinderLocationIsValid(location)) return false;
    NavLockScope lock(PathfinderKit());
    NavPolygon* p = location.m_Handle.GetPolygon();
    if (p == nullptr) return false;
    edgeStart = float4::Zero();
    edgeEnd = float4::Zero();
    const platform::NavMeshSpace& space = *p->graph->space;
    const NavVec3 x = ToNav(location.GetPosition());
    float best = 1e38f;
    bool found = false;
    for (uint32_t i = 0; i < p->vertexCount; ++i) {
        if (p->Neighbour(i) != nullptr) continue;
        const NavVec3 a = space.ToWorld(p->Vertex(i)), b = space.ToWorld(p->Vertex((i + 1) % p->vertexCount));
        const NavVec3 ab = Sub(b, a);
        const float len2 = Dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(Dot(Sub(x, a), ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d2 = DistanceSq(x, Lerp(a, b, t));
        found = true;
        if (d2 < best) {
            best = d2;
            edgeStart = float4(a.x, a.y, a.z, 1.0f);
            edgeEnd = float4(b.x, b.y, b.z, 1.0f);
        }
    }
    return found;
}

SPFClearanceResult PathfinderTestClearance(const SPFLocation& location, float radius) {
    SPFClearanceResult result;
    result.m_bOnMesh = location.m_bOnMesh;
    result.m_bClear = false;
    if (!result.m_bOnMesh) return result;
    NavSystem* kit = PathfinderKit();
    NavLockScope lock(kit);
    NavPolygon* p = location.m_Handle.GetPolygon();
    if (p == nullptr) return result;
    NavVec3 on{}, boundary{};
    result.m_bClear = kit->ClearanceTest(p, ToNav(location.GetPosition()), radius, platform::NavDefaultFilter(), &on, &boundary);
    result.m_vPositionOnPolygon = float4(on.x, on.y, on.z, 0.0f);
    result.m_vNearestBoundaryPoint = float4(boundary.x, boundary.y, boundary.z, 0.0f);
    return result;
}
