#pragma once
// Builders of rotation matrices from Euler angles, an axis and an angle, and from directions,
// and the extraction of Euler angles. Every builder writes the full SMatrix: axis rows with
// w = 0 and, unless stated otherwise, the translation row (0, 0, 0, 1).
#include "runtime/core/math/SMatrix.h"

// Euler angles (x, y, z, ignored w) in degrees; the matrix is Ry(y)·Rx(x)·Rz(z):
//   row 0 = (cy·cz + sx·sy·sz, sx·sy·cz − cy·sz, cx·sy)
//   row 1 = (cx·sz, cx·cz, −sx)
//   row 2 = (sx·cy·sz − sy·cz, sx·cy·cz + sy·sz, cx·cy)
SMatrix& MatrixFromEulerDegrees(SMatrix& out, const float4& degrees);
// Euler angles in degrees (x, y, z, 0) that MatrixFromEulerDegrees turns back into m.
// At the poles (x = ±90°) z is 0 and y carries the whole turn about the vertical.
float4& MatrixToEulerDegrees(float4& out, const SMatrix& m);
// Rotation about a unit axis by an angle in radians (the matrix of the quaternion
// (axis·sin(angle/2), cos(angle/2))).
SMatrix& MatrixFromAxisAngle(SMatrix& out, const SVector3& axis, float angle);
// View orientation: the Z row points opposite to the direction, Y towards `up` (with fallbacks
// for a zero direction and an up parallel to it).
SMatrix& MatrixFromViewDirection(SMatrix& out, const float4& direction, const float4& up);
// Orientation whose Y row is the direction (normalised; a near-zero direction gives (0,1,0)).
SMatrix& MatrixFromForward(SMatrix& out, const float4& direction);
// Orientation whose Z row is the direction as given (callers pass unit directions).
SMatrix& MatrixFromZAxis(SMatrix& out, const float4& direction);
// Orientation whose Z row is the direction (estimate-normalised, about 12 bits); the
// translation row is the position's 16 bytes as given, w included. The direction must not be
// zero (there is no fallback: the rows would be NaN).
SMatrix& MatrixFromDirectionAndPosition(SMatrix& out, const float4& position, const float4& direction);
