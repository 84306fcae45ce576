// Math records and the basic matrix operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/core/math/RotationMatrix.h"
#include "runtime/core/math/SColor.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/string/ZString.h"
#include "runtime/core/math/tests/MathTestHelpers.h"

namespace {

// A general (non-affine, non-orthogonal) invertible matrix.
SMatrix GeneralMatrix() {
    return SMatrix(float4(2, 1, 0, 0.5f), float4(-1, 3, 1, 0), float4(0.5f, 0, 4, 1), float4(1, -2, 3, 2));
}

SMatrix RigidMatrix() {
    SMatrix m;
    MatrixFromEulerDegrees(m, float4(20, 35, 50, 0));
    m.Trans = float4(4, -5, 6, 1);
    return m;
}

} // namespace

TEST(MathMatrix, Multiply44AppliesSecondArgumentFirst) {
    const SMatrix a = GeneralMatrix();
    const SMatrix b = RigidMatrix();
    SMatrix ab;
    MatrixMultiply44(ab, a, b);
    const float4 v(0.3f, -1.2f, 2.5f, 1.0f);
    float4 viaProduct, first, second;
    TransformVector4(viaProduct, ab, v);
    TransformVector4(first, b, v);
    TransformVector4(second, a, first);
    EXPECT_TRUE(Float4Near(viaProduct, second, 1e-4f));
}

TEST(MathMatrix, Multiply44OutputMayAliasInputs) {
    const SMatrix a = GeneralMatrix(), b = RigidMatrix();
    SMatrix expected;
    MatrixMultiply44(expected, a, b);
    SMatrix aliased = a;
    MatrixMultiply44(aliased, aliased, b);
    EXPECT_TRUE(MatrixNear(aliased, expected, 0.0f));
    aliased = b;
    MatrixMultiply44(aliased, a, aliased);
    EXPECT_TRUE(MatrixNear(aliased, expected, 0.0f));
}

TEST(MathMatrix, MultiplyAffineWithIdentityReturnsTheOther) {
    const SMatrix m = RigidMatrix();
    SMatrix out;
    MatrixMultiplyAffine(out, m, SMatrix::Identity());
    EXPECT_TRUE(MatrixNear(out, m, 0.0f));
    MatrixMultiplyAffine(out, SMatrix::Identity(), m);
    EXPECT_TRUE(MatrixNear(out, m, 0.0f));
}

TEST(MathMatrix, MultiplyAffineMovesTranslationThroughRotation) {
    SMatrix rotation;
    MatrixFromEulerDegrees(rotation, float4(0, 0, 90, 0)); // X -> (0, -1, 0) in this convention
    rotation.Trans = float4(10, 20, 30, 1);
    SMatrix translation = SMatrix::Identity();
    translation.Trans = float4(1, 2, 3, 1);
    SMatrix out;
    MatrixMultiplyAffine(out, rotation, translation);
    // (1, 2, 3) through the rotation's axes, plus its translation.
    const float4 moved = TransformPoint(rotation, float4(1, 2, 3, 1));
    EXPECT_TRUE(Float3Near(out.Trans, moved, 1e-5f));
    EXPECT_TRUE(AxesNear(out, rotation, 1e-6f));
}

TEST(MathMatrix, MultiplyAffineIgnoresWLanesOfSecondArgument) {
    const SMatrix a = RigidMatrix();
    SMatrix b = RigidMatrix();
    SMatrix expected;
    MatrixMultiplyAffine(expected, a, b);
    b.XAxis.w = 7.0f;
    b.Trans.w = -3.0f;
    SMatrix out;
    MatrixMultiplyAffine(out, a, b);
    EXPECT_TRUE(MatrixNear(out, expected, 0.0f));
}

TEST(MathMatrix, TransposeMovesLanes) {
    SMatrix m = GeneralMatrix(), t;
    MatrixTranspose44(t, m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t[r][c], m[c][r]);
}

TEST(MathMatrix, TransformVector4UsesAllLanes) {
    const SMatrix m = GeneralMatrix();
    float4 out;
    TransformVector4(out, m, float4(1, 2, 3, 4));
    const float4 expected = m.XAxis * 1.0f + m.YAxis * 2.0f + m.ZAxis * 3.0f + m.Trans * 4.0f;
    EXPECT_TRUE(Float4Near(out, expected, 1e-5f));
}

