#pragma once
// Unit quaternions (x, y, z, w; w the scalar part) as rotations.
//
// The convention that ties a quaternion to a matrix (SMatrix::FromQuaternionTranslation):
//   row 0 = (1 − 2(y² + z²), 2(xy − zw), 2(xz + yw))
//   row 1 = (2(xy + zw), 1 − 2(x² + z²), 2(yz − xw))
//   row 2 = (2(xz − yw), 2(yz + xw), 1 − 2(x² + y²))
// Every operation here agrees with it: QuaternionFromAxisAngle matches MatrixFromAxisAngle, and
// the two-vector constructors map the first direction (as a row vector) onto the second.
#include "runtime/core/math/SMatrix.h"

// The transpose of the convention's rows (the inverse rotation); row 3 = (0, 0, 0, 1).
SMatrix& MatrixFromQuaternionTransposed(SMatrix& out, const float4& q);
// The unit quaternion of the matrix's rotation rows, its largest component positive (ties
// broken in the order w, x, y, z). Not normalised: a scaled matrix gives a scaled result.
float4& QuaternionFromMatrix(float4& out, const SMatrix& m);
// (axis·sin(angle/2), cos(angle/2)) by the short sine; the axis (w ignored) is used as given.
float4& QuaternionFromAxisAngle(float4& out, const float4& axis, float angle);
// Rotation taking the unit vector `from` onto `to` (simple form).
float4& QuaternionFromUnitVectors(float4& out, const float4& from, const float4& to);
// Rotation taking a onto b, both of any non-zero length (robust form).
float4& QuaternionFromTwoVectors(float4& out, const float4& a, const float4& b);
// (axis x, y, z, angle); the identity gives (0, 0, 0, 0).
float4& QuaternionToAxisAngle(float4& out, const float4& q);
// Spherical blend from q0 (t = 0) to q1 (t = 1) along the shorter arc; t in lane 0.
float4& QuaternionSlerp(float4& out, const float4& q0, const float4& q1, const float4& t);
// Rotation slerped (t lane 0), translation lerped lane by lane with the whole t.
SMatrix& MatrixBlendRigid(SMatrix& out, const SMatrix& a, const SMatrix& b, const float4& t);
// The Hamilton product a ⊗ b.
float4& QuaternionMultiply(float4& out, const float4& a, const float4& b);
// The conjugate divided by the squared length (four lanes); no zero test.
float4& QuaternionInverse(float4& out, const float4& q);

namespace vmath {
// The convention's three axis rows of q (w lanes 0).
void QuaternionToRows(__m128 q, __m128& row0, __m128& row1, __m128& row2);
} // namespace vmath
