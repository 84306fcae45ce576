#pragma once
// ZPFPath: a path record, reference-counted and shared between the pathfinder's tracked list,
// path requests, path modifiers and NPC movement code. Counts change with locked operations; the
// holder that drops the count to 0 deletes the record (DeletePathfinderPath).
#include <atomic>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/float4.h"
#include "runtime/pathfinder/SPFLocation.h"

class ZPFPath {
public:
    // Count 1, not invalidated; the arrays are moved in; each corridor polygon's current cost is
    // stored; the length is the sum of the 3D distances between consecutive points.
    ZPFPath(TArray<SPFLocation>&& points, TArray<ZPFPolygonHandle>&& corridor);

    void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

    // Appends the other path (its first point repeats this path's last) and releases it.
    void Append(ZPFPath* other);
    // The location at a distance along the path: the last point past the end; else the end of a
    // straight walk from the next point towards the interpolated position.
    SPFLocation GetLocationAtDistance(float distance) const;
    // The index of the next point to head for from a position (0 below two points).
    int32_t FindNextPointIndex(const float4& position) const;
    // Appends {position, empty handle, false}.
    void AddPoint(const float4& position);

    std::atomic<int32_t> m_nRefCount{1};
    float m_fLength = 0.0f;
    std::atomic<bool> m_bInvalidated{false};
    TArray<SPFLocation> m_aPoints;
    TArray<ZPFPolygonHandle> m_aCorridor;
    TArray<float> m_aCorridorCosts;
};

// A polygon's cost: the larger of its obstacle penalty and its area cost class, 1 to 15; 1.0 for
// a polygon that is gone.
float PathfinderPolygonCost(const ZPFPolygonHandle& handle);

// Frees the arrays (releasing every handle) and the record.
void DeletePathfinderPath(ZPFPath* path);

// Allocates and constructs a path; null when memory runs out.
ZPFPath* NewPathfinderPath(TArray<SPFLocation>&& points, TArray<ZPFPolygonHandle>&& corridor);
