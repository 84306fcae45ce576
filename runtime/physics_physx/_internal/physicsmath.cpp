#include "runtime/physics_physx/_internal/physicsmath.h"

#include <cmath>

using platform::Quat;
using platform::Vec3;

SMatrix PoseToMatrix(const Quat& rotation, const Vec3& position) {
    const Vec3 x = rotation.rotate(Vec3(1, 0, 0));
    const Vec3 y = rotation.rotate(Vec3(0, 1, 0));
    const Vec3 z = rotation.rotate(Vec3(0, 0, 1));
    return SMatrix(float4(x.x, x.y, x.z, 0.0f), float4(y.x, y.y, y.z, 0.0f), float4(z.x, z.y, z.z, 0.0f),
                   float4(position.x, position.y, position.z, 1.0f));
}

namespace {

// The rotation whose axis images (columns of its matrix) are x, y, z: largest-diagonal method.
Quat QuatFromAxes(const Vec3& x, const Vec3& y, const Vec3& z) {
    // m(r, c): row r of the column-vector matrix whose columns are x, y, z.
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = Quat((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = Quat(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = Quat((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = Quat((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    return q.getNormalized();
}

void PoseFromRows(Vec3 x, Vec3 y, Vec3 z, const Vec3& t, Quat& rotation, Vec3& position) {
    position = t;
    // Orthonormalise: x normalised, y from z x x, z from x x y.
    const float lx = x.magnitude();
    if (!(lx > 0.0f) || !std::isfinite(lx)) {
        rotation = Quat::Identity();
        return;
    }
    x = x * (1.0f / lx);
    y = z.cross(x);
    const float ly = y.magnitude();
    if (!(ly > 0.0f)) {
        rotation = Quat::Identity();
        return;
    }
    y = y * (1.0f / ly);
    z = x.cross(y);
    rotation = QuatFromAxes(x, y, z);
}

} // namespace

void MatrixToPose(const SMatrix& m, Quat& rotation, Vec3& position) {
    PoseFromRows(Vec3(m.XAxis.x, m.XAxis.y, m.XAxis.z), Vec3(m.YAxis.x, m.YAxis.y, m.YAxis.z),
                 Vec3(m.ZAxis.x, m.ZAxis.y, m.ZAxis.z), Vec3(m.Trans.x, m.Trans.y, m.Trans.z), rotation, position);
}

void Matrix43ToPose(const SMatrix43& m, Quat& rotation, Vec3& position) {
    PoseFromRows(Vec3(m.XAxis.x, m.XAxis.y, m.XAxis.z), Vec3(m.YAxis.x, m.YAxis.y, m.YAxis.z),
                 Vec3(m.ZAxis.x, m.ZAxis.y, m.ZAxis.z), Vec3(m.Trans.x, m.Trans.y, m.Trans.z), rotation, position);
}
