#pragma once
// The small value types of the physics kit: vectors, rotations (unit quaternions x, y, z, w,
// Hamilton products, v' = q v q^-1), rigid transforms (rotation then position), 3 x 3 matrices
// and axis-aligned bounds. Plain floats, so that records holding them keep a fixed layout.
#include <cmath>
#include <cstdint>

namespace platform {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    static constexpr Vec3 Zero() { return Vec3(0.0f, 0.0f, 0.0f); }

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vec3& operator-=(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vec3 cross(const Vec3& v) const { return Vec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float magnitudeSquared() const { return dot(*this); }
    float magnitude() const { return std::sqrt(magnitudeSquared()); }
    // Component-wise product and quotient.
    Vec3 multiply(const Vec3& v) const { return Vec3(x * v.x, y * v.y, z * v.z); }
    Vec3 divide(const Vec3& v) const { return Vec3(x / v.x, y / v.y, z / v.z); }
    Vec3 abs() const { return Vec3(std::fabs(x), std::fabs(y), std::fabs(z)); }
    Vec3 minimum(const Vec3& v) const { return Vec3(std::fmin(x, v.x), std::fmin(y, v.y), std::fmin(z, v.z)); }
    Vec3 maximum(const Vec3& v) const { return Vec3(std::fmax(x, v.x), std::fmax(y, v.y), std::fmax(z, v.z)); }
    float maxElement() const { return std::fmax(x, std::fmax(y, z)); }
    float minElement() const { return std::fmin(x, std::fmin(y, z)); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    // The unit vector; a zero (or non-finite) vector stays as it is.
    Vec3 getNormalized() const {
        const float m = magnitude();
        return m > 0.0f && std::isfinite(m) ? *this * (1.0f / m) : *this;
    }
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    static constexpr Quat Identity() { return Quat(0.0f, 0.0f, 0.0f, 1.0f); }
    // Rotation about a unit axis by an angle in radians.
    static Quat FromAxisAngle(const Vec3& axis, float angle) {
        const float s = std::sin(angle * 0.5f);
        return Quat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    }

    Vec3 getImaginaryPart() const { return Vec3(x, y, z); }
    float magnitudeSquared() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(magnitudeSquared()); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    bool isUnit(float tolerance = 1e-3f) const { return isFinite() && std::fabs(magnitude() - 1.0f) < tolerance; }
    Quat getConjugate() const { return Quat(-x, -y, -z, w); }
    // The unit quaternion; a zero (or non-finite) quaternion stays as it is.
    Quat getNormalized() const {
        const float m = magnitude();
        if (!(m > 0.0f) || !std::isfinite(m)) return *this;
        const float s = 1.0f / m;
        return Quat(x * s, y * s, z * s, w * s);
    }
    bool operator==(const Quat& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quat& q) const { return !(*this == q); }

    // Hamilton product: this then q applied as (this * q) v (this * q)^-1 = this (q v q^-1) this^-1.
    Quat operator*(const Quat& q) const {
        return Quat(w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                    w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z);
    }
    // q v q^-1 for a unit quaternion.
    Vec3 rotate(const Vec3& v) const {
        const Vec3 u(x, y, z);
        return v * (2.0f * w * w - 1.0f) + u * (2.0f * u.dot(v)) + u.cross(v) * (2.0f * w);
    }
    // q^-1 v q for a unit quaternion.
    Vec3 rotateInv(const Vec3& v) const {
        const Vec3 u(x, y, z);
        return v * (2.0f * w * w - 1.0f) + u * (2.0f * u.dot(v)) - u.cross(v) * (2.0f * w);
    }
};

struct Transform {
    Quat q;
    Vec3 p;

    constexpr Transform() = default;
    constexpr Transform(const Quat& rotation, const Vec3& position) : q(rotation), p(position) {}
    explicit constexpr Transform(const Vec3& position) : q(), p(position) {}
    static constexpr Transform Identity() { return Transform(); }

    Vec3 transform(const Vec3& v) const { return q.rotate(v) + p; }
    Vec3 transformInv(const Vec3& v) const { return q.rotateInv(v - p); }
    Vec3 rotate(const Vec3& v) const { return q.rotate(v); }
    Vec3 rotateInv(const Vec3& v) const { return q.rotateInv(v); }
    // The transform that applies t first and then this one.
    Transform operator*(const Transform& t) const { return Transform(q * t.q, q.rotate(t.p) + p); }
    Transform getInverse() const {
        const Quat c = q.getConjugate();
        return Transform(c, c.rotate(-p));
    }
    // this^-1 * t.
    Transform transformInv(const Transform& t) const { return getInverse() * t; }
    bool isFinite() const { return q.isFinite() && p.isFinite(); }
    bool isValid() const { return p.isFinite() && q.isUnit(); }
    bool operator==(const Transform& t) const { return q == t.q && p == t.p; }
    bool operator!=(const Transform& t) const { return !(*this == t); }
};

// A 3 x 3 matrix of three columns (v' = M v).
struct Mat33 {
    Vec3 column0, column1, column2;

    constexpr Mat33() = default;
    constexpr Mat33(const Vec3& c0, const Vec3& c1, const Vec3& c2) : column0(c0), column1(c1), column2(c2) {}
    static Mat33 Diagonal(const Vec3& d) {
        return Mat33(Vec3(d.x, 0.0f, 0.0f), Vec3(0.0f, d.y, 0.0f), Vec3(0.0f, 0.0f, d.z));
    }
    static Mat33 Identity() { return Diagonal(Vec3(1.0f, 1.0f, 1.0f)); }
    static Mat33 FromQuat(const Quat& q) {
        return Mat33(q.rotate(Vec3(1.0f, 0.0f, 0.0f)), q.rotate(Vec3(0.0f, 1.0f, 0.0f)),
                     q.rotate(Vec3(0.0f, 0.0f, 1.0f)));
    }
    // Outer product a b^T.
    static Mat33 Outer(const Vec3& a, const Vec3& b) { return Mat33(a * b.x, a * b.y, a * b.z); }

    Vec3& operator[](int c) { return (&column0)[c]; }
    const Vec3& operator[](int c) const { return (&column0)[c]; }
    // Element (row, column).
    float operator()(int row, int column) const { return (*this)[column][row]; }
    float& operator()(int row, int column) { return (*this)[column][row]; }

    Vec3 operator*(const Vec3& v) const { return column0 * v.x + column1 * v.y + column2 * v.z; }
    Mat33 operator*(const Mat33& m) const { return Mat33(*this * m.column0, *this * m.column1, *this * m.column2); }
    Mat33 operator+(const Mat33& m) const { return Mat33(column0 + m.column0, column1 + m.column1, column2 + m.column2); }
    Mat33 operator-(const Mat33& m) const { return Mat33(column0 - m.column0, column1 - m.column1, column2 - m.column2); }
    Mat33 operator*(float s) const { return Mat33(column0 * s, column1 * s, column2 * s); }
    Mat33& operator+=(const Mat33& m) { return *this = *this + m; }
    Mat33 getTranspose() const {
        return Mat33(Vec3(column0.x, column1.x, column2.x), Vec3(column0.y, column1.y, column2.y),
                     Vec3(column0.z, column1.z, column2.z));
    }
    float trace() const { return column0.x + column1.y + column2.z; }
};

// Axis-aligned bounds; empty bounds have minimum above maximum.
struct Bounds3 {
    Vec3 minimum, maximum;

    static Bounds3 Empty() {
        return Bounds3{Vec3(3.4e38f, 3.4e38f, 3.4e38f), Vec3(-3.4e38f, -3.4e38f, -3.4e38f)};
    }
    static Bounds3 CenterExtents(const Vec3& center, const Vec3& extents) {
        return Bounds3{center - extents, center + extents};
    }
    bool isEmpty() const { return minimum.x > maximum.x; }
    Vec3 getCenter() const { return (minimum + maximum) * 0.5f; }
    Vec3 getExtents() const { return (maximum - minimum) * 0.5f; }
    void include(const Vec3& v) {
        minimum = minimum.minimum(v);
        maximum = maximum.maximum(v);
    }
    void include(const Bounds3& b) {
        if (b.isEmpty()) return;
        minimum = minimum.minimum(b.minimum);
        maximum = maximum.maximum(b.maximum);
    }
    // The bounds of local bounds (center c, extents e) after the transform.
    static Bounds3 Transformed(const Transform& t, const Vec3& c, const Vec3& e) {
        const Mat33 r = Mat33::FromQuat(t.q);
        const Vec3 extents(std::fabs(r(0, 0)) * e.x + std::fabs(r(0, 1)) * e.y + std::fabs(r(0, 2)) * e.z,
                           std::fabs(r(1, 0)) * e.x + std::fabs(r(1, 1)) * e.y + std::fabs(r(1, 2)) * e.z,
                           std::fabs(r(2, 0)) * e.x + std::fabs(r(2, 1)) * e.y + std::fabs(r(2, 2)) * e.z);
        return CenterExtents(t.transform(c), extents);
    }
};

// The shortest rotation taking unit vector from onto unit vector to.
inline Quat ShortestRotation(const Vec3& from, const Vec3& to) {
    const float d = from.dot(to);
    const Vec3 c = from.cross(to);
    if (d > -0.999999f) return Quat(c.x, c.y, c.z, 1.0f + d).getNormalized();
    // Opposite directions: half a turn about any axis perpendicular to from.
    Vec3 axis = std::fabs(from.x) < 0.9f ? Vec3(1.0f, 0.0f, 0.0f).cross(from) : Vec3(0.0f, 1.0f, 0.0f).cross(from);
    axis = axis.getNormalized();
    return Quat(axis.x, axis.y, axis.z, 0.0f);
}

} // namespace platform
