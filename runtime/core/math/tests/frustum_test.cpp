// Planes, projections, frustums, box culling and polygon clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/math/Frustum.h"
#include "runtime/core/math/RotationMatrix.h"
#include "runtime/core/math/tests/MathTestHelpers.h"

namespace {

float Distance(const float4& plane, const float4& p) {
    float4 d;
    PlaneDotPoint(d, p, plane);
    return d.x;
}

SMatrix Perspective() {
    SMatrix m;
    MatrixPerspectiveOffCenter(m, -0.5f, 0.7f, 0.4f, -0.3f, 1.0f, 100.0f);
    return m;
}

} // namespace

TEST(MathPlane, FromNormalAndPointAndDistance) {
    float4 plane;
    PlaneFromNormalAndPoint(plane, float4(1, 2, 3, 1), float4(0, 0, 1, 0));
    EXPECT_TRUE(Float4Near(plane, float4(0, 0, 1, -3), 0.0f));
    float4 d;
    PlaneDotPoint(d, float4(5, 5, 7, 123), plane); // the point's w is taken as 1
    EXPECT_TRUE(Float4Near(d, float4::Splat(4.0f), 0.0f));
}

TEST(MathPlane, NormalizeAndZeroNormal) {
    float4 out;
    PlaneNormalize(out, float4(0, 0, 2, 4));
    EXPECT_TRUE(Float4Near(out, float4(0, 0, 1, 2), kTight));
    PlaneNormalize(out, float4(0, 0, 0, 5));
    EXPECT_TRUE(Float4Near(out, float4(0, 0, 0, 0), 0.0f));
    PlaneNormalize(out, float4(3, 0, 4, 10));
    EXPECT_TRUE(Float4Near(out, float4(0.6f, 0, 0.8f, 2), kTight));
}

TEST(MathFrustum, PlanesOfIdentity) {
    float4 planes[6];
    FrustumPlanesFromMatrix(planes, SMatrix::Identity());
    const float4 expected[6] = {float4(0, 0, 1, -1),  float4(0, 0, -1, 0), float4(-1, 0, 0, -1),
                                float4(1, 0, 0, -1),  float4(0, -1, 0, -1), float4(0, 1, 0, -1)};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Float4Near(planes[i], expected[i], 1e-6f)) << i;
    EXPECT_FALSE(FrustumContainsPoint(planes, float4(0, 0, 0, 1))); // on the far plane
    EXPECT_TRUE(FrustumContainsPoint(planes, float4(0, 0, 0.5f, 0)));
    EXPECT_FALSE(FrustumContainsPoint(planes, float4(1.5f, 0, 0.5f, 1)));
    EXPECT_FALSE(FrustumContainsPoint(planes, float4(0, 0, 1.0f, 1))); // on the near plane
}

TEST(MathFrustum, NonFiniteElementSpreadsIntoEveryPlane) {
    SMatrix m = SMatrix::Identity();
    m.Set(1, 1, std::numeric_limits<float>::infinity());
    float4 planes[6];
    FrustumPlanesFromMatrix(planes, m);
    for (int i = 0; i < 6; ++i) {
        bool anyNonFinite = false;
        for (int l = 0; l < 4; ++l) anyNonFinite |= !std::isfinite(planes[i][l]);
        EXPECT_TRUE(anyNonFinite) << i;
    }
}