TEST(MathMatrix, InverseTimesMatrixIsIdentity) {
    SMatrix projection(float4(1.2f, 0, 0, 0), float4(0, 2.1f, 0, 0), float4(0.1f, -0.2f, 0.0101f, -1),
                       float4(0, 0, 0.101f, 0));
    SMatrix scaled = RigidMatrix();
    scaled.XAxis = scaled.XAxis * 3.0f;
    scaled.ZAxis = scaled.ZAxis * 0.25f;
    const SMatrix cases[] = {SMatrix::Identity(), RigidMatrix(), GeneralMatrix(), projection, scaled};
    for (const SMatrix& m : cases) {
        SMatrix inv, product;
        MatrixInverse(inv, m);
        MatrixMultiply44(product, m, inv);
        EXPECT_TRUE(MatrixNear(product, SMatrix::Identity(), 1e-4f));
        MatrixMultiply44(product, inv, m);
        EXPECT_TRUE(MatrixNear(product, SMatrix::Identity(), 1e-4f));
        EXPECT_TRUE(MatrixIsFinite(inv));
    }
}

TEST(MathMatrix, InverseOfRigidMatrixIsTransposeAndBackTranslation) {
    const SMatrix m = RigidMatrix();
    SMatrix inv;
    MatrixInverse(inv, m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inv[r][c], m[c][r], 1e-5f);
    const float4 p(1, 2, 3, 1);
    EXPECT_TRUE(Float3Near(TransformPoint(inv, TransformPoint(m, p)), p, 1e-4f));
}

TEST(MathMatrix, InverseOfSingularMatrixIsNotFinite) {
    SMatrix singular = GeneralMatrix();
    singular.ZAxis = singular.XAxis * 2.0f; // two dependent rows
    SMatrix inv;
    MatrixInverse(inv, singular);
    EXPECT_FALSE(MatrixIsFinite(inv));
    SMatrix zero(float4::Zero(), float4::Zero(), float4::Zero(), float4::Zero());
    MatrixInverse(inv, zero);
    EXPECT_FALSE(MatrixIsFinite(inv));
}

TEST(MathMatrix, IsFiniteFindsEveryNonFiniteElement) {
    const float bad[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    EXPECT_TRUE(MatrixIsFinite(GeneralMatrix()));
    for (float value : bad) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                SMatrix m = GeneralMatrix();
                m.Set(r, c, value);
                EXPECT_FALSE(MatrixIsFinite(m)) << r << "," << c;
            }
        }
    }
    SMatrix large = GeneralMatrix();
    large.Set(2, 3, std::numeric_limits<float>::max());
    EXPECT_TRUE(MatrixIsFinite(large));
}

