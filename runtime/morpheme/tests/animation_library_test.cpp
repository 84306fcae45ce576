// Animation clip entities and their records, the animation library and its composite, and the
// library's command lists with their evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/anim/AnimRigDef.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/morpheme/SLocomotionController.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "runtime/morpheme/tests/AnimationLibraryFixture.h"
#include "tools/animation/AnimClipWriter.h"

namespace {

constexpr float kPi = 3.14159265f;

class AnimationLibraryTest : public AnimationLibraryFixture {
protected:
    // A clip of the sample skeleton with the root motion given (engine units), installed.
    ZAnimationClipEntity* MakeMovingClip(uint64_t number, float duration, std::function<SQV(float)> trajectory, bool mirrored = false) {
        SSkeletonClip clip;
        clip.m_fDuration = duration;
        clip.m_fnTrajectory = std::move(trajectory);
        const ZRuntimeResourceID id = ZRuntimeResourceID::FromUInt64(0x00B1000000000000ull + number);
        Replace(id, "MJBA", WriteSkeletonClip(m_Content.Skeleton(), clip, 0, -1),
                {{m_Content.m_Rig, MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY)}});
        m_aClipPtrs.push_back(Load(id));
        m_aClips.push_back(m_ClipClass.Make());
        ZAnimationClipEntity* entity = m_aClips.back().get();
        entity->m_bMirrored = mirrored;
        entity->m_animationResourceID = m_aClipPtrs.back();
        entity->OnAnimationResourceChanged();
        return entity;
    }

    // The output of one character whose commands are written by fn: local transforms of the
    // sample rig's bones.
    std::vector<SQV> Evaluate(const std::function<void(ZAnimationLibrary&)>& fn) {
        ZAnimationLibrary& library = *m_pLibrary;
        EXPECT_TRUE(library.IsReady());
        library.ResetCommands();
        library.GetActorRanges().PushBack(ZAnimationLibrary::SActorRange{uint16_t(library.GetUsedCommandBytes()), 0});
        fn(library);
        library.GetActorRanges().Back().m_nEnd = uint16_t(library.GetUsedCommandBytes());
        BuildNetworkBoneMap(m_Rig, library.GetRig(), m_aChannels);
        std::vector<SQV> transforms(m_aBind);
        const SLibraryCharacterRecord record{m_aChannels.Data(), m_Rig.m_aParents.Data(), m_aBind.data(), m_Rig.m_aInverseBindTransforms,
                                             uint32_t(m_aBind.size())};
        SQV* slots[2] = {transforms.data(), nullptr};
        SLibraryOutputs outputs;
        outputs.m_ppTransforms = slots;
        outputs.m_nTransformCount = 1;
        library.ExecuteCommands(&record, 1, outputs, 0, library.GetActorRanges().Size());
        return transforms;
    }
    uint16_t AddOutput(ZAnimationLibrary& library, uint16_t source, uint16_t slot = 0) {
        const uint16_t command[4] = {0x43, slot, source, 0};
        return library.AppendCommand(command);
    }
    float ThighAngle(const std::vector<SQV>& pose) const {
        const float4 q = pose[uint32_t(Bone("l_thigh"))].Rotation;
        return 2.0f * std::atan2(q.x, q.w);
    }

    TArray<int32_t> m_aChannels;
};

} // namespace

// ---- clip entities ------------------------------------------------------------------------------

TEST_F(AnimationLibraryTest, TheAverageSpeedIsPositiveForwardAlongMinusY) {
    const ZAnimationClipEntity* forward =
        MakeMovingClip(1, 2.0f, [](float t) { return SQV{float4(0, 0, 0, 1), float4(0.0f, -1.5f * t, 0.0f, 0.0f)}; });
    EXPECT_NEAR(forward->m_fAverageSpeed, 1.5f, 1e-3f);
    EXPECT_NEAR(forward->m_fMaximumSpeed, 150.0f, 0.5f); // trajectory units (centimetres) a second
    EXPECT_FLOAT_EQ(forward->m_fDuration, 2.0f);
    const ZAnimationClipEntity* backward =
        MakeMovingClip(2, 2.0f, [](float t) { return SQV{float4(0, 0, 0, 1), float4(0.0f, 1.5f * t, 0.0f, 0.0f)}; });
    EXPECT_NEAR(backward->m_fAverageSpeed, -1.5f, 1e-3f);
    EXPECT_NEAR(m_pStride->m_fAverageSpeed, ZAnimationSampleContent::kStrideSpeed, 1e-3f);
}

