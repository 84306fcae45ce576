// The clip players: anim resource entities and play lists, the camera-aligned bone animator, the
// anim player entity (pins, time, clip selection, cross-fades, the linked entity's animator chain,
// root motion, events, cut sequences, saving, a further animator on its pose) and its manager, and
// the runtime morpheme module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/main/levelflow/ZPersistentEntityManager.h"
#include "platform/face/FaceRuntime.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/facefx/RuntimeFaceFXTypes.h"
#include "runtime/facefx/ZActorInstanceEntity.h"
#include "runtime/facefx/FaceFXInstallers.h"
#include "runtime/morpheme/AnimationResourceInstallers.h"
#include "runtime/morpheme/BoneAnimatorChain.h"
#include "runtime/morpheme/ZCameraAlignedBoneAnimator.h"
#include "runtime/morpheme/ZMorphemeMediator.h"
#include "runtime/morpheme/tests/AnimPlayerFixture.h"
#include "runtime/sequence/ZSequenceEntity.h"
#include "system/morpheme/ZNamedPose.h"
#include "tools/animation/AnimationSampleContent.h"

namespace {

// ---- test entity classes: an event consumer collection and an animator that sets bounds -----------

class ZEventProbe final : public ZEntityImpl, public IEventConsumerCollection {
public:
    explicit ZEventProbe(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEventProbe>(), this); }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    void GetConsumers(TArray<TEntityRef<IMorphemeEventConsumer>>&) override {}
    void DispatchEvents(const platform::AnimEventBuffer& events, ZEntityRef& owner) override {
        for (uint32_t i = 0; i < events.m_nCount; ++i) {
            m_aNames.push_back(events.m_pEvents[i].m_pName);
            m_aUserData.push_back(events.m_pEvents[i].m_nUserData);
        }
        m_Owner = owner;
    }
    std::vector<std::string> m_aNames;
    std::vector<uint64_t> m_aUserData;
    ZEntityRef m_Owner;
};

class ZBoundsAnimator final : public ZEntityImpl, public IBoneAnimator {
public:
    explicit ZBoundsAnimator(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZBoundsAnimator>(), this); }
    void ComputeBonePose(ZAnimationRig* rig, ZAnimationBonePose* pose, const SMatrix&, const SMatrix*) override {
        pose->Reserve(rig->GetBoneCount());
        pose->m_nBoneCount = rig->GetBoneCount();
        pose->BoundsMin() = float4(-1.0f, -2.0f, 0.0f, 0.0f);
        pose->BoundsMax() = float4(1.0f, 3.0f, 2.0f, 0.0f);
        pose->m_bBoundsValid = 0;
    }
    void ApplyPoseWeights(ZAnimationRig*, ZAnimationBonePose*, const SMatrix&, const SMatrix*) override {}
    bool GetTrajectoryDelta(float4&, float4&, const ZAnimationRig*, const ZAnimationBonePose*) override { return false; }
    void SetAnimatorContext(const SBoneAnimatorContext& context) override { m_Context = context; }
    SBoneAnimatorContext m_Context;
};

constinit STypeNameBuffer s_EventProbeName("ZAnimPlayerTestEvents");
constinit STypeNameBuffer s_BoundsName("ZAnimPlayerTestBounds");
ZClassTypeInfo s_EventProbeType, s_BoundsType;

bool RegisterProbeTypes() {
    static const bool s_bDone = [] {
        static const STypeConstructor s_aEventConstructors[] = {MakeEntityConstructor<ZEventProbe>()};
        const int64_t collection = BaseOffset<ZEventProbe, IEventConsumerCollection>();
        static const STypeBase s_aEventBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IEventConsumerCollection>(), collection}};
        static const STypeBase s_aEventInterfaces[] = {
            {TypeOf<ZEventProbe>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IEventConsumerCollection>(), collection}};
        DescribeEntityClass<ZEventProbe>(s_EventProbeType, s_EventProbeName,
                                         {nullptr, 0, s_aEventConstructors, 1, s_aEventBases, 2, s_aEventInterfaces, 3, nullptr, 0});
        static const STypeConstructor s_aBoundsConstructors[] = {MakeEntityConstructor<ZBoundsAnimator>()};
        const int64_t animator = BaseOffset<ZBoundsAnimator, IBoneAnimator>();
        static const STypeBase s_aBoundsBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
        static const STypeBase s_aBoundsInterfaces[] = {
            {TypeOf<ZBoundsAnimator>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<IBoneAnimator>(), animator}};
        DescribeEntityClass<ZBoundsAnimator>(s_BoundsType, s_BoundsName,
                                             {nullptr, 0, s_aBoundsConstructors, 1, s_aBoundsBases, 2, s_aBoundsInterfaces, 3, nullptr, 0});
        return true;
    }();
    RegisterTypesOnce({&s_EventProbeType, &s_BoundsType});
    return s_bDone;
}

