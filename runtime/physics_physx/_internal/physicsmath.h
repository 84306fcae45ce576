#pragma once
// Poses of the physics kit (rotation q applied as q v q^-1, then a position) as the engine's
// row-vector matrices: row i is the image of axis i, the last row the position (w 1), so that
// TransformPoint(matrix, p) = q p q^-1 + position.
#include "platform/physics/PhysicsMath.h"
#include "runtime/core/math/SMatrix.h"

SMatrix PoseToMatrix(const platform::Quat& rotation, const platform::Vec3& position);
// The pose of a matrix whose rotation rows are orthonormalised first (x normalised, y from z x x,
// z from x x y); a degenerate matrix gives the identity rotation.
void MatrixToPose(const SMatrix& matrix, platform::Quat& rotation, platform::Vec3& position);
// The same for a matrix of four rows of three floats.
void Matrix43ToPose(const SMatrix43& matrix, platform::Quat& rotation, platform::Vec3& position);
