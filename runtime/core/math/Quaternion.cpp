#include "runtime/core/math/Quaternion.h"

#include <cmath>

#include "runtime/core/math/VectorTrig.h"

using namespace vmath;

namespace vmath {

void QuaternionToRows(__m128 qv, __m128& row0, __m128& row1, __m128& row2) {
    const float4 q = qv;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z, xw = x * w, yw = y * w, zw = z * w;
    row0 = _mm_setr_ps(1.0f - 2.0f * (yy + zz), 2.0f * (xy - zw), 2.0f * (xz + yw), 0.0f);
    row1 = _mm_setr_ps(2.0f * (xy + zw), 1.0f - 2.0f * (xx + zz), 2.0f * (yz - xw), 0.0f);
    row2 = _mm_setr_ps(2.0f * (xz - yw), 2.0f * (yz + xw), 1.0f - 2.0f * (xx + yy), 0.0f);
}

} // namespace vmath

SMatrix& SMatrix::FromQuaternionTranslation(SMatrix& out, const SQV& qv) {
    __m128 r0, r1, r2;
    QuaternionToRows(qv.Rotation, r0, r1, r2);
    return out.SetRows(r0, r1, r2, qv.Translation);
}

SMatrix& MatrixFromQuaternionTransposed(SMatrix& out, const float4& q) {
    __m128 r0, r1, r2, r3 = _mm_setzero_ps();
    QuaternionToRows(q, r0, r1, r2);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return out.SetRows(r0, r1, r2, float4(0.0f, 0.0f, 0.0f, 1.0f));
}

float4& QuaternionFromMatrix(float4& out, const SMatrix& m) {
    const __m128 r0 = m.XAxis, r1 = m.YAxis, r2 = m.ZAxis;
    const __m128 m01 = SplatLane<1>(r0), m02 = SplatLane<2>(r0);
    const __m128 m10 = SplatLane<0>(r1), m12 = SplatLane<2>(r1);
    const __m128 m20 = SplatLane<0>(r2), m21 = SplatLane<1>(r2);

    // (1 + m00 − m11 − m22, 1 − m00 + m11 − m22, 1 − m00 − m11 + m22, 1 + m00 + m11 + m22) / 4
    const __m128 diag = _mm_setr_ps(float4(r0).x, float4(r1).y, float4(r2).z, 0.0f);
    const __m128 s0 = _mm_setr_ps(1, -1, -1, 1), s1 = _mm_setr_ps(-1, 1, -1, 1), s2 = _mm_setr_ps(-1, -1, 1, 1);
    __m128 d = _mm_add_ps(Splat(1.0f), _mm_mul_ps(s0, SplatLane<0>(diag)));
    d = _mm_add_ps(d, _mm_mul_ps(s1, SplatLane<1>(diag)));
    d = _mm_add_ps(d, _mm_mul_ps(s2, SplatLane<2>(diag)));
    d = _mm_max_ps(_mm_mul_ps(d, Splat(0.25f)), _mm_setzero_ps());
    const __m128 magnitude = _mm_sqrt_ps(d);

    // Off-diagonal terms whose signs the components take.
    const __m128 a = _mm_sub_ps(m21, m12); // x with w largest; w with x largest
    const __m128 b = _mm_sub_ps(m02, m20);
    const __m128 c = _mm_sub_ps(m10, m01);
    const __m128 e = _mm_add_ps(m01, m10);
    const __m128 f = _mm_add_ps(m02, m20);
    const __m128 g = _mm_add_ps(m12, m21);
    const __m128 one = Splat(1.0f);
    auto lanes = [](__m128 l0, __m128 l1, __m128 l2, __m128 l3) {
        return _mm_movelh_ps(_mm_unpacklo_ps(l0, l1), _mm_unpacklo_ps(l2, l3));
    };
    const __m128 signsW = lanes(a, b, c, one);
    const __m128 signsX = lanes(one, e, f, a);
    const __m128 signsY = lanes(e, one, g, b);
    const __m128 signsZ = lanes(f, g, one, c);

    const __m128 dx = SplatLane<0>(d), dy = SplatLane<1>(d), dz = SplatLane<2>(d), dw = SplatLane<3>(d);
    const __m128 wLargest = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(dw, dx), _mm_cmpge_ps(dw, dy)), _mm_cmpge_ps(dw, dz));
    const __m128 xLargest = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(dx, dy), _mm_cmpge_ps(dx, dz)), _mm_cmpge_ps(dx, dw));
    const __m128 yLargest = _mm_and_ps(_mm_cmpge_ps(dy, dz), _mm_and_ps(_mm_cmpge_ps(dy, dx), _mm_cmpge_ps(dy, dw)));
    __m128 signs = signsZ;
    signs = Select(yLargest, signsY, signs);
    signs = Select(xLargest, signsX, signs);
    signs = Select(wLargest, signsW, signs);
    out = CopySign(magnitude, signs);
    return out;
}