class AnimPlayerTest : public AnimPlayerFixture {
protected:
    bool m_bProbes = RegisterProbeTypes();
    TTestEntityClass<ZEventProbe> m_EventClass;
    TTestEntityClass<ZBoundsAnimator> m_BoundsClass;
    TTestEntityClass<ZCameraAlignedBoneAnimator> m_CameraClass;
};

const TEntityRef<IBoneAnimator>& AnimatorOf(ZLinkedEntity& linked) { return linked.m_BoneAnimator; }

} // namespace

// ---- reflected types ----------------------------------------------------------------------------

TEST_F(AnimPlayerTest, ThePinsAndPropertiesHaveTheirIds) {
    const struct {
        const char* m_pName;
        uint32_t m_nId;
    } pins[] = {{"Play", 0xFEBB7184u}, {"Stop", 0x1964B988u}, {"SelectAnim", 0x9D7868E2u}, {"SetTime", 0x35D81CD5u}, {"NextAnimation", 0xAA074404u}};
    for (const auto& pin : pins) {
        EXPECT_EQ(Crc32Of(pin.m_pName), pin.m_nId) << pin.m_pName;
        EXPECT_NE(m_PlayerClass.GetType()->FindInputPin(pin.m_nId), nullptr) << pin.m_pName;
    }
    EXPECT_EQ(Crc32Of("ToggleShuffle"), 0x95261752u);
    EXPECT_EQ(Crc32Of("m_bShuffle"), 0x99997144u);
    EXPECT_NE(m_ListClass.GetType()->FindInputPin(0x95261752u), nullptr);
    EXPECT_NE(m_ListClass.GetType()->FindProperty(0x99997144u), nullptr);
    for (const char* name : {"m_bLoop", "m_bPlaying", "m_fAnimTime", "m_bTrajectoryEnabled", "m_bTriggerEvents", "m_AnimPlayListEntity",
                             "m_ActorInstance", "m_pEventConsumerCollection", "m_LinkedEntity", "m_bAnimationScalingEnabled",
                             "m_bPlayInRealTimeAndDuringPause", "m_bDisableSavegame"}) {
        EXPECT_NE(m_PlayerClass.GetType()->FindProperty(Crc32Of(name)), nullptr) << name;
    }
    for (TypeID type : {TypeOf<IAnimPlayerEntity>(), TypeOf<IBoneAnimator>(), TypeOf<IMorphemeCutSequenceAnimatable>(),
                        TypeOf<ISavableEntity>()}) {
        EXPECT_NE(m_PlayerClass.GetType()->FindInterface(type), nullptr);
    }
    EXPECT_NE(GetTypeRegistry()->FindType("SAnimPlayerSaveData"), nullptr);
    EXPECT_EQ(static_cast<IEntity*>(m_PlayerClass.Make().get())->GetActivationPriority(), 11);
}

// ---- play lists and the camera-aligned animator ----------------------------------------------------

TEST_F(AnimPlayerTest, APlayListHasNoCurrentClipPastItsEndOrForAClipNotInstalled) {
    m_List->m_nCurrentIndex = 1;
    EXPECT_EQ(m_List->GetCurrentAnimation(), static_cast<ZAnimResourceEntity*>(m_aClips[1].get())->GetAnimation());
    EXPECT_NE(m_List->GetCurrentAnimation(), nullptr);
    m_List->m_nCurrentIndex = 3; // the entry count
    EXPECT_EQ(m_List->GetCurrentAnimation(), nullptr);
    m_List->m_nCurrentIndex = -1;
    EXPECT_EQ(m_List->GetCurrentAnimation(), nullptr);
    auto unloaded = m_ResourceClass.Make();
    m_List->m_AnimList.PushBack(TEntityRef<IAnimResourceEntity>(RefOf(*unloaded)));
    m_List->m_nCurrentIndex = 3;
    EXPECT_EQ(m_List->GetCurrentAnimation(), nullptr);
    // ToggleShuffle twice leaves the flag as it was.
    EXPECT_TRUE(RefOf(*m_List).SignalInputPin(ZAnimPlayListEntity::kToggleShufflePin, nullptr));
    EXPECT_TRUE(m_List->m_bShuffle);
    EXPECT_TRUE(RefOf(*m_List).SignalInputPin(ZAnimPlayListEntity::kToggleShufflePin, nullptr));
    EXPECT_FALSE(m_List->m_bShuffle);
}

