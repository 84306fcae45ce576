// Rotation matrices, Euler angles and quaternions.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/core/math/Quaternion.h"
#include "runtime/core/math/RotationMatrix.h"
#include "runtime/core/math/tests/MathTestHelpers.h"

namespace {

constexpr float kPi = 3.1415927f;

SMatrix Euler(float x, float y, float z) {
    SMatrix m;
    MatrixFromEulerDegrees(m, float4(x, y, z, 0));
    return m;
}

// The standard right-handed rotations, stored row by row, and their product Ry·Rx·Rz.
SMatrix ReferenceEuler(float xd, float yd, float zd) {
    const double x = xd * M_PI / 180, y = yd * M_PI / 180, z = zd * M_PI / 180;
    const double Rx[3][3] = {{1, 0, 0}, {0, cos(x), -sin(x)}, {0, sin(x), cos(x)}};
    const double Ry[3][3] = {{cos(y), 0, sin(y)}, {0, 1, 0}, {-sin(y), 0, cos(y)}};
    const double Rz[3][3] = {{cos(z), -sin(z), 0}, {sin(z), cos(z), 0}, {0, 0, 1}};
    double t[3][3] = {}, r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) t[i][j] += Ry[i][k] * Rx[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += t[i][k] * Rz[k][j];
    return Rows3(float4(r[0][0], r[0][1], r[0][2], 0), float4(r[1][0], r[1][1], r[1][2], 0),
                 float4(r[2][0], r[2][1], r[2][2], 0));
}

SMatrix FromQuaternion(const float4& q) {
    SMatrix m;
    SMatrix::FromQuaternionTranslation(m, SQV{q, float4(0, 0, 0, 1)});
    return m;
}

float4 Normalized(const float4& q) { return vmath::Normalize4(q); }

} // namespace

TEST(MathRotation, EulerMatchesTheProductOfAxisRotations) {
    const float cases[][3] = {{0, 0, 0}, {90, 0, 0}, {20, 35, 50}, {-30, 80, -120}, {10, -170, 45}, {0, 0, 90}};
    for (const auto& c : cases) {
        const SMatrix m = Euler(c[0], c[1], c[2]);
        EXPECT_TRUE(AxesNear(m, ReferenceEuler(c[0], c[1], c[2]), 2e-6f)) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_TRUE(Float4Near(m.Trans, float4(0, 0, 0, 1), 0.0f));
        EXPECT_EQ(m.XAxis.w, 0.0f);
        EXPECT_EQ(m.ZAxis.w, 0.0f);
    }
    EXPECT_TRUE(MatrixNear(Euler(0, 0, 0), SMatrix::Identity(), 1e-7f));
    const SMatrix x90 = Euler(90, 0, 0);
    EXPECT_TRUE(Float3Near(x90.YAxis, float4(0, 0, -1, 0), 1e-6f));
    EXPECT_TRUE(Float3Near(x90.ZAxis, float4(0, 1, 0, 0), 1e-6f));
}

TEST(MathRotation, EulerRoundTrips) {
    const float cases[][3] = {{20, 35, 50}, {-30, 80, -120}, {10, -170, 45}, {0, 0, 0}, {-89, 10, 170}, {45, 179, -179}};
    for (const auto& c : cases) {
        float4 angles;
        MatrixToEulerDegrees(angles, Euler(c[0], c[1], c[2]));
        EXPECT_TRUE(Float4Near(angles, float4(c[0], c[1], c[2], 0), 0.02f)) << c[0] << " " << c[1] << " " << c[2];
        // The matrix is reproduced even where the arc-sine is least precise.
        EXPECT_TRUE(AxesNear(Euler(angles.x, angles.y, angles.z), Euler(c[0], c[1], c[2]), 5e-4f));
    }
}

TEST(MathRotation, EulerPolesKeepTheTurnInY) {
    // A matrix pushed just past the pole: the arc-sine leaves (−π/2, π/2) and z becomes 0.
    for (float sign : {1.0f, -1.0f}) {
        const float y = 30, z = 20;
        SMatrix m = ReferenceEuler(90 * sign, y, z);
        m.YAxis.z = -sign * 1.0000001f;
        float4 angles;
        MatrixToEulerDegrees(angles, m);
        EXPECT_EQ(angles.z, 0.0f);
        const float expectedY = sign > 0 ? y - z : y + z;
        EXPECT_NEAR(angles.y, expectedY, 0.05f) << sign;
        EXPECT_TRUE(AxesNear(Euler(90 * sign, angles.y, 0), ReferenceEuler(90 * sign, y, z), 2e-3f)) << sign;
    }
}

