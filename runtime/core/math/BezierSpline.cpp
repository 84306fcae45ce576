#include "runtime/core/math/BezierSpline.h"

#include <cmath>

#include "runtime/core/containers/IEnumeratorImpl.h"
#include "runtime/core/containers/TArrayEnumerator.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/math/VectorTrig.h"

using namespace vmath;

namespace {

// The cubic Bezier basis: (u³, u², u, 1) × basis × P gives the curve point.
const SMatrix& BezierBasis() {
    static const SMatrix basis(float4(-1, 3, -3, 1), float4(3, -6, 3, 0), float4(-3, 3, 0, 0), float4(1, 0, 0, 0));
    return basis;
}

// basis × P, with P the matrix of rows P0..P3: (u³, u², u, 1) times it is the curve point.
inline SMatrix Coefficients(const SBezierSegment& s) {
    SMatrix coefficients;
    return MatrixMultiply44(coefficients, SMatrix(s.P0, s.P1, s.P2, s.P3), BezierBasis());
}

// Subdivision stops at this depth and the chords are summed. Only segments tens of kilometres
// long (or with absurd coordinates) get this deep; without the limit their measure would take
// practically for ever (the work doubles with every level).
constexpr int kMaxArcDepth = 20;

float ArcLength(const float4& p0, const float4& p1, const float4& p2, const float4& p3, int depth) {
    const float4 d = p3 - p0;
    const float4 a = p0 - p1, b = p0 - p2;
    const float4 e1 = a - d * Lane0(Dot3(a, d));
    const float4 e2 = b - d * Lane0(Dot3(b, d));
    const float flat1 = Lane0(Dot3(e1, e1)), flat2 = Lane0(Dot3(e2, e2));
    const float flatness = std::sqrt(flat1 > flat2 ? flat1 : flat2);
    if (flatness >= 0.01f && depth < kMaxArcDepth) {
        // De Casteljau split at the middle.
        const float4 half = float4::Splat(0.5f);
        const float4 l1 = (p0 + p1) * half, m = (p1 + p2) * half, r2 = (p2 + p3) * half;
        const float4 l2 = (l1 + m) * half, r1 = (m + r2) * half;
        const float4 c = (l2 + r1) * half;
        return ArcLength(p0, l1, l2, c, depth + 1) + ArcLength(c, r1, r2, p3, depth + 1);
    }
    return std::sqrt(Lane0(Dot3(d, d)));
}

// The axis-angle increment of an angular velocity over dt/3 (angle sign given by `sign`).
inline float4 RotationIncrement(const float4& angularVelocity, float dt, float sign) {
    const float third = RcpEstimateScalar(3.0f);
    float4 q;
    QuaternionFromAxisAngle(q, ClearW(angularVelocity), sign * dt * angularVelocity.w * third);
    return q;
}

} // namespace

float4 BezierArcLength(const SBezierSegment& segment) {
    return float4::Splat(ArcLength(segment.P0, segment.P1, segment.P2, segment.P3, 0));
}

SBezierSegment& SBezierSegment::FromPoints(SBezierSegment& out, const float4& p0, const float4& p1, const float4& p2,
                                           const float4& p3) {
    out.P0 = ClearW(p0);
    out.P1 = ClearW(p1);
    out.P2 = ClearW(p2);
    out.P3 = ClearW(p3);
    out.R0 = out.R1 = out.R2 = out.R3 = float4::Zero();
    out.Duration = 1.0f;
    out.Length = BezierArcLength(out).x;
    return out;
}

SBezierSegment& SBezierSegment::FromControlPoints(SBezierSegment& out, const SControlPoint& a, const SControlPoint& b,
                                                  bool useKeyTimes) {
    const float dt = useKeyTimes ? b.Time - a.Time : 1.0f;
    const float4 third = float4::Splat(dt / 3.0f);
    out.P0 = ClearW(a.Position);
    out.P1 = ClearW(a.Position + a.VelocityOut * third);
    out.P2 = ClearW(b.Position - b.VelocityIn * third);
    out.P3 = ClearW(b.Position);
    out.Duration = dt;
    out.Length = BezierArcLength(out).x;

    float4 r1, r2;
    QuaternionMultiply(r1, RotationIncrement(a.AngularVelocityOut, dt, 1.0f), a.Rotation);
    QuaternionMultiply(r2, RotationIncrement(b.AngularVelocityIn, dt, -1.0f), b.Rotation);
    out.R0 = a.Rotation;
    out.R1 = r1;
    out.R2 = r2;
    out.R3 = b.Rotation;
    return out;
}

float4& SBezierSegment::EvaluatePosition(float4& out, float localTime) const {
    const float u = localTime / Duration;
    return TransformVector4(out, Coefficients(*this), float4(u * u * u, u * u, u, 1.0f));
}