float4& SMatrix::ToQuaternion(float4& out) const { return QuaternionFromMatrix(out, *this); }

float4& QuaternionFromAxisAngle(float4& out, const float4& axis, float angle) {
    const float half = angle * 0.5f;
    const __m128 lanes = _mm_setr_ps(half, half, half, half + kHalfPi);
    const __m128 sines = ShortSin(lanes);
    out = _mm_mul_ps(sines, WithW1(axis));
    return out;
}

namespace {

// Half turn about an axis perpendicular to the unit vector u: the reference axis is X, replaced
// by Y when |u.y| < |u.x|, and by Z when |u.z| < |u.y| (the Z test applied last).
__m128 HalfTurnPerpendicular(__m128 uv) {
    const float4 u = uv;
    __m128 reference = _mm_setr_ps(1, 0, 0, 0);
    if (std::fabs(u.y) < std::fabs(u.x)) reference = _mm_setr_ps(0, 1, 0, 0);
    if (std::fabs(u.z) < std::fabs(u.y)) reference = _mm_setr_ps(0, 0, 1, 0);
    const __m128 axis = ClearW(Normalize3(Cross(u, reference)));
    // (axis·S(π/2), S(π)) with S the short sine.
    const __m128 sines = ShortSin(_mm_setr_ps(kHalfPi, kHalfPi, kHalfPi, kPi));
    return _mm_mul_ps(WithW1(axis), sines);
}

} // namespace

float4& QuaternionFromUnitVectors(float4& out, const float4& from, const float4& to) {
    const __m128 d = Dot3(from, to);
    if (Lane0(d) >= -0.999f) {
        __m128 q = ClearW(Cross(to, from));
        q = _mm_or_ps(q, _mm_and_ps(_mm_add_ps(Splat(1.0f), d), _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1))));
        out = Normalize4(q);
    } else {
        out = HalfTurnPerpendicular(from);
    }
    return out;
}

float4& QuaternionFromTwoVectors(float4& out, const float4& a, const float4& b) {
    const __m128 u = ClearW(Normalize3(a));
    const __m128 v = ClearW(Normalize3(b));
    const float d = Lane0(Dot3(u, v));
    // Opposite vectors. The refined normalise can leave |u|·|v| a few units of 2^-23 away from 1,
    // so exactly opposite inputs may miss the dot-product test; a half-way sum too short to
    // normalise counts as opposite as well (it would otherwise give NaN).
    const __m128 sum = _mm_add_ps(u, v);
    if (std::fabs(d + 1.0f) <= 2.3841858e-07f || Lane0(Dot3(sum, sum)) <= 4.7683716e-07f) {
        out = HalfTurnPerpendicular(u);
        return out;
    }
    const __m128 h = Normalize3(sum);
    const __m128 xyz = ClearW(Cross(h, u));
    const __m128 w = _mm_and_ps(Dot3(h, u), _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1)));
    out = _mm_or_ps(xyz, w);
    return out;
}

