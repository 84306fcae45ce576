#pragma once
// Locations on the navmesh: projection of free positions, nearest-location and in-range
// searches, vertical projection and small queries on a location's polygon. Every function may
// run on any thread; each access to navmesh data holds the navigation kit's lock.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/pathfinder/SPFLocation.h"

struct SPFClearanceResult {
    bool m_bOnMesh = false;
    bool m_bClear = false;
    float4 m_vPositionOnPolygon = float4::Zero();
    float4 m_vNearestBoundaryPoint = float4::Zero(); // the position on the polygon when clear
};

// The edge a closest point was clamped to.
struct SPFEdgeResult {
    bool m_bClampedToEdge = false;
    int32_t m_nEdge = -1;
};

// Projects the position onto the navmesh within radius (the location's valid handle is tried
// as a hint first) and stores the result in the location. Returns whether its handle is valid.
bool PathfinderProjectLocation(const SVector3& position, SPFLocation& location, float radius);
// The nearest navmesh point within the radius; an invalid hint searches the whole world space.
SPFLocation PathfinderFindNearestLocation(const SVector3& position, float radius, const ZPFPolygonHandle& hint);
bool PathfinderFindLocationInRange(const float4& position, SPFLocation& out, float verticalTolerance,
                                   float horizontalRadius);
bool PathfinderFindLocationInHeightRange(const float4& position, SPFLocation& out, float up, float down,
                                         float horizontalRadius);
// Appends one location per candidate polygon (at most 10) within the radius.
void PathfinderCollectLocations(const SVector3& position, float radius, TArray<SPFLocation>& out);
// The closest point of the handle's polygon to the position; a gone polygon gives the origin and
// leaves the edge result alone.
SVector3 PathfinderClosestPointOnPolygon(const ZPFPolygonHandle& handle, const SVector3& position,
                                         SPFEdgeResult* edge = nullptr);
SPFLocation PathfinderProjectVertically(const SVector3& position, float verticalRange);
uint32_t PathfinderGetAreaFlagsInRadius(SPFLocation& location, float radius);
// (n.x, n.y, n.z, -(n . V0)) of the polygon's unit normal n and its vertex 0 (world).
float4 PathfinderGetPolygonPlane(const ZPFPolygonHandle& handle);
bool PathfinderFindNearestBoundaryEdge(SPFLocation& location, float4& edgeStart, float4& edgeEnd);
SPFClearanceResult PathfinderTestClearance(const SPFLocation& location, float radius);

// Helpers shared with the walks, for callers that hold the kit lock.
namespace pathfinder_detail {
// The polygon's unit normal in its local frame (zero when degenerate).
platform::NavVec3 PolygonNormal(const platform::NavPolygon& polygon);
// The closest point rule of PathfinderClosestPointOnPolygon on a local point.
platform::NavVec3 ClosestPointLocal(const platform::NavPolygon& polygon, const platform::NavVec3& local, int32_t* edge);
inline platform::NavVec3 ToNav(const SVector3& v) { return {v.x, v.y, v.z}; }
inline platform::NavVec3 ToNav(const float4& v) { return {v.x, v.y, v.z}; }
inline SVector3 ToVector3(const platform::NavVec3& v) { return {v.x, v.y, v.z}; }
// A location {point, handle to the polygon, flag = handle valid}.
SPFLocation MakeLocation(const platform::NavVec3& world, platform::NavPolygon* polygon);
} // namespace pathfinder_detail
