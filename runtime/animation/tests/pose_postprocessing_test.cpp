// Pose post-processing (twist distribution, aim constraints, bounds) and the two-bone IK solver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/animation/PosePostProcessing.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/animation/tests/AnimationTestMath.h"
#include "tools/animation/AnimSkeleton.h"

namespace {

constexpr float kPi = 3.1415927f;

TEST(PosePostProcessingTest, ForearmTwistAngleOfTheHand) {
    const float4 identity(0, 0, 0, 1);
    EXPECT_NEAR(ComputeForearmTwistAngle(identity, 0), -kPi / 2, 1e-4f);
    EXPECT_NEAR(ComputeForearmTwistAngle(identity, 1), kPi / 2, 1e-4f);
    const float4 quarter = AxisAngleQuat(1, 0, 0, kPi / 2);
    EXPECT_NEAR(ComputeForearmTwistAngle(quarter, 0), 0.0f, 1e-4f);
    EXPECT_NEAR(ComputeForearmTwistAngle(quarter, 1), kPi, 1e-4f);
}

class PostProcessFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_Skeleton = ZAnimSkeleton::MakeHumanoid(80);
        m_aRecords = m_Skeleton.MakeRecords();
        m_aBind = m_Skeleton.MakeBindPose();
        const std::vector<SMatrix43> inverse = m_Skeleton.MakeInverseBindMatrices();
        m_Rig.Init(m_aRecords.data(), m_aBind.data(), inverse.data(), 80);
        m_aPose.assign(m_Rig.m_BindPose.GetEntries(), m_Rig.m_BindPose.GetEntries() + 80);
    }
    SPostProcessConfig Config(const uint8_t* constraints, uint8_t flags) {
        const ZAnimationRig::SIdTable table = m_Rig.GetBoneIdToIndexTable();
        return SPostProcessConfig{m_aPose.data(), 80, &m_BoundsMin, &m_BoundsMax, table.m_pBegin,
                                  uint32_t(table.m_pEnd - table.m_pBegin), m_Rig.m_BindPose.GetEntries(), 80,
                                  m_Rig.m_aParents.Data(), m_aRecords.data(), constraints, flags,
                                  GetDefaultStandardTwistTable()};
    }
    int32_t Bone(const char* name) const { return m_Skeleton.Find(name); }

    ZGlobalBoneRegistry m_Registry;
    ZAnimSkeleton m_Skeleton;
    std::vector<SBoneRecord> m_aRecords;
    std::vector<SQV> m_aBind;
    ZAnimationRig m_Rig;
    std::vector<SQV> m_aPose;
    float4 m_BoundsMin, m_BoundsMax;
};

TEST_F(PostProcessFixture, AThighAtItsBindRotationPassesNoTwistOn) {
    m_aPose[size_t(Bone("lthightwist1"))].Rotation = AxisAngleQuat(1, 0, 0, 0.7f);
    PostProcessPose(Config(nullptr, POSTPROCESS_TWIST));
    const SQV& thigh = m_aPose[size_t(Bone("l_thigh"))];
    const SQV& twist = m_aPose[size_t(Bone("lthightwist"))];
    ExpectRotationNear(twist.Rotation, thigh.Rotation, 1e-5f);
    ExpectVectorNear(twist.Translation, thigh.Translation, 1e-6f);
    ExpectRotationNear(m_aPose[size_t(Bone("lthightwist1"))].Rotation, float4(0, 0, 0, 1), 1e-6f);
    ExpectRotationNear(m_aPose[size_t(Bone("lthightwist2"))].Rotation, float4(0, 0, 0, 1), 1e-6f);
    EXPECT_LT(m_BoundsMin.z, m_BoundsMax.z);
}

TEST_F(PostProcessFixture, ATwistedForearmSpreadsItsTwistOverTheTwistBones) {
    // The right hand turned a quarter about x: θ = π, an eighth of it on each twist step.
    m_aPose[size_t(Bone("r_hand"))].Rotation = AxisAngleQuat(1, 0, 0, kPi / 2);
    PostProcessPose(Config(nullptr, POSTPROCESS_TWIST));
    ExpectRotationNear(m_aPose[size_t(Bone("r_foretwist1"))].Rotation, AxisAngleQuat(1, 0, 0, kPi / 4), 1e-5f);
    // The forearm points along -x: the first twist bone turns about that axis.
    ExpectRotationNear(m_aPose[size_t(Bone("r_foretwist"))].Rotation, AxisAngleQuat(-1, 0, 0, kPi / 4), 1e-5f);
}

TEST_F(PostProcessFixture, ConstraintListsOfOnlyUnreadRecordsChangeNothing) {
    std::vector<uint8_t> list(4 + 16, 0);
    const uint32_t count = 2;
    std::memcpy(list.data(), &count, 4);
    list[4] = 2;
    list[12] = 2;
    EXPECT_EQ(MeasureConstraintList(list.data(), uint32_t(list.size())), 20u);
    const std::vector<SQV> before = m_aPose;
    PostProcessPose(Config(list.data(), POSTPROCESS_CONSTRAINTS));
    for (size_t i = 0; i < before.size(); ++i) {
        ExpectRotationNear(m_aPose[i].Rotation, before[i].Rotation, 0.0f);
        ExpectVectorNear(m_aPose[i].Translation, before[i].Translation, 0.0f);
    }
}

