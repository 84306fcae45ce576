#pragma once
// ZPathfinder: the engine's single pathfinder. It starts and stops the navigation kit, holds the
// navmeshes the level installs, runs the kit once a frame on a job-queue worker between two
// frame updates (priorities 108 and 502), owns the obstacle manager, finishes asynchronous path
// requests, keeps the live (tracked) paths so that they can be invalidated when the navmesh
// changes, and raises the navmesh-changed event: 0 the set of navmeshes changed, 1 obstacles
// changed the navmesh, 2 area costs changed (raised by the area-cost caller).
//
// The pending-request and tracked-path lists are guarded by a lock of their own, taken before
// the kit lock where both are needed, so that searches on other threads and the frame job may
// touch them at any time.
#include <atomic>
#include <cstdint>

#include "platform/nav/NavSystem.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/pathfinder/IPFObstacleManager.h"
#include "runtime/pathfinder/ZPFPath.h"

class IPathModifier;
class ZPFPathRequest;

struct SPFPendingPathRequest {
    ZPFPathRequest* m_pRequest = nullptr;     // counted
    platform::NavPathTask* m_pTask = nullptr; // counted
    int64_t m_nSubmitTime = 0;                // game time in ticks
    bool m_bRefine = false;
    IPathModifier* m_pModifier = nullptr;     // not owned
};

struct SPFNavmeshEntry {
    const void* m_pOwner = nullptr;
    const void* m_pData = nullptr;
    uint64_t m_nSize = 0;
    void* m_pCopy = nullptr;                  // the pathfinder's copy, handed to the kit
    platform::NavMeshSpace* m_pSpace = nullptr;
};

using ZPFNavmeshChangedEvent = ZEvent<void(uint32_t)>;

class ZPathfinder : public IComponentInterface {
public:
    ZPathfinder();
    ~ZPathfinder() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZPathfinder>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID type) override;

    void AddNavmesh(const void* owner, const void* data, uint64_t size);
    void AddNavmeshTransformed(const void* owner, const void* data, uint64_t size, const SMatrix& transform);
    bool RemoveNavmesh(const void* owner);
    void RemoveAllNavmeshes();

    // Frame updates at priorities 108 and 502 (update mode 2) of the game loop manager's frame
    // update registry; the event's first field is the frame's time step in game-time ticks.
    static constexpr int32_t kFrameUpdateStartPriority = 108;
    static constexpr int32_t kFrameUpdateEndPriority = 502;
    void OnFrameUpdateStart(const SGameUpdateEvent& update);
    void OnFrameUpdateEnd(const SGameUpdateEvent& update);
    // The body of the frame job (on a worker).
    void RunFrameJob(float seconds);

    void SetObstaclePenalty(const ZPFObstacleHandle& obstacle, float penalty);
    void GetObstacleTransform(const ZPFObstacleHandle& obstacle, SMatrix& outTransform, float4& outSize);

    // Path services (see PathfinderPaths.h).
    ZPFPath* CreatePath(platform::NavPath* kitPath, bool refine, IPathModifier* modifier);
    void ProcessPathRequests();
    void ReleaseUnusedPaths();
    void ValidateTrackedPaths();
    void InvalidatePathsThroughPolygons(const TArray<ZPFPolygonHandle>& polygons);
    void AddPendingRequest(SPFPendingPathRequest&& entry);

    ZPFNavmeshChangedEvent& GetNavmeshChangedEvent() { return m_NavmeshChangedEvent; }
    IPFObstacleManager* GetObstacleManager() { return m_pObstacleManager; }
    int32_t GetNavmeshCount() const { return m_nNavmeshCount.load(std::memory_order_acquire); }
    bool HasNavmesh() const { return m_bHasNavmesh; }
    bool AreObstaclesEnabled() const { return m_bObstaclesEnabled; }
    void SetObstaclesEnabled(bool enabled) { m_bObstaclesEnabled = enabled; }
    uint32_t GetTrackedPathCount();
    uint32_t GetPendingRequestCount();
    bool HasFrameJob() const { return m_nFrameJob != 0; }
    // The current game time that path requests record (set by the frame update).
    int64_t GetGameTime() const { return m_nGameTime.load(std::memory_order_relaxed); }

private:
    // Registers the two frame updates with the game loop manager's registry once one exists (at
    // construction, else when the first navmesh comes).
    void RegisterFrameUpdates();
    void AddEntry(const void* owner, const void* data, uint64_t size, const platform::NavVec3& translation,
                  const float rotation[4]);
    void FreeEntry(SPFNavmeshEntry& entry);

    TArray<SPFPendingPathRequest> m_aPendingRequests;
    ZPFNavmeshChangedEvent m_NavmeshChangedEvent;
    TArray<SPFNavmeshEntry> m_aNavmeshes;
    TArray<ZPFPath*> m_aTrackedPaths;
    bool m_bObstaclesEnabled = true;
    bool m_bHasNavmesh = false;
    IPFObstacleManager* m_pObstacleManager = nullptr;
    uint64_t m_nFrameJob = 0;
    std::atomic<int32_t> m_nNavmeshCount{0};
    platform::RecursiveMutex m_PathListsLock;
    std::atomic<int64_t> m_nGameTime{0};
    class FrameUpdateRegistry* m_pFrameRegistry = nullptr;
};

// Sets the area cost class of every polygon whose area flags share a bit with the mask (class 0
// disables them: bit 28 of their area flags and their blocked-by-flags mark) and appends a
// handle to each to the list. The caller then invalidates the paths through them and raises
// the navmesh-changed event with 2.
void PathfinderSetAreaCost(uint32_t areaMask, uint32_t costClass, TArray<ZPFPolygonHandle>& outPolygons);

// Removes the obstacle through the manager, then releases and clears the caller's handle.
void RemovePathfinderObstacle(ZPFObstacleHandle& obstacle);

// The kit's rotation (w, x, y, z; rotating column vectors) of an engine matrix's rotation rows:
// the conjugate of the matrix's unit quaternion, as the engine's rows rotate row vectors.
void PathfinderKitRotation(const SMatrix& matrix, float outWXYZ[4]);
// The matrix with rows X, Y, Z (w 0) and translation (w 1), as obstacles and navmeshes take it.
SMatrix PathfinderAffineRows(const SMatrix& matrix);

// The process-wide pathfinder (set by the pathfinder module while it runs), or null.
ZPathfinder* GetPathfinder();
void SetPathfinder(ZPathfinder* pathfinder);
