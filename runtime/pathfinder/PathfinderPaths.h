#pragma once
// Path queries: searches at once or by request, path lengths, reachability, the best reachable
// goal among candidates, and the straight-line queries much of the AI asks. Found paths are
// counted ZPFPath records that the pathfinder tracks and invalidates when the navmesh under
// them changes.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/pathfinder/SPFLocation.h"
#include "runtime/pathfinder/ZPFPath.h"
#include "runtime/pathfinder/ZPFPathRequest.h"

class ZPathfinder;
class IPathModifier;

// The detailed result of PathfinderQueryPath: where the walk ended and the edge it stopped at
// (-1 when it reached the target).
struct SPFWalkResult {
    SPFLocation m_EndLocation;
    int32_t m_nEdge = -1;
};

// A path at once (counted for the caller) or null.
ZPFPath* PathfinderFindPath(ZPathfinder* pathfinder, SPFLocation& start, SPFLocation& goal, float costLimit, bool refine);
// A request (count 1 for the caller, never null; null only when memory runs out) that the next
// frame job finishes.
ZPFPathRequest* PathfinderRequestPath(ZPathfinder* pathfinder, SPFLocation& start, SPFLocation& goal, uint32_t blockingMask,
                                      bool refine, IPathModifier* modifier);
float PathfinderGetPathLength(ZPathfinder* pathfinder, const SVector3& a, const SVector3& b, float costLimit);
bool PathfinderAreLocationsConnected(SPFLocation& a, SPFLocation& b);
SPFLocation PathfinderFindBestReachableLocation(SPFLocation& start, const SVector3& target, float radius, float searchLimit);
ZPFPath* PathfinderCreatePathFromPoints(const TArray<float4>& points);
// Walks straight from the start towards the target; the end location may be the start itself.
bool PathfinderQueryPath(SPFLocation& outEnd, SPFLocation& start, const SVector3& target, SPFWalkResult* result,
                         uint16_t allowedAreas);
bool PathfinderIsDirectlyReachable(SPFLocation& location, SPFLocation& target);
bool PathfinderIsStraightLineClear(SPFLocation& location, const SVector3& target);
bool PathfinderMoveLocationTowards(SPFLocation& location, const SVector3& target);
// Consumes one reference of the path.
bool PathfinderIsPathBlocked(ZPFPath* path, SPFLocation& location, uint32_t blockingMask);

// Deletes a request at its last release: releases its result path and the handles of its start
// and goal, and frees it through the allocator that owns it; null is ignored.
void DeletePathRequest(ZPFPathRequest* request);