TEST_F(AnimPlayerTest, TheCameraAlignedAnimatorMakesTheBoundsACube) {
    auto inner = m_BoundsClass.Make();
    auto aligned = m_CameraClass.Make();
    aligned->m_BoneAnimator = RefOf(*inner);
    SBoneAnimatorContext context;
    context.m_pRig = LinkedRig();
    aligned->SetAnimatorContext(context);
    EXPECT_EQ(inner->m_Context.m_pRig, LinkedRig()); // forwarded
    ZAnimationBonePose pose;
    aligned->ComputeBonePose(LinkedRig(), &pose, SMatrix::Identity());
    EXPECT_EQ(pose.BoundsMin().x, -2.0f);
    EXPECT_EQ(pose.BoundsMin().y, -2.0f);
    EXPECT_EQ(pose.BoundsMin().z, -2.0f);
    EXPECT_EQ(pose.BoundsMax().x, 3.0f);
    EXPECT_EQ(pose.BoundsMax().y, 3.0f);
    EXPECT_EQ(pose.BoundsMax().z, 3.0f);
    EXPECT_EQ(pose.m_bBoundsValid, 1);
    // Its frame update tells the consumer that the pose changed.
    struct SCount {
        int m_nCalls = 0;
        void On() { ++m_nCalls; }
    } count;
    context.m_OnPoseChanged = ZDelegate<void()>(&count, &SCount::On);
    aligned->SetAnimatorContext(context);
    aligned->FrameUpdate(SGameUpdateEvent{});
    EXPECT_EQ(count.m_nCalls, 1);
    float4 min, max;
    EXPECT_FALSE(aligned->GetTrajectoryDelta(min, max, nullptr, nullptr));
}

// ---- the anim player ----------------------------------------------------------------------------

TEST_F(AnimPlayerTest, APlayerLinksItselfIntoTheChainPlaysItsClipAndMovesTheEntity) {
    ZAnimPlayerEntity& player = MakePlayer();
    EXPECT_EQ(AnimatorOf(*m_Linked).GetEntityRef(), RefOf(player));
    ASSERT_TRUE(player.PlayAnimation("walk"_zs, 0.0f, false));
    player.SetPlaying(true);
    Frame(0.25f);
    // The walk swings the left thigh by 0.5 sin(2 pi t): 0.5 at a quarter second.
    // (The clip's keys are 1/30 s apart: between them the swing is interpolated.)
    EXPECT_NEAR(ThighAngle(), ZAnimationSampleContent::WalkThighAngle(0.25f), 5e-3f);
    EXPECT_NEAR(m_Linked->GetWorldPosition().y, ZAnimationSampleContent::kWalkSpeed * 0.25f, 1e-3f);
    EXPECT_TRUE(player.IsPosePulled());
    // Stopped, it leaves the chain.
    static_cast<IEntity*>(&player)->Stop();
    EXPECT_FALSE(AnimatorOf(*m_Linked).GetEntityRef());
    static_cast<IEntity*>(&player)->Start();
}

