// Closest points, segment-box entry, ray hits on spheres, cylinders and capsules, capsule-box
// overlap, circumcentres.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/core/math/RayQueries.h"
#include "runtime/core/math/RotationMatrix.h"
#include "runtime/core/math/tests/MathTestHelpers.h"

namespace {
constexpr float kNoHit = 1e38f;
}

TEST(MathRay, LineLineClosestParameter) {
    float4 t = float4::Splat(-5);
    // x axis against a line parallel to z through (3, 2, 0): closest at x = 3.
    ASSERT_TRUE(LineLineClosestParameter(t, float4(0, 0, 0, 1), float4(1, 0, 0, 0), float4(3, 2, 0, 1), float4(0, 0, 1, 0)));
    EXPECT_TRUE(Float4Near(t, float4::Splat(3.0f), kLoose));
    // Parallel lines and a zero direction: false, t untouched.
    t = float4::Splat(-5);
    EXPECT_FALSE(LineLineClosestParameter(t, float4(0, 0, 0, 1), float4(1, 0, 0, 0), float4(0, 1, 0, 1), float4(2, 0, 0, 0)));
    EXPECT_FALSE(LineLineClosestParameter(t, float4(0, 0, 0, 1), float4(0, 0, 0, 0), float4(0, 1, 0, 1), float4(0, 1, 0, 0)));
    EXPECT_TRUE(Float4Near(t, float4::Splat(-5), 0.0f));
}

TEST(MathRay, ClosestPointsBetweenSegments) {
    float4 d2, s, t, c1, c2;
    // Crossing perpendicular segments.
    ClosestPointsSegmentSegment(d2, float4(-1, 0, 0, 1), float4(1, 0, 0, 1), float4(0, -1, 0, 1), float4(0, 1, 0, 1), s, t, c1, c2);
    EXPECT_NEAR(d2.x, 0.0f, 1e-6f);
    EXPECT_TRUE(Float3Near(c1, float4(0, 0, 0, 1), kLoose));
    EXPECT_TRUE(Float3Near(c2, float4(0, 0, 0, 1), kLoose));
    EXPECT_NEAR(s.x, 0.5f, kLoose);
    EXPECT_NEAR(t.w, 0.5f, kLoose);
    // Two points.
    ClosestPointsSegmentSegment(d2, float4(1, 2, 3, 1), float4(1, 2, 3, 1), float4(4, 6, 3, 1), float4(4, 6, 3, 1), s, t, c1, c2);
    EXPECT_TRUE(Float4Near(d2, float4::Splat(25.0f), 0.0f));
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(t.x, 0.0f);
    // A point against a segment, and a segment against a point.
    ClosestPointsSegmentSegment(d2, float4(2, 1, 0, 1), float4(2, 1, 0, 1), float4(0, 0, 0, 1), float4(4, 0, 0, 1), s, t, c1, c2);
    EXPECT_NEAR(d2.x, 1.0f, kLoose);
    EXPECT_NEAR(t.x, 0.5f, kLoose);
    ClosestPointsSegmentSegment(d2, float4(0, 0, 0, 1), float4(4, 0, 0, 1), float4(5, 3, 0, 1), float4(5, 3, 0, 1), s, t, c1, c2);
    EXPECT_NEAR(d2.x, 10.0f, 1e-2f);
    EXPECT_EQ(s.x, 1.0f);
    // Parallel segments, and skew segments clamped at their ends.
    ClosestPointsSegmentSegment(d2, float4(0, 0, 0, 1), float4(2, 0, 0, 1), float4(1, 1, 0, 1), float4(3, 1, 0, 1), s, t, c1, c2);
    EXPECT_NEAR(d2.x, 1.0f, kLoose);
    ClosestPointsSegmentSegment(d2, float4(0, 0, 0, 1), float4(1, 0, 0, 1), float4(3, -1, 2, 1), float4(3, 1, 2, 1), s, t, c1, c2);
    EXPECT_NEAR(d2.x, 8.0f, 2e-2f);
    EXPECT_EQ(s.x, 1.0f);
    EXPECT_NEAR(t.x, 0.5f, kLoose);
}

