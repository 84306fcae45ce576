// Response curves and curve fades.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/math/ZMap.h"

TEST(MathZMap, PolyShapingFlags) {
    struct Case {
        const char* name;
        int32_t exponent;
        float pivot;
        uint8_t flags;
        float x, expected;
    } cases[] = {
        {"ease in-out 0.25", 2, 0.5f, 8 | 4, 0.25f, 0.125f},
        {"ease in-out 0.5", 2, 0.5f, 8 | 4, 0.5f, 0.5f},
        {"ease in-out 0.75", 2, 0.5f, 8 | 4, 0.75f, 0.875f},
        {"inverted split 0", 2, 0.5f, 8 | 4 | 2, 0.0f, 1.0f},
        {"inverted split 0.25", 2, 0.5f, 8 | 4 | 2, 0.25f, 0.625f},
        {"inverted split 0.75", 2, 0.5f, 8 | 4 | 2, 0.75f, 0.375f},
        {"inverted split 1", 2, 0.5f, 8 | 4 | 2, 1.0f, 0.0f},
        {"reverse without shaping", 2, 0.5f, 1, 0.3f, 0.09f},
        {"invert without shaping", 2, 0.5f, 2 | 4, 0.3f, 0.09f},
        {"kick curve 0xB", 2, 0.5f, 0xB, 0.3f, 1.0f - 0.7f * 0.7f},
        {"cubic 0xB", 3, 0.5f, 0xB, 0.4f, 1.0f - 0.6f * 0.6f * 0.6f},
        {"pivot 0.25 below", 2, 0.25f, 0xC, 0.125f, 4 * 0.125f * 0.125f},
        {"pivot 0.25 above", 2, 0.25f, 0xC, 0.5f, 1.0f - 0.25f / 0.75f},
        {"identity", 1, 0.5f, 8, 0.37f, 0.37f},
        {"clamped above", 1, 0.5f, 0, 1.7f, 1.0f},
        {"clamped below", 1, 0.5f, 0, -0.5f, 0.0f},
        {"high bits unused", 2, 0.5f, 0xF0 | 8 | 4, 0.25f, 0.125f},
    };
    for (const Case& c : cases) {
        const ZMapPoly curve(c.exponent, c.pivot, c.flags);
        const ZMap& map = curve;
        EXPECT_NEAR(map.Evaluate(c.x), c.expected, 1e-6f) << c.name;
    }
}

TEST(MathZMap, StepIntervals) {
    const ZMapStep one(0, 1, 0.5f, 0);
    EXPECT_EQ(one.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(one.Evaluate(0.49f), 0.0f);
    EXPECT_EQ(one.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(one.Evaluate(1.0f), 1.0f); // 1 belongs to the last interval
    const ZMapStep three(1, 3, 0.5f, 0);
    const float expected[] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(three.Evaluate((i + 0.5f) / 4), expected[i]) << i;
    EXPECT_EQ(three.Evaluate(1.0f), 0.0f);
    // Out-of-range and NaN inputs still give 0 or 1.
    const float odd[] = {-3.0f, 7.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    for (float x : odd) {
        const float v = three.Evaluate(x);
        EXPECT_TRUE(v == 0.0f || v == 1.0f) << x;
    }
}

TEST(MathZMap, PieceWiseLinear) {
    const ZMapPieceWiseLinear curve(0.2f, 0.5f, 0.8f, 0.5f, 0);
    struct Case {
        float x, expected;
    } cases[] = {{0.1f, 0}, {0.35f, 0.4f}, {0.5f, 0.8f}, {0.75f, 0.9f}, {1.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.x), c.expected, 1e-6f) << c.x;
    EXPECT_EQ(curve.Shape(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(MathZMap, CurveFadeTurnsWithoutAJump) {
    const ZMapPoly linear(1, 0.5f, 0);
    SCurveFade fade;
    fade.m_pCurve = &linear;
    EXPECT_FLOAT_EQ(fade.Update(0.0f, true), 0.0f);
    EXPECT_FLOAT_EQ(fade.Update(0.25f, true), 0.25f);
    EXPECT_FLOAT_EQ(fade.Update(0.5f, true), 0.5f);
    // Falling from where it stood: starts at 0.5 and reaches 0 at t = 0.
    EXPECT_FLOAT_EQ(fade.Update(0.5f, false), 0.5f);
    EXPECT_FLOAT_EQ(fade.Update(0.25f, false), 0.25f);
    EXPECT_FLOAT_EQ(fade.Update(0.0f, false), 0.0f);
}

TEST(MathZMap, CurveFadeTurnsMidway) {
    const ZMapPoly linear(1, 0.5f, 0);
    SCurveFade fade;
    fade.m_pCurve = &linear;
    fade.Update(0.0f, true);
    fade.Update(0.6f, true);
    EXPECT_FLOAT_EQ(fade.Update(0.4f, false), 0.4f); // from 0.6 towards 0 over [0, 0.6]
    // Rising again from input 0.4 and value 0.4: the rest of the way to 1 over [0.4, 1].
    EXPECT_FLOAT_EQ(fade.Update(0.7f, true), 0.7f);
    EXPECT_FLOAT_EQ(fade.Update(1.0f, true), 1.0f);
}

TEST(MathZMap, CurveFadeShapesBothDirections) {
    const ZMapPoly square(2, 0.5f, 0);
    SCurveFade fade;
    fade.m_pCurve = &square;
    fade.Update(0.0f, true);
    EXPECT_FLOAT_EQ(fade.Update(0.5f, true), 0.25f);
    EXPECT_FLOAT_EQ(fade.Update(1.0f, true), 1.0f);
    // Turning at t = 1, value 1: falls along 1 − u² where u = (1 − t) / 1.
    EXPECT_FLOAT_EQ(fade.Update(0.5f, false), 0.75f);
    EXPECT_FLOAT_EQ(fade.Update(0.0f, false), 0.0f);
    // Turning at t = 0 with value 0: rising spans the whole input.
    EXPECT_FLOAT_EQ(fade.Update(0.5f, true), 0.25f);
}

TEST(MathZMap, CurveFadeWithoutCurveIsLinear) {
    SCurveFade fade;
    EXPECT_FLOAT_EQ(fade.Update(0.3f, true), 0.3f);
    EXPECT_FLOAT_EQ(fade.Update(0.0f, false), 0.0f);
}
