#include "runtime/core/math/Overlap.h"

#include <cmath>

using namespace vmath;

bool SOrientedBox::ContainsPoint(const float4& point) const {
    const __m128 d = _mm_sub_ps(point, Centre);
    if (!(std::fabs(Lane0(Dot3(d, XAxis))) <= HalfX)) return false;
    if (!(std::fabs(Lane0(Dot3(d, YAxis))) <= HalfY)) return false;
    if (!(std::fabs(Lane0(Dot3(d, ZAxis))) <= HalfZ)) return false;
    return true;
}

namespace {
// (p − q)·perp(v) over x and y, with perp(v) = (−v.y, v.x).
inline float DotPerp(const float4& p, const float4& q, const float4& v) {
    return (p.x - q.x) * -v.y + (p.y - q.y) * v.x;
}
inline bool Straddles(float s0, float s1) { return (s0 <= 0.0f && s1 > 0.0f) || (s0 > 0.0f && s1 <= 0.0f); }
} // namespace

bool SegmentsIntersect2D(const float4& a0, const float4& a1, const float4& b0, const float4& b1) {
    const float4 da = a1 - a0;
    if (!Straddles(DotPerp(a0, b0, da), DotPerp(a0, b1, da))) return false;
    const float4 db = b1 - b0;
    return Straddles(DotPerp(b0, a0, db), DotPerp(b0, a1, db));
}

bool SphereOverlapsOrientedBox(const float4& centre, float radius, const SMatrix& box, const float4& halfExtents) {
    const __m128 d = _mm_sub_ps(centre, box.Trans);
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float e = Lane0(Dot3(d, box[i]));
        const float h = halfExtents[i];
        if (e < -h) {
            s += (e + h) * (e + h);
        } else if (e > h) {
            s += (e - h) * (e - h);
        }
    }
    return s <= radius * radius;
}

namespace {

// The 15-axis test with R_ij = A_i·B_j and t the centre offset in A's axes.
bool SeparatingAxisTest(const float (&R)[3][3], const float (&t)[3], const float (&a)[3], const float (&b)[3]) {
    float AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) AbsR[i][j] = std::fabs(R[i][j]) + 1e-06f;

    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
        if (std::fabs(t[i]) > a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + b[j]) return false;
    }
    // A_i × B_j: with (i1, i2) the other two axes of A and (j1, j2) those of B,
    // |t[i2]·R[i1][j] − t[i1]·R[i2][j]| > a[i1]·AbsR[i2][j] + a[i2]·AbsR[i1][j]
    //                                   + b[j1]·AbsR[i][j2] + b[j2]·AbsR[i][j1].
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
            const float rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool OverlapFromParts(const float4 (&axesA)[3], const float4& centreA, const float4& halfA,
                      const float4 (&axesB)[3], const float4& centreB, const float4& halfB, bool fourLanes) {
    float R[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[i][j] = Lane0(fourLanes ? Dot4(axesA[i], axesB[j]) : Dot3(axesA[i], axesB[j]));
    const __m128 T = _mm_sub_ps(centreB, centreA);
    const float t[3] = {Lane0(Dot3(T, axesA[0])), Lane0(Dot3(T, axesA[1])), Lane0(Dot3(T, axesA[2]))};
    const float a[3] = {halfA.x, halfA.y, halfA.z};
    const float b[3] = {halfB.x, halfB.y, halfB.z};
    return SeparatingAxisTest(R, t, a, b);
}

} // namespace

bool OBBOverlapTest(const float4& halfA, const SMatrix& boxA, const float4& halfB, const SMatrix& boxB) {
    const float4 axesA[3] = {boxA.XAxis, boxA.YAxis, boxA.ZAxis};
    const float4 axesB[3] = {boxB.XAxis, boxB.YAxis, boxB.ZAxis};
    return OverlapFromParts(axesA, boxA.Trans, halfA, axesB, boxB.Trans, halfB, false);
}

bool OBBOverlapTestAxes(const SMatrix& axesA, const float4& centreA, const float4& halfA,
                        const SMatrix& axesB, const float4& centreB, const float4& halfB) {
    const float4 a[3] = {axesA.XAxis, axesA.YAxis, axesA.ZAxis};
    const float4 b[3] = {axesB.XAxis, axesB.YAxis, axesB.ZAxis};
    return OverlapFromParts(a, centreA, halfA, b, centreB, halfB, true);
}

bool OBBOverlapTestLocal(const float4& localCentreA, const float4& halfA, const SMatrix& boxA,
                         const float4& localCentreB, const float4& halfB, const SMatrix& boxB) {
    const float4 axesA[3] = {boxA.XAxis, boxA.YAxis, boxA.ZAxis};
    const float4 axesB[3] = {boxB.XAxis, boxB.YAxis, boxB.ZAxis};
    const float4 centreA = WithW1(TransformPoint(boxA, localCentreA));
    const float4 centreB = WithW1(TransformPoint(boxB, localCentreB));
    return OverlapFromParts(axesA, centreA, halfA, axesB, centreB, halfB, false);
}