std::vector<uint8_t> AimList(uint8_t bone, uint8_t target, uint8_t up, float weight) {
    SAimConstraintRecord r;
    std::memset(&r, 0, sizeof r);
    r.m_nType = 1;
    r.m_nBone = bone;
    r.m_nTargetCount = 1;
    r.m_nAimAxis = 0;
    r.m_nUpAxis = 2;
    r.m_bUpIsDirection = 1;
    r.m_nUpBone = up;
    r.m_aTargets[0] = target;
    r.m_aWeights[0] = weight;
    r.m_vUp[2] = 1.0f;
    std::vector<uint8_t> list(4 + sizeof r);
    const uint32_t count = 1;
    std::memcpy(list.data(), &count, 4);
    std::memcpy(list.data() + 4, &r, sizeof r);
    return list;
}

TEST_F(PostProcessFixture, AnAimConstraintTurnsTheBoneTowardsItsTarget) {
    const int32_t bone = Bone("xtra_mus_l_hip"), target = Bone("l_foot"), up = Bone("pelvis");
    const std::vector<uint8_t> list = AimList(uint8_t(bone), uint8_t(target), uint8_t(up), 2.0f);
    PostProcessPose(Config(list.data(), POSTPROCESS_CONSTRAINTS));
    SQV boneModel, targetModel;
    GetBoneModelTransform(boneModel, m_aPose.data(), bone, m_Rig.m_aParents.Data());
    GetBoneModelTransform(targetModel, m_aPose.data(), target, m_Rig.m_aParents.Data());
    const float4 aim = BoneRotate(boneModel.Rotation, float4(1, 0, 0, 0));
    const float4 towards = vmath::Normalize3(vmath::ClearW(targetModel.Translation - boneModel.Translation));
    ExpectVectorNear(aim, towards, 1e-4f);
}

TEST_F(PostProcessFixture, AnAimWithoutWeightIsSkipped) {
    const int32_t bone = Bone("xtra_mus_l_hip");
    const std::vector<uint8_t> list = AimList(uint8_t(bone), uint8_t(Bone("l_foot")), uint8_t(Bone("pelvis")), 0.0f);
    const SQV before = m_aPose[size_t(bone)];
    PostProcessPose(Config(list.data(), POSTPROCESS_CONSTRAINTS));
    ExpectRotationNear(m_aPose[size_t(bone)].Rotation, before.Rotation, 0.0f);
    EXPECT_TRUE(std::isfinite(m_aPose[size_t(bone)].Translation.x));
    // A record naming a bone past the pose is skipped as well.
    const std::vector<uint8_t> outside = AimList(200, 3, 1, 1.0f);
    PostProcessPose(Config(outside.data(), POSTPROCESS_CONSTRAINTS));
}

// A chain 0 -> 1 (upper, at the origin) -> 2 (middle) -> 3 (end), segments of 1 along x.
struct SChain {
    SQV m_aEntries[4] = {SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)}, SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)},
                         SQV{float4(0, 0, 0, 1), float4(1, 0, 0, 0)}, SQV{float4(0, 0, 0, 1), float4(1, 0, 0, 0)}};
    int32_t m_aParents[4] = {-1, 0, 1, 2};
    SQV Model(int32_t i) const {
        SQV out;
        GetBoneModelTransform(out, m_aEntries, i, m_aParents);
        return out;
    }
};

TEST(TwoBoneIKTest, AReachableTargetIsReachedWithItsRotation) {
    SChain chain;
    const SQV target{AxisAngleQuat(0, 1, 0, 0.4f), float4(1.2f, 0.9f, 0.0f, 0.0f)};
    SolveTwoBoneIK(target, 3, chain.m_aEntries, chain.m_aParents, 0, kPi, 1.0f, 0.0f);
    const SQV end = chain.Model(3);
    ExpectVectorNear(end.Translation, target.Translation, 1e-4f);
    ExpectRotationNear(end.Rotation, target.Rotation, 1e-4f);
}

TEST(TwoBoneIKTest, AFarTargetStraightensTheLimbTowardsIt) {
    SChain chain;
    chain.m_aEntries[2].Rotation = AxisAngleQuat(0, 0, 1, 0.5f);
    const SQV target{float4(0, 0, 0, 1), float4(0.0f, 5.0f, 0.0f, 0.0f)};
    SolveTwoBoneIK(target, 3, chain.m_aEntries, chain.m_aParents, 0, kPi, 1.0f, 0.0f);
    ExpectRotationNear(chain.m_aEntries[2].Rotation, float4(0, 0, 0, 1), 1e-5f);
    ExpectVectorNear(chain.Model(3).Translation, float4(0, 2, 0, 0), 1e-4f);
}

TEST(TwoBoneIKTest, ABendLimitOfZeroFoldsTheMiddleJointCompletely) {
    SChain chain;
    const SQV target{float4(0, 0, 0, 1), float4(1.5f, 0.0f, 0.0f, 0.0f)};
    SolveTwoBoneIK(target, 3, chain.m_aEntries, chain.m_aParents, 1, 0.0f, 1.0f, 0.0f);
    ExpectRotationNear(chain.m_aEntries[2].Rotation, AxisAngleQuat(0, 0, -1, kPi), 1e-5f);
}

} // namespace
