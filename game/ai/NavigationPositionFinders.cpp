#include "game/ai/NavigationPositionFinders.h"

#include <cmath>

#include "game/ai/NavigationRayQuery.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/PathfinderPaths.h"
#include "runtime/pathfinder/ZPFPath.h"
#include "runtime/pathfinder/ZPFPathRequest.h"
#include "runtime/pathfinder/ZPathfinder.h"
#include "runtime/reasoninggrid/ReasoningGridQueries.h"
#include "runtime/render/ZRoomManager.h"

namespace {

constexpr float kQuarterPi = 0.78539819f;

SVector3 V3(const float4& p) { return SVector3{p.x, p.y, p.z}; }

float4 Up(const float4& p, float metres) { return float4(p.x, p.y, p.z + metres, 1.0f); }

float DistanceSquared(const float4& a, const float4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// (x, y) turned by the angle about the vertical axis.
void Rotate(float x, float y, float angle, float& outX, float& outY) {
    const float c = std::cos(angle), s = std::sin(angle);
    outX = x * c - y * s;
    outY = x * s + y * c;
}

// The horizontal direction from b to a, normalised; (1, 0) when they coincide in x and y.
void HorizontalDirection(const float4& a, const float4& b, float& x, float& y) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) {
        x = 1.0f;
        y = 0.0f;
        return;
    }
    x = dx / length;
    y = dy / length;
}

void Invalidate(SPFLocation& location) {
    PathfinderHandle::Release(location.m_Handle);
    location.m_bOnMesh = false;
}

bool Counts(const ZGridNodeRef& node, bool ignoreBlocked) {
    return !node.IsEmpty() && (ignoreBlocked || !GridIsNodeBlocked(node));
}

// The waypoint nearest to the position, among those in the rooms when there are any.
ZGridNodeRef NearestInRooms(const float4& position, const TArray<uint16_t>& rooms) {
    return rooms.IsEmpty() ? GridFindNearestWaypoint(position) : GridFindNearestWaypointInRooms(position, rooms);
}

bool ProjectAt(const float4& target, const float4& position, SPFLocation& location, float& outDistance, float4& outHeight) {
    PathfinderProjectLocation(V3(target), location, 2.0f);
    outDistance = 0.0f;
    if (!PathfinderLocationIsValid(location)) return false;
    outHeight = float4::Splat(position.z - location.z);
    return true;
}

} // namespace

bool FindReachableLocationNear(const float4& p, float distance, bool ignoreBlocked, SPFLocation& location,
                               float& outDistance, float4& outHeight) {
    TArray<uint16_t> rooms;
    if (const ZRoomManager* manager = GetRoomManager(); manager != nullptr) manager->CollectRoomsAt(p, rooms);
    PathfinderProjectLocation(V3(p), location, 2.0f);
    bool valid = PathfinderLocationIsValid(location);
    if (valid) {
        const float ox = location.x - p.x, oy = location.y - p.y;
        const float length = std::sqrt(ox * ox + oy * oy);
        if (length > 0.01f) {
            outDistance = 0.0f;
            const float4 towards(p.x + ox / length * distance, p.y + oy / length * distance, p.z, 1.0f);
            PathfinderMoveLocationTowards(location, V3(towards));
            PathfinderProjectLocation(location.GetPosition(), location, 2.0f);
            valid = PathfinderLocationIsValid(location);
        } else {
            outDistance = distance;
        }
    }
    const ZRoomManager* roomManager = GetRoomManager();
    float4 target;
    if (valid) {
        const float4 at = location.GetPosition4();
        if (roomManager == nullptr || roomManager->IsInRoomSet(at, rooms)) {
            if (!Counts(NearestInRooms(at, rooms), ignoreBlocked)) return false;
            outHeight = float4::Splat(p.z - location.z);
            return true;
        }
        // In other rooms than the position: the waypoint the location reaches, or the one nearest
        // to the position when that is nearer.
        const ZGridNodeRef reached = GridFindNearestReachableWaypoint(location);
        const ZGridNodeRef nearest = GridFindNearestWaypoint(p);
        const bool a = Counts(reached, ignoreBlocked), b = Counts(nearest, ignoreBlocked);
        if (!a && !b) return false;
        if (!a || (b && DistanceSquared(nearest.m_pNode->vPos, p) < DistanceSquared(reached.m_pNode->vPos, p))) {
            target = nearest.m_pNode->vPos;
        } else {
            outHeight = float4::Splat(p.z - location.z);
            return true;
        }
    } else {
        const ZGridNodeRef nearest = NearestInRooms(p, rooms);
        if (!Counts(nearest, ignoreBlocked)) return false;
        target = nearest.m_pNode->vPos;
    }
    return ProjectAt(target, p, location, outDistance, outHeight);
}

int32_t FindLocationNearTarget(const float4& origin, const float4& target, bool checkSight, SPFLocation& out) {
    if (PathfinderFindLocationInHeightRange(target, out, 0.3f, 2.5f, 0.4f)) return FIND_LOCATION_AT_TARGET;
    if (FindLocationOnRing(origin, target, checkSight, out)) return FIND_LOCATION_ON_RING;
    if (FindLocationTowards(origin, target, out)) return FIND_LOCATION_TOWARDS;
    return FIND_LOCATION_NOT_FOUND;
}

