#include "runtime/core/math/ZSplineCurve.h"

#include <cmath>

#include "runtime/core/math/Quaternion.h"

namespace {

// Deep enough for any curve of the world's size; a curve of not-a-number values ends there.
constexpr int kMaxSubdivision = 20;

float Distance(const float4& a, const float4& b) {
    const float4 d = vmath::ClearW(a - b);
    return std::sqrt(vmath::Lane0(vmath::Dot3(d, d)));
}

float4 Lerp(const float4& a, const float4& b, float s) { return a + (b - a) * s; }

float MeasurePiece(const float4& p0, const float4& p1, const float4& p2, const float4& p3, float tolerance, int depth) {
    const float chord = Distance(p0, p3);
    const float polygon = Distance(p0, p1) + Distance(p1, p2) + Distance(p2, p3);
    if (!(polygon - chord > tolerance) || depth >= kMaxSubdivision) return (chord + polygon) * 0.5f;
    // Split at s = 0.5 (de Casteljau).
    const float4 a = Lerp(p0, p1, 0.5f), b = Lerp(p1, p2, 0.5f), c = Lerp(p2, p3, 0.5f);
    const float4 d = Lerp(a, b, 0.5f), e = Lerp(b, c, 0.5f);
    const float4 m = Lerp(d, e, 0.5f);
    return MeasurePiece(p0, a, d, m, tolerance * 0.5f, depth + 1) + MeasurePiece(m, e, c, p3, tolerance * 0.5f, depth + 1);
}

// r(axis, θ) = (axis·sin(θ/2), cos(θ/2)).
float4 AxisRotation(const float4& axisAngle, float angle) {
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    return float4(axisAngle.x * s, axisAngle.y * s, axisAngle.z * s, std::cos(half));
}

float4 Compose(const float4& a, const float4& b) {
    float4 out;
    QuaternionMultiply(out, a, b);
    return out;
}

float4 Slerp(const float4& a, const float4& b, float s) {
    float4 out;
    QuaternionSlerp(out, a, b, float4::Splat(s));
    return out;
}

SSplineSegment MakeSegment(const SSplineControlPointData& a, const SSplineControlPointData& b, float duration) {
    SSplineSegment segment;
    const float third = duration / 3.0f;
    segment.m_aPositions[0] = a.m_vPosition;
    segment.m_aPositions[1] = a.m_vPosition + vmath::ClearW(a.m_vVelocityOut) * third;
    segment.m_aPositions[2] = b.m_vPosition - vmath::ClearW(b.m_vVelocityIn) * third;
    segment.m_aPositions[3] = b.m_vPosition;
    segment.m_aRotations[0] = a.m_qRotation;
    segment.m_aRotations[1] = Compose(AxisRotation(a.m_vAngularVelocityOut, a.m_vAngularVelocityOut.w * third), a.m_qRotation);
    segment.m_aRotations[2] = Compose(AxisRotation(b.m_vAngularVelocityIn, -b.m_vAngularVelocityIn.w * third), b.m_qRotation);
    segment.m_aRotations[3] = b.m_qRotation;
    segment.m_fDuration = duration;
    segment.m_fLength = MeasureBezierLength(segment.m_aPositions[0], segment.m_aPositions[1], segment.m_aPositions[2],
                                            segment.m_aPositions[3], ZSplineCurve::kLengthTolerance);
    return segment;
}

} // namespace

float MeasureBezierLength(const float4& p0, const float4& p1, const float4& p2, const float4& p3, float tolerance) {
    return MeasurePiece(p0, p1, p2, p3, tolerance, 0);
}

void ZSplineCurve::Clear() {
    m_aSegments.Clear();
    m_fLength = 0.0f;
    m_fDuration = 0.0f;
}

void ZSplineCurve::Build(const SSplineControlPointData* points, uint32_t count, bool loop, bool useTime) {
    Clear();
    if (points == nullptr || count < 2) return;
    m_aSegments.Reserve(count - 1 + (loop ? 1 : 0), true);
    float previousTime = points[0].m_fTime;
    for (uint32_t i = 1; i < count; ++i) {
        float time = points[i].m_fTime;
        if (time < previousTime + 0.01f) time = previousTime + 0.01f;
        const float duration = useTime ? time - previousTime : 1.0f;
        m_aSegments.PushBack(MakeSegment(points[i - 1], points[i], duration));
        previousTime = time;
    }
    if (loop) m_aSegments.PushBack(MakeSegment(points[count - 1], points[0], 1.0f));
    for (const SSplineSegment& segment : m_aSegments) {
        m_fLength += segment.m_fLength;
        m_fDuration += segment.m_fDuration;
    }
}

const SSplineSegment* ZSplineCurve::Locate(float t, float& s) const {
    const uint32_t n = m_aSegments.Size();
    if (n == 0) return nullptr;
    uint32_t i = 0;
    float local = t;
    while (i < n && !(local < m_aSegments[i].m_fDuration)) {
        local -= m_aSegments[i].m_fDuration;
        ++i;
    }
    if (i == n) {
        i = n - 1;
        local = m_aSegments[i].m_fDuration;
    }
    const SSplineSegment& segment = m_aSegments[i];
    s = segment.m_fDuration != 0.0f ? local / segment.m_fDuration : 0.0f;
    return &segment;
}

float4 ZSplineCurve::GetPosition(float t) const {
    float s = 0.0f;
    const SSplineSegment* segment = Locate(t, s);
    if (segment == nullptr) return float4(0.0f, 0.0f, 0.0f, 1.0f);
    const float u = 1.0f - s;
    const float4* p = segment->m_aPositions;
    return p[0] * (u * u * u) + p[1] * (3.0f * u * u * s) + p[2] * (3.0f * u * s * s) + p[3] * (s * s * s);
}

float4 ZSplineCurve::GetVelocity(float t) const {
    float s = 0.0f;
    const SSplineSegment* segment = Locate(t, s);
    if (segment == nullptr) return float4::Zero();
    const float u = 1.0f - s;
    const float4* p = segment->m_aPositions;
    const float4 derivative = (p[1] - p[0]) * (3.0f * u * u) + (p[2] - p[1]) * (6.0f * u * s) + (p[3] - p[2]) * (3.0f * s * s);
    return vmath::ClearW(derivative * (1.0f / segment->m_fDuration));
}

float4 ZSplineCurve::GetRotation(float t) const {
    float s = 0.0f;
    const SSplineSegment* segment = Locate(t, s);
    if (segment == nullptr) return float4(0.0f, 0.0f, 0.0f, 1.0f);
    const float4* q = segment->m_aRotations;
    const float4 a = Slerp(q[0], q[1], s), b = Slerp(q[1], q[2], s), c = Slerp(q[2], q[3], s);
    return Slerp(Slerp(a, b, s), Slerp(b, c, s), s);
}

void ZSplineCurve::TransformSegment(SSplineSegment& segment, const SMatrix& matrix) {
    float4 rotation;
    QuaternionFromMatrix(rotation, matrix);
    for (float4& p : segment.m_aPositions) p = vmath::WithW1(TransformPoint(matrix, p));
    for (float4& q : segment.m_aRotations) q = Compose(q, rotation);
}

void ZSplineCurve::TransformSegments(const SMatrix& matrix) {
    for (SSplineSegment& segment : m_aSegments) TransformSegment(segment, matrix);
}