TEST_F(AnimationLibraryTest, AMirroredTurnHasTheOppositeSign) {
    // A quarter turn to the left (about +z) over 1 s.
    auto turning = [](float t) { return SQV{float4(0.0f, 0.0f, std::sin(kPi / 8.0f * t), std::cos(kPi / 8.0f * t)), float4::Zero()}; };
    const ZAnimationClipEntity* plain = MakeMovingClip(3, 1.0f, turning);
    const ZAnimationClipEntity* mirrored = MakeMovingClip(4, 1.0f, turning, true);
    EXPECT_NEAR(std::fabs(plain->m_fAverageTurnRate), kPi / 4.0f, 1e-2f);
    EXPECT_NEAR(mirrored->m_fAverageTurnRate, -plain->m_fAverageTurnRate, 1e-3f);
    EXPECT_GT(plain->m_fMaximumTurnRate, 0.7f);
}

TEST_F(AnimationLibraryTest, ATransitionListsItsClipsAndThoseOfItsGaits) {
    ZAnimationClipEntity* run = MakeClip(m_Content.m_Run, "Run", 1, 3);
    ZAnimationClipEntity* walk = MakeClip(m_Content.m_Walk, "Walk", 1, 2);
    ZTransitionClipEntity* transition = MakeTransition(m_Content.m_Walk, "StandToStride");
    transition->m_sourceClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStand)));
    transition->m_targetClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStride)));
    m_pLibrary->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*run)));
    m_pLibrary->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*walk)));
    m_pLibrary->m_transitionClips.PushBack(TEntityRef<ZTransitionClipEntity>(RefOf(*transition)));
    ASSERT_TRUE(m_pLibrary->IsReady());
    const SLibraryTransitionRecord& record = Block().m_pTransitions[0];
    ASSERT_EQ(record.m_nSourceCount, 1);
    ASSERT_EQ(record.m_nTargetCount, 1);
    EXPECT_EQ(record.m_pIndices[0], 0);
    EXPECT_EQ(record.m_pIndices[1], 1);
    EXPECT_EQ(record.m_Clip.m_nLibraryIndex, 4);
    EXPECT_EQ(transition->m_nLibraryIndex, 4);
    // With target gaits: the library's clips of gait 1 at speeds 2 and 3 join the targets.
    m_pLibrary->ReleaseBuilt();
    transition->m_TargetGaits.PushBack(SGaitTransitionEntry{EGait(1), ESpeed(3)});
    transition->m_TargetGaits.PushBack(SGaitTransitionEntry{EGait(1), ESpeed(2)});
    ASSERT_TRUE(m_pLibrary->IsReady());
    const SLibraryTransitionRecord& wider = Block().m_pTransitions[0];
    ASSERT_EQ(wider.m_nTargetCount, 3);
    EXPECT_EQ(wider.m_pIndices[1], 1);
    EXPECT_EQ(wider.m_pIndices[2], 2); // run, in table order
    EXPECT_EQ(wider.m_pIndices[3], 3); // walk
    EXPECT_TRUE(wider.HasTarget(3));
    EXPECT_FALSE(wider.HasSource(3));
}