TEST(MathFrustum, ProjectionsUseReversedDepth) {
    SMatrix ortho;
    MatrixOrthographicOffCenter(ortho, -2, 4, -1, 3, 0.5f, 50);
    EXPECT_TRUE(ortho.IsOrthographic());
    float4 clip;
    TransformVector4(clip, ortho, float4(-2, -1, -0.5f, 1));
    EXPECT_TRUE(Float4Near(clip, float4(-1, -1, 1, 1), 1e-5f));
    TransformVector4(clip, ortho, float4(4, 3, -50, 1));
    EXPECT_TRUE(Float4Near(clip, float4(1, 1, 0, 1), 1e-5f));

    const SMatrix persp = Perspective();
    EXPECT_FALSE(persp.IsOrthographic());
    for (float z : {-1.0f, -100.0f}) {
        TransformVector4(clip, persp, float4(0.3f, 0.1f, z, 1));
        EXPECT_NEAR(clip.w, -z, 1e-5f);
        EXPECT_NEAR(clip.z / clip.w, z == -1.0f ? 1.0f : 0.0f, 1e-5f);
    }
    // The near plane's corners (left −0.5, right 0.7, bottom −0.3, top 0.4) map to clip ±1.
    TransformVector4(clip, persp, float4(-0.5f, 0.4f, -1, 1));
    EXPECT_NEAR(clip.x / clip.w, -1.0f, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w, 1.0f, 1e-5f);
}

TEST(MathFrustum, CornersOfPerspectiveLieOnNearAndFarPlanes) {
    float4 corners[8];
    FrustumCornersFromMatrix(corners, Perspective());
    const float nearX[4] = {-0.5f, -0.5f, 0.7f, 0.7f}, nearY[4] = {-0.3f, 0.4f, 0.4f, -0.3f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Float4Near(corners[i], float4(nearX[i], nearY[i], -1, 1), 1e-4f)) << i;
        EXPECT_TRUE(Float4Near(corners[4 + i], float4(nearX[i] * 100, nearY[i] * 100, -100, 1), 2e-2f)) << i;
    }
}

TEST(MathFrustum, PlanesFromMatrixMatchCornersAndContainment) {
    const SMatrix persp = Perspective();
    float4 planes[6], normalized[6], corners[8];
    FrustumPlanesFromMatrix(planes, persp);
    ExtractFrustumPlanesNormalized(normalized, persp);
    FrustumCornersFromMatrix(corners, persp);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(vmath::Lane0(vmath::Dot3(normalized[i], normalized[i])), 1.0f, 1e-5f);
        for (const float4& c : corners) EXPECT_LE(Distance(normalized[i], c), 1e-3f) << i;
    }
    EXPECT_TRUE(FrustumContainsPoint(planes, float4(0.05f, 0.02f, -10, 1)));
    EXPECT_FALSE(FrustumContainsPoint(planes, float4(0.05f, 0.02f, -0.5f, 1))); // before the near plane
    EXPECT_FALSE(FrustumContainsPoint(planes, float4(0.05f, 0.02f, -150, 1)));  // beyond the far plane
    EXPECT_FALSE(FrustumContainsPoint(planes, float4(-8, 0, -10, 1)));
}

TEST(MathFrustum, PlanesFromCornersPointInwards) {
    float4 corners[8], planes[6];
    FrustumCornersFromMatrix(corners, Perspective());
    FrustumPlanesFromCorners(planes, corners);
    const float4 inside(0.05f, 0.02f, -10, 1), outside(0.05f, 0.02f, -200, 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(Distance(planes[i], inside), 0.0f) << i;
        EXPECT_NEAR(vmath::Lane0(vmath::Dot3(planes[i], planes[i])), 1.0f, kLoose);
        // Each plane passes through four corners and has the other four on its inner side.
        int onPlane = 0;
        for (const float4& c : corners) {
            const float d = Distance(planes[i], c);
            EXPECT_GT(d, -0.1f) << i;
            onPlane += std::fabs(d) < 0.1f ? 1 : 0;
        }
        EXPECT_EQ(onPlane, 4) << i;
    }
    bool someNegative = false;
    for (int i = 0; i < 6; ++i) someNegative |= Distance(planes[i], outside) < 0.0f;
    EXPECT_TRUE(someNegative);
}

