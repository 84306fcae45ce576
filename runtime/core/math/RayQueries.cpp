#include "runtime/core/math/RayQueries.h"

#include <cmath>
#include <utility>

using namespace vmath;

namespace {
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Dot3f(const float4& a, const float4& b) { return Lane0(Dot3(a, b)); }
} // namespace

bool LineLineClosestParameter(float4& outT, const float4& L, const float4& A, const float4& Q, const float4& B) {
    const __m128 n = Cross(A, B);
    const float g = Dot3f(n, n);
    if (g < kEpsilon12) return false;
    const __m128 num = Dot3(Cross(B, n), _mm_sub_ps(Q, L));
    outT = _mm_mul_ps(num, RcpEstimate(Splat(g)));
    return true;
}

float4& ClosestPointsSegmentSegment(float4& outSquaredDistance, const float4& p1, const float4& q1,
                                    const float4& p2, const float4& q2, float4& outS, float4& outT,
                                    float4& outC1, float4& outC2) {
    const float4 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Dot3f(d1, d1), e = Dot3f(d2, d2), f = Dot3f(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kEpsilon12 && e <= kEpsilon12) {
        s = t = 0.0f;
    } else if (a <= kEpsilon12) {
        s = 0.0f;
        t = Clamp01(f * RcpEstimateScalar(e));
    } else {
        const float c = Dot3f(d1, r);
        if (e <= kEpsilon12) {
            t = 0.0f;
            s = Clamp01(-c * RcpEstimateScalar(a));
        } else {
            const float b = Dot3f(d1, d2);
            const float denom = a * e - b * b;
            s = std::fabs(denom) <= kEpsilon12 ? 0.0f : Clamp01((b * f - c * e) * RcpEstimateScalar(denom));
            t = (b * s + f) * RcpEstimateScalar(e);
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-c * RcpEstimateScalar(a));
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) * RcpEstimateScalar(a));
            }
        }
    }
    const float4 c1 = p1 + d1 * s;
    const float4 c2 = p2 + d2 * t;
    const float4 diff = c1 - c2;
    outS = float4::Splat(s);
    outT = float4::Splat(t);
    outC1 = c1;
    outC2 = c2;
    outSquaredDistance = Dot3(diff, diff);
    return outSquaredDistance;
}

namespace {

inline bool Inside(float v, float lo, float hi) { return lo <= v && v <= hi; }

// The entry axis by the largest t: x when t_y ≤ t_x and t_z ≤ t_x, else y when t_z ≤ t_y, else z.
inline int EntryAxis(const float (&t)[3]) {
    if (t[1] <= t[0] && t[2] <= t[0]) return 0;
    if (t[2] <= t[1]) return 1;
    return 2;
}

} // namespace

bool SegmentAABBEntry(float4& out, const float4& boxMin, const float4& boxMax, const float4& start,
                      const float4& delta) {
    const float4 P = start, D = delta;
    if (Inside(P.x, boxMin.x, boxMax.x) && Inside(P.y, boxMin.y, boxMax.y) && Inside(P.z, boxMin.z, boxMax.z)) {
        out = P;
        return true;
    }
    const float4 reciprocal = RcpRefined(D);
    float t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = D[i] == 0.0f ? -1.0f : ((D[i] < 0.0f ? boxMax[i] - P[i] : boxMin[i] - P[i]) * reciprocal[i]);
    }
    const int axis = EntryAxis(t);
    const float4 point = P + D * t[axis];
    for (int i = 0; i < 3; ++i) {
        if (i != axis && !Inside(point[i], boxMin[i], boxMax[i])) return false;
    }
    out = point;
    return t[axis] >= 0.0f && t[axis] <= 1.0f;
}

bool SegmentAABBIntersect(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float startX,
                          float startY, float startZ, float deltaX, float deltaY, float deltaZ, float& outT) {
    const float lo[3] = {minX, minY, minZ}, hi[3] = {maxX, maxY, maxZ};
    const float P[3] = {startX, startY, startZ}, D[3] = {deltaX, deltaY, deltaZ};
    if (Inside(P[0], lo[0], hi[0]) && Inside(P[1], lo[1], hi[1]) && Inside(P[2], lo[2], hi[2])) {
        outT = 0.0f;
        return true;
    }
    float t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = D[i] == 0.0f ? -1.0f : ((D[i] >= 0.0f ? lo[i] : hi[i]) - P[i]) * (1.0f / D[i]);
    }
    const int axis = EntryAxis(t);
    for (int i = 0; i < 3; ++i) {
        if (i != axis && !Inside(P[i] + D[i] * t[axis], lo[i], hi[i])) return false;
    }
    outT = t[axis];
    return t[axis] >= 0.0f && t[axis] <= 1.0f;
}