TEST_F(AnimationLibraryTest, TheClipRecordsCarryTheClipsAndTheirSyncTracks) {
    m_pStand->m_bStartFromBeginning = true;
    m_pStride->m_bMirrored = true;
    m_pStride->m_bCanBeUsedAsIntermediateAnimation = true;
    ASSERT_TRUE(m_pLibrary->IsReady());
    const SLibraryBlock& block = Block();
    EXPECT_EQ(block.m_nClipCount, 2u);
    EXPECT_EQ(block.m_nAnimationClipCount, 2u);
    EXPECT_EQ(block.m_nDefaultClip, 0);
    EXPECT_EQ(block.m_nTotalSize % 4, 0u);
    const SLibraryClipRecord& stand = block.m_pClips[0];
    EXPECT_STREQ(stand.m_pName, "Stand");
    EXPECT_EQ(stand.m_nSyncEventCount, 2);
    EXPECT_EQ(stand.m_nFirstSyncUserData, 100);
    EXPECT_EQ(stand.m_nFlags, CLIP_ENABLED | CLIP_START_FROM_BEGINNING | CLIP_HAS_LEFT_FOOT | CLIP_HAS_RIGHT_FOOT);
    EXPECT_EQ(block.m_pClips[1].m_nFlags & (CLIP_MIRRORED | CLIP_INTERMEDIATE), CLIP_MIRRORED | CLIP_INTERMEDIATE);
    EXPECT_EQ(block.m_pClips[1].m_nSpeed, 2);
    // The sync track, starting on the right foot of a mirrored clip: the left foot's event.
    platform::AnimSyncEventTrack track;
    BuildSyncTrack(block.m_pClips[1], track, 0, 200);
    ASSERT_EQ(track.m_nEventCount, 2u);
    EXPECT_EQ(track.GetEvent(0).m_nUserData, 100u);
    BuildSyncTrack(block.m_pClips[0], track, 0, 200);
    EXPECT_EQ(track.GetEvent(0).m_nUserData, 200u);
    EXPECT_FLOAT_EQ(track.GetEvent(0).m_fDuration, 0.5f);
    // The mirrored stride's trajectory: x negated (it has none), y as it is.
    platform::AnimVec4 rotation, translation;
    SampleClipTrajectory(block.m_pClips[1], 0.5f, rotation, translation);
    EXPECT_NEAR(translation.y, -0.5f * ZAnimationSampleContent::kStrideSpeed * 100.0f, 1e-2f);
    EXPECT_EQ(m_pLibrary->GetClipIndex(m_pStride), 1);
    EXPECT_EQ(m_pLibrary->GetClipIndex(nullptr), 0xFFFF);
}

// ---- the library ------------------------------------------------------------------------------

TEST_F(AnimationLibraryTest, ALibraryOfNoClipsAndAReleaseOfAnUnbuiltOne) {
    auto empty = m_LibraryClass.Make();
    empty->ReleaseBuilt(); // never built: nothing
    empty->m_rigResourceID = m_RigPtr;
    EXPECT_EQ(empty->GetCompiledBlock(), nullptr);
    ASSERT_TRUE(empty->IsReady());
    ASSERT_NE(empty->GetCompiledBlock(), nullptr);
    EXPECT_EQ(empty->GetCompiledBlock()->m_nClipCount, 0u);
    EXPECT_EQ(empty->GetCompiledBlock()->m_nDefaultClip, 0xFFFF);
    EXPECT_EQ(empty->GetCompiledBlock()->m_nTotalSize, 72u);
    // Pages smaller than a buffer still hold one buffer.
    EXPECT_EQ(empty->GetPool().GetBuffersPerPage(), 1u);
    empty->ReleaseBuilt();
    EXPECT_FALSE(empty->IsBuilt());
    // Not ready while a clip is not installed.
    auto clip = m_ClipClass.Make();
    empty->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*clip)));
    EXPECT_FALSE(empty->IsReady());
}

TEST_F(AnimationLibraryTest, ACompositeListsSharedClipsOnceInTheOrderMet) {
    auto second = m_LibraryClass.Make();
    ZAnimationClipEntity* walk = MakeClip(m_Content.m_Walk, "Walk", 1, 2);
    second->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*walk)));
    second->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStride)));
    second->m_defaultClip = RefOf(*walk);
    TTestEntityClass<ZAnimationLibraryComposite> composites;
    auto composite = composites.Make();
    composite->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStride)));
    composite->m_libraries.PushBack(TEntityRef<ZAnimationLibrary>(RefOf(*m_pLibrary)));
    composite->m_libraries.PushBack(TEntityRef<ZAnimationLibrary>(RefOf(*second)));
    static_cast<IEntity*>(composite.get())->Init();
    ASSERT_EQ(composite->m_animationClips.Size(), 3u);
    EXPECT_EQ(composite->m_animationClips[0].GetRawPointer(), m_pStride);
    EXPECT_EQ(composite->m_animationClips[1].GetRawPointer(), m_pStand);
    EXPECT_EQ(composite->m_animationClips[2].GetRawPointer(), walk);
    EXPECT_EQ(composite->m_defaultClip.GetRawPointer(), m_pStand); // the first library's
}

