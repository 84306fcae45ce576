// The animation resource installers: everything the sample content holds installs and reads back;
// malformed bytes and missing dependencies fail the install (state 3) instead of crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/anim/AnimTransformBuffer.h"

#include "runtime/morpheme/ZAnimSetVariation.h"
#include "runtime/morpheme/tests/AnimationResourceFixture.h"
#include "system/morpheme/ZAMDTake.h"
#include "tools/animation/AnimNetworkWriter.h"
#include "tools/animation/AnimResourceWriters.h"

namespace {

constexpr uint8_t kInstall = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);

using AnimationInstallersTest = AnimationResourceFixture;

TEST_F(AnimationInstallersTest, TheNetworkInstallsWithItsClipsMaskMatrixAndRig) {
    ZResourcePtr keep;
    auto* network = LoadObject<SNetworkResource>(m_Content.m_Network, keep);
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->m_RuntimeID, m_Content.m_Network);
    EXPECT_EQ(network->m_aClipSources.Size(), 3u);
    EXPECT_EQ(network->m_aBoneMasks.Size(), 1u);
    EXPECT_EQ(network->m_aSelectMatrices.Size(), 1u);
    ASSERT_NE(network->m_pNetworkDef, nullptr);
    EXPECT_EQ(network->m_pNetworkDef->m_nClipCount, 3u);
    EXPECT_EQ(network->m_pNetworkDef->GetRig()->GetChannelCount(), 81u);
    const auto* walk = network->m_pNetworkDef->GetNodeDef(m_Content.Nodes().m_nWalk);
    EXPECT_EQ(walk->GetType()->GetAnimSource(walk), network->m_aClipSources[1]);
    auto* matrix = static_cast<ISelectMatrix*>(network->m_aSelectMatrices[0]);
    EXPECT_EQ(matrix->GetIntValue(), 3);
    EXPECT_EQ(matrix->GetEntries()[2], 3);
}

TEST_F(AnimationInstallersTest, ClipsSampleTheirKeysAndCarryTheirMetadataEvents) {
    ZResourcePtr keep;
    auto* walk = LoadObject<SAnimationResource>(m_Content.m_Walk, keep);
    ASSERT_NE(walk, nullptr);
    const platform::AnimSource* source = walk->GetSource();
    EXPECT_NEAR(source->GetDuration(), ZAnimationSampleContent::kWalkDuration, 1e-5f);
    EXPECT_EQ(source->GetSyncTrack(), 0);
    platform::AnimEventTrackInfo track;
    ASSERT_TRUE(source->GetEventTrack(0, &track));
    EXPECT_STREQ(track.m_pName, "Footstep");
    ASSERT_EQ(track.m_nEventCount, 2u);
    EXPECT_EQ(track.GetEvent(1).m_nUserData, 200u);
    EXPECT_NEAR(track.GetEvent(1).m_fStartFraction, 0.75f, 0.0f);
    // Root motion: 1.5 m/s along y, in centimetres.
    platform::AnimTransform t;
    ASSERT_TRUE(source->SampleTrajectory(0.5f, &t));
    EXPECT_NEAR(t.m_Translation.y, 75.0f, 1e-3f);
    // The thigh swings as the writer made it (a turn about x, in the runtime's convention).
    const int32_t thigh = m_Content.Skeleton().Find("l_thigh") + 1;
    EXPECT_TRUE(source->HasChannel(uint32_t(thigh)));
    EXPECT_FALSE(source->HasChannel(200));
    platform::AnimTransformBuffer* buffer = platform::AnimAcquireTransformBuffer(81, 0);
    source->Sample(0.2f, buffer); // frame 6 of 30 a second
    const float angle = ZAnimationSampleContent::WalkThighAngle(0.2f);
    EXPECT_NEAR(std::fabs(buffer->m_pRotations[thigh].x), std::sin(angle * 0.5f), 1e-4f);
    EXPECT_TRUE(buffer->IsUsed(1));
    EXPECT_FALSE(buffer->IsUsed(0));
    platform::AnimReleaseTransformBuffer(buffer);
    // A clip without metadata sees the shared empty set.
    ZResourcePtr keepRun;
    auto* run = LoadObject<SAnimationResource>(m_Content.m_Run, keepRun);
    EXPECT_EQ(run->GetSource()->GetEventTrackCount(), 0u);
    EXPECT_EQ(run->GetSource()->GetSyncTrack(), -1);
}

