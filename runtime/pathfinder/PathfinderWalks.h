#pragma once
// Navmesh walks and path refinement: straight-line walks over the polygons (does a straight
// line from a point on the navmesh reach a target without leaving the walkable area or crossing
// a blocked polygon, and where does it stop) and the refinement of a kit path into points NPCs
// can follow. All of it runs under the kit lock in the local frame of the start polygon's mesh
// space.
#include <cstdint>

#include "platform/nav/NavSystem.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SVector.h"
#include "runtime/pathfinder/SPFLocation.h"
#include "runtime/pathfinder/SPFQueryFilter.h"

// The open polygons of a walk: a ring of 32. Pushing a 33rd open polygon is an overflow: the
// walk then ends as failed (instead of overwriting an open polygon).
struct SPFWalkRing {
    static constexpr uint32_t kSize = 32;
    platform::NavPolygon* m_aPolygons[kSize];
    uint32_t m_nRead = 0;
    uint32_t m_nWrite = 0;
    bool m_bOverflow = false;

    bool IsEmpty() const { return m_nRead == m_nWrite; }
    bool Push(platform::NavPolygon* polygon) {
        if (m_nWrite - m_nRead >= kSize) {
            m_bOverflow = true;
            return false;
        }
        m_aPolygons[m_nWrite++ % kSize] = polygon;
        return true;
    }
    platform::NavPolygon* Pop() { return m_aPolygons[m_nRead++ % kSize]; }
};

// The walk line: the points X with n . X = c in x and y.
struct SPFWalkLine {
    float nx, ny, c;
};

// A corner of a straightened kit path (local frame).
struct SPFPathCorner {
    platform::NavVec3 m_vPosition;
    platform::NavVec3 m_vSlide; // x, y, 0
    platform::NavPolygon* m_pPolygon;
    float m_fTurn;
};

// Walks from the start (world, on the handle's polygon) towards the end. Out: where it ended,
// a new handle to the polygon there and, when the end was not reached, the edge it stopped at
// (left as the caller set it when reached). Returns whether the end was reached.
bool PathfinderWalkStraight(const SVector3& start, const ZPFPolygonHandle& startHandle, const SVector3& end,
                            const SPFQueryFilter& filter, SVector3& outEnd, ZPFPolygonHandle& outHandle, int32_t& outEdge);
// The walk itself, local frame, under the kit lock.
bool PathfinderWalkToPoint(const platform::NavVec3& start, platform::NavPolygon* startPolygon, const platform::NavVec3& end,
                           const platform::NavQueryFilter& filter, platform::NavVec3& outPoint,
                           platform::NavPolygon*& outPolygon, int32_t& outEdge);
// One polygon of a walk: pushes the passable neighbours the line enters within reach and
// returns the edge the line leaves through (its exit point and whether it is a wall), or -1.
int32_t PathfinderWalkPolygonEdges(platform::NavPolygon* polygon, const platform::NavVec3& start, const SPFWalkLine& line,
                                   uint16_t stamp, const platform::NavQueryFilter& filter, SPFWalkRing& ring,
                                   platform::NavVec3& outPoint, bool& outHit, float walkLength2DSq);
// Whether the segment from the start (world, on the handle's polygon) to the end enters a polygon
// under an obstacle that the filter matches, or runs into a wall.
bool PathfinderIsSegmentBlocked(const SVector3& start, const ZPFPolygonHandle& startHandle, const SVector3& end,
                                const SPFQueryFilter& filter);
// Where the segment a-b enters and leaves the polygon (local frame).
void PathfinderClipSegmentToPolygon(const platform::NavPolygon& polygon, const platform::NavVec3& a,
                                    const platform::NavVec3& b, platform::NavVec3& outEntry, platform::NavVec3& outExit);
platform::NavVec3 ClosestPointOnSegment2D(const platform::NavVec3& a, const platform::NavVec3& b, const platform::NavVec3& p);

// Refinement of a kit path into points (world, with handles) and the corridor of polygons.
void PathfinderRefineKitPath(const platform::NavPath& path, TArray<SPFLocation>& outPoints,
                             TArray<ZPFPolygonHandle>& outCorridor);
void PathfinderStraightenKitPath(const platform::NavPath& path, TArray<SPFPathCorner>& outCorners);
void PathfinderDropRedundantCorners(TArray<SPFPathCorner>& corners);

// The walk tolerance: 1e-5 times the kit's first start parameter.
float PathfinderWalkTolerance();
