// Overlap and containment tests: segments, boxes, spheres, polygon volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/math/Overlap.h"
#include "runtime/core/math/RotationMatrix.h"
#include "runtime/core/math/SPolygonVolume.h"
#include "runtime/core/math/tests/MathTestHelpers.h"

namespace {

SMatrix BoxAt(const float4& position, float yawDegrees = 0, float pitchDegrees = 0) {
    SMatrix m;
    MatrixFromEulerDegrees(m, float4(pitchDegrees, yawDegrees, 0, 0));
    m.Trans = position;
    return m;
}

// Both overlap forms agree with each other and with the expected answer.
void ExpectBoxes(const float4& halfA, const SMatrix& a, const float4& halfB, const SMatrix& b, bool expected,
                 const char* name) {
    EXPECT_EQ(OBBOverlapTest(halfA, a, halfB, b), expected) << name;
    EXPECT_EQ(OBBOverlapTest(halfB, b, halfA, a), expected) << name << " (swapped)";
    EXPECT_EQ(OBBOverlapTestAxes(a, a.Trans, halfA, b, b.Trans, halfB), expected) << name << " (axes)";
    SMatrix shiftedA = a, shiftedB = b;
    shiftedA.Trans = a.Trans - a.XAxis * 2.0f;
    shiftedB.Trans = b.Trans + b.ZAxis * 3.0f;
    EXPECT_EQ(OBBOverlapTestLocal(float4(2, 0, 0, 0), halfA, shiftedA, float4(0, 0, -3, 0), halfB, shiftedB), expected)
        << name << " (local)";
}

} // namespace

