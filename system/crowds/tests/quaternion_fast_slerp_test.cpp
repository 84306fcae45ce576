// The crowd code's fast quaternion interpolation against the exact spherical interpolation.
#include <gtest/gtest.h>

#include <cmath>

#include "system/crowds/QuaternionFastSlerp.h"

namespace {

float4 AxisAngle(float x, float y, float z, float angle) {
    const float l = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle * 0.5f) / l;
    return float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

float4 ExactSlerp(const float4& a, float4 b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0.0f) {
        d = -d;
        b = -b;
    }
    const float angle = std::acos(std::fmin(d, 1.0f));
    if (angle < 1e-6f) return a;
    const float s = std::sin(angle);
    return a * (std::sin((1.0f - t) * angle) / s) + b * (std::sin(t * angle) / s);
}

} // namespace

TEST(QuaternionFastSlerp, FollowsTheExactInterpolationAlongTheShorterArc) {
    const float4 pairs[][2] = {
        {AxisAngle(0, 0, 1, 0.0f), AxisAngle(0, 0, 1, 1.2f)},
        {AxisAngle(1, 2, 3, 0.4f), AxisAngle(-1, 0.5f, 2, 2.5f)},
        {AxisAngle(0, 1, 0, 0.1f), -AxisAngle(0, 1, 0, 0.3f)}, // the other hemisphere: the short way round
        {AxisAngle(1, 0, 0, -2.0f), AxisAngle(0, 1, 0, 2.9f)},
    };
    for (const auto& pair : pairs) {
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            float4 fast;
            QuaternionFastSlerp(fast, pair[0], pair[1], t);
            const float4 exact = ExactSlerp(pair[0], pair[1], t);
            EXPECT_NEAR(fast.x, exact.x, 2e-3f) << t;
            EXPECT_NEAR(fast.y, exact.y, 2e-3f) << t;
            EXPECT_NEAR(fast.z, exact.z, 2e-3f) << t;
            EXPECT_NEAR(fast.w, exact.w, 2e-3f) << t;
        }
    }
}

TEST(QuaternionFastSlerp, IsOneFunctionUnderBothNamesAndMayWriteOverItsInput) {
    EXPECT_EQ(&FastQuaternionSlerp, &QuaternionFastSlerp);
    float4 a = AxisAngle(0, 0, 1, 0.0f);
    const float4 b = AxisAngle(0, 0, 1, 1.0f);
    FastQuaternionSlerp(a, a, b, 0.5f);
    const float4 half = AxisAngle(0, 0, 1, 0.5f);
    EXPECT_NEAR(a.z, half.z, 2e-3f);
    EXPECT_NEAR(a.w, half.w, 2e-3f);
}