TEST(MathMatrix, IsOrthogonalCases) {
    SMatrix scaledRotation = RigidMatrix();
    scaledRotation.XAxis = scaledRotation.XAxis * 5.0f;
    SMatrix zeroRow = SMatrix::Identity();
    zeroRow.YAxis = float4(0, 0, 0, 9); // w is not looked at
    SMatrix skewed = SMatrix::Identity();
    skewed.YAxis = float4(0.01f, 1, 0, 0);
    SMatrix nearlyOrthogonal = SMatrix::Identity();
    nearlyOrthogonal.YAxis = float4(0.0002f, 1, 0, 0);
    struct Case {
        const char* name;
        SMatrix m;
        bool expected;
    } cases[] = {
        {"identity", SMatrix::Identity(), true},
        {"rotation", RigidMatrix(), true},
        {"scaled rotation", scaledRotation, true},
        {"zero axis row", zeroRow, false},
        {"skewed", skewed, false},
        {"below 2^-12", nearlyOrthogonal, true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatrixIsOrthogonal(c.m), c.expected) << c.name;
}

TEST(MathMatrix, OrthonormalizeRepairsSkewedAxes) {
    SMatrix m(float4(2, 0.1f, 0, 0), float4(0.3f, 1.5f, 0.2f, 0), float4(0.1f, -0.2f, 0.7f, 0), float4(5, 6, 7, 1));
    SMatrix out;
    MatrixOrthonormalize(out, m);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(vmath::Lane0(vmath::Dot3(out[r], out[r])), 1.0f, 1e-5f);
    EXPECT_TRUE(MatrixIsOrthogonal(out));
    // X keeps its direction, the translation is copied, and the basis is right-handed.
    EXPECT_TRUE(Float3Near(out.XAxis, vmath::Normalize3(m.XAxis), 1e-6f));
    EXPECT_TRUE(Float4Near(out.Trans, m.Trans, 0.0f));
    EXPECT_TRUE(Float3Near(vmath::Cross(out.XAxis, out.YAxis), out.ZAxis, 1e-5f));
}

TEST(MathMatrix, ElementSettersKeepTheRestOfTheRow) {
    SMatrix m = GeneralMatrix();
    const SMatrix before = m;
    m.Set00(10);
    m.Set11(11);
    m.Set20(20);
    m.Set21(21);
    m.Set30(30);
    m.Set31(31);
    m.Set32(32);
    EXPECT_EQ(m[0][0], 10);
    EXPECT_EQ(m[1][1], 11);
    EXPECT_EQ(m[2][0], 20);
    EXPECT_EQ(m[2][1], 21);
    EXPECT_EQ(m[3][0], 30);
    EXPECT_EQ(m[3][1], 31);
    EXPECT_EQ(m[3][2], 32);
    EXPECT_EQ(m[0][1], before[0][1]);
    EXPECT_EQ(m[2][2], before[2][2]);
    EXPECT_EQ(m[3][3], before[3][3]);
}

TEST(MathMatrix, IsOrthographicLooksAtTranslationW) {
    SMatrix m = SMatrix::Identity();
    EXPECT_TRUE(m.IsOrthographic());
    m.Trans.w = 0.0f;
    EXPECT_FALSE(m.IsOrthographic());
}

TEST(MathMatrix, StorageFormsConvert) {
    const SMatrix m = RigidMatrix();
    const SMatrix44 s = SMatrix44::FromSMatrix(m);
    EXPECT_EQ(s.m12, m.XAxis.y);
    EXPECT_EQ(s.m43, m.Trans.z);
    EXPECT_TRUE(MatrixNear(s.ToSMatrix(), m, 0.0f));

    SMatrix skewedW = m;
    skewedW.XAxis.w = 5.0f;
    const SMatrix43 m43 = SMatrix43::FromSMatrix(skewedW);
    const SMatrix widened = m43.ToSMatrix();
    EXPECT_TRUE(MatrixNear(widened, m, 0.0f)); // the column (0, 0, 0, 1) is appended
}

TEST(MathVector, NormalizeFourLanes) {
    float4 out;
    Vector4Normalize(out, float4(1, 2, 2, 4));
    EXPECT_TRUE(Float4Near(out, float4(0.2f, 0.4f, 0.4f, 0.8f), kTight));
    Vector4Normalize(out, float4::Zero());
    EXPECT_TRUE(std::isnan(out.x)); // no zero test
}

TEST(MathVector, RefinedHelpersAreAccurate) {
    const float values[] = {1.0f, 3.0f, 0.001f, 12345.0f, 7.5e-5f};
    for (float v : values) {
        EXPECT_NEAR(vmath::RcpRefinedScalar(v) * v, 1.0f, 1e-6f) << v;
        const float4 n = vmath::Normalize3(float4(v, 2 * v, -2 * v, 0));
        EXPECT_NEAR(vmath::Lane0(vmath::Dot3(n, n)), 1.0f, 2e-6f) << v;
    }
    // The reciprocal of zero falls back to the estimate: an infinity, not NaN.
    EXPECT_TRUE(std::isinf(vmath::RcpRefinedScalar(0.0f)));
}

TEST(MathVector, CrossProductIsRightHanded) {
    const float4 x(1, 0, 0, 0), y(0, 1, 0, 0);
    EXPECT_TRUE(Float4Near(vmath::Cross(x, y), float4(0, 0, 1, 0), 0.0f));
    EXPECT_TRUE(Float4Near(vmath::Cross(y, x), float4(0, 0, -1, 0), 0.0f));
    const float4 a(1, 2, 3, 1), b(-4, 5, 0.5f, 1);
    EXPECT_TRUE(Float4Near(vmath::Cross(a, b), float4(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4, 0), 1e-6f));
}

TEST(MathVector, SmallHelpers) {
    const SVector2 abs = Vector2Abs(SVector2{-1.5f, -0.0f});
    EXPECT_EQ(abs.x, 1.5f);
    EXPECT_FALSE(std::signbit(abs.y));
    float4 p;
    SVector3{1, 2, 3}.ToFloat4Point(p);
    EXPECT_TRUE(Float4Near(p, float4(1, 2, 3, 1), 0.0f));
    float4 a, b(1, 2, 3, 4);
    CopyFloat4(a, b);
    EXPECT_TRUE(Float4Near(a, b, 0.0f));
    float4 c;
    CopyFloat4To(b, c);
    EXPECT_TRUE(Float4Near(c, b, 0.0f));
}

TEST(MathColor, SaturateClampsEachChannel) {
    SColorRGB out;
    SColorRGB{1.5f, -0.5f, 0.25f}.Saturate(out);
    EXPECT_EQ(out.r, 1.0f);
    EXPECT_EQ(out.g, 0.0f);
    EXPECT_EQ(out.b, 0.25f);
}

TEST(MathColor, PackedChannelsUse256AndClamp) {
    struct Case {
        float value;
        uint32_t byte;
    } cases[] = {{0.0f, 0},   {0.5f, 128},  {0.25f, 64}, {0.999f, 255}, {1.0f, 255}, {-0.3f, 0},
                 {0.0039f, 0}, {0.004f, 1}, {1e10f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        EXPECT_EQ((SColorRGB{c.value, 0, 0}.ToPackedRGBA8()), 0xFF000000u | c.byte) << c.value;
        EXPECT_EQ((SColorRGBA{0, 0, 0, c.value}.ToPackedRGBA8()), c.byte << 24) << c.value;
    }
    const uint32_t packed = SColorRGB{0.25f, 0.5f, 0.75f}.ToPackedRGBA8();
    uint8_t bytes[4];
    std::memcpy(bytes, &packed, 4);
    EXPECT_EQ(bytes[0], 64);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[2], 192);
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ((SColorRGBA{0.25f, 0.5f, 0.75f, 0.5f}.ToPackedRGBA8()), 0x80C08040u);
}

TEST(MathText, Matrix43PrintsTwelveNumbersInGroupsOfThree) {
    SMatrix43 m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}};
    ZString text = m.ToString();
    EXPECT_STREQ(text.CStr(), "1,0,0, 0,1,0, 0,0,1, 1,2,3");
    SMatrix43 fractions{{0.5f, -0.25f, 1e-7f}, {0, 0, 0}, {0, 0, 0}, {123456789.0f, 0, 0}};
    EXPECT_STREQ(fractions.ToString().CStr(), "0.5,-0.25,1e-07, 0,0,0, 0,0,0, 1.23457e+08,0,0");
}

