#include "runtime/core/math/SMatrix.h"

#include <cstring>

using namespace vmath;

SMatrix& MatrixMultiply44(SMatrix& out, const SMatrix& a, const SMatrix& b) {
    float4 rows[4];
    for (int i = 0; i < 4; ++i) TransformVector4(rows[i], a, b[i]);
    return out.SetRows(rows[0], rows[1], rows[2], rows[3]);
}

SMatrix& MatrixMultiplyAffine(SMatrix& out, const SMatrix& a, const SMatrix& b) {
    return out.SetRows(TransformDirection(a, b.XAxis), TransformDirection(a, b.YAxis), TransformDirection(a, b.ZAxis),
                       TransformPoint(a, b.Trans));
}

SMatrix& MatrixTranspose44(SMatrix& out, const SMatrix& m) {
    __m128 r0 = m.XAxis, r1 = m.YAxis, r2 = m.ZAxis, r3 = m.Trans;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return out.SetRows(r0, r1, r2, r3);
}

float4& TransformVector4(float4& out, const SMatrix& m, const float4& v) {
    __m128 r = _mm_mul_ps(SplatLane<0>(v), m.XAxis);
    r = _mm_add_ps(r, _mm_mul_ps(SplatLane<1>(v), m.YAxis));
    r = _mm_add_ps(r, _mm_mul_ps(SplatLane<2>(v), m.ZAxis));
    out = _mm_add_ps(r, _mm_mul_ps(SplatLane<3>(v), m.Trans));
    return out;
}

namespace {

// The six 2x2 determinants of two rows p, q over the column pairs
// (0,1), (0,2), (0,3), (1,2) in `low` and (1,3), (2,3) in lanes 0 and 1 of `high`.
inline void PairDeterminants(__m128 p, __m128 q, __m128& low, __m128& high) {
    low = _mm_sub_ps(_mm_mul_ps(Swizzle<0, 0, 0, 1>(p), Swizzle<1, 2, 3, 2>(q)),
                     _mm_mul_ps(Swizzle<1, 2, 3, 2>(p), Swizzle<0, 0, 0, 1>(q)));
    high = _mm_sub_ps(_mm_mul_ps(Swizzle<1, 2, 1, 2>(p), Swizzle<3, 3, 3, 3>(q)),
                      _mm_mul_ps(Swizzle<3, 3, 3, 3>(p), Swizzle<1, 2, 1, 2>(q)));
}

// (c_k, c_k, s_k, s_k) from the determinant lane k of the lower rows (c) and the upper rows (s).
template <int K>
inline __m128 Pair(__m128 cLow, __m128 cHigh, __m128 sLow, __m128 sHigh) {
    if constexpr (K < 4) {
        return _mm_shuffle_ps(cLow, sLow, _MM_SHUFFLE(K, K, K, K));
    } else {
        return _mm_shuffle_ps(cHigh, sHigh, _MM_SHUFFLE(K - 4, K - 4, K - 4, K - 4));
    }
}

} // namespace

