// The animation rig: id tables, twist re-parenting, the alternate hierarchy, classes and limb
// volumes, and the id refresh after a registry reset.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/animation/ZAnimationRig.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/animation/tests/AnimationTestMath.h"
#include "tools/animation/AnimSkeleton.h"

namespace {

struct SRigFixture {
    ZAnimSkeleton m_Skeleton;
    std::vector<SBoneRecord> m_aRecords;
    std::vector<SQV> m_aBind;
    std::vector<SMatrix43> m_aInverse;
    ZAnimationRig m_Rig;

    explicit SRigFixture(const ZAnimSkeleton& skeleton)
        : m_Skeleton(skeleton), m_aRecords(skeleton.MakeRecords()), m_aBind(skeleton.MakeBindPose()),
          m_aInverse(skeleton.MakeInverseBindMatrices()) {
        m_Rig.Init(m_aRecords.data(), m_aBind.data(), m_aInverse.data(), uint32_t(m_aBind.size()));
    }
    int32_t Bone(const char* name) const { return m_Skeleton.Find(name); }
};

class AnimationRigTest : public ::testing::Test {
protected:
    ZGlobalBoneRegistry m_Registry;
};

TEST_F(AnimationRigTest, TheIdTableIsAsLongAsTheLargestIdPlusTwo) {
    ZAnimSkeleton skeleton = ZAnimSkeleton::MakeHumanoid(10);
    skeleton.AddBone("pistol_holster_attacher", 1, SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)});
    SRigFixture f(skeleton);
    const ZAnimationRig::SIdTable table = f.m_Rig.GetBoneIdToIndexTable();
    EXPECT_EQ(table.m_pEnd - table.m_pBegin, 145);
    EXPECT_EQ(table.Find(143), 10);
    EXPECT_EQ(table.Find(4), 4);
    EXPECT_EQ(table.Find(50), 0xFFFF);
    EXPECT_EQ(table.Find(144), 0xFFFF);
    EXPECT_EQ(f.m_Rig.GetBoneIndex(7), 7);
}

TEST_F(AnimationRigTest, TheFirstTwistBoneBecomesASiblingOfItsLimb) {
    SRigFixture f(ZAnimSkeleton::MakeHumanoid(80));
    const int32_t upperarm = f.Bone("l_upperarm"), twist = f.Bone("luparmtwist"), clavicle = f.Bone("l_clavicle");
    ASSERT_EQ(f.m_aRecords[size_t(twist)].m_nParent, upperarm);
    EXPECT_EQ(f.m_Rig.m_aParents[uint32_t(twist)], clavicle);
    EXPECT_EQ(f.m_Rig.m_aAltParents[uint32_t(twist)], clavicle);
    EXPECT_EQ(f.m_Rig.m_aParents[uint32_t(f.Bone("luparmtwist1"))], upperarm);
}

