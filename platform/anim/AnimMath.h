#pragma once
// The runtime's own small vector and rotation math.
//
// Conventions (the runtime's, which differ from the engine's pose convention):
//  - A rotation is a unit quaternion (x, y, z, w) with the Hamilton product; a vector v is turned
//    by q as q v q* (AnimRotate).
//  - A rigid transform (q, t) maps v to AnimRotate(q, v) + t. AnimCompose(a, b) applies b first,
//    then a: (a.q b.q, AnimRotate(a.q, b.t) + a.t). A channel's transform is relative to its
//    parent channel: its character-space transform is parent ∘ local.
//  - Positions are in centimetres.
#include <cmath>
#include <cstdint>

namespace platform {

struct alignas(16) AnimVec4 {
    float x, y, z, w;
};

struct alignas(16) AnimTransform {
    AnimVec4 m_Rotation;    // unit quaternion
    AnimVec4 m_Translation; // w not used
};
static_assert(sizeof(AnimVec4) == 16 && sizeof(AnimTransform) == 32);

inline constexpr AnimVec4 kAnimQuatIdentity{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr AnimVec4 kAnimVecZero{0.0f, 0.0f, 0.0f, 0.0f};

inline AnimTransform AnimTransformIdentity() { return AnimTransform{kAnimQuatIdentity, kAnimVecZero}; }

inline AnimVec4 AnimAdd(const AnimVec4& a, const AnimVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline AnimVec4 AnimSub(const AnimVec4& a, const AnimVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline AnimVec4 AnimScale(const AnimVec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float AnimDot3(const AnimVec4& a, const AnimVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float AnimDot4(const AnimVec4& a, const AnimVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline AnimVec4 AnimCross(const AnimVec4& a, const AnimVec4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline float AnimLength3(const AnimVec4& a) { return std::sqrt(AnimDot3(a, a)); }
inline AnimVec4 AnimLerp(const AnimVec4& a, const AnimVec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

inline AnimVec4 AnimQuatMultiply(const AnimVec4& a, const AnimVec4& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline AnimVec4 AnimQuatConjugate(const AnimVec4& q) { return {-q.x, -q.y, -q.z, q.w}; }

// The quaternion scaled to unit length; a zero (or non-finite) quaternion gives the identity.
inline AnimVec4 AnimQuatNormalize(const AnimVec4& q) {
    const float d = AnimDot4(q, q);
    if (!(d > 1e-30f) || !std::isfinite(d)) return kAnimQuatIdentity;
    return AnimScale(q, 1.0f / std::sqrt(d));
}

// q v q* (x, y, z of v; w of the result 0).
inline AnimVec4 AnimRotate(const AnimVec4& q, const AnimVec4& v) {
    const AnimVec4 u{q.x, q.y, q.z, 0.0f};
    const AnimVec4 t = AnimScale(AnimCross(u, v), 2.0f);
    const AnimVec4 r = AnimAdd(AnimAdd(v, AnimScale(t, q.w)), AnimCross(u, t));
    return {r.x, r.y, r.z, 0.0f};
}

// b first, then a.
inline AnimTransform AnimCompose(const AnimTransform& a, const AnimTransform& b) {
    AnimTransform r;
    r.m_Rotation = AnimQuatMultiply(a.m_Rotation, b.m_Rotation);
    r.m_Translation = AnimAdd(AnimRotate(a.m_Rotation, b.m_Translation), a.m_Translation);
    r.m_Translation.w = 0.0f;
    return r;
}

inline AnimTransform AnimInverse(const AnimTransform& a) {
    AnimTransform r;
    r.m_Rotation = AnimQuatConjugate(a.m_Rotation);
    const AnimVec4 t = AnimRotate(r.m_Rotation, a.m_Translation);
    r.m_Translation = {-t.x, -t.y, -t.z, 0.0f};
    return r;
}

// Spherical interpolation along the shorter arc; linear weights when the quaternions are almost
// parallel; the result is normalised.
inline AnimVec4 AnimQuatSlerp(const AnimVec4& a, const AnimVec4& b, float t) {
    float c = AnimDot4(a, b);
    AnimVec4 bb = b;
    if (c < 0.0f) {
        c = -c;
        bb = AnimScale(b, -1.0f);
    }
    float wa = 1.0f - t, wb = t;
    if (c < 0.9995f) {
        const float angle = std::acos(c);
        const float s = 1.0f / std::sin(angle);
        wa = std::sin((1.0f - t) * angle) * s;
        wb = std::sin(t * angle) * s;
    }
    return AnimQuatNormalize(AnimAdd(AnimScale(a, wa), AnimScale(bb, wb)));
}

// The blend of two transforms: rotation slerped, translation lerped.
inline AnimTransform AnimBlend(const AnimTransform& a, const AnimTransform& b, float t) {
    return AnimTransform{AnimQuatSlerp(a.m_Rotation, b.m_Rotation, t), AnimLerp(a.m_Translation, b.m_Translation, t)};
}

// Spherical interpolation of two vectors by direction and length: the direction turns along the
// great circle from a's to b's, the length moves linearly. A zero vector interpolates linearly.
inline AnimVec4 AnimVectorSlerp(const AnimVec4& a, const AnimVec4& b, float t) {
    const float la = AnimLength3(a), lb = AnimLength3(b);
    if (la < 1e-12f || lb < 1e-12f) return AnimLerp(a, b, t);
    const AnimVec4 da = AnimScale(a, 1.0f / la), db = AnimScale(b, 1.0f / lb);
    float c = AnimDot3(da, db);
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    const float angle = std::acos(c);
    AnimVec4 dir;
    if (angle < 1e-5f) {
        dir = AnimLerp(da, db, t);
    } else {
        const float s = 1.0f / std::sin(angle);
        dir = AnimAdd(AnimScale(da, std::sin((1.0f - t) * angle) * s), AnimScale(db, std::sin(t * angle) * s));
    }
    const float l = la + (lb - la) * t;
    const float dl = AnimLength3(dir);
    AnimVec4 r = dl > 1e-12f ? AnimScale(dir, l / dl) : AnimScale(dir, l);
    r.w = 0.0f;
    return r;
}

// The rotation taking unit direction a onto unit direction b along the shortest arc (identity
// when either is too short); a half turn about a perpendicular axis when they are opposite.
inline AnimVec4 AnimQuatFromTwoVectors(const AnimVec4& a, const AnimVec4& b) {
    const float c = AnimDot3(a, b);
    if (c < -0.999999f) {
        AnimVec4 axis = AnimCross({1.0f, 0.0f, 0.0f, 0.0f}, a);
        if (AnimDot3(axis, axis) < 1e-6f) axis = AnimCross({0.0f, 1.0f, 0.0f, 0.0f}, a);
        return AnimQuatNormalize({axis.x, axis.y, axis.z, 0.0f});
    }
    const AnimVec4 x = AnimCross(a, b);
    return AnimQuatNormalize({x.x, x.y, x.z, 1.0f + c});
}

inline float AnimClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace platform
