#pragma once
// Tolerant comparisons for the math tests: the hardware reciprocal and square-root estimates
// differ between processors, so results are compared within bounds, never bit for bit.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/core/math/SMatrix.h"

// Refined operations (estimate plus Newton steps): about 22 bits.
inline constexpr float kTight = 2e-5f;
// Estimate-only operations: about 12 bits.
inline constexpr float kLoose = 2e-3f;

inline ::testing::AssertionResult Float4Near(const float4& actual, const float4& expected, float tolerance,
                                             int lanes = 4) {
    for (int i = 0; i < lanes; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << "lane " << i << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
                   << ") vs expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
                   << expected.w << "), tolerance " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Float3Near(const float4& actual, const float4& expected, float tolerance) {
    return Float4Near(actual, expected, tolerance, 3);
}

inline ::testing::AssertionResult MatrixNear(const SMatrix& actual, const SMatrix& expected, float tolerance,
                                             int rows = 4) {
    for (int r = 0; r < rows; ++r) {
        auto row = Float4Near(actual[r], expected[r], tolerance);
        if (!row) return ::testing::AssertionFailure() << "row " << r << ": " << row.message();
    }
    return ::testing::AssertionSuccess();
}

// The three axis rows only.
inline ::testing::AssertionResult AxesNear(const SMatrix& actual, const SMatrix& expected, float tolerance) {
    for (int r = 0; r < 3; ++r) {
        auto row = Float3Near(actual[r], expected[r], tolerance);
        if (!row) return ::testing::AssertionFailure() << "row " << r << ": " << row.message();
    }
    return ::testing::AssertionSuccess();
}

inline SMatrix Rows3(const float4& x, const float4& y, const float4& z) {
    return SMatrix(x, y, z, float4(0, 0, 0, 1));
}
