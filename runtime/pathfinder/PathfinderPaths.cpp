#include "runtime/pathfinder/PathfinderPaths.h"

#include <cmath>

#include "platform/nav/NavMath.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/pathfinder/IPathModifier.h"
#include "runtime/pathfinder/PathfinderLocations.h"
#include "runtime/pathfinder/PathfinderWalks.h"
#include "runtime/pathfinder/SPFQueryFilter.h"
#include "runtime/pathfinder/ZPathfinder.h"

using platform::NavLockScope;
using platform::NavPolygon;
using platform::NavSystem;
using platform::NavVec3;
using platform::ScopedLock;
using namespace pathfinder_detail;

namespace {

constexpr uint32_t kAllowedAreasOfSearches = 0xEFFFFFFF;
constexpr platform::NavPathOptions kSearchOptions{1, 0, 0};

// At least one segment, and every navmesh segment's polygon still there.
bool Usable(NavSystem* kit, const platform::NavPath* path) {
    if (path == nullptr || path->segments.empty()) return false;
    NavLockScope lock(kit);
    for (const platform::NavPathSegment& s : path->segments) {
        if (s.kind == platform::kNavSegmentNavmesh && kit->GetPolygon(s.polygon) == nullptr) return false;
    }
    return true;
}

} // namespace

void ZPFPathRequest::Release() {
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) DeletePathRequest(this);
}

// ---- connectivity and searches -------------------------------------------------------------------

bool PathfinderAreLocationsConnected(SPFLocation& a, SPFLocation& b) {
    if (!PathfinderLocationIsValid(a) || !PathfinderLocationIsValid(b)) return false;
    NavSystem* kit = PathfinderKit();
    NavLockScope lock(kit);
    NavPolygon* pa = a.m_Handle.GetPolygon();
    NavPolygon* pb = b.m_Handle.GetPolygon();
    if (pa == nullptr || pb == nullptr || pa->graph->space != pb->graph->space) return false;
    if (pa->graph != pb->graph) return false;
    if (pa->component == pb->component) return true;
    return kit->ComponentsLinked(pa->graph, pa->component, pb->component, platform::NavDefaultFilter());
}

ZPFPath* PathfinderFindPath(ZPathfinder* pathfinder, SPFLocation& start, SPFLocation& goal, float costLimit, bool refine) {
    if (pathfinder != nullptr) pathfinder->ReleaseUnusedPaths();
    if (pathfinder == nullptr || !PathfinderAreLocationsConnected(start, goal)) return nullptr;
    const SPFQueryFilter filter =
        SPFQueryFilter::Make(0, 0xFFFFFFFF, kAllowedAreasOfSearches, costLimit > 0.0f, costLimit > 0.0f ? costLimit : 0.0f, 10000.0f);
    NavSystem* kit = PathfinderKit();
    platform::NavPath* kitPath = nullptr;
    {
        NavLockScope lock(kit);
        kitPath = kit->FindPath(start.m_Handle.GetPolygon(), ToNav(start.GetPosition()), goal.m_Handle.GetPolygon(),
                                ToNav(goal.GetPosition()), filter.ToKit(), kSearchOptions);
    }
    ZPFPath* path = pathfinder->CreatePath(kitPath, refine, nullptr);
    kit->Release(kitPath);
    return path;
}

ZPFPathRequest* PathfinderRequestPath(ZPathfinder* pathfinder, SPFLocation& start, SPFLocation& goal, uint32_t blockingMask,
                                      bool refine, IPathModifier* modifier) {
    ZPFPathRequest* request = NewObject<ZPFPathRequest>(start, goal);
    if (request == nullptr) return nullptr;
    if (pathfinder == nullptr || !PathfinderAreLocationsConnected(start, goal)) {
        request->m_bDone.store(true, std::memory_order_release);
        return request;
    }
    const SPFQueryFilter filter = SPFQueryFilter::Make(0, blockingMask, kAllowedAreasOfSearches, false, 0.0f, 10000.0f);
    NavSystem* kit = PathfinderKit();
    platform::NavPathTask* task = kit->CreatePathTask(start.m_Handle.GetRef(), ToNav(start.GetPosition()), goal.m_Handle.GetRef(),
                                                      ToNav(goal.GetPosition()), filter.ToKit(), kSearchOptions);
    if (task == nullptr) {
        request->m_bDone.store(true, std::memory_order_release);
        return request;
    }
    request->AddRef();
    pathfinder->AddPendingRequest({request, task, pathfinder->GetGameTime(), refine, modifier});
    return request;
}

float PathfinderGetPathLength(ZPathfinder* pathfinder, const SVector3& a, const SVector3& b, float costLimit) {
    SPFLocation la, lb;
    PathfinderProjectLocation(a, la, 2.0f);
    PathfinderProjectLocation(b, lb, 2.0f);
    if (!PathfinderLocationIsValid(la) || !PathfinderLocationIsValid(lb)) return -1.0f;
    ZPFPath* path = PathfinderFindPath(pathfinder, la, lb, costLimit, false);
    if (path == nullptr) return -1.0f;
    const float length = path->m_fLength;
    path->Release();
    return length;
}

