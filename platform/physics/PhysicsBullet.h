#pragma once
// Kit-internal: the rigid-body library's headers and the conversions between its values and the
// kit's. Included only by the kit's own sources.
#include "btBulletCollisionCommon.h"
#include "btBulletDynamicsCommon.h"
#include "platform/physics/PhysicsMath.h"

namespace platform::physics_detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const Transform& t) { return btTransform(ToBt(t.q), ToBt(t.p)); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }
inline Transform FromBt(const btTransform& t) { return Transform(FromBt(t.getRotation()), FromBt(t.getOrigin())); }
inline btMatrix3x3 ToBt(const Mat33& m) {
    return btMatrix3x3(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
}
inline Mat33 FromBt(const btMatrix3x3& m) {
    Mat33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r(i, j) = m[i][j];
    return r;
}

// Tags the kit puts into the library's user indices so that its global callbacks can tell the
// kit's objects and shapes from anyone else's.
constexpr int kKitObjectTag = 0x5AB1E0;
constexpr int kKitShapeTag = 0x5AB1E1;

} // namespace platform::physics_detail
