// Bezier splines: segments, arc length, building from keys, cursors and rotation.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/core/containers/IEnumeratorImpl.h"
#include "runtime/core/math/BezierSpline.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/math/RotationMatrix.h"
#include "runtime/core/math/tests/MathTestHelpers.h"

namespace {

SControlPoint Key(float time, const float4& position, const float4& velocity = float4::Zero()) {
    SControlPoint k;
    k.Time = time;
    k.Position = position;
    k.VelocityIn = velocity;
    k.VelocityOut = velocity;
    k.Rotation = float4(0, 0, 0, 1);
    k.AngularVelocityIn = float4(0, 0, 1, 0);
    k.AngularVelocityOut = float4(0, 0, 1, 0);
    return k;
}

float Length3(const float4& v) { return std::sqrt(vmath::Lane0(vmath::Dot3(v, v))); }

// Counts Release calls; steps through an array of keys.
class CountingEnumerator : public IEnumeratorImpl {
public:
    void* Next(void* position) override { return static_cast<SControlPoint*>(position) + 1; }
    void Release() override { ++m_nReleases; }
    int m_nReleases = 0;
};

} // namespace

TEST(MathSpline, StraightSegmentLengthAndVelocity) {
    SBezierSpline spline;
    TArray<SControlPoint> keys;
    const float4 velocity(3, 4, 0, 0); // |P3 − P0| = 10 over 2 time units: P1, P2 at the thirds
    keys.PushBack(Key(0, float4(0, 0, 0, 1), velocity));
    keys.PushBack(Key(2, float4(6, 8, 0, 1), velocity));
    spline.Build(keys, false, true);
    ASSERT_EQ(spline.Segments.Size(), 1u);
    EXPECT_NEAR(spline.Length, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(spline.Duration, 2.0f);
    EXPECT_EQ(spline.Segments[0].P0.w, 0.0f);
    for (float t : {0.0f, 0.3f, 1.0f, 1.9f}) {
        float4 v, p;
        spline.VelocityAt(v, t);
        EXPECT_NEAR(Length3(v), 5.0f, 1e-4f) << t;
        spline.PositionAt(p, t);
        EXPECT_TRUE(Float3Near(p, float4(3 * t, 4 * t, 0, 0), 1e-4f)) << t;
    }
}

TEST(MathSpline, ArcLengthOfCurves) {
    // The usual cubic approximation of a quarter circle of radius 1.
    const float k = 0.5522848f;
    SBezierSegment quarter;
    SBezierSegment::FromPoints(quarter, float4(1, 0, 0, 1), float4(1, k, 0, 1), float4(k, 1, 0, 1), float4(0, 1, 0, 1));
    EXPECT_NEAR(quarter.Length, 1.5707963f, 2e-3f);
    EXPECT_EQ(quarter.Duration, 1.0f);
    EXPECT_TRUE(Float4Near(quarter.R2, float4::Zero(), 0.0f));
    EXPECT_EQ(quarter.P3.w, 0.0f);
    EXPECT_TRUE(Float4Near(BezierArcLength(quarter), float4::Splat(quarter.Length), 0.0f));
    // A degenerate segment has no length; a very long straight one is measured and finishes.
    SBezierSegment point;
    SBezierSegment::FromPoints(point, float4(2, 2, 2, 0), float4(2, 2, 2, 0), float4(2, 2, 2, 0), float4(2, 2, 2, 0));
    EXPECT_EQ(point.Length, 0.0f);
    SBezierSegment huge;
    const float L = 3e7f;
    SBezierSegment::FromPoints(huge, float4(0, 0, 0, 0), float4(L / 3, 0, 0, 0), float4(2 * L / 3, 0, 0, 0), float4(L, 0, 0, 0));
    EXPECT_NEAR(huge.Length / L, 1.0f, 1e-4f);
}

TEST(MathSpline, KeyTimesAndClosedSplines) {
    TArray<SControlPoint> keys;
    keys.PushBack(Key(5, float4(0, 0, 0, 1)));
    keys.PushBack(Key(6, float4(1, 0, 0, 1)));
    keys.PushBack(Key(6, float4(1, 1, 0, 1))); // raised to 6.01
    SBezierSpline spline;
    spline.Build(keys, false, true);
    ASSERT_EQ(spline.Segments.Size(), 2u);
    EXPECT_FLOAT_EQ(spline.Segments[0].Duration, 6.0f); // the first key's time counts as 0
    EXPECT_NEAR(spline.Segments[1].Duration, 0.01f, 1e-6f);
    EXPECT_NEAR(spline.Duration, 6.01f, 1e-5f);

    spline.Build(keys, true, true);
    ASSERT_EQ(spline.Segments.Size(), 3u);
    EXPECT_EQ(spline.Segments[2].Duration, 1.0f);
    EXPECT_TRUE(Float3Near(spline.Segments[2].P3, float4(0, 0, 0, 0), 0.0f));
    EXPECT_NEAR(spline.Length, 1 + 1 + std::sqrt(2.0f), 1e-3f);

    spline.Build(keys, false, false);
    EXPECT_FLOAT_EQ(spline.Duration, 2.0f);
}

TEST(MathSpline, BuildReleasesTheSourceOnce) {
    SControlPoint keys[2] = {Key(0, float4(0, 0, 0, 1)), Key(1, float4(0, 2, 0, 1))};
    CountingEnumerator enumerator;
    SBezierSpline spline;
    spline.Build(SControlPointSource{&keys[0], &keys[2], &enumerator}, false, true);
    EXPECT_EQ(spline.Segments.Size(), 1u);
    EXPECT_EQ(enumerator.m_nReleases, 1);
    // An empty source builds nothing and still releases.
    spline.Build(SControlPointSource{&keys[0], &keys[0], &enumerator}, true, true);
    EXPECT_EQ(spline.Segments.Size(), 0u);
    EXPECT_EQ(spline.Length, 0.0f);
    EXPECT_EQ(enumerator.m_nReleases, 2);
    // A single key: no segment, and a closed single key gives one segment back to itself.
    spline.Build(SControlPointSource{&keys[0], &keys[1], &enumerator}, true, true);
    EXPECT_EQ(spline.Segments.Size(), 1u);
    EXPECT_EQ(enumerator.m_nReleases, 3);
}

TEST(MathSpline, CursorStopsAtTheEnd) {
    TArray<SControlPoint> keys;
    keys.PushBack(Key(0, float4(0, 0, 0, 1)));
    keys.PushBack(Key(1, float4(1, 0, 0, 1)));
    keys.PushBack(Key(3, float4(1, 2, 0, 1)));
    SBezierSpline spline;
    spline.Build(keys, false, true);
    SBezierSplineCursor cursor(&spline);
    cursor.Advance(0.5f);
    EXPECT_EQ(cursor.m_nSegment, 0u);
    EXPECT_FALSE(cursor.m_bFinished);
    cursor.Advance(1.0f);
    EXPECT_EQ(cursor.m_nSegment, 1u);
    EXPECT_NEAR(cursor.m_fTime, 0.5f, 1e-6f);
    cursor.Advance(10.0f);
    EXPECT_EQ(cursor.m_nSegment, 1u);
    EXPECT_EQ(cursor.m_fTime, 2.0f);
    EXPECT_TRUE(cursor.m_bFinished);
    cursor.Advance(-0.5f); // the flag is never cleared by advancing
    EXPECT_TRUE(cursor.m_bFinished);

    float4 p;
    spline.PositionAt(p, 100.0f);
    EXPECT_TRUE(Float3Near(p, float4(1, 2, 0, 0), 1e-5f));
    spline.PositionAt(p, 0.0f);
    EXPECT_TRUE(Float3Near(p, float4(0, 0, 0, 0), 1e-6f));
}

TEST(MathSpline, CursorOnEmptySplineDoesNothing) {
    SBezierSpline empty;
    SBezierSplineCursor cursor(&empty);
    cursor.Advance(1.0f);
    EXPECT_EQ(cursor.m_nSegment, 0u);
    EXPECT_EQ(cursor.m_fTime, 0.0f);
    EXPECT_FALSE(cursor.m_bFinished);
    EXPECT_EQ(cursor.GetSegment(), nullptr);
    float4 q;
    cursor.GetRotation(q);
    EXPECT_TRUE(Float4Near(q, float4(0, 0, 0, 1), 0.0f));
    float4 p = float4::Splat(5);
    empty.PositionAt(p, 2.0f);
    EXPECT_TRUE(Float4Near(p, float4::Zero(), 0.0f));
    empty.VelocityAt(p, 2.0f);
    EXPECT_TRUE(Float4Near(p, float4::Zero(), 0.0f));
    SBezierSplineCursor detached;
    detached.Advance(1.0f);
    detached.GetRotation(q);
    EXPECT_TRUE(Float4Near(q, float4(0, 0, 0, 1), 0.0f));
}

TEST(MathSpline, RotationFollowsAngularVelocity) {
    SControlPoint a = Key(0, float4(0, 0, 0, 1)), b = Key(3, float4(1, 0, 0, 1));
    QuaternionFromAxisAngle(b.Rotation, float4(0, 0, 1, 0), 0.9f);
    b.Rotation = vmath::Normalize4(b.Rotation);
    a.AngularVelocityOut = float4(0, 0, 1, 0.1f); // 0.1 rad per unit time about z
    b.AngularVelocityIn = float4(0, 0, 1, 0.2f);
    SBezierSegment s;
    SBezierSegment::FromControlPoints(s, a, b, true);
    float4 r1, r2;
    QuaternionToAxisAngle(r1, s.R1);
    EXPECT_NEAR(r1.w, 0.1f, 2e-3f);                // dt · 0.1 / 3
    QuaternionToAxisAngle(r2, vmath::Normalize4(s.R2));
    EXPECT_NEAR(r2.w, 0.9f - 0.2f, 5e-3f);         // b's rotation less dt · 0.2 / 3

    SBezierSpline spline;
    TArray<SControlPoint> keys;
    keys.PushBack(a);
    keys.PushBack(b);
    spline.Build(keys, false, true);
    SBezierSplineCursor cursor(&spline);
    float4 q;
    cursor.GetRotation(q);
    EXPECT_TRUE(Float4Near(q, float4(0, 0, 0, 1), 1e-5f));
    cursor.Advance(3.0f);
    cursor.GetRotation(q);
    const float sign = vmath::Lane0(vmath::Dot4(q, b.Rotation)) < 0 ? -1.0f : 1.0f;
    EXPECT_TRUE(Float4Near(q * sign, b.Rotation, 2e-3f));
    // Midway the angle lies between the ends.
    SBezierSplineCursor middle(&spline);
    middle.Advance(1.5f);
    middle.GetRotation(q);
    float4 axisAngle;
    QuaternionToAxisAngle(axisAngle, q);
    EXPECT_GT(axisAngle.w, 0.1f);
    EXPECT_LT(axisAngle.w, 0.85f);
}

TEST(MathSpline, TransformMovesPositionsAndRotations) {
    SControlPoint a = Key(0, float4(0, 0, 0, 1), float4(1, 1, 0, 0)), b = Key(1, float4(2, 0, 1, 1), float4(0, 1, 1, 0));
    SBezierSegment s;
    SBezierSegment::FromControlPoints(s, a, b, true);
    SMatrix m;
    MatrixFromEulerDegrees(m, float4(0, 0, 90, 0));
    m.Trans = float4(5, 6, 7, 1);
    SBezierSegment moved = s;
    moved.Transform(m);
    EXPECT_EQ(moved.Duration, s.Duration);
    EXPECT_EQ(moved.Length, s.Length);
    for (float t : {0.0f, 0.4f, 1.0f}) {
        float4 p, q;
        s.EvaluatePosition(p, t);
        moved.EvaluatePosition(q, t);
        EXPECT_TRUE(Float3Near(q, TransformPoint(m, p), 1e-5f)) << t;
    }
    float4 mq, expected;
    QuaternionFromMatrix(mq, m);
    QuaternionMultiply(expected, mq, s.R3);
    EXPECT_TRUE(Float4Near(moved.R3, expected, 1e-6f));
}
