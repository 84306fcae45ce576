#include "runtime/core/math/VectorTrig.h"

#include <cmath>

using namespace vmath;

namespace {

// Taylor coefficients ±1/n! rounded to float, for a, a³, ..., a²³ and for 1, a², ..., a²².
constexpr float kSinCoefficients[12] = {1.0f,          -0.16666667f,    0.008333334f,   -0.0001984127f,
                                        2.7557319e-06f, -2.5052108e-08f, 1.6059044e-10f, -7.6471636e-13f,
                                        2.8114574e-15f, -8.220635e-18f,  1.9572942e-20f, -3.8681703e-23f};
constexpr float kCosCoefficients[12] = {1.0f,          -0.5f,          0.041666668f,    -0.0013888889f,
                                        2.4801588e-05f, -2.755732e-07f, 2.0876758e-09f,  -1.1470745e-11f,
                                        4.7794773e-14f, -1.5619207e-16f, 4.1103176e-19f, -8.896791e-22f};

inline __m128 SinSeries(__m128 a, __m128 a2) {
    __m128 power = a;
    __m128 sum = a;
    for (int i = 1; i < 12; ++i) {
        power = _mm_mul_ps(power, a2);
        sum = _mm_add_ps(sum, _mm_mul_ps(Splat(kSinCoefficients[i]), power));
    }
    return sum;
}

inline __m128 CosSeries(__m128 a2) {
    __m128 power = a2;
    __m128 sum = _mm_add_ps(Splat(1.0f), _mm_mul_ps(Splat(kCosCoefficients[1]), power));
    for (int i = 2; i < 12; ++i) {
        power = _mm_mul_ps(power, a2);
        sum = _mm_add_ps(sum, _mm_mul_ps(Splat(kCosCoefficients[i]), power));
    }
    return sum;
}

} // namespace

namespace vmath {

__m128 ReduceAngle(__m128 a) {
    __m128 turns = Round(_mm_mul_ps(a, Splat(kInvTwoPi)));
    return _mm_sub_ps(a, _mm_mul_ps(turns, Splat(kTwoPi)));
}

__m128 ShortSin(__m128 angle) {
    __m128 a = ReduceAngle(angle);
    __m128 a2 = _mm_mul_ps(a, a);
    __m128 a3 = _mm_mul_ps(a2, a);
    __m128 a5 = _mm_mul_ps(a3, a2);
    __m128 a7 = _mm_mul_ps(a5, a2);
    __m128 r = _mm_add_ps(a, _mm_mul_ps(Splat(-0.16652186f), a3));
    r = _mm_add_ps(r, _mm_mul_ps(Splat(0.008199913f), a5));
    return _mm_add_ps(r, _mm_mul_ps(Splat(-0.00016147594f), a7));
}

__m128 ASinKernel(__m128 v) {
    const __m128 s = Abs(v);
    const __m128 v2s = _mm_mul_ps(_mm_mul_ps(v, v), s);
    // A(s) = (−0.058063675·s + 0.61657274)·s − 1.3692656, and likewise B, C, D.
    auto quadratic = [s](float k2, float k1, float k0) {
        return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(Splat(k2), s), Splat(k1)), s), Splat(k0));
    };
    const __m128 A = quadratic(-0.058063675f, 0.61657274f, -1.3692656f);
    const __m128 B = quadratic(-0.41861972f, 4.296965f, -4.481793f);
    const __m128 C = quadratic(0.22480115f, -1.1894282f, 1.4181067f);
    const __m128 D = quadratic(2.1733725f, -6.5378485f, 5.4817924f);
    const __m128 e = _mm_rsqrt_ps(_mm_sub_ps(Splat(1.0000001f), s));
    __m128 first = _mm_add_ps(_mm_mul_ps(A, v2s), B);
    first = _mm_mul_ps(_mm_mul_ps(first, _mm_sub_ps(v, _mm_mul_ps(v, s))), e);
    __m128 second = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(C, v2s), D), v);
    return _mm_add_ps(first, second);
}

} // namespace vmath

void VectorSinCos(float4& outSin, float4& outCos, const float4& angles) {
    __m128 a = ReduceAngle(angles);
    __m128 a2 = _mm_mul_ps(a, a);
    outSin = SinSeries(a, a2);
    outCos = CosSeries(a2);
}