TEST_F(AnimPlayerTest, APlayerIsAppendedToTheChainsLastAnimatorAndTakenOutAgain) {
    auto aligned = m_CameraClass.Make();
    ASSERT_TRUE(SetBoneAnimatorProperty(RefOf(*m_Linked), RefOf(*aligned)));
    ZAnimPlayerEntity& player = MakePlayer();
    EXPECT_EQ(AnimatorOf(*m_Linked).GetEntityRef(), RefOf(*aligned));
    EXPECT_EQ(aligned->m_BoneAnimator.GetEntityRef(), RefOf(player));
    // The context reached the player through the chain.
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, false));
    player.SetPlaying(true);
    Frame(0.25f);
    EXPECT_NEAR(ThighAngle(), 0.5f, 5e-3f);
    static_cast<IEntity*>(&player)->Stop();
    EXPECT_FALSE(aligned->m_BoneAnimator.GetEntityRef());
    EXPECT_EQ(AnimatorOf(*m_Linked).GetEntityRef(), RefOf(*aligned));
    SetBoneAnimatorProperty(RefOf(*m_Linked), ZEntityRef()); // before the animator goes
}

TEST_F(AnimPlayerTest, TheClipTimeWrapsWhenLoopingAndClampsOtherwise) {
    ZAnimPlayerEntity& player = MakePlayer();
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, false)); // one second long
    player.SetPlaying(true);
    Frame(0.75f);
    Frame(0.5f);
    EXPECT_NEAR(player.GetNormalizedTime(), 0.25f, 1e-5f); // wrapped with the remainder
    EXPECT_NEAR(player.GetPhaseDelta(), 0.5f, 1e-5f);       // the raw advance
    EXPECT_NEAR(player.m_fAnimTime, 0.25f, 1e-5f);
    // Play once: the phase stops at the end and the delta is what was left.
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, true));
    Frame(0.75f);
    Frame(0.5f);
    EXPECT_EQ(player.GetNormalizedTime(), 1.0f);
    EXPECT_NEAR(player.GetPhaseDelta(), 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(player.m_fAnimTime, 1.0f);
    // A time set beyond the end: the phase and the previous phase are brought back by whole cycles
    // together; a looping player then wraps into the clip, another one stops at the end. The
    // property holds the time used.
    ASSERT_TRUE(player.PlayAnimation("Run"_zs, 0.0f, false)); // 0.6 s
    player.SetAnimTime(1.5f);
    EXPECT_NEAR(player.GetNormalizedTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(player.m_fAnimTime, 0.3f, 1e-5f);
    player.m_bLoop = false;
    player.SetAnimTime(0.0f);
    player.SetAnimTime(1.5f);
    EXPECT_EQ(player.GetNormalizedTime(), 1.0f);
    EXPECT_NEAR(player.m_fAnimTime, 0.6f, 1e-5f);
    const float time = 0.12f;
    const ZVariantRef argument(time);
    EXPECT_TRUE(RefOf(player).SignalInputPin(ZAnimPlayerEntity::kSetTimePin, &argument));
    EXPECT_NEAR(player.m_fAnimTime, 0.12f, 1e-5f);
    // A huge jump ends (whole cycles are taken off at once).
    player.SetAnimTime(1e30f);
    EXPECT_GE(player.GetNormalizedTime(), 0.0f);
    EXPECT_LE(player.GetNormalizedTime(), 1.0f);
}

TEST_F(AnimPlayerTest, ClipsAreChosenByNameOrIndexAndCrossFaded) {
    ZAnimPlayerEntity& player = MakePlayer();
    EXPECT_EQ(player.GetAnimationIndex("RUN"_zs), 2);
    EXPECT_TRUE(player.HasAnimation("idle"_zs));
    EXPECT_FALSE(player.PlayAnimation("Jump"_zs, 0.0f, false));
    EXPECT_FALSE(player.PlayAnimationAtIndex(3, 0.0f));
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, false));
    EXPECT_FLOAT_EQ(player.GetAnimationDuration(), ZAnimationSampleContent::kWalkDuration);
    player.SetPlaying(true);
    Frame(0.25f);
    // The current clip again: back to 0 without a cross-fade.
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.3f, false));
    EXPECT_EQ(player.GetTransitionWeight(), 1.0f);
    EXPECT_EQ(player.GetTime(), 0.0f);
    Frame(0.25f);
    // Another clip with a blend below 2^-12 s: no cross-fade.
    ASSERT_TRUE(player.PlayAnimationAtIndex(0, 0.0001f));
    EXPECT_EQ(player.GetTransitionWeight(), 1.0f);
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, false));
    Frame(0.25f); // the thigh at 0.5
    // To the idle (thigh at its bind rotation, angle 0) over 0.2 s: half way after 0.1 s.
    ASSERT_TRUE(player.PlayAnimation("Idle"_zs, 0.2f, false));
    EXPECT_EQ(player.GetTransitionWeight(), 0.0f);
    Frame(0.1f);
    EXPECT_NEAR(player.GetTransitionWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(ThighAngle(), 0.25f, 5e-3f);
    Frame(0.15f);
    EXPECT_NEAR(ThighAngle(), 0.0f, 2e-3f);
    EXPECT_EQ(player.GetTransitionWeight(), 1.0f); // over
    // Without a play list.
    player.m_AnimPlayListEntity = ZEntityRef();
    EXPECT_EQ(player.GetAnimationDuration(), -1.0f);
    EXPECT_EQ(player.GetCurrentAnimationIndex(), -1);
    EXPECT_FALSE(player.PlayAnimation("Walk"_zs, 0.0f, false));
}