TEST(MathText, ParseVectors) {
    struct Case2 {
        const char* text;
        bool ok;
        float x, y;
    } cases2[] = {
        {"1.5,-2", true, 1.5f, -2.0f}, {"1,2,", true, 1, 2},   {"1,2,3", false, 0, 0},
        {"7", false, 0, 0},            {"", false, 0, 0},      {" 3, 4 ", true, 3, 4},
        {"abc,5x", true, 0, 5},        {",2", true, 0, 2},
    };
    for (const Case2& c : cases2) {
        SVector2 v{9, 9};
        EXPECT_EQ(ParseSVector2(v, ZString::FromCString(c.text)), c.ok) << c.text;
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
    }
    struct Case3 {
        const char* text;
        bool ok;
        float x, y, z;
    } cases3[] = {{"1,,3", true, 1, 0, 3}, {"1,2", false, 0, 0, 0}, {"0.5,1e2,-7", true, 0.5f, 100, -7},
                  {"1,2,3,4", false, 0, 0, 0}};
    for (const Case3& c : cases3) {
        SVector3 v{9, 9, 9};
        EXPECT_EQ(ParseSVector3(v, ZString::FromCString(c.text)), c.ok) << c.text;
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
        EXPECT_EQ(v.z, c.z) << c.text;
    }
}