float4& QuaternionToAxisAngle(float4& out, const float4& q) {
    float w = q.w;
    w = w < -1.0f ? -1.0f : (w > 1.0f ? 1.0f : w);
    const float half = std::acos(w);
    const float s = std::sin(half);
    const float k = s != 0.0f ? 1.0f / s : 0.0f;
    out = float4(q.x * k, q.y * k, q.z * k, 2.0f * half);
    return out;
}

float4& QuaternionSlerp(float4& out, const float4& q0, const float4& q1, const float4& t) {
    const __m128 c = Dot4(q0, q1);
    const __m128 h = Abs(c);
    const __m128 one = Splat(1.0f);
    const __m128 tt = SplatLane<0>(t);

    // θ ≈ acos(h): π/2 − (2.379495·h − 0.80822855·h² + 0.27844015·h³·(1.0000001 − h)
    //                     − 1.3617827·h·√(1.0000001 − h))
    const __m128 k = _mm_sub_ps(Splat(1.0000001f), h);
    const __m128 sqrtK = _mm_mul_ps(_mm_rsqrt_ps(k), k);
    const __m128 h2 = _mm_mul_ps(h, h);
    const __m128 h3 = _mm_mul_ps(h2, h);
    __m128 poly = _mm_mul_ps(Splat(2.379495f), h);
    poly = _mm_sub_ps(poly, _mm_mul_ps(Splat(0.80822855f), h2));
    poly = _mm_add_ps(poly, _mm_mul_ps(_mm_mul_ps(Splat(0.27844015f), h3), k));
    poly = _mm_sub_ps(poly, _mm_mul_ps(_mm_mul_ps(Splat(1.3617827f), h), sqrtK));
    const __m128 theta = _mm_sub_ps(Splat(kHalfPi), poly);

    // Sines of (t·θ, (1 − t)·θ, θ, 0).
    const __m128 oneMinusT = _mm_sub_ps(one, tt);
    const __m128 angles = _mm_mul_ps(_mm_movelh_ps(_mm_unpacklo_ps(tt, oneMinusT), _mm_unpacklo_ps(one, _mm_setzero_ps())), theta);
    const __m128 sines = ShortSin(angles);
    const __m128 r = _mm_rcp_ps(SplatLane<2>(sines));
    __m128 w1 = _mm_mul_ps(SplatLane<0>(sines), r);
    __m128 w0 = _mm_mul_ps(SplatLane<1>(sines), r);
    const __m128 linear = _mm_cmplt_ps(_mm_sub_ps(one, h), Splat(kEpsilon12));
    w1 = Select(linear, tt, w1);
    w0 = Select(linear, oneMinusT, w0);
    w1 = CopySign(w1, c);
    out = Normalize4(_mm_add_ps(_mm_mul_ps(w1, q1), _mm_mul_ps(w0, q0)));
    return out;
}

SMatrix& MatrixBlendRigid(SMatrix& out, const SMatrix& a, const SMatrix& b, const float4& t) {
    float4 qa, qb, q;
    QuaternionFromMatrix(qa, a);
    QuaternionFromMatrix(qb, b);
    QuaternionSlerp(q, qa, qb, t);
    const __m128 trans = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(b.Trans, a.Trans), t), a.Trans);
    __m128 r0, r1, r2;
    QuaternionToRows(q, r0, r1, r2);
    return out.SetRows(r0, r1, r2, trans);
}

float4& QuaternionMultiply(float4& out, const float4& a, const float4& b) {
    const float ax = a.x, ay = a.y, az = a.z, aw = a.w;
    const float bx = b.x, by = b.y, bz = b.z, bw = b.w;
    out = float4(aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                 aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz);
    return out;
}

float4& QuaternionInverse(float4& out, const float4& q) {
    const __m128 conjugate = _mm_xor_ps(q, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
    out = _mm_mul_ps(conjugate, RcpRefined(Dot4(q, q)));
    return out;
}