TEST_F(AnimationLibraryTest, TheTwoStepMapKnowsOnlyChangesOfGait) {
    // Stand (gait 0) -> stride (gait 0, intermediate) -> walk (gait 1) through two transitions.
    ZAnimationClipEntity* walk = MakeClip(m_Content.m_Walk, "Walk", 1, 2);
    m_pLibrary->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*walk)));
    m_pStride->m_bCanBeUsedAsIntermediateAnimation = true;
    ZTransitionClipEntity* first = MakeTransition(m_Content.m_Walk, "StandToStride");
    first->m_sourceClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStand)));
    first->m_targetClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStride)));
    ZTransitionClipEntity* second = MakeTransition(m_Content.m_Walk, "StrideToAny");
    second->m_sourceClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStride)));
    second->m_targetClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*walk)));
    second->m_targetClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*m_pStand)));
    m_pLibrary->m_transitionClips.PushBack(TEntityRef<ZTransitionClipEntity>(RefOf(*first)));
    m_pLibrary->m_transitionClips.PushBack(TEntityRef<ZTransitionClipEntity>(RefOf(*second)));
    ASSERT_TRUE(m_pLibrary->IsReady());
    const TwoStepTransitionMap& map = *Block().m_pTwoStepMap;
    const TArray<STwoStepTransition>* toWalk = map.FindValue((0u << 16) | 2u);
    ASSERT_NE(toWalk, nullptr);
    ASSERT_EQ(toWalk->Size(), 1u);
    EXPECT_EQ((*toWalk)[0].m_nTransition, 0);
    EXPECT_EQ((*toWalk)[0].m_nIntermediate, 1);
    EXPECT_EQ(map.FindValue((0u << 16) | 0u), nullptr); // stand to stand: the same gait
}

TEST_F(AnimationLibraryTest, RuntimeClipsJoinAndLeaveTheTable) {
    ASSERT_TRUE(m_pLibrary->IsReady());
    ZAnimationClipEntity* walk = MakeClip(m_Content.m_Walk, "Walk", 1, 2);
    m_pLibrary->AddRuntimeClip(7, walk);
    EXPECT_EQ(m_pLibrary->GetRuntimeClipIndex(walk), 2);
    EXPECT_EQ(Block().m_nClipCount, 3u);
    EXPECT_EQ(m_pLibrary->GetClipTable()[2].m_nFirstFrame, m_pLibrary->GetClipTable()[1].m_nFirstFrame + m_pLibrary->GetClipTable()[1].m_nFrameCount);
    m_pLibrary->UnregisterRuntimeClip(walk);
    EXPECT_EQ(m_pLibrary->GetRuntimeClipIndex(walk), 0xFFFF);
    EXPECT_EQ(m_pLibrary->GetClipTable().Size(), 2u);
    m_pLibrary->UnregisterRuntimeClip(walk); // no longer there: nothing
}

// ---- commands -----------------------------------------------------------------------------------

TEST(LibraryHalfFloats, KeepTheSignTruncateTheMantissaAndFlushTinyValues) {
    const struct {
        float m_fValue;
        uint16_t m_nCode;
    } cases[] = {{0.0f, 0x0000}, {1.0f, 0x3C00}, {-2.0f, 0xC000}, {0.5f, 0x3800}, {1e-9f, 0x0001}, {-1e-9f, 0x8001}, {65504.0f, 0x7BFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(LibraryFloatToHalf(c.m_fValue), c.m_nCode) << c.m_fValue;
        if (c.m_nCode > 1 && c.m_nCode != 0x8001) {
            EXPECT_EQ(LibraryHalfToFloat(c.m_nCode), c.m_fValue);
        }
    }
    EXPECT_EQ(LibraryHalfToFloat(0x8000), 0.0f);
    EXPECT_NEAR(LibraryHalfToFloat(LibraryFloatToHalf(0.3f)), 0.3f, 2e-4f);
}

TEST_F(AnimationLibraryTest, ASampleAndAnOutputGiveTheClipsPoseOnlyOncePerSlot) {
    const std::vector<SQV> pose = Evaluate([&](ZAnimationLibrary& library) {
        const uint16_t sample = library.AddSample(1, 0.25f); // the stride a quarter in
        ASSERT_NE(sample, 0xFFFF);
        AddOutput(library, sample);
        AddOutput(library, library.AddSample(0, 0.0f)); // a second output for the slot: skipped
    });
    EXPECT_NEAR(ThighAngle(pose), ZAnimationSampleContent::WalkThighAngle(0.25f), 5e-3f);
}

TEST_F(AnimationLibraryTest, BlendsAndClipsRelativeToTheirFirstFrame) {
    const std::vector<SQV> blended = Evaluate([&](ZAnimationLibrary& library) {
        AddOutput(library, library.AddBlend(library.AddSample(1, 0.25f), library.AddSample(0, 0.0f), 0.5f, 0));
    });
    EXPECT_NEAR(ThighAngle(blended), 0.25f, 5e-3f);
    // Sampled relative to its first frame at phase 0 every channel is the identity, and the output
    // takes the bind pose under it.
    m_pStride->m_eAnimBlendMode = EAnimBlendMode(2);
    m_pLibrary->ReleaseBuilt();
    const std::vector<SQV> additive = Evaluate([&](ZAnimationLibrary& library) { AddOutput(library, library.AddSample(1, 0.0f)); });
    const float4 q = additive[uint32_t(Bone("l_thigh"))].Rotation;
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f);
}