TEST_F(AnimPlayerTest, NextAnimationStepsTheListAndAShuffledPairAlternates) {
    ZAnimPlayerEntity& player = MakePlayer();
    m_List->m_nCurrentIndex = 0;
    for (int32_t expected : {1, 2, 0}) {
        ASSERT_TRUE(RefOf(player).SignalInputPin(ZAnimPlayerEntity::kNextAnimationPin, nullptr));
        EXPECT_EQ(m_List->m_nCurrentIndex, expected);
    }
    // A shuffled list of two alternates.
    m_List->m_AnimList.Resize(2);
    m_List->m_bShuffle = true;
    for (int i = 0; i < 6; ++i) {
        const int32_t before = m_List->m_nCurrentIndex;
        RefOf(player).SignalInputPin(ZAnimPlayerEntity::kNextAnimationPin, nullptr);
        EXPECT_NE(m_List->m_nCurrentIndex, before);
    }
    // A list of one keeps its index and rewinds.
    m_List->m_AnimList.Resize(1);
    m_List->m_nCurrentIndex = 0;
    ASSERT_TRUE(player.PlayAnimation("Idle"_zs, 0.0f, false));
    player.SetPlaying(true);
    Frame(0.5f);
    EXPECT_GT(player.GetTime(), 0.0f);
    RefOf(player).SignalInputPin(ZAnimPlayerEntity::kNextAnimationPin, nullptr);
    EXPECT_EQ(m_List->m_nCurrentIndex, 0);
    EXPECT_EQ(player.GetTime(), 0.0f);
}

TEST_F(AnimPlayerTest, WhileTheGameDoesNotPlayOnlyRealTimePlayersMoveOn) {
    ZAnimPlayerEntity& player = MakePlayer();
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, false));
    ASSERT_TRUE(RefOf(player).SignalInputPin(ZAnimPlayerEntity::kPlayPin, nullptr));
    Frame(0.25f);
    Frame(0.25f, false);
    EXPECT_NEAR(player.GetTime(), 0.25f, 1e-5f);
    EXPECT_NEAR(ThighAngle(), 0.5f, 5e-3f); // the pose at the unchanged time
    player.m_bPlayInRealTimeAndDuringPause = true;
    Frame(0.25f, false);
    EXPECT_NEAR(player.GetTime(), 0.5f, 1e-5f);
    ASSERT_TRUE(RefOf(player).SignalInputPin(ZAnimPlayerEntity::kStopPin, nullptr));
    EXPECT_FALSE(player.m_bPlaying);
}

TEST_F(AnimPlayerTest, TheClipsEventsReachTheConsumersAsPlaybackCrossesThem) {
    ZAnimPlayerEntity& player = MakePlayer();
    auto probe = m_EventClass.Make();
    player.m_bTriggerEvents = true;
    player.m_pEventConsumerCollection = RefOf(*probe);
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, false)); // footsteps at 0.25 (100) and 0.75 (200)
    player.SetPlaying(true);
    Frame(0.3f);
    Frame(0.5f);
    Frame(0.5f); // past the end: wraps and crosses 0.25 again
    ASSERT_EQ(probe->m_aUserData.size(), 3u);
    EXPECT_EQ(probe->m_aUserData[0], 100u);
    EXPECT_EQ(probe->m_aUserData[1], 200u);
    EXPECT_EQ(probe->m_aUserData[2], 100u);
    EXPECT_EQ(probe->m_aNames[0], "Footstep");
}

