#include "runtime/core/math/Frustum.h"

#include <cmath>

using namespace vmath;

float4& PlaneFromNormalAndPoint(float4& out, const float4& point, const float4& normal) {
    const __m128 d = Neg(Dot3(normal, point));
    out = _mm_or_ps(ClearW(normal), _mm_andnot_ps(MaskXYZ(), d));
    return out;
}

float4& PlaneDotPoint(float4& out, const float4& point, const float4& plane) {
    out = Dot4(plane, WithW1(point));
    return out;
}

float4& PlaneNormalize(float4& out, const float4& plane) {
    const __m128 s = Dot3(plane, plane);
    const __m128 scaled = _mm_mul_ps(plane, RefinedRsqrt(s));
    out = _mm_andnot_ps(_mm_cmpeq_ps(s, _mm_setzero_ps()), scaled);
    return out;
}

SMatrix& MatrixOrthographicOffCenter(SMatrix& out, float l, float r, float b, float t, float n, float f) {
    out.XAxis = float4(2.0f / (r - l), 0.0f, 0.0f, 0.0f);
    out.YAxis = float4(0.0f, 2.0f / (t - b), 0.0f, 0.0f);
    out.ZAxis = float4(0.0f, 0.0f, 1.0f / (f - n), 0.0f);
    out.Trans = float4((l + r) / (l - r), (b + t) / (b - t), f / (f - n), 1.0f);
    return out;
}

SMatrix& MatrixPerspectiveOffCenter(SMatrix& out, float l, float r, float t, float b, float n, float f) {
    out.XAxis = float4(2.0f * n / (r - l), 0.0f, 0.0f, 0.0f);
    out.YAxis = float4(0.0f, 2.0f * n / (t - b), 0.0f, 0.0f);
    out.ZAxis = float4((l + r) / (r - l), (t + b) / (t - b), -n / (n - f), -1.0f);
    out.Trans = float4(0.0f, 0.0f, -(n * f / (n - f)), 0.0f);
    return out;
}

void FrustumPlanesFromMatrix(float4 (&planes)[6], const SMatrix& m) {
    // Each plane is a coefficient row times the transposed matrix, i.e. a combination of the
    // columns c0..c3; the zero coefficients are multiplied too, so a non-finite element spreads.
    static const float4 kCoefficients[6] = {
        float4(0, 0, 1, -1),  // near:   c2 − c3
        float4(0, 0, -1, 0),  // far:    −c2
        float4(-1, 0, 0, -1), // left:   −c0 − c3
        float4(1, 0, 0, -1),  // right:  c0 − c3
        float4(0, -1, 0, -1), // bottom: −c1 − c3
        float4(0, 1, 0, -1),  // top:    c1 − c3
    };
    SMatrix t;
    MatrixTranspose44(t, m);
    for (int i = 0; i < 6; ++i) TransformVector4(planes[i], t, kCoefficients[i]);
}

void ExtractFrustumPlanesNormalized(float4 (&planes)[6], const SMatrix& m) {
    FrustumPlanesFromMatrix(planes, m);
    for (float4& p : planes) PlaneNormalize(p, p);
}

