#pragma once
// Planes, projection matrices with reversed depth, frustum planes and corners, box culling
// against plane sets and polygon clipping.
//
// A plane is a float4 (nx, ny, nz, d); the signed distance of a point p is n·p + d. The planes of
// FrustumPlanesFromMatrix point outwards: a point is inside when every distance is negative.
// Projections are for row vectors in a right-handed view space looking along −Z, with reversed
// depth: the near plane maps to depth 1, the far plane to depth 0.
#include <cstdint>

#include "runtime/core/math/SMatrix.h"

// (n.x, n.y, n.z, −n·point).
float4& PlaneFromNormalAndPoint(float4& out, const float4& point, const float4& normal);
// plane·(point.x, point.y, point.z, 1) in all four lanes.
float4& PlaneDotPoint(float4& out, const float4& point, const float4& plane);
// The plane divided by |n| (all four lanes, refined); a plane with |n| = 0 gives (0, 0, 0, 0).
float4& PlaneNormalize(float4& out, const float4& plane);

SMatrix& MatrixOrthographicOffCenter(SMatrix& out, float left, float right, float bottom, float top,
                                     float nearZ, float farZ);
// Note the order: top before bottom.
SMatrix& MatrixPerspectiveOffCenter(SMatrix& out, float left, float right, float top, float bottom,
                                    float nearZ, float farZ);

// Six unnormalised outward planes of a view-projection matrix, in the order near (depth ≤ 1),
// far (depth ≥ 0), left, right, bottom, top.
void FrustumPlanesFromMatrix(float4 (&planes)[6], const SMatrix& m);
void ExtractFrustumPlanesNormalized(float4 (&planes)[6], const SMatrix& m);
// The eight corners: the four of the depth-1 face, then the four of the depth-0 face, both in
// the order (−1,−1), (−1,1), (1,1), (1,−1) of clip x, y.
void FrustumCornersFromMatrix(float4 (&corners)[8], const SMatrix& m);
// Six planes through the corners (normals estimate-normalised). For corners in the order of
// FrustumCornersFromMatrix the normals point into the frustum (inside = positive distances).
void FrustumPlanesFromCorners(float4 (&planes)[6], const float4 (&corners)[8]);
// The frustum moved by a rigid matrix; the input planes must be normalised.
void TransformFrustumPlanes(float4 (&out)[6], const SMatrix& m, const float4 (&planes)[6]);
// True when the point (w taken as 1) lies strictly inside all six planes.
bool FrustumContainsPoint(const float4 (&planes)[6], const float4& point);

// Culling layout: planes packed four at a time as the four normals' x, y, z and the four d.
// Unused lanes of a last, partly used group must be all zero.
struct SPlaneGroup4 {
    float4 nx, ny, nz, d;
};
static_assert(sizeof(SPlaneGroup4) == 64);

// Packs `count` planes into (count + 3) / 4 groups, zero-filling the unused lanes.
void PackPlanes(SPlaneGroup4* groups, const float4* planes, int32_t count);

enum EBoxClassification : int32_t {
    BOX_OUTSIDE = 0,
    BOX_INTERSECTING = 1,
    BOX_INSIDE = 2,
};

// The box is the matrix (rows 0–2 unit axes, row 3 position) with a local centre and half
// extents. 0: wholly in front of some plane (outside), 2: behind all planes (inside), else 1.
int32_t ClassifyBoxAgainstPlanes(const SPlaneGroup4* planes, int32_t count, const SMatrix& box,
                                 const float4& localCentre, const float4& halfExtents);
// The same over `count` planes that begin at lane `firstLane` (0..3) of the first group.
int32_t ClassifyBoxAgainstPlaneRange(const SPlaneGroup4* planes, int32_t firstLane, int32_t count,
                                     const SMatrix& box, const float4& localCentre,
                                     const float4& halfExtents);

// Output room of ClipPolygonByPlane.
inline constexpr int32_t kClipPolygonMaxVertices = 29;
// Clips the polygon to the negative side of the plane. All 29 output slots are first set to
// (1e38, 1e38, 1e38, 1e38); vertices on the plane count as outside. Returns the number of
// vertices written, never more than 29 (a polygon whose clipped outline would need more is cut
// short); a vertex count of 0 or less gives 0.
int32_t ClipPolygonByPlane(const float4& plane, const float4* vertices, int32_t vertexCount,
                           float4 (&out)[kClipPolygonMaxVertices]);
