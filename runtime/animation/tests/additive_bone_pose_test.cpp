// Additive bone poses added onto a pose with a weight.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/animation/AdditiveBonePose.h"
#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/animation/tests/AnimationTestMath.h"
#include "runtime/core/memory/MemoryManager.h"
#include "system/morpheme/ZNamedPose.h"

namespace {

// A named pose of entries (rotation, translation, scale) for bones.
struct SAdditiveEntry {
    float4 m_Rotation;
    float m_aTranslation[3];
    float m_aScale[3];
    uint16_t m_nBone;
};

SNamedPose* MakePose(std::initializer_list<SAdditiveEntry> entries) {
    std::vector<uint8_t> records(entries.size() * 48), bones(entries.size() * 4);
    size_t i = 0;
    for (const SAdditiveEntry& e : entries) {
        float record[12] = {e.m_Rotation.x, e.m_Rotation.y, e.m_Rotation.z, e.m_Rotation.w,
                            e.m_aTranslation[0], e.m_aTranslation[1], e.m_aTranslation[2], 0.0f,
                            e.m_aScale[0], e.m_aScale[1], e.m_aScale[2], 0.0f};
        std::memcpy(records.data() + 48 * i, record, 48);
        const uint32_t bone = e.m_nBone;
        std::memcpy(bones.data() + 4 * i, &bone, 4);
        ++i;
    }
    return CreateNamedPose("smile", 5, records.data(), bones.data(), uint32_t(entries.size()));
}

class AdditiveBonePoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        pose.Reserve(3);
        pose.m_nBoneCount = 3;
        for (uint32_t b = 0; b < 3; ++b) {
            pose.GetEntries()[b] = SQV{AxisAngleQuat(0, 1, 0, 0.3f * float(b)), float4(0.1f * float(b), 0.0f, 1.0f, 0.0f)};
        }
        EnsurePoseScales(pose);
        pose.GetScales()[1] = SVector3{2.0f, 2.0f, 2.0f};
        before.resize(3);
        std::memcpy(before.data(), pose.GetEntries(), sizeof(SQV) * 3);
    }
    void TearDown() override { MemFree(additive); }

    ZAnimationBonePose pose;
    std::vector<SQV> before;
    SNamedPose* additive = nullptr;
};

} // namespace

TEST_F(AdditiveBonePoseTest, ScalesAreSwitchedOnAtOneAndKeptOnceThere) {
    ZAnimationBonePose plain;
    plain.Reserve(2);
    plain.m_nBoneCount = 2;
    plain.GetEntries()[1] = SQV{float4(0, 0, 0, 1), float4(1, 2, 3, 0)};
    EnsurePoseScales(plain);
    ASSERT_NE(plain.GetScales(), nullptr);
    EXPECT_EQ(plain.GetScales()[1].y, 1.0f);
    EXPECT_EQ(plain.GetEntries()[1].Translation.z, 3.0f); // the transforms survive the re-reserve
    EnsurePoseScales(pose);
    EXPECT_EQ(pose.GetScales()[1].x, 2.0f);
}

TEST_F(AdditiveBonePoseTest, TurnsMovesAndScalesByTheWeight) {
    const float4 turn = AxisAngleQuat(0, 0, 1, 0.8f);
    additive = MakePose({{turn, {0.5f, 0.0f, 0.0f}, {1.5f, 1.0f, 0.5f}, 1}, {float4(0, 0, 0, 1), {0, 0, 0}, {1, 1, 1}, 0xFFFF}});
    ApplyAdditiveBonePose(pose, *additive, 0.5f);
    // Half the angle about the same axis, on the left of the bone's rotation.
    float4 expected;
    QuaternionMultiply(expected, AxisAngleQuat(0, 0, 1, 0.4f), before[1].Rotation);
    ExpectRotationNear(pose.GetEntries()[1].Rotation, expected, 2e-3f);
    EXPECT_NEAR(pose.GetEntries()[1].Translation.x, 0.1f + 0.25f, 2e-2f);
    // Scales are stored as packed vectors (7-bit direction components): a few hundredths off.
    EXPECT_NEAR(pose.GetScales()[1].x, (0.5f * 0.5f + 1.0f) * 2.0f, 8e-2f);
    EXPECT_NEAR(pose.GetScales()[1].z, (-0.5f * 0.5f + 1.0f) * 2.0f, 8e-2f);
    // Bones the pose does not name, and the entry without bone, are untouched.
    ExpectRotationNear(pose.GetEntries()[0].Rotation, before[0].Rotation, 1e-6f);
    ExpectRotationNear(pose.GetEntries()[2].Rotation, before[2].Rotation, 1e-6f);
}

TEST_F(AdditiveBonePoseTest, AZeroRotationAndAZeroWeightLeaveThePose) {
    additive = MakePose({{float4(0, 0, 0, 0), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2}});
    ApplyAdditiveBonePose(pose, *additive, 1.0f);
    ExpectRotationNear(pose.GetEntries()[2].Rotation, before[2].Rotation, 1e-6f);
    EXPECT_EQ(pose.GetScales()[2].x, 1.0f);
    MemFree(additive);
    additive = MakePose({{AxisAngleQuat(1, 0, 0, 1.0f), {1.0f, 1.0f, 1.0f}, {3.0f, 3.0f, 3.0f}, 1}});
    ApplyAdditiveBonePose(pose, *additive, 0.0f);
    ExpectRotationNear(pose.GetEntries()[1].Rotation, before[1].Rotation, 1e-6f);
    ExpectVectorNear(pose.GetEntries()[1].Translation, before[1].Translation, 1e-6f);
    EXPECT_EQ(pose.GetScales()[1].x, 2.0f);
}
