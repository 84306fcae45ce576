// Bone poses: buffer sizes, creation from arguments, model transforms and matrices, blends, the
// skin round trip and skinning palettes with an override.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/animation/ZAnimationBonePose.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/animation/tests/AnimationTestMath.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "tools/animation/AnimSkeleton.h"

namespace {

TEST(BonePoseTest, ReserveAllocatesTheBoundsEntryAndOptionalScaleRecords) {
    ZScopedCountingAllocator recorder(kRecordLiveBlocks);
    ZAnimationBonePose pose;
    pose.Reserve(10);
    EXPECT_EQ(recorder->SizeOf(pose.m_pBuffer), 352u);
    EXPECT_EQ(pose.m_nBoneCount, 10u);
    pose.Reserve(5);
    EXPECT_EQ(pose.m_nBoneCount, 10u);
    EXPECT_EQ(pose.m_nCapacity, 352u);

    ZAnimationBonePose scaled;
    scaled.m_bHasScale = 1;
    scaled.Reserve(10);
    EXPECT_EQ(recorder->SizeOf(scaled.m_pBuffer), 472u);
}

TEST(BonePoseTest, CreationFromAnArgumentList) {
    const uint32_t forty = 40;
    const ZVariantRef one[] = {ZVariantRef(forty)};
    ZAnimationBonePose a(1, one);
    EXPECT_EQ(a.m_nBoneCount, 40u);
    EXPECT_EQ(a.m_nCapacity, 1312u);
    ZAnimationBonePose b(0, nullptr);
    EXPECT_EQ(b.m_nBoneCount, 0u);
    EXPECT_EQ(b.m_nCapacity, 32u);
    SQV entries[2] = {SQV{float4(0, 0, 0, 1), float4(1, 2, 3, 0)}, SQV{float4(0, 0, 0, 1), float4(4, 5, 6, 0)}};
    const SQV* source = entries;
    const uint32_t two = 2;
    const ZVariantRef args[] = {ZVariantRef(source), ZVariantRef(two)};
    ZAnimationBonePose c(2, args);
    EXPECT_EQ(c.m_nBoneCount, 2u);
    EXPECT_EQ(c.GetEntries()[1].Translation.y, 5.0f);
    EXPECT_FALSE(c.m_bBoundsValid);
}

TEST(BonePoseTest, ModelTransformsComposeUpToButNotIncludingBoneZero) {
    const float4 q1 = AxisAngleQuat(0, 0, 1, 0.5f), q2 = AxisAngleQuat(1, 0, 0, 0.3f);
    const SQV entries[3] = {SQV{AxisAngleQuat(0, 1, 0, 1.0f), float4(9, 9, 9, 0)}, SQV{q1, float4(1, 0, 0, 0)},
                            SQV{q2, float4(0, 2, 0, 0)}};
    const int32_t parents[3] = {-1, 0, 1};
    SQV out;
    GetBoneModelTransform(out, entries, 1, parents);
    ExpectRotationNear(out.Rotation, q1, 1e-5f);
    ExpectVectorNear(out.Translation, float4(1, 0, 0, 0), 1e-6f);
    GetBoneModelTransform(out, entries, 2, parents);
    float4 expected;
    QuaternionMultiply(expected, q2, q1);
    ExpectRotationNear(out.Rotation, expected, 1e-5f);
    ExpectVectorNear(out.Translation, BoneRotate(q1, float4(0, 2, 0, 0)) + float4(1, 0, 0, 0), 1e-5f);

    SMatrix m;
    GetBoneModelSpaceMatrix(m, -1, entries, parents);
    ExpectVectorNear(m.XAxis, float4(1, 0, 0, 0), 0.0f, 4);
    ExpectVectorNear(m.Trans, float4(0, 0, 0, 1), 0.0f, 4);
    GetBoneModelSpaceMatrix(m, 2, entries, parents);
    // The matrix maps the bone's origin to its model position and agrees with Rotate.
    ExpectVectorNear(m.Trans, out.Translation, 1e-5f);
    ExpectVectorNear(TransformDirection(m, float4(1, 0, 0, 0)), BoneRotate(out.Rotation, float4(1, 0, 0, 0)), 1e-5f);
}

TEST(BonePoseTest, BlendsAtTheEndsGiveTheInputs) {
    const SQV a[1] = {SQV{AxisAngleQuat(0, 0, 1, 0.4f), float4(1, 2, 3, 0)}};
    const SQV b[1] = {SQV{-AxisAngleQuat(0, 1, 0, 1.2f), float4(5, 6, 7, 0)}};
    SQV out[1];
    BlendBonePoses(out, a, b, 0.0f, 1);
    ExpectRotationNear(out[0].Rotation, a[0].Rotation, 1e-5f);
    ExpectVectorNear(out[0].Translation, a[0].Translation, 1e-6f);
    BlendBonePoses(out, a, b, 1.0f, 1);
    ExpectRotationNear(out[0].Rotation, b[0].Rotation, 1e-5f);
    BlendBonePoses(out, a, b, 0.5f, 1);
    ExpectVectorNear(out[0].Translation, float4(3, 4, 5, 0), 1e-6f);
}

TEST(BonePoseTest, SkinTransformsConvertBackToTheLocalPose) {
    ZGlobalBoneRegistry registry;
    const ZAnimSkeleton skeleton = ZAnimSkeleton::MakeHumanoid(30);
    std::vector<SBoneRecord> records = skeleton.MakeRecords();
    std::vector<SQV> bind = skeleton.MakeBindPose();
    const std::vector<SMatrix43> inverse = skeleton.MakeInverseBindMatrices();
    ZAnimationRig rig;
    rig.Init(records.data(), bind.data(), inverse.data(), uint32_t(bind.size()));
    std::vector<SQV> local = bind;
    for (size_t i = 0; i < local.size(); ++i) local[i].Rotation = AxisAngleQuat(0.6f, 0.0f, 0.8f, 0.1f * float(i));
    std::vector<SQV> skin(local.size());
    PoseLocalToSkin(uint32_t(local.size()), skin.data(), local.data(), rig.m_aInverseBindTransforms, rig.m_aParents.Data());
    ZAnimationBonePose pose;
    pose.SetFromSkinTransforms(rig, skin.data());
    for (size_t i = 1; i < local.size(); ++i) {
        if (rig.m_aParents[uint32_t(i)] < 1) continue;
        ExpectRotationNear(pose.GetEntries()[i].Rotation, local[i].Rotation, 2e-4f);
        ExpectVectorNear(pose.GetEntries()[i].Translation, local[i].Translation, 2e-4f);
    }
}

TEST(BonePoseTest, AnOverrideReplacesTheRotationButKeepsTheTranslation) {
    const SQV entries[3] = {SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)}, SQV{AxisAngleQuat(0, 0, 1, 0.3f), float4(1, 0, 0, 0)},
                            SQV{AxisAngleQuat(1, 0, 0, 0.2f), float4(0, 1, 0, 0)}};
    const int32_t parents[3] = {-1, 0, 1};
    SMatrix43 inverseBind[3];
    for (SMatrix43& m : inverseBind) m = SMatrix43::FromSMatrix(SMatrix::Identity());
    SSkinningMatrix plain[3], overridden[3];
    BuildSkinningPalette(plain, 3, entries, inverseBind, parents, nullptr, 0, 1, nullptr);
    alignas(16) uint8_t storage[sizeof(SBonePoseOverride) + 4] = {};
    auto* override = reinterpret_cast<SBonePoseOverride*>(storage);
    override->m_ReferenceRotation = float4(0, 0, 0, 1);
    override->m_TargetRotation = AxisAngleQuat(0, 1, 0, 0.9f);
    override->m_nBoneCount = 1;
    override->m_aBones[0] = 2;
    BuildSkinningPalette(overridden, 3, entries, inverseBind, parents, nullptr, 0, 3, override);
    for (int row = 0; row < 3; ++row) {
        EXPECT_FLOAT_EQ(overridden[2].m_aRows[row].w, plain[2].m_aRows[row].w);
        ExpectVectorNear(overridden[1].m_aRows[row], plain[1].m_aRows[row], 0.0f, 4);
    }
    const SMatrix expected = BoneEntryMatrix(SQV{override->m_TargetRotation, float4::Zero()});
    EXPECT_NEAR(overridden[2].m_aRows[0].x, expected.XAxis.x, 1e-5f);
    EXPECT_NEAR(overridden[2].m_aRows[1].x, expected.XAxis.y, 1e-5f);
    EXPECT_NEAR(overridden[0].m_aRows[0].x, 1.0f, 0.0f);
}

} // namespace
