// Bone data resources and the runtime animation module: the installer builds the rig, constraints
// and named poses; malformed data fails; the module makes bone poses by name.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "runtime/animation/PosePostProcessing.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/animation/ZRuntimeAnimationModule.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/morpheme/ZNamedPose.h"
#include "tools/animation/AnimResourceWriters.h"
#include "tools/animation/AnimSkeleton.h"

namespace {

SBoneDataDesc PosesDesc() {
    SBoneDataDesc d;
    d.m_aNamedPoses.push_back({"Crouch", {SQV{float4(0, 0, 0, 1), float4(0.0f, 0.0f, 0.5f, 0.0f)}}, {1}});
    d.m_aNamedPoses.push_back({"Crouch", {SQV{float4(0, 0, 0, 1), float4(0.0f, 0.0f, 0.7f, 0.0f)}}, {1}});
    d.m_aNamedPoses.push_back({"Wave", {SQV{float4(0, 0, 0.70710677f, 0.70710677f), float4(0.1f, 0.2f, 0.3f, 0.0f)}}, {33}});
    d.m_aLookupData = {7, 8, 9};
    d.m_nUnreadConstraints = 1;
    return d;
}

TEST(BoneDataTest, BuildsTheRigConstraintsAndNamedPoses) {
    ZGlobalBoneRegistry registry;
    const ZAnimSkeleton skeleton = ZAnimSkeleton::MakeHumanoid(80);
    const std::vector<uint8_t> bytes = WriteBoneData(skeleton, PosesDesc());
    ZAnimationBoneData data;
    ASSERT_TRUE(data.Build(bytes.data(), uint32_t(bytes.size())));
    EXPECT_TRUE(data.m_bInstalled);
    EXPECT_EQ(data.m_nBoneCount, 80u);
    EXPECT_EQ(data.m_Rig.GetBoneIndex(33), 33);
    EXPECT_EQ(MeasureConstraintList(data.m_pConstraints, 12), 12u);
    EXPECT_TRUE(data.m_Rig.m_BindPose.m_bBoundsValid);
    ASSERT_EQ(data.m_aNamedPoses.Size(), 3u);
    // Two poses of one name: the index of the later one.
    const SNamedPose* crouch = data.FindNamedPose(ZString("Crouch"_zs));
    ASSERT_EQ(crouch, data.m_aNamedPoses[1]);
    float4 rotation, translation, scale;
    uint16_t bone;
    crouch->Decode(0, rotation, translation, scale, bone);
    EXPECT_EQ(bone, 1);
    EXPECT_NEAR(translation.z, 0.7f, 0.02f); // packed vectors keep about two decimals
    EXPECT_NEAR(scale.x, 1.0f, 0.02f);
    data.m_aNamedPoses[2]->Decode(0, rotation, translation, scale, bone);
    EXPECT_NEAR(rotation.z, 0.70710677f, 1e-3f);
    EXPECT_NEAR(translation.y, 0.2f, 0.02f);
    EXPECT_STREQ(data.m_aNamedPoses[2]->GetName(), "Wave");
    ASSERT_NE(data.m_pNamedPoseLookup, nullptr);
    EXPECT_EQ(data.m_pNamedPoseLookup->Values()[2], 9u);
    EXPECT_EQ(data.m_pNamedPoseLookup->Find(Crc32("Wave", 4)), data.m_aNamedPoses[2]);
}

TEST(BoneDataTest, ARigWithoutBonesStillHasItsBoundsEntry) {
    ZGlobalBoneRegistry registry;
    const std::vector<uint8_t> bytes = WriteBoneData(ZAnimSkeleton(), SBoneDataDesc{});
    ZAnimationBoneData data;
    ASSERT_TRUE(data.Build(bytes.data(), uint32_t(bytes.size())));
    const ZAnimationRig::SIdTable table = data.m_Rig.GetBoneIdToIndexTable();
    EXPECT_EQ(table.m_pEnd - table.m_pBegin, 2);
    EXPECT_EQ(table.m_pBegin[0], 0xFFFF);
    EXPECT_EQ(data.m_Rig.m_BindPose.m_nCapacity, 32u);
    EXPECT_EQ(MeasureConstraintList(data.m_pConstraints, 4), 4u);
}

TEST(BoneDataTest, MalformedBoneDataIsTurnedAway) {
    ZGlobalBoneRegistry registry;
    const ZAnimSkeleton skeleton = ZAnimSkeleton::MakeHumanoid(20);
    const std::vector<uint8_t> good = WriteBoneData(skeleton, PosesDesc());
    uint32_t h;
    std::memcpy(&h, good.data(), 4);
    auto patch32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    uint32_t posesAt, recordsAt;
    std::memcpy(&recordsAt, good.data() + h + 8, 4);
    std::memcpy(&posesAt, good.data() + h + 24, 4);
    const struct {
        const char* m_pWhat;
        std::function<void(std::vector<uint8_t>&)> m_fnBreak;
    } cases[] = {
        {"header past the end", [&](std::vector<uint8_t>& b) { patch32(b, 0, uint32_t(b.size())); }},
        {"bone count past the end", [&](std::vector<uint8_t>& b) { patch32(b, h, 100000); }},
        {"records past the end", [&](std::vector<uint8_t>& b) { patch32(b, h + 8, uint32_t(b.size()) - 64); }},
        {"a bone its own parent", [&](std::vector<uint8_t>& b) { patch32(b, recordsAt + 64 * 5 + 12, 5); }},
        {"constraints past the end", [&](std::vector<uint8_t>& b) { patch32(b, h + 20, uint32_t(b.size()) - 2); }},
        {"named pose count past the end", [&](std::vector<uint8_t>& b) { patch32(b, posesAt + 20, 0x10000000); }},
        {"named pose start past the end", [&](std::vector<uint8_t>& b) {
             uint32_t starts;
             std::memcpy(&starts, b.data() + posesAt + 12, 4);
             patch32(b, starts, 0x7FFFFFF0); }},
        {"cut short", [&](std::vector<uint8_t>& b) { b.resize(h + 20); }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.m_fnBreak(bytes);
        EXPECT_FALSE(ReadBoneDataBytes(bytes.data(), uint32_t(bytes.size()))) << c.m_pWhat;
    }
    EXPECT_TRUE(ReadBoneDataBytes(good.data(), uint32_t(good.size())));
}

TEST(BoneDataTest, TheInstallerPublishesOrFails) {
    ZGlobalBoneRegistry registry;
    ZTestResourceSystem resources;
    ZAnimationBoneDataInstaller installer;
    installer.Register(kResourceTypeBoneData);
    const std::vector<uint8_t> good = WriteBoneData(ZAnimSkeleton::MakeHumanoid(10), SBoneDataDesc{});
    const ZRuntimeResourceID goodId = ZRuntimeResourceID::FromUInt64(0x00B0000000000001ull);
    const ZRuntimeResourceID badId = ZRuntimeResourceID::FromUInt64(0x00B0000000000002ull);
    resources.Source().AddResource(goodId, kResourceTypeBoneData, good.data(), uint32_t(good.size()));
    resources.Source().AddResource(badId, kResourceTypeBoneData, good.data(), 30);
    ZResourcePtr a = resources.Manager().GetResourcePtrFromRuntimeResourceID(goodId);
    ZResourcePtr b = resources.Manager().GetResourcePtrFromRuntimeResourceID(badId);
    ASSERT_TRUE(resources.UpdateUntilIdle());
    auto* data = static_cast<ZAnimationBoneData*>(a.GetRawPointer());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_ridResource, goodId);
    EXPECT_EQ(b.GetState(), RESOURCE_STATE_FAILED);
    // Without a table index the object is built and dropped; the answer is still true.
    SResourcePending pending;
    EXPECT_TRUE(installer.Install(pending));
}

TEST(RuntimeAnimationModuleTest, BonePosesAreMadeByNameWithTheirBoneCount) {
    static ZRuntimeAnimationModule s_Module;
    if (!s_Module.IsInitialized()) {
        ASSERT_TRUE(s_Module.Initialize());
        GetModuleManager()->RegisterModule(&s_Module);
    }
    EXPECT_NE(ZGlobalBoneRegistry::GetInstance(), nullptr);
    const uint32_t forty = 40;
    const ZVariantRef arguments[] = {ZVariantRef(forty)};
    auto* pose = static_cast<ZAnimationBonePose*>(GetModuleManager()->FindComponent(
        ZString("Runtime.Animation.AnimationBonePose"_zs), ZAnimationBonePose::StaticTypeID(), 1, arguments));
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->m_nBoneCount, 40u);
    EXPECT_EQ(pose->m_nCapacity, 1312u);
    pose->Release();
    pose = static_cast<ZAnimationBonePose*>(GetModuleManager()->FindComponent(
        ZString("Runtime.Animation.AnimationBonePose"_zs), ZAnimationBonePose::StaticTypeID(), 0, nullptr));
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->m_nBoneCount, 0u);
    EXPECT_EQ(pose->m_nCapacity, 32u);
    pose->Release();
    // The registered type builds a pose in place from the same kind of list.
    const ZTypeInfo* type = GetTypeInfo(TypeOf<ZAnimationBonePose>());
    ASSERT_NE(type, nullptr);
}

} // namespace