TEST_F(AnimationLibraryTest, LookAtTurnsTheHeadByItsWeight) {
    const int32_t head = Bone("head");
    const std::vector<SQV> none = Evaluate([&](ZAnimationLibrary& library) {
        const float target[4] = {1.0f, 1.0f, 1.5f, 0.0f};
        AddOutput(library, library.AddLookAt(library.AddSample(0, 0.0f), target));
    });
    const std::vector<SQV> plain = Evaluate([&](ZAnimationLibrary& library) { AddOutput(library, library.AddSample(0, 0.0f)); });
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(none[uint32_t(head)].Rotation[i], plain[uint32_t(head)].Rotation[i], 1e-4f);
    const std::vector<SQV> turned = Evaluate([&](ZAnimationLibrary& library) {
        const float target[4] = {3.0f, 0.0f, 2.0f, 1.0f};
        AddOutput(library, library.AddLookAt(library.AddSample(0, 0.0f), target));
    });
    float difference = 0.0f;
    for (int i = 0; i < 4; ++i) difference += std::fabs(turned[uint32_t(head)].Rotation[i] - plain[uint32_t(head)].Rotation[i]);
    EXPECT_GT(difference, 0.1f);
}

TEST_F(AnimationLibraryTest, TheBufferGrowsInStepsAndCommandsNeverPassOffset65535) {
    ASSERT_TRUE(m_pLibrary->IsReady());
    ZAnimationLibrary& library = *m_pLibrary;
    library.ResetCommands();
    EXPECT_EQ(library.GetCommandCapacity(), 512u);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(library.AddSample(1, 0.5f), uint16_t(8 * i));
    EXPECT_EQ(library.GetCommandCapacity(), 1024u); // (512 rounded to 128) + 512
    uint16_t first;
    std::memcpy(&first, library.GetCommandBytes(), 2);
    EXPECT_EQ(first, 0x41); // kept
    // Characters of a Sample and an Output each until the bytes run out: every offset stays below
    // 65535, and what does not fit is refused instead of wrapping.
    library.ResetCommands();
    uint32_t characters = 0;
    for (;;) {
        const uint32_t before = library.GetUsedCommandBytes();
        const uint16_t sample = library.AddSample(1, 0.25f);
        const uint16_t output = sample == 0xFFFF ? uint16_t(0xFFFF) : AddOutput(library, sample, uint16_t(characters));
        if (output == 0xFFFF) {
            EXPECT_GE(before + 16, 65535u);
            library.TruncateCommands(before, library.GetCommandCount());
            break;
        }
        ASSERT_LT(output, 0xFFFF);
        library.GetActorRanges().PushBack(ZAnimationLibrary::SActorRange{uint16_t(before), uint16_t(library.GetUsedCommandBytes())});
        ++characters;
    }
    EXPECT_EQ(characters, 65535u / 16);
    EXPECT_LT(library.GetUsedCommandBytes(), 65535u);
    // A locomotion character no longer fits either: nothing of it stays.
    SLocomotionController character;
    float4 r, t;
    character.AdvanceLocomotion(r, t, Block(), SMatrix::Identity(), 0.1f);
    const uint32_t used = library.GetUsedCommandBytes();
    EXPECT_EQ(character.EmitCommands(library, 0, 0, 0), 0xFFFF);
    EXPECT_EQ(library.GetUsedCommandBytes(), used);
    EXPECT_EQ(library.GetActorRanges().Size(), characters);
    // The last character that fitted still gets its pose.
    BuildNetworkBoneMap(m_Rig, library.GetRig(), m_aChannels);
    std::vector<SQV> transforms(m_aBind);
    const SLibraryCharacterRecord record{m_aChannels.Data(), m_Rig.m_aParents.Data(), m_aBind.data(), m_Rig.m_aInverseBindTransforms,
                                         uint32_t(m_aBind.size())};
    std::vector<SQV*> slots(characters, nullptr);
    slots[characters - 1] = transforms.data();
    SLibraryOutputs outputs;
    outputs.m_ppTransforms = slots.data();
    outputs.m_nTransformCount = characters;
    library.ExecuteCommands(&record, 1, outputs, characters - 1, characters);
    EXPECT_NEAR(ThighAngle(transforms), ZAnimationSampleContent::WalkThighAngle(0.25f), 5e-3f);
}

