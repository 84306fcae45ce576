#pragma once
// Camera manipulation services of the render scene, used by the free cameras and editor tools. A
// camera transform is a world matrix with rows X axis, Y axis, Z axis and position; the view looks
// along minus Z and world up is +Z. Angles of orbits are radians, of in-place turns degrees (the
// magnitudes the free cameras pass per mouse pixel); positive horizontal angles turn to the right,
// positive vertical ones raise the view.
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/float4.h"

class ZSpatialEntity;

inline constexpr float kEmptyBoundsMin = 1e38f;
inline constexpr float kEmptyBoundsMax = -1e38f;

// The world bounding box of the entities (a bounded entity's local box, or a plain entity's
// position); an empty list gives minimum +1e38 and maximum -1e38 in every coordinate.
void ComputeEntitiesBoundingBox(const TArray<ZSpatialEntity*>& entities, float4& minimum, float4& maximum);

// v turned about the unit axis by the angle (radians), by the right-hand rule.
float4 RotateAboutAxis(const float4& v, const float4& axis, float radians);
// The rotation rows of m turned about the unit axis (position kept).
SMatrix RotateOrientation(const SMatrix& m, const float4& axis, float radians);

// The transform that frames the box with the camera's orientation kept: the box's centre on the view
// axis, far enough for the box's bounding sphere to fit the vertical field of view (degrees) and the
// horizontal one (from the aspect).
SMatrix FrameCameraOnBox(const SMatrix& camera, const float4& minimum, const float4& maximum, float fieldOfViewDegrees,
                         float aspect);
// The orthographic variant: the centre on the view axis, the camera in front of the box by its
// bounding radius plus the near distance.
SMatrix FrameCameraOnBoxOrthographic(const SMatrix& camera, const float4& minimum, const float4& maximum, float nearPlane);
// The orthographic camera placed at the entity's position plus distance along the camera's Z axis.
SMatrix FrameCameraOnFirstEntity(const SMatrix& camera, const float4& entityPosition, float distance);
// The camera moved along its view by amount (a tenth of it with the precision flag).
SMatrix MoveCameraAlongView(const SMatrix& camera, float amount, bool precision);
// The camera orbited about the point: turned about world up by the horizontal angle and about its
// own X axis by the vertical one, its position carried round the point.
SMatrix OrbitCameraAboutPoint(const SMatrix& camera, const float4& point, float horizontal, float vertical);
// The camera turned in place by the angle pair (degrees); the pivot is where it looks at (unused by
// the turn itself, which keeps the position).
SMatrix RotateCameraInPlace(const SMatrix& camera, float horizontal, float vertical, const float4& pivot);
// The camera moved in its view plane so that the point's screen position follows a mouse delta
// (pixels of a view 1080 pixels high; +x right, +y down): perspective with the vertical field of
// view, orthographic with the height the view shows.
SMatrix PanCameraToFollowPoint(const SMatrix& camera, const float4& point, float dx, float dy, float fieldOfViewDegrees);
SMatrix PanCameraToFollowPointOrthographic(const SMatrix& camera, float dx, float dy, float viewHeight);