SPFLocation PathfinderFindBestReachableLocation(SPFLocation& start, const SVector3& target, float radius, float searchLimit) {
    NavSystem* kit = PathfinderKit();
    if (kit == nullptr) return SPFLocation::OffMesh(target);
    NavLockScope lock(kit);
    NavPolygon* from = start.m_Handle.GetPolygon();
    NavPolygon* candidates[4];
    const uint32_t n =
        kit->FindCandidates(ToNav(target), radius, from != nullptr ? from->graph : nullptr, candidates, 4);
    const SPFQueryFilter filter = SPFQueryFilter::Make(0, 0xFFFFFFFF, 0xFFFFFFFF, false, 0.0f, searchLimit);
    float best = 1e38f;
    NavPolygon* chosen = nullptr;
    NavVec3 chosenPoint{};
    for (uint32_t i = 0; i < n && from != nullptr; ++i) {
        const platform::NavMeshSpace& space = *candidates[i]->graph->space;
        const NavVec3 goal = space.ToWorld(ClosestPointLocal(*candidates[i], space.ToLocal(ToNav(target)), nullptr));
        platform::NavPath* path = kit->FindPath(from, ToNav(start.GetPosition()), candidates[i], goal, filter.ToKit(),
                                                platform::NavPathOptions{});
        if (Usable(kit, path)) {
            float length = 0.0f;
            for (const platform::NavPathSegment& s : path->segments) length += platform::navmath::Distance(s.start, s.end);
            if (length < best) {
                best = length;
                chosen = candidates[i];
                chosenPoint = goal;
            }
        }
        kit->Release(path);
    }
    if (chosen == nullptr) return SPFLocation::OffMesh(target);
    return MakeLocation(chosenPoint, chosen);
}

ZPFPath* PathfinderCreatePathFromPoints(const TArray<float4>& points) {
    TArray<SPFLocation> locations;
    for (const float4& p : points) {
        SPFLocation l;
        if (!PathfinderProjectLocation(SVector3{p.x, p.y, p.z}, l, 2.0f)) {
            ZPFPath* empty = NewPathfinderPath(TArray<SPFLocation>(), TArray<ZPFPolygonHandle>());
            if (empty != nullptr) empty->m_fLength = -1.0f;
            return empty;
        }
        locations.PushBack(std::move(l));
    }
    return NewPathfinderPath(std::move(locations), TArray<ZPFPolygonHandle>());
}

// ---- straight-line queries -----------------------------------------------------------------------

bool PathfinderQueryPath(SPFLocation& outEnd, SPFLocation& start, const SVector3& target, SPFWalkResult* result,
                         uint16_t allowedAreas) {
    if (!PathfinderLocationIsValid(start)) return false;
    const SPFQueryFilter filter = SPFQueryFilter::Make(0, 0xFFFFFFFF, uint32_t(allowedAreas), false, 0.0f, 0.0f);
    SVector3 end{};
    ZPFPolygonHandle endHandle;
    int32_t edge = -1;
    const ZPFPolygonHandle startHandle = start.m_Handle;
    const bool reached = PathfinderWalkStraight(start.GetPosition(), startHandle, target, filter, end, endHandle, edge);
    outEnd.SetPosition(end);
    outEnd.m_Handle = std::move(endHandle);
    outEnd.m_bOnMesh = outEnd.m_Handle.IsValid();
    if (result != nullptr) {
        result->m_EndLocation = outEnd;
        result->m_nEdge = reached ? -1 : edge;
    }
    return reached;
}

bool PathfinderIsDirectlyReachable(SPFLocation& location, SPFLocation& target) {
    if (location.m_Handle.RefersToSame(target.m_Handle)) return true;
    SPFLocation end;
    if (!PathfinderQueryPath(end, location, target.GetPosition(), nullptr, 0xFFFF)) return false;
    return end.m_Handle.RefersToSame(target.m_Handle);
}

bool PathfinderIsStraightLineClear(SPFLocation& location, const SVector3& target) {
    SPFLocation end;
    return PathfinderQueryPath(end, location, target, nullptr, 0xFFFF);
}

bool PathfinderMoveLocationTowards(SPFLocation& location, const SVector3& target) {
    if (!PathfinderLocationIsValid(location)) return false;
    {
        NavLockScope lock(PathfinderKit());
        NavPolygon* p = location.m_Handle.GetPolygon();
        if (p == nullptr || p->blockedByFlags) return false;
    }
    return PathfinderQueryPath(location, location, target, nullptr, 0xFFFF);
}