TEST(MathRay, SegmentAABBEntry) {
    const float4 lo(-1, -1, -1, 0), hi(1, 1, 1, 0);
    float4 out = float4::Splat(42);
    EXPECT_TRUE(SegmentAABBEntry(out, lo, hi, float4(0.5f, 0, 0, 7), float4(5, 0, 0, 0)));
    EXPECT_TRUE(Float4Near(out, float4(0.5f, 0, 0, 7), 0.0f)); // the start as given
    EXPECT_TRUE(SegmentAABBEntry(out, lo, hi, float4(-3, 0.5f, 0, 1), float4(4, 0, 0, 0)));
    EXPECT_TRUE(Float3Near(out, float4(-1, 0.5f, 0, 1), 1e-5f));
    EXPECT_TRUE(SegmentAABBEntry(out, lo, hi, float4(0, 3, 0.2f, 1), float4(0, -2, 0, 0))); // from +y
    EXPECT_TRUE(Float3Near(out, float4(0, 1, 0.2f, 1), 1e-5f));
    // Ends before the box: the entry point is written, the result is false (t > 1).
    out = float4::Splat(42);
    EXPECT_FALSE(SegmentAABBEntry(out, lo, hi, float4(-5, 0, 0, 1), float4(2, 0, 0, 0)));
    EXPECT_TRUE(Float3Near(out, float4(-1, 0, 0, 1), 1e-5f));
    // Misses the box: out untouched.
    out = float4::Splat(42);
    EXPECT_FALSE(SegmentAABBEntry(out, lo, hi, float4(-5, 3, 0, 1), float4(10, 0, 0, 0)));
    EXPECT_TRUE(Float4Near(out, float4::Splat(42), 0.0f));
    // Zero delta from outside.
    EXPECT_FALSE(SegmentAABBEntry(out, lo, hi, float4(-5, 0, 0, 1), float4(0, 0, 0, 0)));
}

