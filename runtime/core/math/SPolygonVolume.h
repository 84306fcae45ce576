#pragma once
// An extruded polygon volume: a closed outline in the local x–y plane of a frame, extruded
// between the local bounds' z. AI areas and tactical searches test points against it.
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"

struct SPolygonVolume {
    // The local X, Y and Z axes expressed in world space.
    float4 XAxis, YAxis, ZAxis;
    float4 Origin;
    // Local bounds; their w lanes must bracket 0 (the local point's w is 0).
    float4 BoundsMin, BoundsMax;
    // Closed outline in local coordinates (z unused by the inside test).
    TArray<SVector3> Outline;

    // True when the point lies inside the local bounds and inside the outline (even-odd rule
    // along a test segment from outside the bounds' corner). Fewer than 2 points: false.
    bool ContainsPoint(const float4& point) const;
};