bool FindLocationAround(const float4& origin, const float4& target, float distance, float directionX, float directionY,
                        bool checkSight, SPFLocation& out) {
    if (distance < 0.000244140625f || (origin.x == target.x && origin.y == target.y)) {
        const int32_t found = FindLocationNearTarget(origin, target, checkSight, out);
        return found == FIND_LOCATION_AT_TARGET || found == FIND_LOCATION_ON_RING;
    }
    float tx, ty;
    if (directionX != 0.0f || directionY != 0.0f) {
        HorizontalDirection(float4(directionX, directionY, 0, 0), float4::Zero(), tx, ty);
    } else {
        HorizontalDirection(origin, target, tx, ty);
    }
    const uint32_t layer = NavigationQueryLayer();
    for (int32_t k = 0; k < 8; ++k) {
        // 0, -45, +45, -90, +90, -135, +135, -180 degrees.
        const float angle = float((k + 1) >> 1) * kQuarterPi * ((k & 1) != 0 ? -1.0f : 1.0f);
        float rx, ry;
        Rotate(tx, ty, angle, rx, ry);
        const float4 candidate(target.x + distance * rx, target.y + distance * ry, target.z, 1.0f);
        if (NavigationRayHits(Up(target, 0.3f), Up(candidate, 0.3f), layer)) continue;
        if (PathfinderFindLocationInRange(candidate, out, 2.0f, 0.3f)) return true;
    }
    return false;
}

bool FindLocationOnRing(const float4& origin, const float4& target, bool checkSight, SPFLocation& out) {
    float ux, uy;
    HorizontalDirection(origin, target, ux, uy);
    const uint32_t layer = NavigationQueryLayer();
    SPFLocation kept;
    bool haveKept = false;
    float best = 1e38f;
    for (int32_t i = 0; i < 8; ++i) {
        float rx, ry;
        Rotate(ux, uy, float(i) * kQuarterPi, rx, ry);
        const float4 candidate(target.x + rx, target.y + ry, target.z, 1.0f);
        SPFLocation found;
        if (!PathfinderFindLocationInRange(candidate, found, 2.0f, 0.3f)) continue;
        if (checkSight && NavigationRayHits(Up(target, 0.1f), Up(candidate, 0.1f), layer)) continue;
        const float d = DistanceSquared(found.GetPosition4(), target);
        if (!(d < best)) continue; // the candidate's handle goes with it
        best = d;
        kept = found;
        haveKept = true;
    }
    if (!haveKept || !kept.m_Handle.IsValid()) {
        Invalidate(out);
        return false;
    }
    float4 a, b;
    if (!PathfinderFindNearestBoundaryEdge(kept, a, b)) {
        out = kept;
        return true;
    }
    // The point of the edge nearest to the kept location.
    const float4 k = kept.GetPosition4();
    const float4 ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float t = lengthSquared > 0.0f ? ((k.x - a.x) * ab.x + (k.y - a.y) * ab.y + (k.z - a.z) * ab.z) / lengthSquared : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float4 q(a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t, 1.0f);
    SPFLocation onEdge;
    if (PathfinderFindLocationInRange(q, onEdge, 0.1f, 0.1f) && DistanceSquared(onEdge.GetPosition4(), target) < best) {
        out = onEdge;
    } else {
        out = kept;
    }
    return true;
}

bool FindLocationTowards(const float4& origin, const float4& target, SPFLocation& out) {
    if (DistanceSquared(target, origin) <= 9.0f) {
        Invalidate(out);
        return false;
    }
    float cx = target.x - origin.x, cy = target.y - origin.y, cz = target.z - origin.z;
    cz = cz < -2.1f ? -2.1f : (cz > 2.1f ? 2.1f : cz);
    const float length = std::sqrt(cx * cx + cy * cy + cz * cz);
    const float4 candidate(origin.x + 3.0f * cx / length, origin.y + 3.0f * cy / length, origin.z + 3.0f * cz / length,
                           1.0f);
    if (NavigationRayHits(Up(origin, 1.8f), Up(candidate, 0.1f), 0)) {
        Invalidate(out);
        return false;
    }
    if (PathfinderFindLocationInRange(candidate, out, 0.5f, 0.4f)) return true;
    Invalidate(out);
    return false;
}

// ---- path legs -----------------------------------------------------------------------------------------

void ZPFPathLegSet::AddLeg(SPFLocation from, SPFLocation to) {
    ZPFPathRequest* request =
        PathfinderRequestPath(GetPathfinder(), from, to, m_nBlockingMask, m_pPathModifier == nullptr, m_pPathModifier);
    m_aRequests.PushBack(request); // the request's first reference moves into the list
    m_bAllDone = false;
    PathfinderHandle::Release(from.m_Handle);
    PathfinderHandle::Release(to.m_Handle);
}

bool ZPFPathLegSet::AreAllDone() {
    if (m_bAllDone) return true;
    for (ZPFPathRequest* request : m_aRequests) {
        if (request != nullptr && !request->IsDone()) return false;
    }
    m_bAllDone = true;
    return true;
}

void ZPFPathLegSet::JoinPaths(ZPFPath*& path, int32_t& legCount) {
    for (ZPFPathRequest* request : m_aRequests) {
        ZPFPath* leg = request != nullptr ? request->GetResult() : nullptr;
        if (leg == nullptr || leg->m_aPoints.IsEmpty()) return;
        leg->AddRef();
        if (path == nullptr) {
            path = leg;
        } else {
            path->Append(leg); // takes the reference just added
        }
        ++legCount;
    }
}

void ZPFPathLegSet::Reset() {
    m_bAllDone = false;
    for (ZPFPathRequest* request : m_aRequests) {
        if (request != nullptr) request->Release();
    }
    m_aRequests.Reset();
}
