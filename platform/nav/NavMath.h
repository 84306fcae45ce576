#pragma once
// Small vector helpers of the navigation kit (internal).
#include <cmath>

#include "platform/nav/NavMeshFormat.h"

namespace platform::navmath {

inline NavVec3 Add(const NavVec3& a, const NavVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline NavVec3 Sub(const NavVec3& a, const NavVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline NavVec3 Scale(const NavVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline NavVec3 Lerp(const NavVec3& a, const NavVec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline float Dot(const NavVec3& a, const NavVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline NavVec3 Cross(const NavVec3& a, const NavVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const NavVec3& a) { return std::sqrt(Dot(a, a)); }
inline float Distance(const NavVec3& a, const NavVec3& b) { return Length(Sub(a, b)); }
inline float DistanceSq(const NavVec3& a, const NavVec3& b) { return Dot(Sub(a, b), Sub(a, b)); }
inline float Distance2DSq(const NavVec3& a, const NavVec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
// Cross product of (b - a) and (c - a) in x and y: positive when c lies left of a->b.
inline float Cross2D(const NavVec3& a, const NavVec3& b, const NavVec3& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
inline NavVec3 Min(const NavVec3& a, const NavVec3& b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
inline NavVec3 Max(const NavVec3& a, const NavVec3& b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}
// Squared distance from a point to an axis-aligned box.
inline float DistanceSqToBox(const NavVec3& p, const NavVec3& lo, const NavVec3& hi) {
    const float dx = p.x < lo.x ? lo.x - p.x : (p.x > hi.x ? p.x - hi.x : 0.0f);
    const float dy = p.y < lo.y ? lo.y - p.y : (p.y > hi.y ? p.y - hi.y : 0.0f);
    const float dz = p.z < lo.z ? lo.z - p.z : (p.z > hi.z ? p.z - hi.z : 0.0f);
    return dx * dx + dy * dy + dz * dz;
}
// The rotation matrix (rows) of a unit quaternion w, x, y, z, rotating column vectors.
inline void QuaternionToMatrix(const float q[4], float m[3][3]) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - z * w);
    m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w);
    m[2][1] = 2 * (y * z + x * w);
    m[2][2] = 1 - 2 * (x * x + y * y);
}
inline NavVec3 Multiply(const float m[3][3], const NavVec3& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

} // namespace platform::navmath