TEST(MathRay, SegmentAABBIntersect) {
    float t = -9;
    EXPECT_TRUE(SegmentAABBIntersect(-1, -1, -1, 1, 1, 1, 0, 0, 0, 1, 1, 1, t));
    EXPECT_EQ(t, 0.0f);
    EXPECT_TRUE(SegmentAABBIntersect(-1, -1, -1, 1, 1, 1, -3, 0, 0, 4, 0, 0, t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_TRUE(SegmentAABBIntersect(-1, -1, -1, 1, 1, 1, 3, 3, 0, -4, -4, 0, t)); // through the corner edge
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(SegmentAABBIntersect(-1, -1, -1, 1, 1, 1, -3, 0, 0, 1, 0, 0, t)); // ends short
    EXPECT_FALSE(SegmentAABBIntersect(-1, -1, -1, 1, 1, 1, -3, 0, 0, 0, 0, 0, t)); // zero delta outside
    EXPECT_FALSE(SegmentAABBIntersect(-1, -1, -1, 1, 1, 1, -3, 2, 0, 6, 0, 0, t)); // passes beside
    EXPECT_FALSE(SegmentAABBIntersect(-1, -1, -1, 1, 1, 1, 3, 0, 0, 4, 0, 0, t));  // points away
}

TEST(MathRay, HemisphereKeepsTheCapSide) {
    const float4 centre(0, 0, 0, 1), up(0, 0, 1, 0);
    float tNear, tFar;
    // Along z through the sphere: only the upper crossing lies on the cap's side.
    ASSERT_TRUE(RayHemisphereIntersect(centre, up, float4(0, 0, -5, 1), float4(0, 0, 1, 0), 1, tNear, tFar));
    EXPECT_NEAR(tNear, 6.0f, 1e-5f);
    EXPECT_NEAR(tFar, 6.0f, 1e-5f);
    ASSERT_TRUE(RayHemisphereIntersect(centre, up, float4(0, 0, 5, 1), float4(0, 0, -1, 0), 1, tNear, tFar));
    EXPECT_NEAR(tNear, 4.0f, 1e-5f);
    EXPECT_NEAR(tFar, 4.0f, 1e-5f);
    // Horizontal through the upper half: both kept.
    ASSERT_TRUE(RayHemisphereIntersect(centre, up, float4(-5, 0, 0.6f, 1), float4(1, 0, 0, 0), 1, tNear, tFar));
    EXPECT_NEAR(tNear, 4.2f, 1e-5f);
    EXPECT_NEAR(tFar, 5.8f, 1e-5f);
    // Through the lower half only, and a miss.
    EXPECT_FALSE(RayHemisphereIntersect(centre, up, float4(-5, 0, -0.6f, 1), float4(1, 0, 0, 0), 1, tNear, tFar));
    EXPECT_EQ(tNear, kNoHit);
    EXPECT_FALSE(RayHemisphereIntersect(centre, up, float4(-5, 3, 0, 1), float4(1, 0, 0, 0), 1, tNear, tFar));
    EXPECT_EQ(tFar, kNoHit);
}

TEST(MathRay, CylinderIsInfinite) {
    SCapsule c{float4(0, 0, 0, 1), float4(0, 0, 2, 1), 1.0f};
    float tNear, tFar;
    ASSERT_TRUE(RayCylinderIntersect(c, float4(-5, 0, 50, 1), float4(1, 0, 0, 0), tNear, tFar));
    EXPECT_NEAR(tNear, 4.0f, 1e-4f);
    EXPECT_NEAR(tFar, 6.0f, 1e-4f);
    EXPECT_FALSE(RayCylinderIntersect(c, float4(-5, 2, 0, 1), float4(1, 0, 0, 0), tNear, tFar));
    EXPECT_EQ(tNear, kNoHit);
    // Parallel to the axis, and a zero direction.
    EXPECT_FALSE(RayCylinderIntersect(c, float4(0.5f, 0, -5, 1), float4(0, 0, 1, 0), tNear, tFar));
    EXPECT_EQ(tFar, kNoHit);
    EXPECT_FALSE(RayCylinderIntersect(c, float4(0.5f, 0, -5, 1), float4(0, 0, 0, 0), tNear, tFar));
}

TEST(MathRay, CapsuleHits) {
    const SCapsule c{float4(0, 0, 0, 1), float4(0, 0, 4, 1), 1.0f};
    struct Case {
        const char* name;
        float4 origin, direction;
        bool hit;
        float tNear, tFar;
    } cases[] = {
        {"along the axis from above", float4(0, 0, 10, 1), float4(0, 0, -1, 0), true, 5, 11},
        {"along the axis from below", float4(0.2f, 0, -10, 1), float4(0, 0, 1, 0), true, 9 + (1 - std::sqrt(0.96f)), 15 - (1 - std::sqrt(0.96f))},
        {"across the middle", float4(-5, 0, 2, 1), float4(1, 0, 0, 0), true, 4, 6},
        {"across the top cap", float4(-5, 0, 4.6f, 1), float4(1, 0, 0, 0), true, 5 - 0.8f, 5 + 0.8f},
        // Enters through the side at z = 3, leaves through the top cap at z = 4 + 1/√2.
        {"diagonal out through a cap", float4(-5, 0, -1, 1), float4(0.70710677f, 0, 0.70710677f, 0), true, 5.656854f, 8.0710678f},
        {"beside", float4(-5, 3, 2, 1), float4(1, 0, 0, 0), false, kNoHit, kNoHit},
        {"above the capsule", float4(-5, 0, 5.5f, 1), float4(1, 0, 0, 0), false, kNoHit, kNoHit},
        {"parallel, outside", float4(2, 0, -10, 1), float4(0, 0, 1, 0), false, kNoHit, kNoHit},
    };
    for (const Case& k : cases) {
        float tNear = -1, tFar = -1;
        EXPECT_EQ(RayCapsuleIntersect(c, k.origin, k.direction, tNear, tFar), k.hit) << k.name;
        EXPECT_NEAR(tNear, k.tNear, 1e-3f * std::max(1.0f, std::fabs(k.tNear))) << k.name;
        EXPECT_NEAR(tFar, k.tFar, 1e-3f * std::max(1.0f, std::fabs(k.tFar))) << k.name;
        EXPECT_LE(tNear, tFar) << k.name;
    }
}

TEST(MathRay, DegenerateCapsulesAndRays) {
    // Coinciding ends: a sphere.
    const SCapsule ball{float4(1, 0, 0, 1), float4(1, 0, 0, 1), 1.0f};
    float tNear, tFar;
    ASSERT_TRUE(RayCapsuleIntersect(ball, float4(-5, 0, 0, 1), float4(1, 0, 0, 0), tNear, tFar));
    EXPECT_NEAR(tNear, 5.0f, 1e-5f);
    EXPECT_NEAR(tFar, 7.0f, 1e-5f);
    EXPECT_FALSE(RayCapsuleIntersect(ball, float4(-5, 2, 0, 1), float4(1, 0, 0, 0), tNear, tFar));
    // A zero direction is no ray, even from inside.
    const SCapsule c{float4(0, 0, 0, 1), float4(0, 0, 4, 1), 1.0f};
    EXPECT_FALSE(RayCapsuleIntersect(c, float4(0, 0, 2, 1), float4::Zero(), tNear, tFar));
    EXPECT_EQ(tNear, kNoHit);
    EXPECT_EQ(tFar, kNoHit);
    EXPECT_FALSE(RayHemisphereIntersect(float4(0, 0, 0, 1), float4(0, 0, 1, 0), float4(0, 0, 0.5f, 1), float4::Zero(), 1,
                                        tNear, tFar));
    EXPECT_EQ(tNear, kNoHit);
    // A zero-radius capsule is hit only by a line through its axis.
    const SCapsule thin{float4(0, 0, 0, 1), float4(0, 0, 4, 1), 0.0f};
    EXPECT_FALSE(RayCapsuleIntersect(thin, float4(-5, 0.1f, 2, 1), float4(1, 0, 0, 0), tNear, tFar));
}

TEST(MathRay, CapsuleAgainstOrientedBox) {
    SMatrix box;
    MatrixFromEulerDegrees(box, float4(0, 30, 0, 0));
    box.Trans = float4(10, 0, 0, 1);
    const float4 half(1, 1, 1, 0);
    auto world = [&box](float x, float y, float z) { return TransformPoint(box, float4(x, y, z, 1)); };
    struct Case {
        const char* name;
        float4 p0, p1;
        float radius;
        bool expected;
    } cases[] = {
        {"through the box", world(-3, 0, 0), world(3, 0, 0), 0.1f, true},
        {"inside", world(-0.2f, 0, 0), world(0.2f, 0, 0), 0.1f, true},
        {"near a face", world(-3, 1.4f, 0), world(3, 1.4f, 0), 0.5f, true},
        {"far from a face", world(-3, 1.6f, 0), world(3, 1.6f, 0), 0.5f, false},
        // Passing the edge (x = 1, y = 1) diagonally, outside every slab grown on one axis: only
        // the edge test decides.
        {"within r of an edge", world(1.45f, 0.85f, -3), world(0.85f, 1.45f, 3), 0.5f, true},
        {"beyond r of an edge", world(1.75f, 1.15f, -3), world(1.15f, 1.75f, 3), 0.5f, false},
        {"at an edge", world(1.3f, 1.3f, -3), world(1.3f, 1.3f, 3), 0.5f, true},
        {"beyond a corner", world(1.4f, 1.4f, 1.4f), world(3, 3, 3), 0.6f, false},
        {"at a corner", world(1.3f, 1.3f, 1.3f), world(3, 3, 3), 0.6f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CapsuleOverlapsOrientedBox(c.p0, c.p1, c.radius, box, half), c.expected) << c.name;
}

TEST(MathRay, TriangleCircumcentre) {
    float4 out;
    TriangleCircumcentre(out, float4(1, 2, 0.5f, 1), float4(4, -1, 2, 1), float4(0, 3, -2, 1));
    EXPECT_TRUE(Float3Near(out, float4(3.625f, -0.625f, -3.25f, 1), 2e-2f));
    TriangleCircumcentre(out, float4(0, 0, 0, 1), float4(2, 0, 0, 1), float4(0, 2, 0, 1));
    EXPECT_TRUE(Float3Near(out, float4(1, 1, 0, 1), 5e-3f));
    // Collinear, and nearly so: the midpoint of the first two.
    TriangleCircumcentre(out, float4(0, 0, 0, 1), float4(2, 2, 2, 1), float4(5, 5, 5, 1));
    EXPECT_TRUE(Float3Near(out, float4(1, 1, 1, 1), 0.0f));
    TriangleCircumcentre(out, float4(0, 0, 0, 1), float4(2, 0, 0, 1), float4(4, 0.3f, 0, 1));
    EXPECT_TRUE(Float3Near(out, float4(1, 0, 0, 1), 0.0f));
    // Two equal points.
    TriangleCircumcentre(out, float4(1, 1, 1, 1), float4(1, 1, 1, 1), float4(4, 0, 0, 1));
    EXPECT_TRUE(Float3Near(out, float4(1, 1, 1, 1), 0.0f));
}