SMatrix& MatrixInverse(SMatrix& out, const SMatrix& m) {
    // Rows a, b, c, d of m; the transpose gives the columns (a_k, b_k, c_k, d_k), which a lane
    // swap turns into (b_k, a_k, d_k, c_k), the operands of the cofactor rows.
    SMatrix t;
    MatrixTranspose44(t, m);
    const __m128 k0 = Swizzle<1, 0, 3, 2>(t.XAxis);
    const __m128 k1 = Swizzle<1, 0, 3, 2>(t.YAxis);
    const __m128 k2 = Swizzle<1, 0, 3, 2>(t.ZAxis);
    const __m128 k3 = Swizzle<1, 0, 3, 2>(t.Trans);

    __m128 sLow, sHigh, cLow, cHigh;
    PairDeterminants(m.XAxis, m.YAxis, sLow, sHigh); // s0..s5 of rows a, b
    PairDeterminants(m.ZAxis, m.Trans, cLow, cHigh); // c0..c5 of rows c, d

    const __m128 p0 = Pair<0>(cLow, cHigh, sLow, sHigh);
    const __m128 p1 = Pair<1>(cLow, cHigh, sLow, sHigh);
    const __m128 p2 = Pair<2>(cLow, cHigh, sLow, sHigh);
    const __m128 p3 = Pair<3>(cLow, cHigh, sLow, sHigh);
    const __m128 p4 = Pair<4>(cLow, cHigh, sLow, sHigh);
    const __m128 p5 = Pair<5>(cLow, cHigh, sLow, sHigh);

    const __m128 signsPlusFirst = _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f);
    const __m128 signsMinusFirst = _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f);

    __m128 c0 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(k1, p5), _mm_mul_ps(k2, p4)), _mm_mul_ps(k3, p3));
    __m128 c1 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(k0, p5), _mm_mul_ps(k2, p2)), _mm_mul_ps(k3, p1));
    __m128 c2 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(k0, p4), _mm_mul_ps(k1, p2)), _mm_mul_ps(k3, p0));
    __m128 c3 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(k0, p3), _mm_mul_ps(k1, p1)), _mm_mul_ps(k2, p0));
    c0 = _mm_xor_ps(c0, signsPlusFirst);
    c1 = _mm_xor_ps(c1, signsMinusFirst);
    c2 = _mm_xor_ps(c2, signsPlusFirst);
    c3 = _mm_xor_ps(c3, signsMinusFirst);

    // The determinant from row a and the first column of the cofactor rows, in all lanes.
    const __m128 column0 = _mm_movelh_ps(_mm_unpacklo_ps(c0, c1), _mm_unpacklo_ps(c2, c3));
    const __m128 det = Dot4(m.XAxis, column0);
    const __m128 inv = RcpRefined(det);

    return out.SetRows(_mm_mul_ps(c0, inv), _mm_mul_ps(c1, inv), _mm_mul_ps(c2, inv), _mm_mul_ps(c3, inv));
}

SMatrix& MatrixOrthonormalize(SMatrix& out, const SMatrix& m) {
    const __m128 row0 = m.XAxis, row2 = m.ZAxis, row3 = m.Trans;
    const __m128 yDir = Cross(row2, row0);
    const __m128 x = Normalize3(row0);
    const __m128 y = Normalize3(yDir);
    const __m128 z = Normalize3(Cross(row0, yDir));
    return out.SetRows(x, y, z, row3);
}

bool MatrixIsFinite(const SMatrix& m) {
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    __m128i bad = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        __m128i bits = _mm_and_si128(_mm_castps_si128(m[i]), exponent);
        bad = _mm_or_si128(bad, _mm_cmpeq_epi32(bits, exponent));
    }
    return _mm_movemask_epi8(bad) == 0;
}

bool MatrixIsOrthogonal(const SMatrix& m) {
    const __m128 zero = _mm_setzero_ps();
    for (int i = 0; i < 3; ++i) {
        if (AllLanesXYZ(_mm_cmpeq_ps(m[i], zero))) return false;
    }
    const __m128 limit = Splat(kEpsilon12);
    __m128 ok = _mm_cmplt_ps(Abs(Dot3(m.XAxis, m.YAxis)), limit);
    ok = _mm_and_ps(ok, _mm_cmplt_ps(Abs(Dot3(m.YAxis, m.ZAxis)), limit));
    ok = _mm_and_ps(ok, _mm_cmplt_ps(Abs(Dot3(m.XAxis, m.ZAxis)), limit));
    return (_mm_movemask_ps(ok) & 1) != 0;
}

SMatrix SMatrix44::ToSMatrix() const {
    SMatrix m;
    std::memcpy(&m, this, sizeof(SMatrix));
    return m;
}

SMatrix44 SMatrix44::FromSMatrix(const SMatrix& m) {
    SMatrix44 s;
    std::memcpy(&s, &m, sizeof(SMatrix44));
    return s;
}

SMatrix SMatrix43::ToSMatrix() const {
    return SMatrix(float4(XAxis.x, XAxis.y, XAxis.z, 0.0f), float4(YAxis.x, YAxis.y, YAxis.z, 0.0f),
                   float4(ZAxis.x, ZAxis.y, ZAxis.z, 0.0f), float4(Trans.x, Trans.y, Trans.z, 1.0f));
}

SMatrix43 SMatrix43::FromSMatrix(const SMatrix& m) {
    return SMatrix43{SVector3::FromFloat4(m.XAxis), SVector3::FromFloat4(m.YAxis),
                     SVector3::FromFloat4(m.ZAxis), SVector3::FromFloat4(m.Trans)};
}

SVector2 Vector2Abs(SVector2 v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    bits &= 0x7FFFFFFF7FFFFFFFull;
    std::memcpy(&v, &bits, sizeof(bits));
    return v;
}
