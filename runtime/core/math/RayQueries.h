#pragma once
// Queries that return parameters and points: closest points between lines and segments, segment
// entry into an axis-aligned box, ray hits on spheres, cylinders and capsules, capsule against
// oriented box, triangle circumcentre.
//
// A ray is an origin and a unit direction; parameters may be negative (the ray is treated as a
// line and the sign test is left to the caller). A parameter of 1e38 means no hit.
#include "runtime/core/math/SMatrix.h"

struct SCapsule {
    float4 A = float4::Zero();
    float4 B = float4::Zero();
    float Radius = 0.0f;
};

// Parameter t on the line L + t·A of its point closest to the line Q + s·B, in all lanes.
// False (t not written) when the lines are parallel (|A × B|² < 2^-12).
bool LineLineClosestParameter(float4& outT, const float4& L, const float4& A, const float4& Q, const float4& B);
// Closest points c1 = p1 + s·(q1 − p1) and c2 = p2 + t·(q2 − p2) of two segments; the squared
// distance in all lanes. Degenerate segments (squared length ≤ 2^-12) act as points.
float4& ClosestPointsSegmentSegment(float4& outSquaredDistance, const float4& p1, const float4& q1,
                                    const float4& p2, const float4& q2, float4& outS, float4& outT,
                                    float4& outC1, float4& outC2);
// True when the segment start..start + delta enters the box within the segment or starts in it
// (out = start). When the entry point lies on the box but beyond the segment, out is written and
// the result is false; when the line misses the box out is not written.
bool SegmentAABBEntry(float4& out, const float4& boxMin, const float4& boxMax, const float4& start,
                      const float4& delta);
// The scalar form: t of the entry (0 when the start is inside); true when 0 ≤ t ≤ 1.
bool SegmentAABBIntersect(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float startX,
                          float startY, float startZ, float deltaX, float deltaY, float deltaZ, float& outT);
// Line against the half of the sphere on the side of `capDirection` (a zero cap direction keeps
// the whole sphere). A zero direction gives no hit.
bool RayHemisphereIntersect(const float4& centre, const float4& capDirection, const float4& origin,
                            const float4& direction, float radius, float& outNear, float& outFar);
// Line against the infinite cylinder of the capsule's axis and radius (out near ≤ out far).
bool RayCylinderIntersect(const SCapsule& capsule, const float4& origin, const float4& direction,
                          float& outNear, float& outFar);
// Line against the capsule (out near ≤ out far). Coinciding end points make it a sphere; a zero
// direction gives no hit.
bool RayCapsuleIntersect(const SCapsule& capsule, const float4& origin, const float4& direction,
                         float& outNear, float& outFar);
// True when the capsule p0–p1 with the radius overlaps the box (matrix rows 0–2 unit axes, row 3
// centre) with the half extents.
bool CapsuleOverlapsOrientedBox(const float4& p0, const float4& p1, float radius, const SMatrix& box,
                                const float4& halfExtents);
// The circumcentre, or the midpoint of a and b when the triangle is nearly degenerate (the sine
// of the angle between a − b and b − c below 1/4 in magnitude).
float4& TriangleCircumcentre(float4& out, const float4& a, const float4& b, const float4& c);