bool RayHemisphereIntersect(const float4& centre, const float4& capDirection, const float4& origin,
                            const float4& direction, float radius, float& outNear, float& outFar) {
    outNear = kNoHit;
    outFar = kNoHit;
    // A zero direction is no line: every parameter names the same point.
    if (Dot3f(direction, direction) == 0.0f) return false;
    const float4 oc = origin - centre;
    const float l = Dot3f(oc, direction);
    const float u = l * l - (Dot3f(oc, oc) - radius * radius);
    if (u < 0.0f) return false;
    float tNear, tFar;
    if (u == 0.0f) {
        tNear = tFar = -l;
    } else {
        const float root = std::sqrt(u);
        tNear = -l - root;
        tFar = -l + root;
    }
    auto dropped = [&](float t) {
        const float4 onSphere = oc + direction * t;
        return Dot3f(Normalize3(onSphere), capDirection) < 0.0f;
    };
    const bool keepNear = !dropped(tNear);
    const bool keepFar = !dropped(tFar);
    if (!keepNear && !keepFar) return false;
    if (!keepNear) tNear = tFar;
    outNear = tNear;
    outFar = keepFar ? tFar : tNear;
    return true;
}

bool RayCylinderIntersect(const SCapsule& capsule, const float4& origin, const float4& direction, float& outNear,
                          float& outFar) {
    const float4 f = capsule.B - capsule.A;
    const float4 C = origin - capsule.A;
    const float dd = Dot3f(direction, direction), ff = Dot3f(f, f), df = Dot3f(direction, f);
    const float k = dd * ff - df * df;
    outNear = kNoHit;
    outFar = kNoHit;
    if (std::fabs(k) < 1e-06f) return false;
    const float cf = Dot3f(C, f);
    const float m = Dot3f(direction, C) * ff - df * cf;
    const float r = capsule.Radius;
    const float q = m * m - ((Dot3f(C, C) - r * r) * ff - cf * cf) * k;
    if (q < 0.0f) return false;
    const float root = std::sqrt(q);
    const float t0 = (root - m) / k, t1 = (-m - root) / k;
    outNear = t0 < t1 ? t0 : t1;
    outFar = t0 < t1 ? t1 : t0;
    return true;
}

namespace {
// The second output of the hemisphere test: what a slot receives when both outputs are directed
// to it.
inline float HemisphereSecond(const float4& centre, const float4& cap, const float4& origin, const float4& direction,
                              float radius) {
    float n, f;
    RayHemisphereIntersect(centre, cap, origin, direction, radius, n, f);
    return f;
}
} // namespace

bool RayCapsuleIntersect(const SCapsule& capsule, const float4& origin, const float4& direction, float& outNear,
                         float& outFar) {
    const float4 A = capsule.A, B = capsule.B;
    const float r = capsule.Radius;
    const float4 axis = B - A;
    const float4 u = Normalize3(axis);
    const float4 minusU = -u;

    if (Dot3f(direction, direction) == 0.0f) {
        outNear = outFar = kNoHit;
        return false;
    }
    if (Dot3f(axis, axis) == 0.0f) {
        // Coinciding ends: the capsule is a sphere. A zero cap direction keeps both crossings.
        return RayHemisphereIntersect(A, float4::Zero(), origin, direction, r, outNear, outFar);
    }

    const float4 cross = Cross(axis, direction);
    if (AllLanesXYZ(_mm_cmple_ps(Abs(cross), Splat(kEpsilon12)))) {
        // Parallel to the axis: the line passes through both end caps or misses the capsule.
        const float4 onLine = direction * Dot3f(B - origin, direction) + origin;
        const float4 w = B - onLine;
        if (Dot3f(w, w) < r * r) {
            float tNear = HemisphereSecond(B, u, origin, direction, r);
            float tFar = HemisphereSecond(A, minusU, origin, direction, r);
            if (tNear > tFar) std::swap(tNear, tFar);
            outNear = tNear;
            outFar = tFar;
            return true;
        }
        outNear = outFar = kNoHit;
        return false;
    }

    float tn, tf;
    if (!RayCylinderIntersect(capsule, origin, direction, tn, tf)) {
        outNear = outFar = kNoHit;
        return false;
    }
    const float4 pn = origin + direction * tn;
    const float4 pf = origin + direction * tf;
    auto beyondB = [&](const float4& p) { return Dot3f(Normalize3(p - B), u) > 0.0f; };
    auto beyondA = [&](const float4& p) { return Dot3f(Normalize3(p - A), minusU) > 0.0f; };
    const bool nearB = beyondB(pn), farB = beyondB(pf);
    const bool nearA = !nearB && beyondA(pn), farA = !farB && beyondA(pf);

    float tNear = tn, tFar = tf;
    if (nearB && farB) {
        RayHemisphereIntersect(B, u, origin, direction, r, tNear, tFar);
    } else if (nearA && farA) {
        RayHemisphereIntersect(A, minusU, origin, direction, r, tNear, tFar);
    } else {
        if (nearB) {
            tNear = HemisphereSecond(B, u, origin, direction, r);
        } else if (nearA) {
            tNear = HemisphereSecond(A, minusU, origin, direction, r);
        }
        if (farB) {
            tFar = HemisphereSecond(B, u, origin, direction, r);
        } else if (farA) {
            tFar = HemisphereSecond(A, minusU, origin, direction, r);
        }
    }
    if (tNear == kNoHit && tFar == kNoHit) {
        outNear = outFar = kNoHit;
        return false;
    }
    if (tNear == kNoHit) tNear = tFar;
    if (tFar == kNoHit) tFar = tNear;
    if (tNear > tFar) std::swap(tNear, tFar);
    outNear = tNear;
    outFar = tFar;
    return true;
}