TEST(MathFrustum, TransformedPlanesFollowTheMatrix) {
    float4 planes[6], moved[6];
    ExtractFrustumPlanesNormalized(planes, Perspective());
    SMatrix m;
    MatrixFromEulerDegrees(m, float4(10, 40, -25, 0));
    m.Trans = float4(3, -7, 12, 1);
    TransformFrustumPlanes(moved, m, planes);
    const float4 points[] = {float4(0.05f, 0.02f, -10, 1), float4(3, 1, -2, 1), float4(-1, 0.5f, -60, 1)};
    for (const float4& p : points) {
        const float4 q = TransformPoint(m, p);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(Distance(moved[i], q), Distance(planes[i], p), 1e-3f) << i;
    }
    TransformFrustumPlanes(planes, m, planes); // in place
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Float4Near(planes[i], moved[i], 0.0f));
}

TEST(MathCulling, ClassifyBoxAgainstPlanes) {
    // Five planes of a box-shaped region |x| < 10, |y| < 10, z < 10 (outward normals).
    const float4 planes[5] = {float4(1, 0, 0, -10), float4(-1, 0, 0, -10), float4(0, 1, 0, -10),
                              float4(0, -1, 0, -10), float4(0, 0, 1, -10)};
    SPlaneGroup4 groups[2];
    PackPlanes(groups, planes, 5);
    SMatrix box;
    MatrixFromEulerDegrees(box, float4(0, 0, 45, 0));
    const float4 half(1, 1, 1, 0);
    struct Case {
        float4 position;
        int32_t expected;
    } cases[] = {
        {float4(0, 0, 0, 1), BOX_INSIDE},
        {float4(9.8f, 0, 0, 1), BOX_INTERSECTING},
        {float4(0, 0, 10, 1), BOX_INTERSECTING},
        {float4(20, 0, 0, 1), BOX_OUTSIDE},
        {float4(0, -14, 0, 1), BOX_OUTSIDE},
        {float4(0, 0, -500, 1), BOX_INSIDE},
    };
    for (const Case& c : cases) {
        box.Trans = c.position;
        EXPECT_EQ(ClassifyBoxAgainstPlanes(groups, 5, box, float4::Zero(), half), c.expected) << c.position.x;
    }
    // The local centre moves the box within its frame.
    box.Trans = float4(0, 0, 0, 1);
    EXPECT_EQ(ClassifyBoxAgainstPlanes(groups, 5, box, float4(30, 0, 0, 0), half), BOX_OUTSIDE);
    // Without planes everything is inside.
    EXPECT_EQ(ClassifyBoxAgainstPlanes(groups, 0, box, float4::Zero(), half), BOX_INSIDE);
}

TEST(MathCulling, ClassifyAgainstPlaneRangeMasksOtherLanes) {
    const float4 planes[7] = {float4(1, 0, 0, 100),  // lane 0: would reject everything
                              float4(1, 0, 0, -10),  float4(-1, 0, 0, -10), float4(0, 1, 0, -10),
                              float4(0, -1, 0, -10), float4(0, 0, 1, -10),
                              float4(0, 0, 1, 100)}; // lane 2 of group 1: would reject everything
    SPlaneGroup4 groups[2];
    PackPlanes(groups, planes, 7);
    SMatrix box = SMatrix::Identity();
    const float4 half(1, 1, 1, 0);
    EXPECT_EQ(ClassifyBoxAgainstPlaneRange(groups, 1, 5, box, float4::Zero(), half), BOX_INSIDE);
    EXPECT_EQ(ClassifyBoxAgainstPlanes(groups, 7, box, float4::Zero(), half), BOX_OUTSIDE);
    box.Trans = float4(10, 0, 0, 1);
    EXPECT_EQ(ClassifyBoxAgainstPlaneRange(groups, 1, 5, box, float4::Zero(), half), BOX_INTERSECTING);
    box.Trans = float4(0, 0, 15, 1);
    EXPECT_EQ(ClassifyBoxAgainstPlaneRange(groups, 1, 5, box, float4::Zero(), half), BOX_OUTSIDE);
    // A range inside one group.
    box.Trans = float4(0, 20, 0, 1);
    EXPECT_EQ(ClassifyBoxAgainstPlaneRange(groups, 1, 2, box, float4::Zero(), half), BOX_INSIDE);
    EXPECT_EQ(ClassifyBoxAgainstPlaneRange(groups, 2, 2, box, float4::Zero(), half), BOX_OUTSIDE);
}

