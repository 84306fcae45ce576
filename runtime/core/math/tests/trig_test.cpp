// Four-lane trigonometry and the scalar angle helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/math/VectorTrig.h"
#include "runtime/core/math/tests/MathTestHelpers.h"

namespace {
constexpr float kPi = 3.1415927f;
}

TEST(MathTrig, SinCosOfQuarterTurns) {
    float4 s, c;
    VectorSinCos(s, c, float4(0, kPi / 2, kPi, -kPi / 2));
    EXPECT_TRUE(Float4Near(s, float4(0, 1, 0, -1), 1e-6f));
    EXPECT_TRUE(Float4Near(c, float4(1, 0, -1, 0), 1e-6f));
}

TEST(MathTrig, SinCosMatchTheLibraryAcrossTurns) {
    // Angles beyond one turn reduce by whole turns first (2π + 1 behaves as 1).
    const float angles[] = {-20.0f, -7.5f, -3.0f, -1.0f, -0.1f, 0.3f, 1.0f, 2.0f, 3.1f, 2 * kPi + 1, 50.0f, 1000.0f};
    for (float a : angles) {
        float4 s, c, s1, c1;
        VectorSinCos(s, c, float4::Splat(a));
        VectorSin(s1, float4::Splat(a));
        VectorCos(c1, float4::Splat(a));
        const float tolerance = 2e-6f + std::fabs(a) * 2e-7f; // the reduction's own rounding
        EXPECT_NEAR(s.x, std::sin(double(a)), tolerance) << a;
        EXPECT_NEAR(c.x, std::cos(double(a)), tolerance) << a;
        EXPECT_EQ(s1.x, s.x) << a;
        EXPECT_EQ(c1.x, c.x) << a;
    }
    float4 s, c, one;
    VectorSinCos(s, c, float4::Splat(2 * kPi + 1));
    VectorSinCos(one, c, float4::Splat(1.0f));
    EXPECT_NEAR(s.x, one.x, 1e-6f);
}

TEST(MathTrig, ShortSineIsCloseToSine) {
    // A seventh-order polynomial: exact enough near 0 and π/2, within about 3e-3 towards ±π.
    for (float a = -4.0f; a <= 4.0f; a += 0.25f) {
        const float4 s = vmath::ShortSin(float4::Splat(a));
        EXPECT_NEAR(s.x, std::sin(a), 3.5e-3f) << a;
    }
    const float4 s = vmath::ShortSin(float4(0.0f, kPi / 2, kPi, -kPi / 2));
    EXPECT_TRUE(Float4Near(s, float4(0, 1, 0, -1), 2e-5f));
}

TEST(MathTrig, ATanMatchesLibraryAndLargeValueRule) {
    const float values[] = {-100.0f, -3.0f, -1.0f, -0.5f, -0.2f, -1e-5f, 0.0f, 1e-5f, 0.1f, 0.26f, 0.27f, 0.9f,
                            1.0f,    1.1f,  3.7f,  20.0f, 1e6f};
    for (float v : values) {
        float4 out;
        VectorATan(out, float4::Splat(v));
        EXPECT_NEAR(out.x, std::atan(v), 1.5e-3f) << v;
    }
    float4 out;
    VectorATan(out, float4(1e38f, -1e38f, 1.0f, -1.0f));
    EXPECT_EQ(out.x, 1.5707964f);
    EXPECT_EQ(out.y, -1.5707964f);
    EXPECT_NEAR(out.z, kPi / 4, 1e-4f);
    EXPECT_NEAR(out.w, -kPi / 4, 1e-4f);
}

