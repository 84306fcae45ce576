#pragma once
// SPFLocation: a pathfinder location, a world position with the handle of the navmesh polygon
// under it. Copying copies the handle (count + 1); destroying releases it.
#include "runtime/core/containers/ContainerTraits.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/pathfinder/ZPFPolygonHandle.h"

struct SPFLocation {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ZPFPolygonHandle m_Handle;
    // True when the location was on the navmesh when it was made (the handle was valid then).
    bool m_bOnMesh = false;

    SVector3 GetPosition() const { return {x, y, z}; }
    float4 GetPosition4() const { return float4(x, y, z, 1.0f); }
    void SetPosition(const SVector3& p) {
        x = p.x;
        y = p.y;
        z = p.z;
    }
    // {position, empty handle, false}.
    static SPFLocation OffMesh(const SVector3& p) {
        SPFLocation l;
        l.SetPosition(p);
        return l;
    }
};

// Handles and locations hold no pointers into themselves: arrays move them as bytes.
template <>
struct TIsBitwiseRelocatable<ZPFPolygonHandle> : std::true_type {};
template <>
struct TIsBitwiseRelocatable<SPFLocation> : std::true_type {};

// Whether a location is on the navmesh; a location whose handle went invalid but whose flag is
// true is repaired when its position projects back onto the navmesh within 0.0316 m.
bool PathfinderLocationIsValid(SPFLocation& location);
