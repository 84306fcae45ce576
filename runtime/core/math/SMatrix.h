#pragma once
// Matrix records and the basic matrix operations.
//
// Row-vector convention: a point p is transformed as p.x·XAxis + p.y·YAxis + p.z·ZAxis + Trans;
// a direction uses the three axis rows only. An affine SMatrix has axis rows with w = 0 and a
// translation row with w = 1. Applying A first and then B is the product A × B.
//
// The operations take the output record first and return it; the output may alias an input.
#include <cstddef>
#include <cstdint>

#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"

class ZString;
struct SQV;

// Four float4 rows: X axis, Y axis, Z axis, translation.
struct alignas(16) SMatrix {
    float4 XAxis, YAxis, ZAxis, Trans;

    SMatrix() = default;
    SMatrix(const float4& x, const float4& y, const float4& z, const float4& t)
        : XAxis(x), YAxis(y), ZAxis(z), Trans(t) {}

    static SMatrix Identity() {
        return SMatrix(float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0), float4(0, 0, 0, 1));
    }

    // Sets the four rows (the arguments are read before anything is written).
    SMatrix& SetRows(const float4& x, const float4& y, const float4& z, const float4& t) {
        const float4 rx = x, ry = y, rz = z, rt = t;
        XAxis = rx;
        YAxis = ry;
        ZAxis = rz;
        Trans = rt;
        return *this;
    }

    // Rotation about a unit axis by an angle in radians (as the free MatrixFromAxisAngle).
    SMatrix& MatrixFromAxisAngle(const SVector3& axis, float angle);

    // Rows by index: 0 X axis, 1 Y axis, 2 Z axis, 3 translation.
    float4& operator[](int row) { return reinterpret_cast<float4*>(this)[row]; }
    const float4& operator[](int row) const { return reinterpret_cast<const float4*>(this)[row]; }

    // Set one element (row, column); the other lanes of the row are kept.
    void Set(int row, int column, float value) { (*this)[row][column] = value; }
    void Set00(float v) { Set(0, 0, v); }
    void Set11(float v) { Set(1, 1, v); }
    void Set20(float v) { Set(2, 0, v); }
    void Set21(float v) { Set(2, 1, v); }
    void Set30(float v) { Set(3, 0, v); }
    void Set31(float v) { Set(3, 1, v); }
    void Set32(float v) { Set(3, 2, v); }

    // Orthographic projections have 1 in element [3][3], perspective ones 0.
    bool IsOrthographic() const { return Trans.w == 1.0f; }

    // The rotation rows as a unit quaternion (same as QuaternionFromMatrix).
    float4& ToQuaternion(float4& out) const;
    // Rows 0-2 from the rotation quaternion, row 3 = the translation as stored.
    static SMatrix& FromQuaternionTranslation(SMatrix& out, const SQV& qv);
};

// The same sixteen floats as storage (4-byte alignment).
struct SMatrix44 {
    float m11, m12, m13, m14;
    float m21, m22, m23, m24;
    float m31, m32, m33, m34;
    float m41, m42, m43, m44;

    SMatrix ToSMatrix() const;
    static SMatrix44 FromSMatrix(const SMatrix& m);
};

// X, Y, Z axes and translation, three floats each. Widens to SMatrix with the column (0,0,0,1).
struct SMatrix43 {
    SVector3 XAxis, YAxis, ZAxis, Trans;

    SMatrix ToSMatrix() const;
    static SMatrix43 FromSMatrix(const SMatrix& m);
    // "%g,%g,%g, %g,%g,%g, %g,%g,%g, %g,%g,%g" of the twelve floats in memory order.
    ZString ToString() const;
};

// Three rows of three floats.
struct SMatrix33 {
    SVector3 XAxis, YAxis, ZAxis;
};

// A rotation quaternion and a translation.
struct SQV {
    float4 Rotation;
    float4 Translation;
};

static_assert(sizeof(SMatrix) == 64 && alignof(SMatrix) == 16);
static_assert(offsetof(SMatrix, XAxis) == 0 && offsetof(SMatrix, YAxis) == 16 &&
              offsetof(SMatrix, ZAxis) == 32 && offsetof(SMatrix, Trans) == 48);
static_assert(sizeof(SMatrix44) == 64 && alignof(SMatrix44) == 4);
static_assert(offsetof(SMatrix44, m21) == 16 && offsetof(SMatrix44, m44) == 60);
static_assert(sizeof(SMatrix43) == 48 && alignof(SMatrix43) == 4);
static_assert(offsetof(SMatrix43, YAxis) == 12 && offsetof(SMatrix43, ZAxis) == 24 &&
              offsetof(SMatrix43, Trans) == 36);
static_assert(sizeof(SMatrix33) == 36 && alignof(SMatrix33) == 4);
static_assert(sizeof(SQV) == 32 && offsetof(SQV, Translation) == 16);

// out row i = Σk b[i][k] · (row k of a): the product b × a (b applied first, then a).
SMatrix& MatrixMultiply44(SMatrix& out, const SMatrix& a, const SMatrix& b);
// b treated as affine (its w lanes not read): b applied first, then a.
SMatrix& MatrixMultiplyAffine(SMatrix& out, const SMatrix& a, const SMatrix& b);
SMatrix& MatrixTranspose44(SMatrix& out, const SMatrix& m);
// v.x·row0 + v.y·row1 + v.z·row2 + v.w·row3.
float4& TransformVector4(float4& out, const SMatrix& m, const float4& v);
// The full 4x4 inverse by cofactors; no singularity test (a singular matrix gives non-finite
// values, which MatrixIsFinite detects).
SMatrix& MatrixInverse(SMatrix& out, const SMatrix& m);
// x = normalise(row0), y = normalise(row2 × row0), z = normalise(row0 × y); row 3 copied.
SMatrix& MatrixOrthonormalize(SMatrix& out, const SMatrix& m);
// False when any of the sixteen floats is an infinity or NaN.
bool MatrixIsFinite(const SMatrix& m);
// False when an axis row is exactly zero in x, y, z; else true when the three pairwise dot
// products of the axis rows are all below 2^-12 in magnitude. Lengths are not tested.
bool MatrixIsOrthogonal(const SMatrix& m);

// Inline conveniences on the row-vector convention.
inline float4 TransformPoint(const SMatrix& m, const float4& p) {
    __m128 v = _mm_mul_ps(vmath::SplatLane<0>(p), m.XAxis);
    v = _mm_add_ps(v, _mm_mul_ps(vmath::SplatLane<1>(p), m.YAxis));
    v = _mm_add_ps(v, _mm_mul_ps(vmath::SplatLane<2>(p), m.ZAxis));
    return _mm_add_ps(v, m.Trans);
}
inline float4 TransformDirection(const SMatrix& m, const float4& d) {
    __m128 v = _mm_mul_ps(vmath::SplatLane<0>(d), m.XAxis);
    v = _mm_add_ps(v, _mm_mul_ps(vmath::SplatLane<1>(d), m.YAxis));
    return _mm_add_ps(v, _mm_mul_ps(vmath::SplatLane<2>(d), m.ZAxis));
}