TEST_F(AnimationInstallersTest, TheVariationFindsAnimationsAndMasksByExactName) {
    ZResourcePtr keep;
    auto* variation = LoadObject<ZAnimSetVariation>(m_Content.m_Variation, keep);
    ASSERT_NE(variation, nullptr);
    EXPECT_FALSE(variation->IsEmpty());
    EXPECT_NE(variation->GetAnimation(ZString("Walk"_zs)), nullptr);
    EXPECT_EQ(variation->GetAnimation(ZString("walk"_zs)), nullptr);
    EXPECT_TRUE(variation->IsAnimationInstalled(ZString("Run"_zs)));
    EXPECT_TRUE(variation->HasAnimation(ZString("Run"_zs)));
    const IVariationInstance::SWeightRange mask = variation->GetBoneMask(ZString("Walk"_zs));
    EXPECT_EQ(mask.m_pEnd - mask.m_pBegin, 81);
    EXPECT_EQ(mask.m_pBegin[0], 0.0f);
    EXPECT_EQ(mask.m_pBegin[5], 1.0f);
    EXPECT_EQ(variation->GetBoneMask(ZString("Run"_zs)).m_pBegin, nullptr);
}

TEST_F(AnimationInstallersTest, AVariationKeepsTheLaterOfTwoEntriesOfOneName) {
    Replace(m_Content.m_Variation, "ASVA", WriteAnimSetVariation({{"A", 0, 2}, {"A", 1, -1}, {"Empty", 0, -1}}),
            {{m_Content.m_Walk, kInstall}, {m_Content.m_Run, kInstall}, {m_Content.m_BoneMask, kInstall}});
    ZResourcePtr keep, walk, run;
    auto* variation = LoadObject<ZAnimSetVariation>(m_Content.m_Variation, keep);
    auto* runRecord = LoadObject<SAnimationResource>(m_Content.m_Run, run);
    ASSERT_NE(variation, nullptr);
    EXPECT_EQ(variation->GetAnimation(ZString("A"_zs)), runRecord->GetSource());
    // The later entry has no mask: the earlier entry's mask stays.
    EXPECT_NE(variation->GetBoneMask(ZString("A"_zs)).m_pBegin, nullptr);
    EXPECT_EQ(variation->m_mapBoneMasks.Count(), 1u);
    (void)walk;
}

TEST_F(AnimationInstallersTest, TheRigsGlobalBoneTableFollowsRegistryResets) {
    ZResourcePtr keep;
    auto* rig = LoadObject<SAnimationRigResource>(m_Content.m_Rig, keep);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(GetRigChannelOfGlobalId(rig->m_pRigDef, 1), 2); // pelvis is bone 1, channel 2
    EXPECT_EQ(GetRigChannelOfGlobalId(rig->m_pRigDef, 0), 1);
    EXPECT_EQ(GetRigChannelOfGlobalId(rig->m_pRigDef, 143), -1);
    const uint32_t before = rig->m_pRigDef->m_nGlobalIdCount;
    m_Registry.Reset();
    EXPECT_EQ(rig->m_pRigDef->m_nGlobalIdCount, m_Registry.GetRegisteredCount());
    EXPECT_EQ(GetRigChannelOfGlobalId(rig->m_pRigDef, 4), 5);
    EXPECT_GE(before, 144u);
}

