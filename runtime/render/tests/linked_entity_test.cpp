// ZLinkedEntity: the pose (set only with the same bone count), the bones-changed mark, the bone
// animator named by "m_BoneAnimator" (its context, the pose it computes), the palette and bounds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/render/ZLinkedEntity.h"
#include "tools/animation/AnimSkeleton.h"

namespace {

// An animator entity that bends one bone and counts its calls.
class ZBendingAnimator final : public ZEntityImpl, public IBoneAnimator {
public:
    explicit ZBendingAnimator(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZBendingAnimator>(), this); }
    void ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix&) override {
        ++m_nCalls;
        m_pRigAsked = rig;
        pose->GetEntries()[1].Rotation = float4(0.0f, 0.0f, 0.70710678f, 0.70710678f);
    }
    void ApplyPoseWeights(ZAnimationBonePose*) override {}
    bool GetTrajectoryDelta(float4&, float4&, const ZAnimationRig*, const ZAnimationBonePose*) override { return false; }
    void SetAnimatorContext(const SBoneAnimatorContext& context) override { m_Context = context; }

    SBoneAnimatorContext m_Context;
    ZAnimationRig* m_pRigAsked = nullptr;
    int32_t m_nCalls = 0;
};

constinit STypeNameBuffer s_AnimatorName("ZLinkedEntityTestAnimator");
ZClassTypeInfo s_AnimatorType;

void RegisterAnimatorType() {
    static const bool s_bDone = [] {
        const int64_t animator = BaseOffset<ZBendingAnimator, IBoneAnimator>();
        static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZBendingAnimator>()};
        static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
        static const STypeBase s_aInterfaces[] = {
            {TypeOf<ZBendingAnimator>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
        DescribeEntityClass<ZBendingAnimator>(s_AnimatorType, s_AnimatorName,
                                              {nullptr, 0, s_aConstructors, 1, s_aBases, 2, s_aInterfaces, 3, nullptr, 0});
        return true;
    }();
    (void)s_bDone;
    RegisterTypesOnce({&s_AnimatorType});
}

class LinkedEntityTest : public ::testing::Test {
protected:
    LinkedEntityTest() {
        EXPECT_TRUE(CreateEntitySlotTable());
        RegisterLinkedEntityTypes();
        RegisterAnimatorType();
        EXPECT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<ZLinkedEntity>()), nullptr, m_LinkedType));
        EXPECT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<ZBendingAnimator>()), nullptr, m_AnimatorType));
        const ZAnimSkeleton skeleton = ZAnimSkeleton::MakeHumanoid(12);
        m_aRecords = skeleton.MakeRecords();
        m_aBind = skeleton.MakeBindPose();
        const std::vector<SMatrix43> inverse = skeleton.MakeInverseBindMatrices();
        m_Rig.Init(m_aRecords.data(), m_aBind.data(), inverse.data(), uint32_t(m_aBind.size()));
    }
    ~LinkedEntityTest() override {
        m_LinkedType.Reset();
        m_AnimatorType.Reset();
        DestroyEntitySlotTable();
    }

    SNativeEntityType m_LinkedType, m_AnimatorType;
    std::vector<SBoneRecord> m_aRecords;
    std::vector<SQV> m_aBind;
    ZAnimationRig m_Rig;
};

} // namespace

TEST_F(LinkedEntityTest, ThePoseIsSetOnlyWithTheSameBoneCount) {
    auto linked = std::make_unique<ZLinkedEntity>(SEntityConstructionArgs::ForType(m_LinkedType.m_pType));
    linked->Init();
    EXPECT_EQ(linked->GetBonePose()->m_nBoneCount, 0u);
    linked->SetRig(&m_Rig);
    ASSERT_EQ(linked->GetBonePose()->m_nBoneCount, m_Rig.GetBoneCount());
    EXPECT_TRUE(linked->AreBonesChanged());
    linked->UpdateAnimation();
    EXPECT_FALSE(linked->AreBonesChanged());
    EXPECT_EQ(linked->GetSkinningPalette().Size(), m_Rig.GetBoneCount());
    EXPECT_EQ(linked->GetRenderStateChanged() & 1u, 1u);
    // The bind pose skins to identity.
    const SSkinningMatrix& first = linked->GetSkinningPalette()[3];
    EXPECT_NEAR(first.m_aRows[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(first.m_aRows[0].w, 0.0f, 1e-3f);

    ZAnimationBonePose other;
    other.Reserve(5);
    other.m_nBoneCount = 5;
    EXPECT_FALSE(linked->SetBonePose(other));
    ZAnimationBonePose same;
    same.Reserve(m_Rig.GetBoneCount());
    same.m_nBoneCount = m_Rig.GetBoneCount();
    for (uint32_t i = 0; i <= same.m_nBoneCount; ++i) same.GetEntries()[i] = m_Rig.m_BindPose.GetEntries()[i];
    same.GetEntries()[2].Translation = float4(1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_TRUE(linked->SetBonePose(same));
    EXPECT_TRUE(linked->AreBonesChanged());
    EXPECT_FLOAT_EQ(linked->GetBonePose()->GetEntries()[2].Translation.y, 2.0f);
    float4 lo, hi;
    linked->UpdateAnimation();
    linked->GetPoseBounds(lo, hi);
    EXPECT_LE(lo.x, hi.x);
    EXPECT_LT(lo.z, hi.z);
}

TEST_F(LinkedEntityTest, TheBoneAnimatorPropertyBindsTheAnimatorToTheRig) {
    EXPECT_EQ(Crc32Of("m_BoneAnimator"), 0xFE23F07Fu);
    auto linked = std::make_unique<ZLinkedEntity>(SEntityConstructionArgs::ForType(m_LinkedType.m_pType));
    auto animator = std::make_unique<ZBendingAnimator>(SEntityConstructionArgs::ForType(m_AnimatorType.m_pType));
    linked->SetRig(&m_Rig);
    linked->Init();
    const ZEntityRef animatorRef = animator->GetEntityRefDirect();
    const ZVariantRef value(animatorRef);
    ASSERT_TRUE(linked->GetEntityRefDirect().SetProperty(0xFE23F07Fu, &value, true));
    ASSERT_TRUE(linked->m_BoneAnimator);
    EXPECT_EQ(animator->m_Context.m_pRig, &m_Rig);
    linked->UpdateAnimation();
    EXPECT_EQ(animator->m_nCalls, 1);
    EXPECT_EQ(animator->m_pRigAsked, &m_Rig);
    EXPECT_FLOAT_EQ(linked->GetBonePose()->GetEntries()[1].Rotation.z, 0.70710678f);
    // The context's delegate marks the bones as changed.
    EXPECT_FALSE(linked->AreBonesChanged());
    animator->m_Context.m_OnPoseChanged();
    EXPECT_TRUE(linked->AreBonesChanged());
}