TEST(MathRotation, AxisAngleMatchesQuaternionConvention) {
    const struct {
        SVector3 axis;
        float angle;
    } cases[] = {{{0, 0, 1}, kPi / 2}, {{1, 0, 0}, 0.3f}, {{0.6f, 0.0f, 0.8f}, -2.0f}, {{0.48f, 0.6f, 0.64f}, 3.0f}};
    for (const auto& c : cases) {
        SMatrix m;
        MatrixFromAxisAngle(m, c.axis, c.angle);
        float4 q;
        QuaternionFromAxisAngle(q, float4(c.axis.x, c.axis.y, c.axis.z, 7), c.angle);
        // The quaternion's sines come from the short (seventh-order) sine: a few 1e-3 off.
        EXPECT_TRUE(AxesNear(FromQuaternion(Normalized(q)), m, 5e-3f)) << c.angle;
        EXPECT_TRUE(MatrixIsOrthogonal(m));
    }
    SMatrix m;
    MatrixFromAxisAngle(m, SVector3{0, 0, 1}, kPi / 2);
    EXPECT_TRUE(Float3Near(m.XAxis, float4(0, -1, 0, 0), 1e-6f));
    // The member form writes the same matrix into its own rows, the translation row included.
    SMatrix member = SMatrix(float4::Splat(9), float4::Splat(9), float4::Splat(9), float4::Splat(9));
    EXPECT_TRUE(MatrixNear(member.MatrixFromAxisAngle(SVector3{0, 0, 1}, kPi / 2), m, 0.0f));
    float4 q;
    QuaternionFromAxisAngle(q, float4(0, 0, 1, 0), kPi / 2);
    EXPECT_TRUE(Float4Near(q, float4(0, 0, 0.70710677f, 0.70710677f), 2e-3f));
}

TEST(MathRotation, ViewDirectionCases) {
    struct Case {
        const char* name;
        float4 direction, up;
        SMatrix expected;
    } cases[] = {
        {"look along y", float4(0, 1, 0, 0), float4(0, 0, 1, 0),
         Rows3(float4(1, 0, 0, 0), float4(0, 0, 1, 0), float4(0, -1, 0, 0))},
        {"zero direction", float4(0, 0, 0, 0), float4(0, 0, 1, 0),
         Rows3(float4(0, -1, 0, 0), float4(1, 0, 0, 0), float4(0, 0, 1, 0))},
        {"up parallel to direction", float4(0, 3, 0, 0), float4(0, -1, 0, 0),
         Rows3(float4(1, 0, 0, 0), float4(0, 0, 1, 0), float4(0, -1, 0, 0))},
        {"both along z", float4(0, 0, -2, 0), float4(0, 0, 1, 0),
         Rows3(float4(0, -1, 0, 0), float4(1, 0, 0, 0), float4(0, 0, 1, 0))},
    };
    for (const Case& c : cases) {
        SMatrix m;
        MatrixFromViewDirection(m, c.direction, c.up);
        EXPECT_TRUE(MatrixNear(m, c.expected, 1e-6f)) << c.name;
        EXPECT_TRUE(Float3Near(vmath::Cross(m.XAxis, m.YAxis), m.ZAxis, 1e-6f)) << c.name;
    }
}

TEST(MathRotation, ForwardCases) {
    SMatrix m;
    MatrixFromForward(m, float4(0, 1, 0, 5));
    EXPECT_TRUE(MatrixNear(m, SMatrix::Identity(), 1e-6f));
    MatrixFromForward(m, float4(0, 0, 0, 0));
    EXPECT_TRUE(MatrixNear(m, SMatrix::Identity(), 1e-6f));
    MatrixFromForward(m, float4(0, 0, 1, 0));
    EXPECT_TRUE(MatrixNear(m, Rows3(float4(-1, 0, 0, 0), float4(0, 0, 1, 0), float4(0, 1, 0, 0)), 1e-6f));
    MatrixFromForward(m, float4(3, 4, 0, 0));
    EXPECT_TRUE(Float3Near(m.YAxis, float4(0.6f, 0.8f, 0, 0), 1e-6f));
    EXPECT_TRUE(MatrixIsOrthogonal(m));
    EXPECT_TRUE(Float3Near(vmath::Cross(m.XAxis, m.YAxis), m.ZAxis, 1e-6f));
}