TEST(MathOverlap, SegmentsIntersect2D) {
    struct Case {
        const char* name;
        float4 a0, a1, b0, b1;
        bool expected;
    } cases[] = {
        {"square diagonals", float4(0, 0, 0, 0), float4(1, 1, 0, 0), float4(0, 1, 0, 0), float4(1, 0, 0, 0), true},
        {"collinear overlapping", float4(0, 0, 0, 0), float4(2, 0, 0, 0), float4(1, 0, 0, 0), float4(3, 0, 0, 0), false},
        {"parallel apart", float4(0, 0, 0, 0), float4(2, 0, 0, 0), float4(0, 1, 0, 0), float4(2, 1, 0, 0), false},
        {"short of crossing", float4(0, 0, 0, 0), float4(1, 0, 0, 0), float4(2, -1, 0, 0), float4(2, 1, 0, 0), false},
        {"z ignored", float4(0, 0, 5, 0), float4(1, 1, -5, 0), float4(0, 1, 100, 0), float4(1, 0, 0, 0), true},
        // An end point on the other segment counts on the non-positive side of its line.
        {"T junction from below", float4(0, 0, 0, 0), float4(2, 0, 0, 0), float4(1, -1, 0, 0), float4(1, 0, 0, 0), true},
        {"T junction from above", float4(0, 0, 0, 0), float4(2, 0, 0, 0), float4(1, 0, 0, 0), float4(1, 1, 0, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentsIntersect2D(c.a0, c.a1, c.b0, c.b1), c.expected) << c.name;
}

TEST(MathOverlap, OrientedBoxContainsPointInclusive) {
    SOrientedBox box{float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0), float4(5, 5, 5, 1), 1, 2, 3};
    EXPECT_TRUE(box.ContainsPoint(float4(6, 7, 8, 1))); // corner
    EXPECT_TRUE(box.ContainsPoint(float4(5, 5, 5, 1)));
    EXPECT_FALSE(box.ContainsPoint(float4(6.01f, 5, 5, 1)));
    EXPECT_FALSE(box.ContainsPoint(float4(5, 5, 1.9f, 1)));
    const SMatrix rotated = BoxAt(float4(0, 0, 0, 1), 45);
    SOrientedBox turned{rotated.XAxis, rotated.YAxis, rotated.ZAxis, rotated.Trans, 1, 1, 1};
    EXPECT_TRUE(turned.ContainsPoint(float4(1.3f, 0, 0.1f, 1)));
    EXPECT_FALSE(turned.ContainsPoint(float4(1.3f, 0, 1.3f, 1)));
}

TEST(MathOverlap, SphereAgainstOrientedBox) {
    const SMatrix box = BoxAt(float4(0, 0, 0, 1));
    const float4 half(1, 2, 3, 0);
    struct Case {
        const char* name;
        float4 centre;
        float radius;
        bool expected;
    } cases[] = {
        {"touching a face", float4(3, 0, 0, 1), 2.0f, true},
        {"just off a face", float4(3.01f, 0, 0, 1), 2.0f, false},
        {"centre inside", float4(0.5f, 0.5f, 0.5f, 1), 0.01f, true},
        {"near a corner, outside", float4(2, 3, 4, 1), 1.7f, false},
        {"near a corner, inside", float4(2, 3, 4, 1), 1.75f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(SphereOverlapsOrientedBox(c.centre, c.radius, box, half), c.expected) << c.name;
    const SMatrix turned = BoxAt(float4(10, 0, 0, 1), 45);
    EXPECT_TRUE(SphereOverlapsOrientedBox(float4(10 + 1.41f + 0.5f, 0, 0, 1), 0.5f, turned, float4(1, 1, 1, 0)));
    EXPECT_FALSE(SphereOverlapsOrientedBox(float4(10 + 1.42f + 0.5f, 0, 0, 1), 0.49f, turned, float4(1, 1, 1, 0)));
}

TEST(MathOverlap, OrientedBoxes) {
    const float4 one(1, 1, 1, 0);
    ExpectBoxes(one, BoxAt(float4(0, 0, 0, 1)), one, BoxAt(float4(2, 0, 0, 1)), true, "touching");
    ExpectBoxes(one, BoxAt(float4(0, 0, 0, 1)), one, BoxAt(float4(2.001f, 0, 0, 1)), false, "apart");
    ExpectBoxes(one, BoxAt(float4(0, 0, 0, 1)), one, BoxAt(float4(1, 0, 0, 1)), true, "half overlap");
    // Rotated by 45° the corner reaches √2.
    ExpectBoxes(one, BoxAt(float4(0, 0, 0, 1)), one, BoxAt(float4(2.4f, 0, 0, 1), 45), true, "corner reaches");
    ExpectBoxes(one, BoxAt(float4(0, 0, 0, 1)), one, BoxAt(float4(2.42f, 0, 0, 1), 45), false, "corner short");
    // Separated only along an edge-edge axis: two long boxes crossing diagonally above each other.
    const float4 rod(5, 0.1f, 0.1f, 0);
    SMatrix a = BoxAt(float4(0, 0, 0, 1), 45), b = BoxAt(float4(0, 0.25f, 0, 1), -45);
    ExpectBoxes(rod, a, rod, b, false, "crossed rods apart");
    b.Trans = float4(0, 0.15f, 0, 1);
    ExpectBoxes(rod, a, rod, b, true, "crossed rods touching");
}

TEST(MathOverlap, OrientedBoxesAgreeWithExplicitAxes) {
    // Random boxes against a separating-axis test in double precision over the 15 explicit axes
    // (face normals and normalised edge cross products). Near-ties are skipped. Some cases must be
    // separated by an edge-edge axis only, so the nine cross-product formulas are exercised.
    uint32_t seed = 12345;
    auto random = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    int compared = 0, edgeOnly = 0;
    for (int n = 0; n < 4000; ++n) {
        SMatrix a, b;
        MatrixFromEulerDegrees(a, float4(random(-180, 180), random(-180, 180), random(-180, 180), 0));
        MatrixFromEulerDegrees(b, float4(random(-180, 180), random(-180, 180), random(-180, 180), 0));
        a.Trans = float4(random(-1, 1), random(-1, 1), random(-1, 1), 1);
        b.Trans = float4(random(-3, 3), random(-3, 3), random(-3, 3), 1);
        const float4 ha(random(0.2f, 1.5f), random(0.2f, 1.5f), random(0.2f, 1.5f), 0);
        const float4 hb(random(0.2f, 1.5f), random(0.2f, 1.5f), random(0.2f, 1.5f), 0);

        double A[3][3], B[3][3], T[3];
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) {
                A[i][k] = a[i][k];
                B[i][k] = b[i][k];
            }
            T[i] = double(b.Trans[i]) - a.Trans[i];
        }
        auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
        double minMargin = 1e30;
        bool faceSeparates = false, anySeparates = false;
        auto tryAxis = [&](const double* L, bool face) {
            const double len = std::sqrt(dot(L, L));
            if (len < 1e-6) return;
            double ra = 0, rb = 0;
            for (int i = 0; i < 3; ++i) {
                ra += ha[i] * std::fabs(dot(A[i], L));
                rb += hb[i] * std::fabs(dot(B[i], L));
            }
            const double margin = (ra + rb - std::fabs(dot(T, L))) / len;
            minMargin = std::min(minMargin, std::fabs(margin));
            if (margin < 0) {
                anySeparates = true;
                faceSeparates |= face;
            }
        };
        for (int i = 0; i < 3; ++i) tryAxis(A[i], true);
        for (int j = 0; j < 3; ++j) tryAxis(B[j], true);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const double L[3] = {A[i][1] * B[j][2] - A[i][2] * B[j][1], A[i][2] * B[j][0] - A[i][0] * B[j][2],
                                     A[i][0] * B[j][1] - A[i][1] * B[j][0]};
                tryAxis(L, false);
            }
        }
        if (minMargin < 1e-3) continue;
        ++compared;
        edgeOnly += (anySeparates && !faceSeparates) ? 1 : 0;
        const bool expected = !anySeparates;
        ASSERT_EQ(OBBOverlapTest(ha, a, hb, b), expected) << n;
        ASSERT_EQ(OBBOverlapTestAxes(a, a.Trans, ha, b, b.Trans, hb), expected) << n;
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(edgeOnly, 10);
}