TEST(MathTrig, ATan2SpecialLanesAndQuadrants) {
    struct Case {
        float y, x, expected;
    } cases[] = {
        {0, 0, -kPi / 2}, {0, -1, kPi},   {-0.0f, -1, kPi}, {1, 0, kPi / 2},       {-1, 0, -kPi / 2},
        {0, 5, 0},        {1, 1, kPi / 4}, {1, -1, 3 * kPi / 4}, {-1, -1, -3 * kPi / 4}, {-1, 1, -kPi / 4},
        {0.5f, -1, std::atan2(0.5f, -1.0f)}, {-0.5f, -1, std::atan2(-0.5f, -1.0f)},
        {3, 0.2f, std::atan2(3.0f, 0.2f)},   {-7, 2, std::atan2(-7.0f, 2.0f)},
    };
    for (const Case& c : cases) {
        float4 out;
        VectorATan2(out, float4::Splat(c.y), float4::Splat(c.x));
        EXPECT_NEAR(out.x, c.expected, 1e-3f) << c.y << ", " << c.x;
    }
    // Lanes are independent.
    float4 out;
    VectorATan2(out, float4(0, 1, -1, 0), float4(0, 0, 0, -1));
    EXPECT_TRUE(Float4Near(out, float4(-kPi / 2, kPi / 2, -kPi / 2, kPi), 0.0f));
}

TEST(MathTrig, ACosEndpointsAndMiddle) {
    float4 out;
    VectorACos(out, float4(1, 0, -1, 0.5f));
    EXPECT_GT(out.x, 0.0f);
    EXPECT_LT(out.x, 1e-6f);
    EXPECT_EQ(out.y, 1.5707964f);
    EXPECT_NEAR(out.z, kPi, 1e-5f);
    // The kernel's square root is the processor's unrefined estimate, whose error differs between
    // processor makers (about 3.7e-4 relative at most).
    EXPECT_NEAR(out.w, kPi / 3, 1e-3f);
    for (float v = -0.95f; v < 1.0f; v += 0.1f) {
        VectorACos(out, float4::Splat(v));
        EXPECT_NEAR(out.x, std::acos(v), 1e-3f) << v; // unrefined square-root estimate
    }
}

TEST(MathTrig, SignedAngleBetweenIgnoresZAndTinyVectors) {
    float4 out;
    SignedAngleBetween(out, float4(1, 0, 5, 0), float4(0, 1, -3, 0));
    EXPECT_TRUE(Float4Near(out, float4::Splat(kPi / 2), 1e-5f));
    SignedAngleBetween(out, float4(0, 1, -3, 0), float4(1, 0, 5, 0));
    EXPECT_TRUE(Float4Near(out, float4::Splat(-kPi / 2), 1e-5f));
    SignedAngleBetween(out, float4(1e-4f, 1e-4f, 7, 0), float4(0, 1, 0, 0));
    EXPECT_TRUE(Float4Near(out, float4::Zero(), 0.0f));
    SignedAngleBetween(out, float4(3, 0, 0, 0), float4(-2, -0.0001f, 0, 0));
    EXPECT_NEAR(std::fabs(out.x), kPi, 1e-3f);
    SignedAngleBetween(out, float4(2, 2, 0, 0), float4(1, 0, 0, 0));
    EXPECT_NEAR(out.x, -kPi / 4, 1e-4f);
}

TEST(MathAngles, Atan2Positive) {
    struct Case {
        float x, y, expected;
    } cases[] = {{0, 0, 3 * kPi / 2}, {-1, 0, kPi}, {1, -1, 7 * kPi / 4}, {0, 2, kPi / 2},
                 {1, 1, kPi / 4},     {-1, -1, 5 * kPi / 4}, {2, 0, 0}};
    for (const Case& c : cases) EXPECT_NEAR(Atan2Positive(c.x, c.y), c.expected, 1e-6f) << c.x << ", " << c.y;
    EXPECT_NEAR(Atan2Positive(std::numeric_limits<float>::quiet_NaN(), 1.0f), kPi / 2, 0.0f);
}

TEST(MathAngles, WrapByWholeTurns) {
    struct Case {
        float in, twoPi, pi;
    } cases[] = {
        {0, 0, 0},
        {2 * kPi, 2 * kPi, 0},
        {-1, 2 * kPi - 1, -1},
        {7, 7 - 2 * kPi, 7 - 2 * kPi},
        {4, 4, 4 - 2 * kPi},
        {-4, -4 + 2 * kPi, -4 + 2 * kPi},
        {kPi, kPi, kPi},
        {-kPi, kPi, -kPi},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(WrapAngleTwoPi(c.in), c.twoPi, 1e-5f) << c.in;
        EXPECT_NEAR(WrapAnglePi(c.in), c.pi, 1e-5f) << c.in;
    }
}