TEST_F(AnimationRigTest, ClaviclesHangFromSpine2InTheAlternateHierarchyWithTheSameModelTransform) {
    SRigFixture f(ZAnimSkeleton::MakeHumanoid(80));
    const int32_t spine2 = f.Bone("spine2");
    for (const char* name : {"l_clavicle", "r_clavicle"}) {
        const int32_t clavicle = f.Bone(name);
        EXPECT_EQ(f.m_Rig.m_aParents[uint32_t(clavicle)], f.Bone("neck")) << name;
        EXPECT_EQ(f.m_Rig.m_aAltParents[uint32_t(clavicle)], spine2) << name;
        SQV primary, alternate;
        GetBoneModelTransform(primary, f.m_Rig.m_BindPose.GetEntries(), clavicle, f.m_Rig.m_aParents.Data());
        GetBoneModelTransform(alternate, f.m_Rig.m_AltBindPose.GetEntries(), clavicle, f.m_Rig.m_aAltParents.Data());
        ExpectVectorNear(primary.Translation, alternate.Translation, 1e-5f);
        ExpectRotationNear(primary.Rotation, alternate.Rotation, 1e-5f);
    }
    EXPECT_TRUE(f.m_Rig.m_BindPose.m_bBoundsValid);
    EXPECT_TRUE(f.m_Rig.m_AltBindPose.m_bBoundsValid);
    // Switching a pose into the alternate hierarchy and back restores it.
    std::vector<SQV> pose(f.m_Rig.m_BindPose.GetEntries(), f.m_Rig.m_BindPose.GetEntries() + 80);
    SwitchClavicleHierarchy(pose.data(), f.m_Rig.m_mapIdToIndex, false);
    ExpectVectorNear(pose[size_t(f.Bone("l_clavicle"))].Translation,
                     f.m_Rig.m_AltBindPose.GetEntries()[f.Bone("l_clavicle")].Translation, 1e-5f);
    SwitchClavicleHierarchy(pose.data(), f.m_Rig.m_mapIdToIndex, true);
    ExpectVectorNear(pose[size_t(f.Bone("r_clavicle"))].Translation,
                     f.m_Rig.m_BindPose.GetEntries()[f.Bone("r_clavicle")].Translation, 1e-5f);
}

TEST_F(AnimationRigTest, BodyPartAndDetailClasses) {
    SRigFixture f(ZAnimSkeleton::MakeHumanoid(80));
    auto bodyPart = [&](const char* name) { return f.m_aRecords[size_t(f.Bone(name))].m_nBodyPartClass; };
    EXPECT_EQ(bodyPart("ground"), 0);
    EXPECT_EQ(bodyPart("spine1"), 1);
    EXPECT_EQ(bodyPart("neck1"), 2);
    EXPECT_EQ(bodyPart("head"), 2);
    EXPECT_EQ(bodyPart("l_finger12"), 4);
    EXPECT_EQ(bodyPart("l_forearm"), 5);
    EXPECT_EQ(bodyPart("lthightwist1"), 6);
    EXPECT_EQ(bodyPart("r_toe0"), 9);
    EXPECT_EQ(f.m_aRecords[size_t(f.Bone("neck"))].m_nDetailClass, 1);
    EXPECT_EQ(f.m_aRecords[size_t(f.Bone("l_toe0"))].m_nDetailClass, 5);
    EXPECT_EQ(f.m_aRecords[size_t(f.Bone("l_finger11"))].m_nDetailClass, 4);

    ZAnimSkeleton plain;
    plain.AddBone("root", -1, SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)});
    plain.AddBone("tail", 0, SQV{float4(0, 0, 0, 1), float4(1, 0, 0, 0)});
    SRigFixture g(plain);
    EXPECT_EQ(g.m_aRecords[1].m_nBodyPartClass, 0);
}

TEST_F(AnimationRigTest, LimbVolumesSpanToTheNextJointWhenTheTwistBonesHaveExtents) {
    ZAnimSkeleton skeleton = ZAnimSkeleton::MakeHumanoid(80);
    for (SAnimSkeletonBone& b : skeleton.Bones()) {
        if (b.m_sName == "ruparmtwist") b.m_vHalf[1] = b.m_vHalf[2] = 0.0f; // a zero extent of one
    }
    SRigFixture f(skeleton);
    const SBoneRecord& arm = f.m_aRecords[size_t(f.Bone("l_upperarm"))];
    EXPECT_NEAR(arm.m_fHalfX, 0.28f, 1e-5f);
    EXPECT_NEAR(arm.m_vCentre[0], 0.14f, 1e-5f);
    // The right arm's other twist bones still have extents, so its volume is fitted too.
    EXPECT_NEAR(f.m_aRecords[size_t(f.Bone("r_upperarm"))].m_fHalfX, 0.28f, 1e-5f);

    for (SAnimSkeletonBone& b : skeleton.Bones()) {
        if (b.m_sName.find("uparmtwist") != std::string::npos) b.m_vHalf[1] = 0.0f;
    }
    SRigFixture g(skeleton);
    EXPECT_NEAR(g.m_aRecords[size_t(g.Bone("l_upperarm"))].m_fHalfX, 0.05f, 1e-6f);
}