float4& VectorSin(float4& out, const float4& angles) {
    __m128 a = ReduceAngle(angles);
    out = SinSeries(a, _mm_mul_ps(a, a));
    return out;
}

float4& VectorCos(float4& out, const float4& angles) {
    __m128 a = ReduceAngle(angles);
    out = CosSeries(_mm_mul_ps(a, a));
    return out;
}

float4& VectorATan(float4& out, const float4& values) {
    const __m128 v = values;
    const __m128 one = Splat(1.0f);
    const __m128 b = Abs(v);
    const __m128 above1 = _mm_cmpgt_ps(b, one);
    const __m128 c = Select(above1, _mm_rcp_ps(b), b);

    // Above tan 15° the angle is shifted by 30°: tan(θ − 30°) = (√3·c − 1)/(√3 + c).
    const __m128 shifted = _mm_cmpgt_ps(c, Splat(0.2679492f));
    __m128 num = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(Splat(0.73205084f), c), c), one);
    __m128 d = Select(shifted, _mm_mul_ps(num, _mm_rcp_ps(_mm_add_ps(Splat(1.7320508f), c))), c);

    const __m128 e = _mm_mul_ps(d, d);
    __m128 P = _mm_sub_ps(_mm_mul_ps(Splat(-0.837583f), e), Splat(8.494624f));
    P = _mm_sub_ps(_mm_mul_ps(P, e), Splat(20.505856f));
    P = _mm_sub_ps(_mm_mul_ps(P, e), Splat(13.688769f));
    __m128 Q = _mm_add_ps(e, Splat(15.024001f));
    Q = _mm_add_ps(_mm_mul_ps(Q, e), Splat(59.578438f));
    Q = _mm_add_ps(_mm_mul_ps(Q, e), Splat(86.15735f));
    Q = _mm_add_ps(_mm_mul_ps(Q, e), Splat(41.066307f));
    const __m128 refined = _mm_add_ps(d, _mm_mul_ps(_mm_mul_ps(d, _mm_mul_ps(P, e)), _mm_rcp_ps(Q)));
    const __m128 tiny = _mm_cmplt_ps(Abs(d), Splat(kEpsilon12));
    d = Select(tiny, d, refined);

    const __m128 offsetShifted = Select(above1, Splat(1.0471976f), Splat(0.5235988f));
    const __m128 offsetPlain = _mm_and_ps(above1, Splat(kHalfPi));
    const __m128 offset = Select(shifted, offsetShifted, offsetPlain);
    __m128 r = Select(above1, _mm_sub_ps(offset, d), _mm_add_ps(offset, d));

    r = Select(_mm_cmplt_ps(v, _mm_setzero_ps()), Neg(r), r);
    const float huge = 8.507059e+37f; // 2^126
    r = Select(_mm_cmplt_ps(v, Splat(-huge)), Splat(-kHalfPi), r);
    r = Select(_mm_cmpgt_ps(v, Splat(huge)), Splat(kHalfPi), r);
    out = r;
    return out;
}

float4& VectorATan2(float4& out, const float4& yv, const float4& xv) {
    const __m128 y = yv, x = xv;
    const __m128 zero = _mm_setzero_ps();
    const __m128 ay = Abs(y), ax = Abs(x);
    const __m128 m = _mm_max_ps(ay, ax), n = _mm_min_ps(ay, ax);
    float4 p;
    VectorATan(p, _mm_mul_ps(n, RcpRefined(m)));

    const __m128 sy = CopySign(Splat(1.0f), y);
    const __m128 sx = CopySign(Splat(1.0f), x);
    const __m128 signedP = _mm_mul_ps(_mm_mul_ps(sy, sx), p);
    const __m128 h = _mm_andnot_ps(_mm_cmpgt_ps(x, zero), Splat(kPi));
    const __m128 flat = _mm_add_ps(CopySign(h, y), signedP);
    const __m128 steep = _mm_sub_ps(CopySign(Splat(kHalfPi), y), signedP);
    __m128 r = Select(_mm_cmplt_ps(ay, ax), flat, steep);

    const __m128 yZero = Select(_mm_cmpgt_ps(x, zero), zero, Splat(kPi));
    r = Select(_mm_cmpeq_ps(y, zero), yZero, r);
    const __m128 xZero = Select(_mm_cmpgt_ps(y, zero), Splat(kHalfPi), Splat(-kHalfPi));
    r = Select(_mm_cmpeq_ps(x, zero), xZero, r);
    out = r;
    return out;
}

