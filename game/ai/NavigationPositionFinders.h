#pragma once
// Navigation position finders: places on the navmesh for an NPC to walk to that lie close to a
// world position, in the same rooms, not behind a wall and not on a blocked waypoint; and the
// path-leg set that requests one path per leg and joins them.
//
// The origin, where there is one, is the asking NPC's position; the target the place it wants to
// be near. A location written as invalid is the empty location (no handle, flag false). Rays go
// through the physics backend's ray query (NavigationRayQuery.h). Main thread (AI update).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/float4.h"
#include "runtime/pathfinder/SPFLocation.h"

class IPathModifier;
class ZPFPath;
class ZPFPathRequest;

// A reachable location near the position: on the navmesh, in the position's rooms and by a free
// waypoint (unless blocked waypoints are ignored). outDistance is 0 when the location was moved,
// else the distance asked for; outHeight the position's height above the location in all lanes.
bool FindReachableLocationNear(const float4& position, float distance, bool ignoreBlocked, SPFLocation& outLocation,
                               float& outDistance, float4& outHeight);

enum EFindLocationResult : int32_t {
    FIND_LOCATION_AT_TARGET = 0,
    FIND_LOCATION_ON_RING = 1,
    FIND_LOCATION_TOWARDS = 2,
    FIND_LOCATION_NOT_FOUND = 3,
};
// At the target (0.3 m up to 2.5 m down, 0.4 m around), else on the ring around it, else 3 m from
// the origin towards it.
int32_t FindLocationNearTarget(const float4& origin, const float4& target, bool checkSight, SPFLocation& out);
// At the distance from the target in the direction given (or the origin's), then turning left and
// right in 45-degree steps, where a ray from the target reaches the candidate.
bool FindLocationAround(const float4& origin, const float4& target, float distance, float directionX, float directionY,
                        bool checkSight, SPFLocation& out);
// The nearest of eight candidates 1 m around the target (those a ray from the target reaches, when
// checking sight), moved to the nearest boundary edge when that brings it nearer.
bool FindLocationOnRing(const float4& origin, const float4& target, bool checkSight, SPFLocation& out);
// 3 m from the origin towards the target (more than 3 m away), where a ray reaches.
bool FindLocationTowards(const float4& origin, const float4& target, SPFLocation& out);

// One path request per leg, joined into one path once all are done. Owned by its user; not shared.
class ZPFPathLegSet {
public:
    ZPFPathLegSet() = default;
    ZPFPathLegSet(const ZPFPathLegSet&) = delete;
    ZPFPathLegSet& operator=(const ZPFPathLegSet&) = delete;
    ~ZPFPathLegSet() { Reset(); }

    // Requests the path of a leg (refined unless the set has a path modifier, which it is given).
    void AddLeg(SPFLocation from, SPFLocation to);
    // Whether every leg's request is done (cached once true).
    bool AreAllDone();
    // Joins the legs' paths in order up to the first leg without one: the first leg's path becomes
    // path (one more reference) and the others are appended to it; legCount counts the legs used.
    void JoinPaths(ZPFPath*& path, int32_t& legCount);
    // Releases every request.
    void Reset();

    uint32_t GetLegCount() const { return m_aRequests.Size(); }

    TArray<ZPFPathRequest*> m_aRequests; // counted
    IPathModifier* m_pPathModifier = nullptr; // not owned
    uint32_t m_nBlockingMask = 0;
    bool m_bAllDone = false;
};