TEST_F(AnimPlayerTest, ACutSequenceDrivesThePlayerWithItsClipTimeAndWeight) {
    RegisterSequenceTypes();
    TTestEntityClass<ZSequenceEntity> sequences;
    auto sequence = sequences.Make();
    auto other = sequences.Make();
    ZAnimPlayerEntity& player = MakePlayer();
    player.BeginCutSequence(sequence.get(), "Intro"_zs);
    EXPECT_TRUE(player.IsInCutSequence());
    SCutSequenceAnimation walk{m_aClipPtrs[1], 0.25f, 0.0f, true};
    EXPECT_FALSE(player.SetCutSequenceAnimation(other.get(), walk));
    ASSERT_TRUE(player.SetCutSequenceAnimation(sequence.get(), walk));
    m_Linked->UpdateAnimation();
    EXPECT_FALSE(m_Linked->AreBonesChanged());
    player.UpdateCutSequence(sequence.get(), ZString());
    EXPECT_TRUE(m_Linked->AreBonesChanged()); // the skinned entity is told
    m_Linked->UpdateAnimation();
    EXPECT_NEAR(ThighAngle(), 0.5f, 5e-3f);
    // The frame updates leave it alone.
    Frame(0.3f);
    EXPECT_NEAR(ThighAngle(), 0.5f, 5e-3f);
    // With the incoming pose at full weight the pose stays what it was; at half weight half way.
    walk.m_fTime = 0.5f; // the thigh at 0
    walk.m_fIncomingPoseWeight = 1.0f;
    ASSERT_TRUE(player.SetCutSequenceAnimation(sequence.get(), walk));
    player.UpdateCutSequence(sequence.get(), ZString());
    m_Linked->UpdateAnimation();
    EXPECT_NEAR(ThighAngle(), 0.5f, 5e-3f);
    walk.m_fIncomingPoseWeight = 0.5f;
    ASSERT_TRUE(player.SetCutSequenceAnimation(sequence.get(), walk));
    player.UpdateCutSequence(sequence.get(), ZString());
    m_Linked->UpdateAnimation();
    EXPECT_NEAR(ThighAngle(), 0.25f, 5e-3f);
    // Stopping asks the sequence to stop; ending lets go.
    sequence->Play();
    player.StopCutSequence();
    EXPECT_FALSE(sequence->IsPlaying());
    player.EndCutSequence(sequence.get(), ZString());
    EXPECT_FALSE(player.IsInCutSequence());
    // Taken down during a cut sequence, the player stops the sequence that drives it.
    player.BeginCutSequence(other.get(), ZString());
    other->Play();
    static_cast<IEntity*>(&player)->Deinit();
    EXPECT_FALSE(other->IsPlaying());
    EXPECT_FALSE(player.IsInCutSequence());
}

TEST_F(AnimPlayerTest, TheSavedPoseAndPlacementComeBack) {
    ZAnimPlayerEntity& player = MakePlayer();
    EXPECT_TRUE(ZPersistentEntityManager::GetInstance()->Contains(RefOf(player)));
    ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, false));
    player.SetPlaying(true);
    Frame(0.25f);
    TArray<SPersistentEntityRecord> saved;
    ZPersistentEntityManager::GetInstance()->SaveLevel(saved);
    ASSERT_EQ(saved.Size(), 1u);
    const SAnimPlayerSaveData* record = ZVariantRef(saved[0].m_Data).As<SAnimPlayerSaveData>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_aBones.Size(), LinkedRig()->GetBoneCount());
    EXPECT_NEAR(record->mTrajectoryTranslation.y, 0.375f, 1e-3f);
    Frame(0.25f);
    EXPECT_NEAR(ThighAngle(), 0.0f, 2e-3f);
    ZPersistentEntityManager::GetInstance()->LoadLevel(saved);
    EXPECT_NEAR(ThighAngle(), 0.5f, 5e-3f);
    EXPECT_NEAR(m_Linked->GetWorldPosition().y, 0.375f, 1e-3f);
    // A player that keeps out of the save data.
    auto quiet = m_PlayerClass.Make();
    quiet->m_bDisableSavegame = true;
    static_cast<IEntity*>(quiet.get())->PostInit();
    EXPECT_FALSE(ZPersistentEntityManager::GetInstance()->Contains(RefOf(*quiet)));
}