void SBezierSegment::Transform(const SMatrix& m) {
    P0 = TransformPoint(m, P0);
    P1 = TransformPoint(m, P1);
    P2 = TransformPoint(m, P2);
    P3 = TransformPoint(m, P3);
    float4 q;
    QuaternionFromMatrix(q, m);
    QuaternionMultiply(R0, q, R0);
    QuaternionMultiply(R1, q, R1);
    QuaternionMultiply(R2, q, R2);
    QuaternionMultiply(R3, q, R3);
}

void SBezierSpline::Build(const SControlPointSource& source, bool closed, bool useKeyTimes) {
    Segments.Reset();
    Length = 0.0f;
    Duration = 0.0f;

    auto append = [this](const SControlPoint& from, const SControlPoint& to, bool useTimes) {
        SBezierSegment segment;
        SBezierSegment::FromControlPoints(segment, from, to, useTimes);
        Segments.PushBack(segment);
        Length += segment.Length;
        Duration += segment.Duration;
    };

    void* position = source.m_pCurrent;
    if (position != nullptr && position != source.m_pEnd && source.m_pImpl != nullptr) {
        SControlPoint first = *static_cast<const SControlPoint*>(position);
        first.Time = 0.0f;
        SControlPoint previous = first;
        for (position = source.m_pImpl->Next(position); position != nullptr && position != source.m_pEnd;
             position = source.m_pImpl->Next(position)) {
            SControlPoint key = *static_cast<const SControlPoint*>(position);
            const float earliest = previous.Time + 0.01f;
            if (key.Time < earliest) key.Time = earliest;
            append(previous, key, useKeyTimes);
            previous = key;
        }
        if (closed) append(previous, first, false);
    }
    if (source.m_pImpl != nullptr) source.m_pImpl->Release();
}

void SBezierSpline::Build(const TArray<SControlPoint>& keys, bool closed, bool useKeyTimes) {
    SControlPointSource source{const_cast<SControlPoint*>(keys.Begin()), const_cast<SControlPoint*>(keys.End()),
                               TArrayEnumerator<SControlPoint>::Get()};
    Build(source, closed, useKeyTimes);
}

namespace {

// The segment a new cursor advanced by `time` stands on, and the time within it; null on an
// empty spline.
const SBezierSegment* SegmentAt(const SBezierSpline& spline, float time, float& localTime) {
    SBezierSplineCursor cursor(&spline);
    cursor.Advance(time);
    localTime = cursor.m_fTime;
    return cursor.GetSegment();
}

} // namespace

float4& SBezierSpline::PositionAt(float4& out, float time) const {
    float localTime = 0.0f;
    const SBezierSegment* segment = SegmentAt(*this, time, localTime);
    if (segment == nullptr) {
        out = float4::Zero();
        return out;
    }
    return segment->EvaluatePosition(out, localTime);
}

float4& SBezierSpline::VelocityAt(float4& out, float time) const {
    float localTime = 0.0f;
    const SBezierSegment* segment = SegmentAt(*this, time, localTime);
    if (segment == nullptr) {
        out = float4::Zero();
        return out;
    }
    const float u = localTime / segment->Duration;
    TransformVector4(out, Coefficients(*segment), float4(3.0f * u * u, 2.0f * u, 1.0f, 0.0f));
    out = _mm_div_ps(out, Splat(segment->Duration));
    return out;
}

const SBezierSegment* SBezierSplineCursor::GetSegment() const {
    if (m_pSpline == nullptr || m_nSegment >= m_pSpline->Segments.Size()) return nullptr;
    return &m_pSpline->Segments[m_nSegment];
}

void SBezierSplineCursor::Advance(float dt) {
    if (m_pSpline == nullptr) return;
    const TArray<SBezierSegment>& segments = m_pSpline->Segments;
    const uint32_t count = segments.Size();
    if (count == 0 || m_nSegment >= count) return;
    m_fTime += dt;
    while (m_fTime >= segments[m_nSegment].Duration) {
        if (m_nSegment + 1 >= count) {
            m_fTime = segments[m_nSegment].Duration;
            m_bFinished = true;
            return;
        }
        m_fTime -= segments[m_nSegment].Duration;
        ++m_nSegment;
    }
}

float4& SBezierSplineCursor::GetRotation(float4& out) const {
    const SBezierSegment* s = GetSegment();
    if (s == nullptr) {
        out = float4(0.0f, 0.0f, 0.0f, 1.0f);
        return out;
    }
    const float4 u = float4::Splat(m_fTime / s->Duration);
    float4 a, b, c, d, e;
    QuaternionSlerp(a, s->R0, s->R1, u);
    QuaternionSlerp(b, s->R1, s->R2, u);
    QuaternionSlerp(c, s->R2, s->R3, u);
    QuaternionSlerp(d, a, b, u);
    QuaternionSlerp(e, b, c, u);
    return QuaternionSlerp(out, d, e, u);
}