void FrustumCornersFromMatrix(float4 (&corners)[8], const SMatrix& m) {
    static const float kClip[8][3] = {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1},
                                      {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    SMatrix inv;
    MatrixInverse(inv, m);
    for (int i = 0; i < 8; ++i) {
        __m128 c = _mm_mul_ps(Splat(kClip[i][0]), inv.XAxis);
        c = _mm_add_ps(c, _mm_mul_ps(Splat(kClip[i][1]), inv.YAxis));
        c = _mm_add_ps(c, _mm_mul_ps(Splat(kClip[i][2]), inv.ZAxis));
        c = _mm_add_ps(c, inv.Trans);
        corners[i] = _mm_div_ps(c, SplatLane<3>(c));
    }
}

namespace {
// (n, −n·p) for a normal and a point on the plane.
inline __m128 PlaneThrough(__m128 n, __m128 p) {
    return _mm_or_ps(ClearW(n), _mm_andnot_ps(MaskXYZ(), Neg(Dot3(n, p))));
}
} // namespace

void FrustumPlanesFromCorners(float4 (&planes)[6], const float4 (&p)[8]) {
    const __m128 n5 = NormalizeEstimate3(Cross(_mm_sub_ps(p[5], p[6]), _mm_sub_ps(p[4], p[5])));
    planes[5] = PlaneThrough(n5, p[4]);
    planes[0] = PlaneThrough(Neg(n5), p[0]);
    for (int k = 0; k < 4; ++k) {
        const __m128 a = p[4 + k];
        const __m128 b = p[4 + (k + 1) % 4];
        const __m128 n = NormalizeEstimate3(Cross(_mm_sub_ps(a, p[k]), _mm_sub_ps(b, a)));
        planes[1 + k] = PlaneThrough(n, a);
    }
}

void TransformFrustumPlanes(float4 (&out)[6], const SMatrix& m, const float4 (&planes)[6]) {
    float4 result[6];
    for (int i = 0; i < 6; ++i) {
        const __m128 plane = planes[i];
        const __m128 n = TransformDirection(m, plane);
        // The plane's point −d·n moved by m is −d·n' + row3.
        const __m128 d = SplatLane<3>(plane);
        const __m128 q = _mm_add_ps(_mm_mul_ps(Neg(d), n), m.Trans);
        result[i] = PlaneThrough(n, q);
    }
    for (int i = 0; i < 6; ++i) out[i] = result[i];
}

bool FrustumContainsPoint(const float4 (&planes)[6], const float4& point) {
    const __m128 p = WithW1(point);
    for (int i = 0; i < 6; ++i) {
        if (!(Lane0(Dot4(planes[i], p)) < 0.0f)) return false;
    }
    return true;
}

void PackPlanes(SPlaneGroup4* groups, const float4* planes, int32_t count) {
    if (count <= 0) return;
    const int32_t groupCount = (count + 3) / 4;
    for (int32_t g = 0; g < groupCount; ++g) {
        float4 lanes[4];
        for (int32_t l = 0; l < 4; ++l) {
            const int32_t i = g * 4 + l;
            lanes[l] = i < count ? planes[i] : float4::Zero();
        }
        __m128 r0 = lanes[0], r1 = lanes[1], r2 = lanes[2], r3 = lanes[3];
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        groups[g] = SPlaneGroup4{r0, r1, r2, r3};
    }
}

namespace {

// Accumulates one group of four planes: A += max(r + t, 0), B += max(t − r, 0) on the lanes of
// the mask, with r the box's projected radius and t the centre's distance.
inline void AccumulateGroup(const SPlaneGroup4& g, __m128 mask, const SMatrix& box, __m128 centre,
                            __m128 half, __m128& A, __m128& B) {
    auto dotRow = [&g](__m128 row) {
        __m128 v = _mm_mul_ps(g.nx, SplatLane<0>(row));
        v = _mm_add_ps(v, _mm_mul_ps(g.ny, SplatLane<1>(row)));
        return _mm_add_ps(v, _mm_mul_ps(g.nz, SplatLane<2>(row)));
    };
    __m128 r = _mm_mul_ps(Abs(dotRow(box.XAxis)), SplatLane<0>(half));
    r = _mm_add_ps(r, _mm_mul_ps(Abs(dotRow(box.YAxis)), SplatLane<1>(half)));
    r = _mm_add_ps(r, _mm_mul_ps(Abs(dotRow(box.ZAxis)), SplatLane<2>(half)));
    const __m128 t = _mm_add_ps(dotRow(centre), g.d);
    const __m128 zero = _mm_setzero_ps();
    A = _mm_add_ps(A, _mm_and_ps(mask, _mm_max_ps(_mm_add_ps(r, t), zero)));
    B = _mm_add_ps(B, _mm_and_ps(mask, _mm_max_ps(_mm_sub_ps(t, r), zero)));
}

inline int32_t Decide(__m128 A, __m128 B) {
    if (AnyLane(_mm_cmpgt_ps(B, _mm_setzero_ps()))) return BOX_OUTSIDE;
    if (AllLanes(_mm_cmple_ps(Abs(A), Splat(kEpsilon12)))) return BOX_INSIDE;
    return BOX_INTERSECTING;
}

inline __m128 LaneRangeMask(int32_t first, int32_t count) {
    alignas(16) int32_t bits[4];
    for (int32_t l = 0; l < 4; ++l) bits[l] = (l >= first && l < first + count) ? -1 : 0;
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(bits)));
}

} // namespace

int32_t ClassifyBoxAgainstPlanes(const SPlaneGroup4* planes, int32_t count, const SMatrix& box,
                                 const float4& localCentre, const float4& halfExtents) {
    const __m128 centre = TransformPoint(box, localCentre);
    const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 A = _mm_setzero_ps(), B = _mm_setzero_ps();
    for (int32_t g = 0; 4 * g < count; ++g) AccumulateGroup(planes[g], all, box, centre, halfExtents, A, B);
    return Decide(A, B);
}

int32_t ClassifyBoxAgainstPlaneRange(const SPlaneGroup4* planes, int32_t firstLane, int32_t count,
                                     const SMatrix& box, const float4& localCentre,
                                     const float4& halfExtents) {
    const __m128 centre = TransformPoint(box, localCentre);
    __m128 A = _mm_setzero_ps(), B = _mm_setzero_ps();
    if (firstLane < 0 || firstLane > 3) return Decide(A, B);
    int32_t remaining = count;
    int32_t lane = firstLane;
    for (int32_t g = 0; remaining > 0; ++g) {
        const int32_t k = remaining < 4 - lane ? remaining : 4 - lane;
        AccumulateGroup(planes[g], LaneRangeMask(lane, k), box, centre, halfExtents, A, B);
        remaining -= k;
        lane = 0;
    }
    return Decide(A, B);
}

int32_t ClipPolygonByPlane(const float4& plane, const float4* v, int32_t n,
                           float4 (&out)[kClipPolygonMaxVertices]) {
    const float4 farAway = float4::Splat(1e38f);
    for (float4& slot : out) slot = farAway;
    if (v == nullptr || n <= 0) return 0;

    auto distance = [&plane](const float4& p) { return Lane0(Dot4(plane, WithW1(p))); };
    int32_t written = 0;
    auto append = [&](const float4& p) {
        if (written < kClipPolygonMaxVertices) out[written++] = p;
    };

    float e = distance(v[0]);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = (i + 1) % n;
        const float g = distance(v[j]);
        if (e < 0.0f) {
            append(v[i]);
            if (g >= 0.0f) {
                const float f = std::fmin(std::fabs(e) / (std::fabs(e) + std::fabs(g)), 1.0f);
                append(v[i] + (v[j] - v[i]) * f);
            }
        } else if (g < 0.0f) {
            const float f = std::fmin(std::fabs(g) / (std::fabs(e) + std::fabs(g)), 1.0f);
            append(v[j] + (v[i] - v[j]) * f);
        }
        e = g;
    }
    return written;
}