float4& VectorACos(float4& out, const float4& values) {
    out = _mm_sub_ps(Splat(kHalfPi), ASinKernel(values));
    return out;
}

float4& SignedAngleBetween(float4& out, const float4& a, const float4& b) {
    out = _mm_setzero_ps();
    const float eps = kEpsilon12;
    if (std::fabs(a.x) <= eps && std::fabs(a.y) <= eps) return out;
    if (std::fabs(b.x) <= eps && std::fabs(b.y) <= eps) return out;
    const __m128 an = _mm_mul_ps(a, RefinedRsqrt(Dot2(a, a)));
    const __m128 bn = _mm_mul_ps(b, RefinedRsqrt(Dot2(b, b)));
    __m128 d = Dot2(an, bn);
    d = _mm_min_ps(_mm_max_ps(d, Splat(-1.0f)), Splat(1.0f));
    float4 angle;
    VectorACos(angle, d);
    // z of the cross product of the normalised vectors: an.x·bn.y − an.y·bn.x.
    const __m128 cross = _mm_sub_ps(_mm_mul_ps(an, Swizzle<1, 0, 1, 0>(bn)),
                                    _mm_mul_ps(Swizzle<1, 0, 1, 0>(an), bn));
    const bool negative = Lane0(cross) < 0.0f;
    out = negative ? Neg(angle) : __m128(angle);
    out = SplatLane<0>(out);
    return out;
}

float Atan2Positive(float x, float y) {
    if (!(x < 0.0f) && !(x > 0.0f)) { // x == 0, or NaN
        return y > 0.0f ? kHalfPi : kThreeHalfPi;
    }
    const float c = std::atan(y / x);
    if (x < 0.0f) return c + kPi;
    if (y < 0.0f) return c + kTwoPi;
    return c;
}

// Whole turns are taken away one at a time; an angle many turns away is first brought close
// with fmod so that the loops stay short (and an infinity, which no subtraction changes, does
// not loop forever).
float WrapAngleTwoPi(float angle) {
    if (!std::isfinite(angle)) return angle;
    if (std::fabs(angle) > 64.0f * kTwoPi) angle = std::fmod(angle, kTwoPi);
    while (angle > kTwoPi) angle -= kTwoPi;
    while (angle < 0.0f) angle += kTwoPi;
    return angle;
}

float WrapAnglePi(float angle) {
    if (!std::isfinite(angle)) return angle;
    if (std::fabs(angle) > 64.0f * kTwoPi) angle = std::fmod(angle, kTwoPi);
    while (angle > kPi) angle -= kTwoPi;
    while (angle < -kPi) angle += kTwoPi;
    return angle;
}

float RemapRangeClamped(float x, float in0, float in1, float out0, float out1) {
    const float lo = std::fmin(in0, in1), hi = std::fmax(in0, in1);
    const float olo = std::fmin(out0, out1), ohi = std::fmax(out0, out1);
    x = x < lo ? lo : (x > hi ? hi : x);
    return (x - lo) / (hi - lo) * (ohi - olo) + olo;
}

bool MoveTowards(float& out, float current, float target, float step) {
    if (current > target) {
        out = current - step;
        if (out < target) {
            out = target;
            return true;
        }
        return false;
    }
    if (current < target) {
        out = current + step;
        if (out > target) {
            out = target;
            return true;
        }
        return false;
    }
    out = target;
    return true;
}

namespace {
inline float CorrectOnce(float d) {
    if (d > kPi) d -= kTwoPi;
    if (d < -kPi) d += kTwoPi;
    return d;
}
} // namespace

bool MoveTowardsAngle(float& out, float current, float target, float step) {
    const float d = CorrectOnce(target - current);
    if (d == 0.0f) return true;
    if (d > 0.0f) {
        out = current + step;
        if (CorrectOnce(target - out) <= 0.0f) {
            out = target;
            return true;
        }
        return false;
    }
    out = current - step;
    if (CorrectOnce(target - out) >= 0.0f) {
        out = target;
        return true;
    }
    return false;
}

float ClampFloat(const float& value, const float& low, const float& high) {
    float v = value < high ? value : high;
    return v > low ? v : low;
}

float ScalarSin(float x) { return std::sin(x); }
float ScalarCos(float x) { return std::cos(x); }