bool PathfinderIsPathBlocked(ZPFPath* path, SPFLocation& location, uint32_t blockingMask) {
    if (path == nullptr) return false;
    if (!PathfinderLocationIsValid(location)) {
        path->Release();
        return false;
    }
    const SPFQueryFilter filter = SPFQueryFilter::Make(0, blockingMask, 0xFFFFFFFF, false, 0.0f, 0.0f);
    SPFLocation current = location;
    const int32_t first = path->FindNextPointIndex(location.GetPosition4());
    for (uint32_t i = uint32_t(first); i < path->m_aPoints.Size(); ++i) {
        if (!current.m_Handle.IsValid()) {
            SPFLocation projected;
            if (!PathfinderProjectLocation(current.GetPosition(), projected, 2.0f)) break;
            current.m_Handle = projected.m_Handle;
        }
        if (PathfinderIsSegmentBlocked(current.GetPosition(), current.m_Handle, path->m_aPoints[i].GetPosition(), filter)) {
            path->Release();
            return true;
        }
        current = path->m_aPoints[i];
    }
    path->Release();
    return false;
}

// ---- the pathfinder's path services --------------------------------------------------------------

ZPFPath* ZPathfinder::CreatePath(platform::NavPath* kitPath, bool refine, IPathModifier* modifier) {
    NavSystem* kit = PathfinderKit();
    if (!Usable(kit, kitPath)) return nullptr;
    TArray<SPFLocation> points;
    TArray<ZPFPolygonHandle> corridor;
    if (refine) {
        PathfinderRefineKitPath(*kitPath, points, corridor);
    } else {
        NavLockScope lock(kit);
        points.Reserve(uint32_t(kitPath->segments.size() + 1));
        const platform::NavPathSegment& first = kitPath->segments.front();
        points.PushBack(MakeLocation(first.start, kit->GetPolygon(first.polygon)));
        for (const platform::NavPathSegment& s : kitPath->segments) points.PushBack(MakeLocation(s.end, kit->GetPolygon(s.polygon)));
    }
    ZPFPath* path = NewPathfinderPath(std::move(points), std::move(corridor));
    if (path == nullptr) return nullptr;
    if (modifier != nullptr) {
        modifier->SetInputPath(path);
        modifier->Modify();
        if (modifier->HasResult()) {
            ZPFPath* modified = modifier->GetResult();
            if (modified != nullptr) {
                modified->AddRef();
                path->Release();
                path = modified;
            }
        }
    }
    {
        ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
        path->AddRef();
        m_aTrackedPaths.PushBack(path);
    }
    return path;
}

void ZPathfinder::AddPendingRequest(SPFPendingPathRequest&& entry) {
    ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
    m_aPendingRequests.PushBack(entry);
}

void ZPathfinder::ProcessPathRequests() {
    ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
    NavSystem* kit = PathfinderKit();
    for (uint32_t i = 0; i < m_aPendingRequests.Size();) {
        SPFPendingPathRequest& entry = m_aPendingRequests[i];
        uint32_t state;
        {
            NavLockScope lock(kit);
            state = entry.m_pTask->state;
        }
        if (state != platform::kNavTaskFinished) {
            ++i;
            continue;
        }
        ZPFPathRequest* request = entry.m_pRequest;
        if (Usable(kit, entry.m_pTask->result)) {
            ZPFPath* path = CreatePath(entry.m_pTask->result, entry.m_bRefine, entry.m_pModifier);
            ZPFPath* previous = request->m_pResult.exchange(path, std::memory_order_acq_rel);
            if (previous != nullptr) previous->Release();
        }
        request->m_nState.store(2, std::memory_order_release);
        request->m_bDone.store(true, std::memory_order_release);
        request->Release();
        kit->Release(entry.m_pTask);
        m_aPendingRequests.EraseAt(&m_aPendingRequests[i]);
    }
}

void ZPathfinder::ReleaseUnusedPaths() {
    ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
    for (uint32_t i = 0; i < m_aTrackedPaths.Size();) {
        ZPFPath* path = m_aTrackedPaths[i];
        if (path->GetRefCount() == 1) {
            m_aTrackedPaths.EraseAt(&m_aTrackedPaths[i]);
            path->Release();
        } else {
            ++i;
        }
    }
}

void ZPathfinder::ValidateTrackedPaths() {
    ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
    for (ZPFPath* path : m_aTrackedPaths) {
        for (uint32_t i = 0; i < path->m_aCorridor.Size(); ++i) {
            const ZPFPolygonHandle& h = path->m_aCorridor[i];
            const float cost = PathfinderPolygonCost(h);
            if (!h.IsValid() || (cost > 1.0f && cost != path->m_aCorridorCosts[i])) {
                path->m_bInvalidated.store(true, std::memory_order_release);
                break;
            }
        }
    }
}

void ZPathfinder::InvalidatePathsThroughPolygons(const TArray<ZPFPolygonHandle>& polygons) {
    ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
    NavLockScope lock(PathfinderKit());
    for (const ZPFPolygonHandle& polygon : polygons) {
        for (ZPFPath* path : m_aTrackedPaths) {
            for (const ZPFPolygonHandle& h : path->m_aCorridor) {
                if (h.RefersToSame(polygon)) {
                    path->m_bInvalidated.store(true, std::memory_order_release);
                    break;
                }
            }
        }
    }
}

uint32_t ZPathfinder::GetTrackedPathCount() {
    ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
    return m_aTrackedPaths.Size();
}

uint32_t ZPathfinder::GetPendingRequestCount() {
    ScopedLock<platform::RecursiveMutex> lists(m_PathListsLock);
    return m_aPendingRequests.Size();
}
