// The VR input: poses by kind, the VR-to-world transform and the pose queries.
#include <gtest/gtest.h>

#include <cmath>

#include "game/input/ZVRInput.h"
#include "runtime/core/math/Quaternion.h"

namespace {

SVRPose Pose(const float4& rotation, float x, float y, float z) { return SVRPose{rotation, float4(x, y, z, 7.0f)}; }

float4 AxisAngle(float x, float y, float z, float angle) {
    float4 q;
    QuaternionFromAxisAngle(q, float4(x, y, z, 0.0f), angle);
    return q;
}

// Rotations built from an angle use the short sine: about 1e-4 off.
void ExpectNear(const float4& actual, float x, float y, float z, const char* what) {
    EXPECT_NEAR(actual.x, x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, z, 1e-3f) << what;
}

// Quaternions q and -q are the same rotation.
void ExpectSameRotation(const float4& a, const float4& b) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-3f);
}

const float kQuarterTurn = 1.5707963f;

TEST(VRInput, StartsWithIdentityRawPosesAndZeroWorldPoses) {
    ZVRInput input;
    EXPECT_EQ(GetVRInput(), &input);
    EXPECT_FALSE(input.IsTracking());
    EXPECT_EQ(input.GetRawPose(0).m_qRotation.w, 1.0f);
    EXPECT_EQ(input.GetRawPose(2).m_vPosition.w, 1.0f);
    EXPECT_EQ(input.GetWorldPose(1).m_qRotation.w, 0.0f);
    EXPECT_EQ(input.GetExtra(1).m_vSecond.w, 1.0f);
    EXPECT_EQ(input.GetVRToWorld().XAxis.x, 1.0f);
}

TEST(VRInput, WithTheIdentityTransformWorldPosesEqualRawPoses) {
    ZVRInput input;
    const float4 rotation = AxisAngle(0, 0, 1, 0.7f);
    input.OnTrackedPose(Pose(rotation, 1.0f, 2.0f, 3.0f), eVRTracked_FirstController);
    const SVRPose& raw = input.GetRawPose(1);
    const SVRPose& world = input.GetWorldPose(1);
    EXPECT_EQ(raw.m_vPosition.w, 1.0f);  // the position is read as a point
    ExpectNear(world.m_vPosition, 1.0f, 2.0f, 3.0f, "position");
    EXPECT_EQ(world.m_vPosition.w, 1.0f);
    ExpectSameRotation(world.m_qRotation, rotation);
}

TEST(VRInput, KindsOtherThanHeadAndHandsChangeNothing) {
    ZVRInput input;
    input.OnTrackedPose(Pose(AxisAngle(1, 0, 0, 1.0f), 5, 5, 5), 17);
    input.OnTrackedExtra(SVRTrackedExtra{float4(9, 9, 9, 9), float4(9, 9, 9, 9)}, 16);
    for (int32_t which = 0; which < 3; ++which) {
        EXPECT_EQ(input.GetRawPose(which).m_vPosition.x, 0.0f);
        EXPECT_EQ(input.GetWorldPose(which).m_vPosition.x, 0.0f);
    }
    EXPECT_EQ(input.GetExtra(1).m_vFirst.x, 0.0f);
    input.OnTrackedExtra(SVRTrackedExtra{float4(1, 2, 3, 4), float4(5, 6, 7, 8)}, eVRTracked_SecondController);
    EXPECT_EQ(input.GetExtra(2).m_vSecond.z, 7.0f);
    EXPECT_EQ(input.GetExtra(1).m_vFirst.x, 0.0f);
}

TEST(VRInput, TheVRToWorldTransformAndItsInverse) {
    ZVRInput input;
    // A quarter turn about z, then a move by (10, 0, 1).
    SMatrix transform(float4(0, 1, 0, 0), float4(-1, 0, 0, 0), float4(0, 0, 1, 0), float4(10, 0, 1, 1));
    input.SetVRToWorld(transform);
    input.OnTrackedPose(Pose(float4(0, 0, 0, 1), 1.0f, 0.0f, 0.0f), eVRTracked_Head);
    const SVRPose& head = input.GetWorldPose(0);
    ExpectNear(head.m_vPosition, 10.0f, 1.0f, 1.0f, "world position");
    float4 expected;
    QuaternionFromMatrix(expected, transform);
    ExpectSameRotation(head.m_qRotation, expected);
    ExpectNear(input.GetTrackedAxisX(0), 0.0f, 1.0f, 0.0f, "axis x");
    ExpectNear(input.GetTrackedAxisY(0), -1.0f, 0.0f, 0.0f, "axis y");
    ExpectNear(input.GetTrackedBack(0), 0.0f, 0.0f, -1.0f, "back");
    ExpectNear(input.WorldPointToVR(head.m_vPosition), 1.0f, 0.0f, 0.0f, "back to VR");
    // The world pose seen from the transform's own space is the raw pose again.
    const SVRPose local = input.GetTrackedPoseInSpace(0, transform);
    ExpectNear(local.m_vPosition, 1.0f, 0.0f, 0.0f, "local position");
    ExpectSameRotation(local.m_qRotation, float4(0, 0, 0, 1));
    // Any other value asks about the head.
    ExpectNear(input.GetTrackedAxisX(7), 0.0f, 1.0f, 0.0f, "head by default");
}

TEST(VRInput, TheAimPointLiesAlongTheSecondHandsAim) {
    ZVRInput input;
    input.OnTrackedPose(Pose(float4(0, 0, 0, 1), 1.0f, 2.0f, 3.0f), eVRTracked_SecondController);
    // No offset: the hand's negated z axis.
    ExpectNear(input.GetAimPoint(float4(0, 0, 0, 1)), 1.0f, 2.0f, 1.75f, "no offset");
    // A quarter turn about x makes the z axis +y: the aim turns to -y.
    ExpectNear(input.GetAimPoint(AxisAngle(1, 0, 0, kQuarterTurn)), 1.0f, 0.75f, 3.0f, "turned");
}

TEST(VRInput, HandsDirectionFallsBackToTheHeadsBack) {
    ZVRInput input;
    input.OnTrackedPose(Pose(float4(0, 0, 0, 1), 0.0f, 0.0f, 1.7f), eVRTracked_Head);
    input.OnTrackedPose(Pose(float4(0, 0, 0, 1), 0.9f, 0.3f, 1.0f), eVRTracked_FirstController);
    input.OnTrackedPose(Pose(float4(0, 0, 0, 1), 1.1f, -0.3f, 1.2f), eVRTracked_SecondController);
    const float4 origin(0.0f, 0.0f, 5.0f, 1.0f);
    ExpectNear(input.GetHandsDirection(origin, float4(1, 0, 0, 0)), 1.0f, 0.0f, 0.0f, "ahead");
    // Behind the reference: the head's back axis.
    ExpectNear(input.GetHandsDirection(origin, float4(-1, 0, 0, 0)), 0.0f, 0.0f, -1.0f, "behind");
    // Both hands within 0.15 of the origin (horizontally).
    ExpectNear(input.GetHandsDirection(float4(0.95f, 0.05f, 0.0f, 1.0f), float4(1, 0, 0, 0)), 0.0f, 0.0f, -1.0f, "near");
}

} // namespace