TEST(MathAngles, WrapTerminatesOnHugeAndNonFiniteAngles) {
    EXPECT_TRUE(std::isnan(WrapAngleTwoPi(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(WrapAnglePi(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isinf(WrapAngleTwoPi(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isinf(WrapAnglePi(-std::numeric_limits<float>::infinity())));
    const float wrapped = WrapAngleTwoPi(1e30f);
    EXPECT_GE(wrapped, 0.0f);
    EXPECT_LE(wrapped, 2 * kPi);
    const float wrappedPi = WrapAnglePi(-3e12f);
    EXPECT_GE(wrappedPi, -kPi);
    EXPECT_LE(wrappedPi, kPi);
    EXPECT_NEAR(WrapAnglePi(1000.0f), std::remainder(1000.0, 2 * 3.14159265358979), 1e-3f);
}

TEST(MathAngles, RemapRangeClampedIsAlwaysIncreasing) {
    EXPECT_FLOAT_EQ(RemapRangeClamped(5, 10, 0, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(RemapRangeClamped(-3, 0, 10, 1, 0), 0.0f);
    EXPECT_FLOAT_EQ(RemapRangeClamped(25, 0, 10, 100, 200), 200.0f);
    EXPECT_FLOAT_EQ(RemapRangeClamped(2.5f, 0, 10, 100, 200), 125.0f);
}

TEST(MathAngles, MoveTowards) {
    float out = -1;
    EXPECT_FALSE(MoveTowards(out, 0, 1, 1)); // landing exactly on the target
    EXPECT_EQ(out, 1.0f);
    EXPECT_TRUE(MoveTowards(out, 1, 1, 1));
    EXPECT_EQ(out, 1.0f);
    EXPECT_TRUE(MoveTowards(out, 0.5f, 1, 1)); // overshoot
    EXPECT_EQ(out, 1.0f);
    EXPECT_FALSE(MoveTowards(out, 5, 1, 1.5f));
    EXPECT_EQ(out, 3.5f);
    EXPECT_TRUE(MoveTowards(out, 1.2f, 1, 1));
    EXPECT_EQ(out, 1.0f);
}

TEST(MathAngles, MoveTowardsAngleTakesTheShortWay) {
    float out = 99;
    EXPECT_TRUE(MoveTowardsAngle(out, 1, 1, 0.5f));
    EXPECT_EQ(out, 99.0f); // equal angles: not written
    EXPECT_TRUE(MoveTowardsAngle(out, 0, 0.5f, 0.5f)); // landing on the target reports true at once
    EXPECT_EQ(out, 0.5f);
    EXPECT_FALSE(MoveTowardsAngle(out, 0, 1, 0.25f));
    EXPECT_EQ(out, 0.25f);
    // From 3 to −3 the short way is upwards through π.
    EXPECT_FALSE(MoveTowardsAngle(out, 3, -3, 0.1f));
    EXPECT_NEAR(out, 3.1f, 1e-6f);
    EXPECT_TRUE(MoveTowardsAngle(out, 3, -3, 0.5f));
    EXPECT_EQ(out, -3.0f);
    EXPECT_FALSE(MoveTowardsAngle(out, -3, 3, 0.1f));
    EXPECT_NEAR(out, -3.1f, 1e-6f);
}

TEST(MathAngles, ClampFloatLetsLowWin) {
    EXPECT_EQ(ClampFloat(5, 0, 1), 1.0f);
    EXPECT_EQ(ClampFloat(-5, 0, 1), 0.0f);
    EXPECT_EQ(ClampFloat(0.5f, 0, 1), 0.5f);
    EXPECT_EQ(ClampFloat(0.5f, 2, 1), 2.0f);
    EXPECT_EQ(ScalarSin(0.5f), std::sin(0.5f));
    EXPECT_EQ(ScalarCos(0.5f), std::cos(0.5f));
}