TEST(MathOverlap, PolygonVolumeConcaveOutline) {
    SPolygonVolume volume;
    MatrixFromEulerDegrees(*reinterpret_cast<SMatrix*>(&volume.XAxis), float4(0, 0, 30, 0));
    volume.Origin = float4(100, 50, 10, 1);
    volume.BoundsMin = float4(0, 0, -1, -1);
    volume.BoundsMax = float4(3, 3, 2, 1);
    // A U shape: arms at x in [0, 1] and [2, 3], joined along y in [0, 1].
    const SVector3 outline[] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    for (const SVector3& p : outline) volume.Outline.PushBack(p);
    auto world = [&volume](float x, float y, float z) {
        return volume.Origin + volume.XAxis * x + volume.YAxis * y + volume.ZAxis * z;
    };
    struct Case {
        const char* name;
        float x, y, z;
        bool expected;
    } cases[] = {
        {"left arm", 0.5f, 2.5f, 0.5f, true},  {"right arm", 2.5f, 2.0f, 0.0f, true},
        {"base", 1.5f, 0.5f, 1.5f, true},      {"notch", 1.5f, 2.0f, 0.5f, false},
        {"above", 0.5f, 2.5f, 2.5f, false},    {"beside", 3.5f, 0.5f, 0.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(volume.ContainsPoint(world(c.x, c.y, c.z)), c.expected) << c.name;

    SPolygonVolume tiny = volume;
    tiny.Outline.Reset();
    tiny.Outline.PushBack(SVector3{0, 0, 0});
    EXPECT_FALSE(tiny.ContainsPoint(world(0.5f, 0.5f, 0.5f)));
}