bool CapsuleOverlapsOrientedBox(const float4& p0, const float4& p1, float radius, const SMatrix& box,
                                const float4& halfExtents) {
    auto toLocal = [&box](const float4& p) {
        const float4 d = p - box.Trans;
        return float4(Dot3f(d, box.XAxis), Dot3f(d, box.YAxis), Dot3f(d, box.ZAxis), 0.0f);
    };
    const float4 a = toLocal(p0), b = toLocal(p1);
    const float4 delta = b - a;
    const float hx = halfExtents.x, hy = halfExtents.y, hz = halfExtents.z, r = radius;

    auto segmentHits = [&](float gx, float gy, float gz) {
        float t;
        return SegmentAABBIntersect(-hx - gx, -hy - gy, -hz - gz, hx + gx, hy + gy, hz + gz, a.x, a.y, a.z,
                                    delta.x, delta.y, delta.z, t);
    };
    if (!segmentHits(r, r, r)) return false;
    if (segmentHits(r, 0, 0) || segmentHits(0, r, 0) || segmentHits(0, 0, r)) return true;

    const float4 corners[8] = {float4(-hx, -hy, -hz, 0), float4(-hx, hy, -hz, 0), float4(hx, hy, -hz, 0),
                               float4(hx, -hy, -hz, 0),  float4(-hx, -hy, hz, 0), float4(-hx, hy, hz, 0),
                               float4(hx, hy, hz, 0),    float4(hx, -hy, hz, 0)};
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : kEdges) {
        float4 d2, s, t, c1, c2;
        ClosestPointsSegmentSegment(d2, corners[edge[0]], corners[edge[1]], a, b, s, t, c1, c2);
        if (std::sqrt(d2.x) <= r) return true;
    }
    return false;
}

float4& TriangleCircumcentre(float4& out, const float4& a, const float4& b, const float4& c) {
    const __m128 u = Normalize3(_mm_sub_ps(a, b));
    const __m128 v = Normalize3(_mm_sub_ps(b, c));
    const __m128 m = _mm_mul_ps(_mm_add_ps(a, b), Splat(0.5f));
    const __m128 normal = Cross(u, v);
    const float sin2 = Dot3f(normal, normal);
    // |sin θ| < 1/4 ⇔ sin⁶θ < 2^-12.
    if (!(sin2 * sin2 * sin2 >= kEpsilon12)) {
        out = m;
        return out;
    }
    // In the plane, the bisector of a–b runs from m along (u × v) × u; it meets the bisector of
    // b–c where (x − (b + c)/2)·v = 0.
    const __m128 dir = Cross(normal, u);
    const __m128 mbc = _mm_mul_ps(_mm_add_ps(b, c), Splat(0.5f));
    const __m128 num = Dot3(_mm_sub_ps(mbc, m), v);
    const __m128 s = _mm_mul_ps(num, RcpEstimate(Dot3(dir, v)));
    out = _mm_add_ps(m, _mm_mul_ps(s, dir));
    return out;
}
