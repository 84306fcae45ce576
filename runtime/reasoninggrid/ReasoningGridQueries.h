#pragma once
// The synchronous questions about the active reasoning grid: the nearest waypoint to a position
// (plain, reachable on the navmesh, filtered, or in a set of rooms), the nearest free neighbour,
// line of sight between waypoints, the waypoints in a radius or a box, blocked waypoints, link
// walks, and the stamping of obstacle boxes into the validity field.
//
// Every position query looks at no more than the nine cells around the position (its own cell,
// then its eight neighbour cells in the fixed order of ReasoningGridData.h; cells with a negative
// column or row are skipped) through the grid manager's cell map, and within a cell at the
// waypoints in ascending index order. Distances are squared over x, y and z unless said
// horizontal. With no active grid every query answers the empty result and collections add
// nothing.
//
// The queries run on the calling thread without locks and may be called from grid job workers;
// GridApplyObstacleBox writes the validity field and runs on the main thread only.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/float4.h"
#include "runtime/reasoninggrid/ReasoningGridData.h"

struct SPFLocation;

// A fixed-size collection: N references and a count that the caller sets to 0 first.
template <uint32_t N>
struct TGridNodeRefList {
    static constexpr uint32_t kCapacity = N;
    ZGridNodeRef m_aNodes[N];
    uint32_t m_nCount = 0;

    bool IsFull() const { return m_nCount >= N; }
};
using SGridNodeRefList64 = TGridNodeRefList<64>;
using SGridNodeRefList128 = TGridNodeRefList<128>;

// A borrowed callable from a waypoint position to bool (called as const): the caller's callable
// must outlive the query that takes it.
class ZGridPositionFilter {
public:
    template <typename F>
    ZGridPositionFilter(const F& callable) // NOLINT: callables convert implicitly
        : m_pCallable(&callable), m_pCall([](const void* c, const float4& p) { return bool((*static_cast<const F*>(c))(p)); }) {}

    bool operator()(const float4& position) const { return m_pCall(m_pCallable, position); }

private:
    const void* m_pCallable;
    bool (*m_pCall)(const void*, const float4&);
};

ZGridNodeRef GridFindNearestWaypoint(const float4& position);
// The nearest waypoint that a straight navmesh walk from the location reaches, ending less than
// 0.3 m above or below the waypoint. An invalid location finds nothing.
ZGridNodeRef GridFindNearestReachableWaypoint(SPFLocation& from);
// Per cell, among the waypoints that pass the filter (at their position, or else 1 m above it),
// the highest one at most 0.3 m above the position; the nearest of those over the nine cells.
ZGridNodeRef GridFindNearestWaypointFiltered(const float4& position, ZGridPositionFilter filter);
// As the filtered query, where a waypoint passes when the rooms containing it are exactly the set.
ZGridNodeRef GridFindNearestWaypointInRooms(const float4& position, const TArray<uint16_t>& rooms);
// The nearest neighbour of the waypoint that is not blocked; empty without one.
ZGridNodeRef GridFindNearestFreeNeighbour(const ZGridNodeRef& node, const float4& position);
// Whether the viewer sees the target's cell in the target's layer and the plane (0 or 1); read
// from the viewer's visibility block only. Targets further than the visibility range in columns
// or rows, in layers the block does not list, or indices outside the grid are not seen.
bool GridHasLineOfSight(const SReasoningGrid& grid, uint32_t viewer, uint32_t target, uint8_t plane);
// The waypoints within the radius horizontally and between 0.5 m above and 3 m below the
// position (up to 64).
void GridCollectWaypointsInRadius(const float4& position, float radius, SGridNodeRefList64& out);
// The waypoints of the cells the box covers whose height lies within the box (up to 64).
void GridCollectWaypointsInBox(const float4& a, const float4& b, SGridNodeRefList64& out);
// As the box collection from min to max (no swapping), without a limit, skipping waypoints already
// in out and those the filter refuses.
void GridCollectWaypointsInBoxFiltered(const float4& min, const float4& max, ZGridPositionFilter filter,
                                       TArray<ZGridNodeRef>& out);
// Whether the validity field marks the waypoint (the field's initial value for an empty
// reference); false without a validity field.
bool GridIsNodeBlocked(const ZGridNodeRef& node);
// Whether b is one of a's links.
bool GridIsNeighbour(const ZGridNodeRef& a, const ZGridNodeRef& b);

// Walks the links of a waypoint of the active grid, skipping empty ones.
struct GridNeighbourIterator {
    explicit GridNeighbourIterator(const ZGridNodeRef& node) : m_pWaypoint(node.m_pNode) {}

    // Moves to the next link: true with m_Current set; false after the last one.
    bool Next();

    const SGWaypoint* m_pWaypoint; // its eight links are read
    ZGridNodeRef m_Current;
    int32_t m_nPosition = 0;
};

// Stamps an obstacle box into the validity field: the waypoints inside the box (rows X, Y, Z of
// the transform are its axes, row 3 its centre; half extents e) among the first 64 of its
// world-aligned bounds gain 1 (add) or lose 1 in 8-bit arithmetic. The indices changed are
// appended to stamped when given. Nothing without a validity field.
void GridApplyObstacleBox(const SMatrix& transform, const float4& halfExtents, bool add,
                          TArray<uint16_t>* stamped = nullptr);
