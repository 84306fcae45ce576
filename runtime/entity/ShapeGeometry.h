#pragma once
// The geometry of the shape entities (ZVolumeShapeEntity, ZTrailShapeEntity): a path of control
// points in the entity's own space, extruded upward along its Z axis.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SPrimitiveShapeList.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"

// A cap triangle, as indices into the control points.
struct SShapeTriangle {
    uint32_t m_aIndices[3];
};

// The path box: with fewer than two points (-1,-1,-1)-(1,1,1); otherwise the points' minimum and
// their maximum raised by (0, 0, height) (a negative height leaves the raised points out); w 0.
// The centroid is the mean of the points with w 1 (an empty path gives not-a-number).
void ComputePathBounds(const TArray<SVector3>& points, float height, float4& min, float4& max, float4& centroid);

// The wall between points a and b: A, B at the points and A', B' raised by height; a bottom box
// puts A and B at its minimum z, a top box A' and B' at its maximum z. False when B - A has no
// horizontal length (vertical and repeated points make no wall). w 1.
bool GetWallQuad(const TArray<SVector3>& points, float height, uint32_t a, uint32_t b, const float4* bottom,
                 const float4* top, float4 corners[4]);

// Appends a wall's two triangles: (A, B, B') and (A, B', A') when forward, else (B, A, B') and
// (B', A, A'). The quad is A, B, A', B' (GetWallQuad).
void AppendWallTriangles(TArray<SPrimitiveTriangle>& triangles, const float4 quad[4], bool forward);

// Whether the closed path runs counter-clockwise in the x-y plane (false with fewer than three
// points; a path of zero area counts as counter-clockwise).
bool IsCounterClockwise(const TArray<SVector3>& points);
// Whether an edge of the closed path crosses a later edge in the x-y plane (SegmentsIntersect2D;
// false with fewer than three points).
bool IsSelfIntersecting(const TArray<SVector3>& points);

// The cap triangulation by ear clipping in the x-y plane, in path order when counterClockwise is
// set, else in reverse. A polygon whose order disagrees with the flag ends early with one triangle.
void TriangulatePath(const TArray<SVector3>& points, bool counterClockwise, TArray<SShapeTriangle>& triangles);

inline float4 PointOf(const SVector3& v) { return float4(v.x, v.y, v.z, 1.0f); }