TEST_F(AnimPlayerTest, AFurtherAnimatorAddsToTheClipPoseInsteadOfReplacingIt) {
    // The facial animation actor instance on the same skeleton: its smile turns the head.
    ASSERT_TRUE(platform::FaceStartup(nullptr, nullptr));
    {
        RegisterRuntimeFaceFXTypes();
        ZActorInstaller faces;
        faces.Register(kResourceTypeFaceActor, &m_Resources.Manager());
        ZResourcePtr actor = Load(m_Content.m_FaceActor);
        ASSERT_TRUE(actor.IsValid());
        TTestEntityClass<ZActorInstanceEntity> actors;
        auto face = actors.Make();
        face->m_actorResourceID = actor;
        face->m_eBlendMode = FACIAL_BLEND_ADDITIVE;
        face->SetDistanceFading(false);
        static_cast<IEntity*>(face.get())->Start();
        ZAnimPlayerEntity& player = MakePlayer(false);
        player.m_ActorInstance = RefOf(*face);
        static_cast<IEntity*>(&player)->Start();
        ASSERT_GE(face->PlayAnimationByName("Smile"_zs, true, SFacialPlayParams{1.0f, 1.0f, 0.0f, 0.0f, 1.0f}), 0);
        ASSERT_TRUE(player.PlayAnimation("Walk"_zs, 0.0f, false));
        player.SetPlaying(true);
        Frame(0.25f);
        const SMatrix view = SMatrix::Identity();
        m_Linked->UpdateAnimation(&view);
        EXPECT_NEAR(ThighAngle(), 0.5f, 5e-3f); // the clip's pose is kept
        const float4 head = LinkedBone("head").Rotation;
        const float4 bind = LinkedRig()->m_BindPose.GetEntries()[Bone("head")].Rotation;
        EXPECT_GT(std::fabs(head.z - bind.z), 0.05f); // and the smile is on it
        static_cast<IEntity*>(&player)->Stop();
        m_aPlayers.pop_back();
        static_cast<IEntity*>(face.get())->Stop();
        face.reset();
        actor.Release();
        m_Resources.UpdateUntilIdle();
    }
    EXPECT_TRUE(platform::FaceShutdown());
}

// ---- the module ---------------------------------------------------------------------------------

TEST(RuntimeMorphemeModule, SetsUpTheMediatorInstallersAndAnimPlayerManager) {
    ZTestResourceSystem resources;
    ZGameLoopManager loop;
    {
        ZRuntimeMorphemeModule module;
        ASSERT_TRUE(module.Initialize());
        EXPECT_TRUE(module.GetName() == "Runtime.Morpheme");
        EXPECT_NE(ZMorphemeMediator::GetInstance(), nullptr);
        for (uint32_t type : {kResourceTypeNetwork, kResourceTypeAnimation, kResourceTypeRig, kResourceTypeMetadata,
                              kResourceTypeVariation, kResourceTypeBoneMask, kResourceTypeSelectMatrix}) {
            EXPECT_NE(resources.Manager().GetInstaller(type), nullptr) << std::hex << type;
        }
        ZAnimPlayerEntityManager* manager = ZAnimPlayerEntityManager::GetInstance();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(IsFrameUpdateRegistered(loop.GetFrameUpdateRegistry(),
                                            FrameUpdateDelegate(manager, &ZAnimPlayerEntityManager::UpdatePlaying), 84,
                                            eUpdateMode_WhilePlaying));
        EXPECT_TRUE(IsFrameUpdateRegistered(loop.GetFrameUpdateRegistry(),
                                            FrameUpdateDelegate(manager, &ZAnimPlayerEntityManager::UpdateNotPlaying), 84,
                                            eUpdateMode_WhileNotPlaying));
        EXPECT_NE(GetTypeRegistry()->FindType("ZAnimPlayerEntity"), nullptr);
        module.Shutdown();
    }
    EXPECT_EQ(ZMorphemeMediator::GetInstance(), nullptr);
    EXPECT_EQ(ZAnimPlayerEntityManager::GetInstance(), nullptr);
    EXPECT_EQ(resources.Manager().GetInstaller(kResourceTypeNetwork), nullptr);
    EXPECT_EQ(loop.GetFrameUpdateRegistry()->GetRegistrationCount(84, eUpdateMode_WhilePlaying), 0u);
}
