#pragma once
// float4: four 32-bit floats in one SIMD register, the value every math operation works on, and
// the small register-level kernel (dot and cross products, refined normalise and reciprocal,
// lane selection) that the math operations share.
//
// Conventions:
//  - Dot products, lengths and cross products use the x, y and z lanes unless a function says
//    otherwise; a dot product's result is repeated in all four lanes.
//  - Square roots and reciprocals come from the hardware estimates (rsqrtps, rcpps) refined by
//    the fixed Newton steps below. The estimates differ slightly between processors, so results
//    agree with exact arithmetic only to about float precision.
//  - Only SSE2 is used (the x86-64 baseline).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

struct alignas(16) float4 {
    union {
        __m128 m;
        struct {
            float x, y, z, w;
        };
    };

    float4() = default;
    float4(float ax, float ay, float az, float aw) : m(_mm_setr_ps(ax, ay, az, aw)) {}
    float4(__m128 v) : m(v) {} // NOLINT: registers and float4 convert freely
    operator __m128() const { return m; }

    float& operator[](int lane) { return reinterpret_cast<float*>(this)[lane]; }
    float operator[](int lane) const { return reinterpret_cast<const float*>(this)[lane]; }

    static float4 Zero() { return float4(_mm_setzero_ps()); }
    static float4 Splat(float f) { return float4(_mm_set1_ps(f)); }
};

static_assert(sizeof(float4) == 16 && alignof(float4) == 16, "float4 is one 16-byte register");
static_assert(offsetof(float4, x) == 0 && offsetof(float4, y) == 4 && offsetof(float4, z) == 8 &&
              offsetof(float4, w) == 12);

// Lane-wise arithmetic.
inline float4 operator+(const float4& a, const float4& b) { return _mm_add_ps(a, b); }
inline float4 operator-(const float4& a, const float4& b) { return _mm_sub_ps(a, b); }
inline float4 operator*(const float4& a, const float4& b) { return _mm_mul_ps(a, b); }
inline float4 operator/(const float4& a, const float4& b) { return _mm_div_ps(a, b); }
inline float4 operator*(const float4& a, float s) { return _mm_mul_ps(a, _mm_set1_ps(s)); }
inline float4 operator*(float s, const float4& a) { return _mm_mul_ps(a, _mm_set1_ps(s)); }
inline float4 operator-(const float4& a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
inline float4& operator+=(float4& a, const float4& b) { return a = _mm_add_ps(a, b); }
inline float4& operator-=(float4& a, const float4& b) { return a = _mm_sub_ps(a, b); }
inline float4& operator*=(float4& a, const float4& b) { return a = _mm_mul_ps(a, b); }

// Copies 16 bytes; the second form takes (source, destination).
inline float4& CopyFloat4(float4& destination, const float4& source) {
    destination = source;
    return destination;
}
inline float4& CopyFloat4To(const float4& source, float4& destination) {
    destination = source;
    return destination;
}

// The register kernel shared by the math operations. Everything works on whole registers.
namespace vmath {

// The Newton factor of the refined normalise: the float with bits 0x3F000001, not 0.5.
inline constexpr float kHalfPlus = std::bit_cast<float>(0x3F000001u);
static_assert(kHalfPlus == 0.50000006f);

inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kInvTwoPi = 0.15915494f;
inline constexpr float kThreeHalfPi = 4.712389f;
inline constexpr float kEpsilon12 = 0.00024414062f; // 2^-12
inline constexpr float kNoHit = 1e38f;

inline __m128 Splat(float f) { return _mm_set1_ps(f); }

// Lane permutation: result lane i = v lane Li.
template <int L0, int L1, int L2, int L3>
inline __m128 Swizzle(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(L3, L2, L1, L0));
}
template <int L>
inline __m128 SplatLane(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(L, L, L, L));
}

inline __m128 SignMask() { return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u))); }
inline __m128 Abs(__m128 v) { return _mm_andnot_ps(SignMask(), v); }
inline __m128 Neg(__m128 v) { return _mm_xor_ps(v, SignMask()); }
// The magnitude of `magnitude` with the sign bit of `sign`, lane by lane.
inline __m128 CopySign(__m128 magnitude, __m128 sign) {
    return _mm_or_ps(_mm_andnot_ps(SignMask(), magnitude), _mm_and_ps(SignMask(), sign));
}
// mask ? a : b, lane by lane (mask lanes all ones or all zeros).
inline __m128 Select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
// Mask of lanes 0..2 (clears w).
inline __m128 MaskXYZ() { return _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)); }
inline __m128 ClearW(__m128 v) { return _mm_and_ps(v, MaskXYZ()); }
// v with w replaced by 1.
inline __m128 WithW1(__m128 v) { return _mm_or_ps(ClearW(v), _mm_setr_ps(0, 0, 0, 1)); }