TEST_F(AnimationInstallersTest, MalformedBytesAndMissingDependenciesFailTheInstall) {
    struct SCase {
        const char* m_pWhat;
        ZRuntimeResourceID m_ID;
        std::function<void()> m_fnBreak;
    };
    std::vector<uint8_t> shortClip(m_Content.m_aWalk.begin(), m_Content.m_aWalk.begin() + 200);
    std::vector<uint8_t> badCount = m_Content.m_aWalk;
    const int32_t hugeCount = 0x3FFFFFFF;
    std::memcpy(badCount.data() + 72, &hugeCount, 4);
    std::vector<uint8_t> badMatrix = m_Content.m_aSelectMatrix;
    badMatrix[12] = 200;
    ZAnimNetworkWriter unknown;
    unknown.SetRoot(unknown.AddNode(0x7777, "Strange", ZAnimNetworkWriter::kRootNode, nullptr, 0));
    const ZRuntimeResourceID rig = m_Content.m_Rig;
    const SCase cases[] = {
        {"a clip cut short", m_Content.m_Walk, [&] { Replace(m_Content.m_Walk, "MJBA", shortClip, {{rig, kInstall}}); }},
        {"a clip's channel count past its bytes", m_Content.m_Walk, [&] { Replace(m_Content.m_Walk, "MJBA", badCount, {{rig, kInstall}}); }},
        {"a clip without its rig", m_Content.m_Walk, [&] { Replace(m_Content.m_Walk, "MJBA", m_Content.m_aWalk, {}); }},
        {"a clip whose metadata failed", m_Content.m_Walk, [&] {
             Replace(m_Content.m_Metadata, "ATMD", {1, 2, 3});
             Replace(m_Content.m_Walk, "MJBA", m_Content.m_aWalk, {{rig, kInstall}, {m_Content.m_Metadata, kInstall}}); }},
        {"a network with a node type nobody registered", m_Content.m_Network,
         [&] { Replace(m_Content.m_Network, "MRTN", unknown.Build(), {{rig, kInstall}}); }},
        {"a network whose rig failed", m_Content.m_Network, [&] { Replace(m_Content.m_Rig, "MRTR", {9, 9, 9, 9}); }},
        {"a bone mask that does not read", m_Content.m_BoneMask, [&] { Replace(m_Content.m_BoneMask, "BMSK", {'B', 'I', 'N', '1'}); }},
        {"a select matrix shorter than its count", m_Content.m_SelectMatrix,
         [&] { Replace(m_Content.m_SelectMatrix, "SLMX", badMatrix); }},
        {"a variation that does not read", m_Content.m_Variation, [&] { Replace(m_Content.m_Variation, "ASVA", {0, 1}); }},
        {"a variation whose bone mask is a clip", m_Content.m_Variation, [&] {
             Replace(m_Content.m_Variation, "ASVA", WriteAnimSetVariation({{"Walk", 0, 1}}),
                     {{m_Content.m_Walk, kInstall}, {m_Content.m_Run, kInstall}}); }},
    };
    for (const SCase& c : cases) {
        AnimationResourceFixture* self = this;
        (void)self;
        c.m_fnBreak();
        ZResourcePtr pointer = Load(c.m_ID);
        EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_FAILED) << c.m_pWhat;
        EXPECT_EQ(pointer.GetRawPointer(), nullptr) << c.m_pWhat;
        pointer.Release();
        m_Resources.UpdateUntilIdle();
        m_Content.AddTo(m_Resources.Source()); // the next case starts from whole content
    }
}

TEST_F(AnimationInstallersTest, DependencyListsSplitIntoClipsMasksAndMatrices) {
    // [mask, rig]: no clips, one mask; nodes receive no lists without clips.
    ZAnimNetworkWriter w;
    w.SetRoot(w.AddClip("Clip", ZAnimNetworkWriter::kRootNode, 0));
    Replace(m_Content.m_Network, "MRTN", w.Build(), {{m_Content.m_BoneMask, kInstall}, {m_Content.m_Rig, kInstall}});
    ZResourcePtr keep;
    auto* network = LoadObject<SNetworkResource>(m_Content.m_Network, keep);
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->m_aClipSources.Size(), 0u);
    EXPECT_EQ(network->m_aBoneMasks.Size(), 1u);
    EXPECT_EQ(network->m_pNetworkDef->m_pClipSources, 0u);
    const auto* clip = network->m_pNetworkDef->GetNodeDef(2);
    EXPECT_EQ(clip->GetType()->GetAnimSource(clip), nullptr);
}

} // namespace