// Every entry of the table names a bone of the rig by that bone's own registered name.
void ExpectTableMatchesNames(ZGlobalBoneRegistry& registry, ZAnimationRig& rig) {
    const ZAnimationRig::SIdTable table = rig.GetBoneIdToIndexTable();
    for (int32_t id = 0; id < int32_t(table.m_pEnd - table.m_pBegin); ++id) {
        const uint16_t index = table.m_pBegin[id];
        if (index == 0xFFFF) continue;
        ASSERT_LT(index, rig.m_aBoneNames.Size());
        EXPECT_EQ(registry.GetBoneName(id), rig.m_aBoneNames[index].ToLower()) << "id " << id;
    }
}

TEST_F(AnimationRigTest, AResetRegistersTheNamesAgain) {
    ZAnimSkeleton skeleton = ZAnimSkeleton::MakeHumanoid(5);
    skeleton.AddBone("Tail_A", 1, SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)});
    skeleton.AddBone("tail b", 1, SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)});
    SRigFixture f(skeleton);
    EXPECT_EQ(f.m_Rig.m_aBoneNames[6], ZString("tail_b"_zs));
    EXPECT_EQ(f.m_Rig.GetBoneIndex(m_Registry.FindBoneId(ZString("tail_a"_zs))), 5);
    m_Registry.Reset(); // the rig registers its names again from the reset event
    const int32_t tailB = m_Registry.FindBoneId(ZString("TAIL_B"_zs));
    ASSERT_GE(tailB, 144);
    EXPECT_EQ(f.m_Rig.GetBoneIndex(tailB), 6);
    EXPECT_EQ(f.m_Rig.GetBoneIndex(4), 4);
    ExpectTableMatchesNames(m_Registry, f.m_Rig);
}

TEST_F(AnimationRigTest, ARebuiltTableOfTheSameSizeKeepsNoStaleIds) {
    { SRigFixture warmUp(ZAnimSkeleton::MakeHumanoid(2)); } // the standard slot names are registered
    const int32_t pBefore = m_Registry.GetBoneId("p_bone");
    m_Registry.GetBoneId("m_bone");
    ZAnimSkeleton skeleton = ZAnimSkeleton::MakeHumanoid(3);
    skeleton.AddBone("p_bone", 1, SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)});
    skeleton.AddBone("q_bone", 1, SQV{float4(0, 0, 0, 1), float4(0, 0, 0, 0)});
    SRigFixture f(skeleton);
    EXPECT_EQ(f.m_Rig.GetBoneIndex(pBefore), 3);
    const ptrdiff_t sizeBefore = f.m_Rig.GetBoneIdToIndexTable().m_pEnd - f.m_Rig.GetBoneIdToIndexTable().m_pBegin;
    // After a reset m_bone and p_bone come first, then the rig's refresh: p_bone's old id now
    // names another bone while the table keeps its size.
    m_Registry.RemoveResetListener(ZDelegate<void()>(&f.m_Rig, &ZAnimationRig::RefreshBoneIds));
    m_Registry.Reset();
    m_Registry.GetBoneId("m_bone");
    const int32_t pAfter = m_Registry.GetBoneId("p_bone");
    f.m_Rig.RefreshBoneIds();
    const ZAnimationRig::SIdTable table = f.m_Rig.GetBoneIdToIndexTable();
    EXPECT_EQ(table.m_pEnd - table.m_pBegin, sizeBefore);
    EXPECT_NE(pAfter, pBefore);
    EXPECT_EQ(f.m_Rig.GetBoneIndex(pAfter), 3);
    EXPECT_EQ(f.m_Rig.GetBoneIndex(pBefore), -1);
    ExpectTableMatchesNames(m_Registry, f.m_Rig);
}

} // namespace
