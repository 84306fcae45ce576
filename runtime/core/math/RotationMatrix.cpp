#include "runtime/core/math/RotationMatrix.h"

#include <cmath>

#include "runtime/core/math/VectorTrig.h"

using namespace vmath;

namespace {
const float4 kUnitX(1.0f, 0.0f, 0.0f, 0.0f);
const float4 kUnitY(0.0f, 1.0f, 0.0f, 0.0f);
const float4 kUnitZ(0.0f, 0.0f, 1.0f, 0.0f);
const float4 kUnitW(0.0f, 0.0f, 0.0f, 1.0f);
} // namespace

SMatrix& MatrixFromEulerDegrees(SMatrix& out, const float4& degrees) {
    float4 s, c;
    VectorSinCos(s, c, _mm_mul_ps(degrees, Splat(0.017453292f)));
    const float sx = s.x, sy = s.y, sz = s.z, cx = c.x, cy = c.y, cz = c.z;
    return out.SetRows(float4(cy * cz + sx * sy * sz, sx * sy * cz - cy * sz, cx * sy, 0.0f),
                       float4(cx * sz, cx * cz, -sx, 0.0f),
                       float4(sx * cy * sz - sy * cz, sx * cy * cz + sy * sz, cx * cy, 0.0f), kUnitW);
}

float4& MatrixToEulerDegrees(float4& out, const SMatrix& m) {
    const float x = Lane0(ASinKernel(_mm_set_ss(-m.YAxis.z)));
    float4 angles;
    VectorATan2(angles, float4(m.XAxis.z, m.YAxis.x, -m.XAxis.y, 0.0f),
                float4(m.ZAxis.z, m.YAxis.y, m.XAxis.x, 1.0f));
    float4 result;
    if (x > -kHalfPi && x < kHalfPi) {
        result = float4(x, angles.x, angles.y, 0.0f);
    } else {
        // Gimbal lock: only y ± z is determined. The third angle g = atan2(−m01, m00) is y + z at
        // x = −90° and −(y − z) at x = +90°; z is set to 0 and y carries the turn.
        const float g = angles.z;
        result = float4(x, x >= kHalfPi ? -g : g, 0.0f, 0.0f);
    }
    out = _mm_mul_ps(result, Splat(57.295776f));
    return out;
}

SMatrix& MatrixFromAxisAngle(SMatrix& out, const SVector3& axis, float angle) {
    const float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    return out.SetRows(float4(c + x * x * t, x * y * t - z * s, x * z * t + y * s, 0.0f),
                       float4(x * y * t + z * s, c + y * y * t, y * z * t - x * s, 0.0f),
                       float4(x * z * t - y * s, y * z * t + x * s, c + z * z * t, 0.0f), kUnitW);
}

SMatrix& SMatrix::MatrixFromAxisAngle(const SVector3& axis, float angle) {
    return ::MatrixFromAxisAngle(*this, axis, angle);
}

SMatrix& MatrixFromViewDirection(SMatrix& out, const float4& direction, const float4& up) {
    const __m128 d = ClearW(direction);
    const __m128 length = _mm_sqrt_ps(Dot3(d, d));
    __m128 z;
    if (Lane0(length) < 1.1920929e-07f) {
        z = kUnitZ;
    } else {
        z = Neg(Normalize3(d));
    }
    const float nearlyOne = 0.9999999f; // 1 − 2^-23
    __m128 reference = ClearW(up);
    if (std::fabs(Lane0(Dot3(reference, z))) >= nearlyOne) {
        reference = std::fabs(float4(z).z) >= nearlyOne ? kUnitX : kUnitZ;
    }
    const __m128 x = Normalize3(Cross(reference, z));
    const __m128 y = Cross(z, x);
    return out.SetRows(x, y, z, kUnitW);
}

SMatrix& MatrixFromForward(SMatrix& out, const float4& direction) {
    __m128 d = ClearW(direction);
    if (Lane0(_mm_sqrt_ps(Dot3(d, d))) < kEpsilon12) d = kUnitY;
    const __m128 y = Normalize3(d);
    const __m128 reference = std::fabs(float4(y).z) > 0.99975586f ? kUnitY : kUnitZ;
    const __m128 x = Normalize3(Cross(y, reference));
    const __m128 z = Cross(x, y);
    return out.SetRows(x, y, z, kUnitW);
}

SMatrix& MatrixFromZAxis(SMatrix& out, const float4& direction) {
    const float4 d = ClearW(direction);
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    float4 p;
    if (ax <= ay && ax <= az) {
        p = float4(0.0f, -d.z, d.y, 0.0f);
    } else if (ay <= az && ay <= ax) {
        p = float4(d.z, 0.0f, -d.x, 0.0f);
    } else {
        p = float4(-d.y, d.x, 0.0f, 0.0f);
    }
    const __m128 x = Normalize3(p);
    return out.SetRows(x, Cross(d, x), d, kUnitW);
}

SMatrix& MatrixFromDirectionAndPosition(SMatrix& out, const float4& position, const float4& direction) {
    const __m128 z = NormalizeEstimate3(ClearW(direction));
    const __m128 reference = std::fabs(float4(z).z) < 0.95f ? kUnitZ : kUnitY;
    const __m128 x = NormalizeEstimate3(Cross(reference, z));
    const __m128 y = NormalizeEstimate3(Cross(z, x));
    return out.SetRows(x, y, z, position);
}