TEST(MathClip, SquareAgainstPlane) {
    const float4 square[4] = {float4(0, 0, 0, 1), float4(2, 0, 0, 1), float4(2, 2, 0, 1), float4(0, 2, 0, 1)};
    float4 out[kClipPolygonMaxVertices];
    // Keep x < 1: two vertices behind the plane.
    int32_t n = ClipPolygonByPlane(float4(1, 0, 0, -1), square, 4, out);
    ASSERT_EQ(n, 4);
    EXPECT_TRUE(Float4Near(out[0], square[0], 0.0f));
    EXPECT_TRUE(Float4Near(out[1], float4(1, 0, 0, 1), 1e-6f));
    EXPECT_TRUE(Float4Near(out[2], float4(1, 2, 0, 1), 1e-6f));
    EXPECT_TRUE(Float4Near(out[3], square[3], 0.0f));
    EXPECT_EQ(out[4].x, 1e38f);
    // All behind: the same vertices; none behind: nothing.
    EXPECT_EQ(ClipPolygonByPlane(float4(1, 0, 0, -5), square, 4, out), 4);
    EXPECT_TRUE(Float4Near(out[2], square[2], 0.0f));
    EXPECT_EQ(ClipPolygonByPlane(float4(1, 0, 0, 5), square, 4, out), 0);
    for (const float4& v : out) EXPECT_TRUE(Float4Near(v, float4::Splat(1e38f), 0.0f));
    // Vertices on the plane count as outside; they come back as the crossing points.
    EXPECT_EQ(ClipPolygonByPlane(float4(1, 0, 0, 0), square, 4, out), 0);
    ASSERT_EQ(ClipPolygonByPlane(float4(-1, 0, 0, 0), square, 4, out), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Float4Near(out[i], square[i], 0.0f)) << i;
    // One corner kept: a triangle.
    EXPECT_EQ(ClipPolygonByPlane(float4(1, 1, 0, -1), square, 4, out), 3);
}

TEST(MathClip, NeverWritesPastTheOutputSlots) {
    // A zigzag of 40 vertices crossing the plane at every edge would append 60 vertices.
    float4 zigzag[40];
    for (int i = 0; i < 40; ++i) zigzag[i] = float4(float(i), (i % 2) ? 1.0f : -1.0f, 0, 1);
    struct Guarded {
        float4 out[kClipPolygonMaxVertices];
        float4 guard[4];
    } buffer;
    for (float4& g : buffer.guard) g = float4(7, 7, 7, 7);
    const int32_t n = ClipPolygonByPlane(float4(0, 1, 0, 0), zigzag, 40, buffer.out);
    EXPECT_EQ(n, kClipPolygonMaxVertices);
    for (const float4& g : buffer.guard) EXPECT_TRUE(Float4Near(g, float4(7, 7, 7, 7), 0.0f));
}

TEST(MathClip, EmptyPolygon) {
    float4 out[kClipPolygonMaxVertices];
    out[0] = float4::Zero();
    EXPECT_EQ(ClipPolygonByPlane(float4(1, 0, 0, 0), nullptr, 0, out), 0);
    EXPECT_EQ(out[0].x, 1e38f);
    const float4 one[1] = {float4(-1, 0, 0, 1)};
    EXPECT_EQ(ClipPolygonByPlane(float4(1, 0, 0, 0), one, -3, out), 0);
    EXPECT_EQ(ClipPolygonByPlane(float4(1, 0, 0, 0), one, 1, out), 1);
}