TEST_F(AnimationLibraryTest, CharactersEvaluatedOnJobThreadsGetThePosesOneThreadGivesThem) {
    // 64 characters: on the stand, on the stride, or cross-fading between them, at spread phases.
    constexpr uint32_t kCount = 64;
    ASSERT_TRUE(m_pLibrary->IsReady());
    const SLibraryBlock& block = Block();
    ZAnimationLibrary& library = *m_pLibrary;
    std::vector<std::unique_ptr<SLocomotionController>> characters;
    library.ResetCommands();
    for (uint32_t k = 0; k < kCount; ++k) {
        characters.push_back(std::make_unique<SLocomotionController>());
        SSyncClipPlayer& player = characters.back()->m_Player;
        ASSERT_TRUE(player.EnsureStarted(block));
        player.SwitchClip(block, 1, true);
        player.m_fWeight = player.m_fTarget = k % 3 == 0 ? 0.5f : (k % 3 == 1 ? 1.0f : 0.0f);
        bool allowed = false;
        player.AdvanceSync(float(k) * 0.03f, allowed);
        ASSERT_NE(characters.back()->EmitCommands(library, uint16_t(k), 0, 0), 0xFFFF);
    }
    ASSERT_EQ(library.GetActorRanges().Size(), kCount);
    BuildNetworkBoneMap(m_Rig, library.GetRig(), m_aChannels);
    const uint32_t bones = uint32_t(m_aBind.size());
    const SLibraryCharacterRecord record{m_aChannels.Data(), m_Rig.m_aParents.Data(), m_aBind.data(), m_Rig.m_aInverseBindTransforms, bones};
    const std::vector<SLibraryCharacterRecord> records(kCount, record);
    auto evaluate = [&](std::vector<SQV>& transforms, std::vector<SQV*>& slots, SLibraryOutputs& outputs) {
        transforms.assign(size_t(kCount) * bones, SQV{});
        slots.resize(kCount);
        for (uint32_t k = 0; k < kCount; ++k) slots[k] = &transforms[size_t(k) * bones];
        outputs.m_ppTransforms = slots.data();
        outputs.m_nTransformCount = kCount;
    };
    std::vector<SQV> serial, parallel;
    std::vector<SQV*> serialSlots, parallelSlots;
    SLibraryOutputs serialOutputs, parallelOutputs;
    evaluate(serial, serialSlots, serialOutputs);
    library.ExecuteCommands(records.data(), kCount, serialOutputs, 0, kCount);
    // The same commands, four characters a job invocation, on four workers.
    evaluate(parallel, parallelSlots, parallelOutputs);
    ASSERT_EQ(JqInit(jqtest::AllQueuesConfig(4)), 4);
    const uint64_t job = JqAdd(
        [&](uint32_t begin, uint32_t end) { library.ExecuteCommands(records.data(), kCount, parallelOutputs, begin, end); }, 4,
        int32_t(kCount / 4), int32_t(kCount));
    JqWaitJob(job);
    JqShutdown();
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), sizeof(SQV) * serial.size()), 0);
    // The characters differ: a stand's thigh is not a stride's.
    EXPECT_NE(std::memcmp(serialSlots[1], serialSlots[2], sizeof(SQV) * bones), 0);
}
