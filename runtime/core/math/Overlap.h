#pragma once
// Boolean overlap and containment tests between oriented boxes, spheres, points and 2D segments.
// Exact up to float rounding and the fixed tolerances named below. Touching counts as overlap.
#include "runtime/core/math/SMatrix.h"

// An oriented box as separate parts: unit axes (w = 0), centre and half extents along the axes.
struct SOrientedBox {
    float4 XAxis, YAxis, ZAxis;
    float4 Centre;
    float HalfX, HalfY, HalfZ;

    // True when the point lies inside or on the box.
    bool ContainsPoint(const float4& point) const;
};

// True when segment a0–a1 crosses segment b0–b1 in the x–y plane. A point exactly on the other
// segment's line counts on the non-positive side; collinear segments do not cross.
bool SegmentsIntersect2D(const float4& a0, const float4& a1, const float4& b0, const float4& b1);

// True when the sphere and the box (matrix rows 0–2 unit axes, row 3 centre) overlap or touch.
bool SphereOverlapsOrientedBox(const float4& centre, float radius, const SMatrix& box, const float4& halfExtents);

// Separating-axis test over the 15 axes of two oriented boxes, with 1e-6 added to every
// |R_ij| against near-parallel axes. Half extents in x, y, z; boxes as matrices (axis rows and
// centre in row 3).
bool OBBOverlapTest(const float4& halfA, const SMatrix& boxA, const float4& halfB, const SMatrix& boxB);
// The same for boxes given as axes (matrix rows 0–2, w lanes 0), centres and half extents.
bool OBBOverlapTestAxes(const SMatrix& axesA, const float4& centreA, const float4& halfA,
                        const SMatrix& axesB, const float4& centreB, const float4& halfB);
// The same with each centre given in its matrix's space.
bool OBBOverlapTestLocal(const float4& localCentreA, const float4& halfA, const SMatrix& boxA,
                         const float4& localCentreB, const float4& halfB, const SMatrix& boxB);
