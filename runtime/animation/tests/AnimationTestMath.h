#pragma once
// Comparisons of transforms for the animation tests.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/animation/BoneTransforms.h"
#include "runtime/core/math/Quaternion.h"

inline void ExpectVectorNear(const float4& a, const float4& b, float tolerance, int lanes = 3) {
    for (int i = 0; i < lanes; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "lane " << i;
}

// Rotations are equal when q or -q matches.
inline void ExpectRotationNear(const float4& a, const float4& b, float tolerance) {
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float s = d < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], s * b[i], tolerance) << "lane " << i;
}

inline float4 AxisAngleQuat(float x, float y, float z, float angle) {
    const float s = std::sin(angle * 0.5f);
    return float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}