TEST(MathRotation, ZAxisCases) {
    SMatrix m;
    MatrixFromZAxis(m, float4(0, 0, 1, 9));
    EXPECT_TRUE(MatrixNear(m, Rows3(float4(0, -1, 0, 0), float4(1, 0, 0, 0), float4(0, 0, 1, 0)), 1e-6f));
    const float4 dirs[] = {float4(1, 0, 0, 0), float4(0, -1, 0, 0), float4(0.6f, 0, 0.8f, 0), float4(0.48f, 0.6f, -0.64f, 0)};
    for (const float4& d : dirs) {
        MatrixFromZAxis(m, d);
        EXPECT_TRUE(Float4Near(m.ZAxis, d, 0.0f));
        EXPECT_TRUE(MatrixIsOrthogonal(m));
        EXPECT_NEAR(vmath::Lane0(vmath::Dot3(m.XAxis, m.XAxis)), 1.0f, 1e-5f);
        EXPECT_TRUE(Float3Near(vmath::Cross(m.XAxis, m.YAxis), m.ZAxis, 1e-5f));
    }
}

TEST(MathRotation, DirectionAndPositionKeepsPositionBytes) {
    SMatrix m;
    MatrixFromDirectionAndPosition(m, float4(1, 2, 3, 0.25f), float4(0, 2, 0, 0));
    EXPECT_TRUE(Float4Near(m.Trans, float4(1, 2, 3, 0.25f), 0.0f));
    EXPECT_TRUE(Float3Near(m.ZAxis, float4(0, 1, 0, 0), kLoose));
    EXPECT_TRUE(Float3Near(m.XAxis, float4(-1, 0, 0, 0), kLoose)); // reference (0, 0, 1)
    EXPECT_TRUE(Float3Near(m.YAxis, float4(0, 0, 1, 0), kLoose));
    MatrixFromDirectionAndPosition(m, float4(0, 0, 0, 1), float4(0, 0, -1, 0));
    EXPECT_TRUE(Float3Near(m.ZAxis, float4(0, 0, -1, 0), kLoose));
    EXPECT_TRUE(Float3Near(m.XAxis, float4(-1, 0, 0, 0), kLoose)); // reference (0, 1, 0)
    EXPECT_TRUE(Float3Near(m.YAxis, float4(0, 1, 0, 0), kLoose));
}

TEST(MathQuaternion, MatrixRoundTripKeepsLargestComponentPositive) {
    const float4 quaternions[] = {
        float4(0, 0, 0, 1),          float4(0.5f, 0.5f, 0.5f, 0.5f),  float4(-0.5f, 0.5f, -0.5f, -0.5f),
        float4(0.1f, -0.7f, 0.2f, 0.3f), float4(0.9f, 0.1f, -0.3f, 0.2f), float4(-0.2f, 0.1f, -0.8f, 0.4f),
        float4(0, 0, 0, -1),
    };
    for (const float4& raw : quaternions) {
        const float4 q = Normalized(raw);
        float4 back;
        QuaternionFromMatrix(back, FromQuaternion(q));
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(q[i]) > std::fabs(q[largest])) largest = i;
        const float4 expected = q[largest] > 0 ? q : -q;
        EXPECT_TRUE(Float4Near(back, expected, 1e-5f)) << raw.x << " " << raw.y << " " << raw.z << " " << raw.w;
        float4 viaMember;
        FromQuaternion(q).ToQuaternion(viaMember);
        EXPECT_TRUE(Float4Near(viaMember, back, 0.0f));
    }
}

TEST(MathQuaternion, FromMatrixSpecialRotations) {
    float4 q;
    QuaternionFromMatrix(q, SMatrix::Identity());
    EXPECT_TRUE(Float4Near(q, float4(0, 0, 0, 1), 0.0f));
    QuaternionFromMatrix(q, Rows3(float4(1, 0, 0, 0), float4(0, -1, 0, 0), float4(0, 0, -1, 0)));
    EXPECT_TRUE(Float4Near(q, float4(1, 0, 0, 0), 0.0f));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(std::signbit(q[i])) << i;
    // Random rotations: matrix -> quaternion -> matrix.
    const float angles[][3] = {{20, 35, 50}, {-30, 80, -120}, {10, -170, 45}, {179, 5, -90}};
    for (const auto& a : angles) {
        const SMatrix m = Euler(a[0], a[1], a[2]);
        QuaternionFromMatrix(q, m);
        EXPECT_NEAR(vmath::Lane0(vmath::Dot4(q, q)), 1.0f, 1e-5f);
        EXPECT_TRUE(AxesNear(FromQuaternion(q), m, 1e-5f));
    }
}