inline __m128 Dot3(__m128 a, __m128 b) {
    __m128 p = _mm_mul_ps(a, b);
    __m128 s = _mm_add_ps(SplatLane<0>(p), SplatLane<1>(p));
    return _mm_add_ps(s, SplatLane<2>(p));
}
inline __m128 Dot4(__m128 a, __m128 b) {
    __m128 p = _mm_mul_ps(a, b);
    __m128 s = _mm_add_ps(p, Swizzle<1, 0, 3, 2>(p));
    return _mm_add_ps(s, Swizzle<2, 3, 0, 1>(s));
}
// x·x + y·y over lanes x and y, in all lanes.
inline __m128 Dot2(__m128 a, __m128 b) {
    __m128 p = _mm_mul_ps(a, b);
    return _mm_add_ps(SplatLane<0>(p), SplatLane<1>(p));
}

// a × b on whole registers: (b.yzx·a − b·a.yzx).yzx. The w lane is 0 for finite inputs.
inline __m128 Cross(__m128 a, __m128 b) {
    __m128 t = _mm_sub_ps(_mm_mul_ps(Swizzle<1, 2, 0, 3>(b), a), _mm_mul_ps(b, Swizzle<1, 2, 0, 3>(a)));
    return Swizzle<1, 2, 0, 3>(t);
}

// The refined normalise factor r·(3 − s·r·r)·0.50000006 for a squared length s in all lanes.
inline __m128 RefinedRsqrt(__m128 s) {
    __m128 r = _mm_rsqrt_ps(s);
    __m128 t = _mm_mul_ps(_mm_mul_ps(s, r), r);
    t = _mm_sub_ps(Splat(3.0f), t);
    return _mm_mul_ps(_mm_mul_ps(r, t), Splat(kHalfPlus));
}
// Refined normalise with the length over x, y, z; all four lanes scaled. Zero gives NaN.
inline __m128 Normalize3(__m128 v) { return _mm_mul_ps(v, RefinedRsqrt(Dot3(v, v))); }
// Refined normalise with the length over all four lanes.
inline __m128 Normalize4(__m128 v) { return _mm_mul_ps(v, RefinedRsqrt(Dot4(v, v))); }
// Estimate normalise (about 12 bits), length over x, y, z.
inline __m128 NormalizeEstimate3(__m128 v) { return _mm_mul_ps(v, _mm_rsqrt_ps(Dot3(v, v))); }

// Refined reciprocal: two Newton steps on the estimate; where the first step gives NaN
// (x = 0 or infinite) the estimate itself is the result.
inline __m128 RcpRefined(__m128 x) {
    __m128 e = _mm_rcp_ps(x);
    __m128 one = Splat(1.0f);
    __m128 r1 = _mm_add_ps(e, _mm_mul_ps(e, _mm_sub_ps(one, _mm_mul_ps(x, e))));
    __m128 r2 = _mm_add_ps(r1, _mm_mul_ps(r1, _mm_sub_ps(one, _mm_mul_ps(x, r1))));
    return Select(_mm_cmpord_ps(r1, r1), r2, e);
}
inline __m128 RcpEstimate(__m128 x) { return _mm_rcp_ps(x); }

inline float RcpRefinedScalar(float x) { return _mm_cvtss_f32(RcpRefined(_mm_set_ss(x))); }
inline float RcpEstimateScalar(float x) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))); }
inline float RsqrtEstimateScalar(float x) { return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x))); }

inline float Lane0(__m128 v) { return _mm_cvtss_f32(v); }

// True when any lane of the mask is set / when every lane is set.
inline bool AnyLane(__m128 mask) { return _mm_movemask_ps(mask) != 0; }
inline bool AllLanes(__m128 mask) { return _mm_movemask_ps(mask) == 0xF; }
inline bool AnyLaneXYZ(__m128 mask) { return (_mm_movemask_ps(mask) & 0x7) != 0; }
inline bool AllLanesXYZ(__m128 mask) { return (_mm_movemask_ps(mask) & 0x7) == 0x7; }

// The nearest integer (ties to even, the default rounding mode) as float.
inline __m128 Round(__m128 v) { return _mm_cvtepi32_ps(_mm_cvtps_epi32(v)); }

} // namespace vmath

// Normalises v with the length over all four lanes (refined normalise). No zero test: a zero
// vector gives NaN.
inline float4& Vector4Normalize(float4& out, const float4& v) {
    out = vmath::Normalize4(v);
    return out;
}