TEST(MathQuaternion, TransposedMatrixIsTheInverseRotation) {
    const float4 q = Normalized(float4(0.1f, -0.7f, 0.2f, 0.3f));
    SMatrix t, product;
    MatrixFromQuaternionTransposed(t, q);
    EXPECT_TRUE(Float4Near(t.Trans, float4(0, 0, 0, 1), 0.0f));
    MatrixMultiply44(product, FromQuaternion(q), t);
    EXPECT_TRUE(MatrixNear(product, SMatrix::Identity(), 1e-5f));
}

TEST(MathQuaternion, TwoVectorConstructorsMapFromOntoTo) {
    float4 q;
    QuaternionFromUnitVectors(q, float4(1, 0, 0, 0), float4(0, 1, 0, 0));
    EXPECT_TRUE(Float4Near(q, float4(0, 0, -0.70710677f, 0.70710677f), 1e-5f));
    EXPECT_TRUE(Float3Near(FromQuaternion(q).XAxis, float4(0, 1, 0, 0), 1e-5f));
    QuaternionFromTwoVectors(q, float4(1, 0, 0, 0), float4(0, 1, 0, 0));
    EXPECT_TRUE(Float4Near(q, float4(0, 0, -0.70710677f, 0.70710677f), 1e-5f));

    const float4 pairs[][2] = {
        {float4(0.6f, 0.8f, 0, 0), float4(0, 0.6f, 0.8f, 0)},
        {float4(0.48f, 0.6f, -0.64f, 0), float4(-0.8f, 0, 0.6f, 0)},
        {float4(0, 0, 1, 0), float4(0, 0.1f, 0.99498744f, 0)},
    };
    for (const auto& p : pairs) {
        QuaternionFromUnitVectors(q, p[0], p[1]);
        EXPECT_TRUE(Float3Near(TransformDirection(FromQuaternion(q), p[0]), p[1], 1e-5f));
        QuaternionFromTwoVectors(q, p[0] * 3.0f, p[1] * 0.5f);
        EXPECT_TRUE(Float3Near(TransformDirection(FromQuaternion(q), p[0]), p[1], 1e-5f));
    }
}

TEST(MathQuaternion, OppositeVectorsGiveAHalfTurn) {
    float4 q;
    QuaternionFromTwoVectors(q, float4(0, 0, 2, 0), float4(0, 0, -5, 0));
    EXPECT_TRUE(Float4Near(q, float4(0, 1, 0, 0), 2e-5f));
    const float4 opposite[][2] = {{float4(1, 0, 0, 0), float4(-1, 0, 0, 0)},
                                  {float4(0.6f, 0.8f, 0, 0), float4(-0.6f, -0.8f, 0, 0)},
                                  {float4(0, 1, 0, 0), float4(0, -1, 0, 0)}};
    for (const auto& p : opposite) {
        QuaternionFromUnitVectors(q, p[0], p[1]);
        EXPECT_TRUE(Float3Near(TransformDirection(FromQuaternion(q), p[0]), p[1], 1e-4f));
        QuaternionFromTwoVectors(q, p[0], p[1]);
        EXPECT_TRUE(Float3Near(TransformDirection(FromQuaternion(q), p[0]), p[1], 1e-4f));
    }
}

TEST(MathQuaternion, ToAxisAngle) {
    float4 out;
    QuaternionToAxisAngle(out, float4(0, 0, 0, 1));
    EXPECT_TRUE(Float4Near(out, float4(0, 0, 0, 0), 0.0f));
    QuaternionToAxisAngle(out, float4(0, 0, 0, -1));
    EXPECT_TRUE(Float4Near(out, float4(0, 0, 0, 2 * kPi), 1e-6f));
    const float4 q(0.6f * std::sin(0.6f), 0, 0.8f * std::sin(0.6f), std::cos(0.6f));
    QuaternionToAxisAngle(out, q);
    EXPECT_TRUE(Float4Near(out, float4(0.6f, 0, 0.8f, 1.2f), 1e-5f));
    QuaternionToAxisAngle(out, float4(0, 0, 0.70710677f, 1.5f)); // w clamped to 1
    EXPECT_EQ(out.w, 0.0f);
}

TEST(MathQuaternion, SlerpEndsAndMiddle) {
    float4 q0, q1, out;
    QuaternionFromAxisAngle(q0, float4(0, 0, 1, 0), 0.2f);
    QuaternionFromAxisAngle(q1, float4(0, 0, 1, 0), 1.4f);
    QuaternionSlerp(out, q0, q1, float4::Splat(0.0f));
    EXPECT_TRUE(Float4Near(out, Normalized(q0), 1e-3f));
    QuaternionSlerp(out, q0, q1, float4::Splat(1.0f));
    EXPECT_TRUE(Float4Near(out, Normalized(q1), 1e-3f));
    QuaternionSlerp(out, q0, q1, float4(0.5f, 9, 9, 9)); // lane 0 only
    float4 middle;
    QuaternionFromAxisAngle(middle, float4(0, 0, 1, 0), 0.8f);
    EXPECT_TRUE(Float4Near(out, Normalized(middle), 2e-3f));
    EXPECT_NEAR(vmath::Lane0(vmath::Dot4(out, out)), 1.0f, 1e-5f);
}

TEST(MathQuaternion, SlerpTakesTheShorterArc) {
    float4 q0, q1, out;
    QuaternionFromAxisAngle(q0, float4(1, 0, 0, 0), 0.3f);
    QuaternionFromAxisAngle(q1, float4(1, 0, 0, 0), 0.9f);
    const float4 negated = -q1;
    QuaternionSlerp(out, q0, negated, float4::Splat(1.0f));
    EXPECT_TRUE(Float4Near(out, Normalized(q1), 1e-3f)); // −(−q1)
    QuaternionSlerp(out, q0, negated, float4::Splat(0.5f));
    float4 middle;
    QuaternionFromAxisAngle(middle, float4(1, 0, 0, 0), 0.6f);
    EXPECT_TRUE(Float4Near(out, Normalized(middle), 2e-3f));
    // Equal quaternions use the linear weights and come back unchanged.
    QuaternionSlerp(out, q0, q0, float4::Splat(0.37f));
    EXPECT_TRUE(Float4Near(out, Normalized(q0), 1e-5f));
}

TEST(MathQuaternion, BlendRigidSlerpsRotationAndLerpsTranslation) {
    SMatrix a = Euler(0, 0, 10), b = Euler(0, 0, 50);
    a.Trans = float4(0, 0, 0, 1);
    b.Trans = float4(10, -4, 2, 1);
    SMatrix out;
    MatrixBlendRigid(out, a, b, float4::Splat(0.25f));
    EXPECT_TRUE(AxesNear(out, Euler(0, 0, 20), 2e-3f));
    EXPECT_TRUE(Float4Near(out.Trans, float4(2.5f, -1, 0.5f, 1), 1e-6f));
}

TEST(MathQuaternion, MultiplyComposesRotations) {
    float4 a, b, ab;
    QuaternionFromAxisAngle(a, float4(0, 0, 1, 0), 0.7f);
    QuaternionFromAxisAngle(b, float4(1, 0, 0, 0), -0.4f);
    a = Normalized(a);
    b = Normalized(b);
    QuaternionMultiply(ab, a, b);
    // The matrix of a ⊗ b is M(a)·M(b): on row vectors, a's matrix applies first, then b's.
    SMatrix product;
    MatrixMultiply44(product, FromQuaternion(b), FromQuaternion(a));
    EXPECT_TRUE(AxesNear(FromQuaternion(ab), product, 1e-5f));
    QuaternionMultiply(ab, float4(1, 2, 3, 4), float4(5, 6, 7, 8));
    EXPECT_TRUE(Float4Near(ab, float4(24, 48, 48, -6), 0.0f));
}

TEST(MathQuaternion, InverseUndoesRotation) {
    const float4 q = float4(0.2f, -0.4f, 0.1f, 0.8f) * 2.0f; // not unit: the inverse divides by |q|²
    float4 inv, product;
    QuaternionInverse(inv, q);
    QuaternionMultiply(product, q, inv);
    EXPECT_TRUE(Float4Near(product, float4(0, 0, 0, 1), 1e-5f));
}
