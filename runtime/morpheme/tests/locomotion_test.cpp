// The sync clip player, the library locomotion controller, the character controller entity and the
// AT2 controller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/morpheme/SLocomotionController.h"
#include "runtime/morpheme/SSyncClipPlayer.h"
#include "runtime/morpheme/ZAT2Controller.h"
#include "runtime/morpheme/ZCharacterControllerEntity.h"
#include "runtime/morpheme/ZEventConsumerCollection.h"
#include "runtime/morpheme/tests/AnimationLibraryFixture.h"

namespace {

// A sync track of events at the starts with the user data.
platform::AnimSyncEventTrack Track(std::initializer_list<float> starts, std::initializer_list<uint64_t> data) {
    std::vector<platform::AnimEventInfo> events;
    auto d = data.begin();
    for (float s : starts) events.push_back(platform::AnimEventInfo{s, 0.0f, *d++});
    const platform::AnimEventTrackInfo info{"Steps", uint32_t(events.size()), sizeof(platform::AnimEventInfo),
                                            reinterpret_cast<const uint8_t*>(events.data())};
    platform::AnimSyncEventTrack track;
    track.Setup(info, 0.0f, 1.0f, true);
    return track;
}

void PutOnTrack(SSyncClipTrack& track, const platform::AnimSyncEventTrack& sync, uint16_t clip, float duration) {
    track.Clear();
    track.m_SyncTrack = sync;
    track.m_nClip = clip;
    track.m_fClipDuration = duration;
}

float AngleAboutZ(const float4& q) { return 2.0f * std::atan2(q.z, q.w); }

} // namespace

// ---- the sync clip player -----------------------------------------------------------------------

TEST(SyncClipPlayer, LeastCommonMultiples) {
    EXPECT_EQ(SSyncClipPlayer::LeastCommonMultiple(4, 6), 12u);
    EXPECT_EQ(SSyncClipPlayer::LeastCommonMultiple(1, 7), 7u);
    EXPECT_EQ(SSyncClipPlayer::LeastCommonMultiple(64, 63), 4032u);
}

TEST(SyncClipPlayer, TwoStepsBlendedWithThreeMakeSixEventsOnTheMeanCycle) {
    SSyncClipPlayer player;
    PutOnTrack(player.m_aTracks[0], Track({0.0f, 0.5f}, {100, 200}), 0, 1.0f);
    PutOnTrack(player.m_aTracks[1], Track({0.0f, 1.0f / 3.0f, 2.0f / 3.0f}, {100, 200, 100}), 1, 1.2f);
    player.m_fWeight = 0.5f;
    player.m_fEventFraction = 0.0f;
    bool allowed = false;
    EXPECT_FALSE(player.AdvanceSync(0.1f, allowed));
    ASSERT_EQ(player.GetBlendedCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_NEAR(player.GetBlendedEvents()[i].m_fDuration, 1.0f / 6.0f, 1e-5f);
    // The cycle: the mean of three cycles of the first clip (3 s) and two of the second (2.4 s).
    EXPECT_NEAR(player.m_fEventFraction, 0.1f / 2.7f * 6.0f, 1e-4f);
    EXPECT_TRUE(allowed);
    // Both tracks follow: a sixth of the blended cycle is half a step of either clip.
    EXPECT_TRUE(player.AdvanceSync(2.7f / 6.0f, allowed));
    EXPECT_EQ(player.m_nEventIndex, 1u);
    EXPECT_NEAR(player.m_aTracks[0].m_fCurrentFraction, 0.5f + 0.5f * (0.1f / 2.7f * 6.0f), 1e-3f);
}

TEST(SyncClipPlayer, AStepMarkedWithBitZeroForbidsAChangeAndNamesItsFoot) {
    SSyncClipPlayer player;
    const platform::AnimSyncEventTrack steps = Track({0.0f, 0.5f}, {100, 201});
    PutOnTrack(player.m_aTracks[0], steps, 0, 1.0f);
    PutOnTrack(player.m_aTracks[1], steps, 0, 1.0f);
    player.m_fEventFraction = 0.0f;
    bool allowed = true;
    EXPECT_TRUE(player.AdvanceSync(0.6f, allowed));
    EXPECT_EQ(player.m_nCurrentFoot, 200);
    EXPECT_FALSE(allowed);
    // Past the end: the blended position wraps and says so.
    EXPECT_TRUE(player.AdvanceSync(0.5f, allowed));
    EXPECT_EQ(player.m_nLooped, 1);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(player.m_nCurrentFoot, 100);
}

TEST(SyncClipPlayer, ATrackThatDoesNotLoopStopsAtItsEnd) {
    SSyncClipTrack track;
    track.Clear();
    track.m_nLooping = 0;
    track.m_fPreviousFraction = 0.9f;
    track.m_fCurrentFraction = 1.2f;
    SSyncClipPlayer::WrapFraction(track);
    EXPECT_EQ(track.m_fCurrentFraction, 1.0f);
    EXPECT_NEAR(track.m_fFractionDelta, 0.1f, 1e-6f);
    EXPECT_EQ(track.m_nLooped, 0);
    track.m_nLooping = 1;
    track.m_fCurrentFraction = 1.25f;
    SSyncClipPlayer::WrapFraction(track);
    EXPECT_FLOAT_EQ(track.m_fCurrentFraction, 0.25f);
    EXPECT_EQ(track.m_nLooped, 1);
}

// ---- the locomotion controller ------------------------------------------------------------------

class LocomotionTest : public AnimationLibraryFixture {
protected:
    const SLibraryBlock& Ready() {
        EXPECT_TRUE(m_pLibrary->IsReady());
        return Block();
    }
};

TEST_F(LocomotionTest, TheCrossFadeEndsWithTheStepItBeganIn) {
    const SLibraryBlock& block = Ready();
    SLocomotionController controller;
    float4 r, t;
    controller.AdvanceLocomotion(r, t, block, SMatrix::Identity(), 0.0001f);
    SSyncClipPlayer& p = controller.m_Player;
    p.m_nNewest = 1;
    p.m_fWeight = 1.0f;
    p.m_fTarget = 0.0f;
    p.m_fEventFraction = 0.75f;
    controller.AdvanceLocomotion(r, t, block, SMatrix::Identity(), 0.0001f);
    EXPECT_LE(p.m_fWeight, 0.25f + 1e-3f);
}

TEST_F(LocomotionTest, EqualCandidatesAreChosenByTheControllersOwnGenerator) {
    for (int i = 0; i < 3; ++i) {
        ZAnimationClipEntity* copy = MakeClip(m_Content.m_Stride, "Stride", 0, 2);
        m_pLibrary->m_animationClips.PushBack(TEntityRef<ZAnimationClipEntity>(RefOf(*copy)));
    }
    const SLibraryBlock& block = Ready();
    auto choices = [&block](uint32_t seed) {
        SLocomotionController controller;
        controller.m_nRandomState = seed;
        controller.m_nDesiredSpeed = 2;
        float4 r, t;
        controller.AdvanceLocomotion(r, t, block, SMatrix::Identity(), 0.0f);
        std::vector<uint16_t> picked;
        for (int i = 0; i < 40; ++i) {
            bool allowed = true;
            picked.push_back(controller.SelectNextClip(SMatrix::Identity(), block, false, allowed));
        }
        return picked;
    };
    const std::vector<uint16_t> first = choices(7), again = choices(7);
    EXPECT_EQ(first, again);
    const std::set<uint16_t> distinct(first.begin(), first.end());
    EXPECT_EQ(distinct, (std::set<uint16_t>{1, 2, 3, 4}));
}

TEST_F(LocomotionTest, AClipThatStartsFromTheBeginningIsLeftOnlyAtItsFirstStep) {
    m_pStand->m_bStartFromBeginning = true;
    const SLibraryBlock& block = Ready();
    SLocomotionController controller;
    float4 r, t;
    controller.AdvanceLocomotion(r, t, block, SMatrix::Identity(), 0.0f);
    controller.m_nDesiredGait = 0;
    controller.m_nDesiredSpeed = 0; // the stand's own gait and speed
    controller.m_Player.m_aTracks[0].m_fCurrentFraction = controller.m_Player.m_aTracks[1].m_fCurrentFraction = 0.9f; // second step
    bool allowed = true;
    EXPECT_EQ(controller.SelectNextClip(SMatrix::Identity(), block, false, allowed), 0xFFFF);
    EXPECT_FALSE(allowed);
    controller.m_Player.m_aTracks[0].m_fCurrentFraction = controller.m_Player.m_aTracks[1].m_fCurrentFraction = 0.3f; // first step
    allowed = true;
    EXPECT_EQ(controller.SelectNextClip(SMatrix::Identity(), block, false, allowed), 0);
    EXPECT_TRUE(allowed);
}

TEST_F(LocomotionTest, NearTheTargetTheStepIsCorrectedTowardsIt) {
    m_pLibrary->m_defaultClip = RefOf(*m_pStride);
    const SLibraryBlock& block = Ready();
    SLocomotionController controller;
    controller.m_nDesiredSpeed = 2;
    controller.m_fMaximumSpeed = m_pStride->m_fMaximumSpeed;
    controller.m_fMaximumTurnRate = 1.0f; // no turning in place
    controller.m_TargetPosition = float4(0.0f, -0.3f, 0.0f, 1.0f);
    float4 r, t;
    const float dt = 0.1f / ZAnimationSampleContent::kStrideSpeed; // a 0.1 m step
    controller.AdvanceLocomotion(r, t, block, SMatrix::Identity(), dt);
    // The step (0.1 m) and the correction max(0.06, 0.02 dt), within what is left to the target.
    EXPECT_NEAR(t.y, -0.16f, 2e-3f);
    EXPECT_NEAR(t.x, 0.0f, 1e-4f);
}

TEST_F(LocomotionTest, AClipThatDoesNotTurnLetsTheCharacterTurnSlowlyInPlace) {
    const SLibraryBlock& block = Ready();
    SLocomotionController controller;
    controller.m_Facing = float4(1.0f, 0.0f, 0.0f, 0.0f); // a quarter turn from the Y axis
    float4 r, t;
    controller.AdvanceLocomotion(r, t, block, SMatrix::Identity(), 2.0f);
    EXPECT_NEAR(std::fabs(AngleAboutZ(r)), 0.05235988f * 2.0f, 1e-4f);
    // Turned towards the facing.
    SMatrix turned;
    SMatrix::FromQuaternionTranslation(turned, SQV{r, float4::Zero()});
    EXPECT_GT(turned.YAxis.x, 0.0f);
}

TEST_F(LocomotionTest, TheLookAtIsUsedOnceAndDetailLimitsBlends) {
    ZAnimationLibrary& library = *m_pLibrary;
    const SLibraryBlock& block = Ready();
    SLocomotionController controller;
    float4 r, t;
    controller.AdvanceLocomotion(r, t, block, SMatrix::Identity(), 0.0f);
    auto kinds = [&library]() {
        std::vector<uint32_t> out;
        for (uint32_t at = 0; at < library.GetUsedCommandBytes();) {
            uint16_t header;
            std::memcpy(&header, library.GetCommandBytes() + at, 2);
            out.push_back(header & 7u);
            at += (header >> 3) & 0xFFFu;
        }
        return out;
    };
    controller.m_aLookAt[0] = 1.0f;
    controller.m_aLookAt[3] = 1.0f;
    library.ResetCommands();
    ASSERT_NE(controller.EmitCommands(library, 0, 0, 0), 0xFFFF);
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{1, 4, 3}));
    EXPECT_EQ(controller.m_aLookAt[3], 0.0f);
    library.ResetCommands();
    controller.EmitCommands(library, 0, 0, 0);
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{1, 3}));
    // In the middle of a cross-fade between two clips: a Blend, unless the detail level is above the
    // blend limit.
    controller.m_Player.SwitchClip(block, 1, true);
    controller.m_Player.m_fWeight = 0.5f;
    library.ResetCommands();
    controller.EmitCommands(library, 0, 0, 0);
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{1, 1, 2, 3}));
    library.ResetCommands();
    controller.EmitCommands(library, 0, 2, 1);
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(library.GetBlendCommandCount(), 0);
}

// ---- the character controller entity --------------------------------------------------------------

class CharacterControllerTest : public AnimationLibraryFixture {
protected:
    CharacterControllerTest() {
        m_pController = m_ControllerClass.Make();
        m_pCharacter = m_SpatialClass.Make();
        m_pTarget = m_SpatialClass.Make();
        m_pController->m_animationLibrary = RefOf(*m_pLibrary);
        m_pController->m_LinkedEntity = RefOf(*m_pCharacter);
        m_pController->m_desiredTargetLocation = RefOf(*m_pTarget);
        static_cast<IEntity*>(m_pController.get())->Init();
        SBoneAnimatorContext context;
        context.m_pRig = &m_Rig;
        context.m_OnPoseChanged = ZDelegate<void()>(this, &CharacterControllerTest::OnPoseChanged);
        m_pController->SetAnimatorContext(context);
    }
    void OnPoseChanged() { ++m_nPoseChanges; }
    void Frame(float seconds = 1.0f / 30.0f) {
        SGameUpdateEvent event;
        event.m_nGameTimeDelta = int64_t(double(seconds) * 1048576.0);
        m_pController->FrameUpdate(event);
    }
    void PlaceTarget(float y) { m_pTarget->SetWorldPosition(SVector3{0.0f, y, 0.0f}); }

    TTestEntityClass<ZCharacterControllerEntity> m_ControllerClass;
    TTestEntityClass<ZSpatialEntity> m_SpatialClass;
    std::unique_ptr<ZCharacterControllerEntity> m_pController;
    std::unique_ptr<ZSpatialEntity> m_pCharacter, m_pTarget;
    int32_t m_nPoseChanges = 0;
};

TEST_F(CharacterControllerTest, CloseToTheTargetSteeringTurnsToItsAxisWhileWalkingStopsAtHalfAMetre) {
    PlaceTarget(-1.2f);
    Frame();
    ASSERT_TRUE(m_pController->IsStarted());
    EXPECT_EQ(m_nPoseChanges, 1);
    SLocomotionController& wish = m_pController->GetLocomotion();
    EXPECT_EQ(wish.m_nDesiredSpeed, ZCharacterControllerEntity::kWalking);
    EXPECT_NEAR(wish.m_Heading.y, -1.0f, 1e-5f);
    EXPECT_NEAR(wish.m_Facing.y, 1.0f, 1e-5f);
    EXPECT_EQ(wish.m_TargetPosition.w, 0.0f);
    PlaceTarget(-0.4f);
    m_pCharacter->SetWorldPosition(SVector3{0.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(wish.m_nDesiredSpeed, 0);
    // With target steering, 1.2 m away: no heading, facing along the target's axis, the target set.
    m_pController->m_bUseTargetSteering = true;
    m_pCharacter->SetWorldPosition(SVector3{0.0f, 0.0f, 0.0f});
    PlaceTarget(-1.2f);
    Frame();
    EXPECT_EQ(wish.m_nDesiredSpeed, ZCharacterControllerEntity::kWalking);
    EXPECT_EQ(wish.m_Heading.x, 0.0f);
    EXPECT_EQ(wish.m_Heading.y, 0.0f);
    EXPECT_NEAR(wish.m_Facing.y, -1.0f, 1e-5f); // the target's Y axis, negated
    EXPECT_NEAR(wish.m_TargetPosition.y, -1.2f, 1e-5f);
    EXPECT_EQ(wish.m_TargetPosition.w, 1.0f);
}

TEST_F(CharacterControllerTest, ThePinsHaveTheirIdsAndStoreTheirValuesWhichTheFrameDoesNotRead) {
    using C = ZCharacterControllerEntity;
    EXPECT_EQ(C::kSetHeadingXPin, Crc32Of("SetHeadingX"));
    EXPECT_EQ(C::kSetHeadingYPin, Crc32Of("SetHeadingY"));
    EXPECT_EQ(C::kSetFacingXPin, Crc32Of("SetFacingX"));
    EXPECT_EQ(C::kSetFacingYPin, Crc32Of("SetFacingY"));
    EXPECT_EQ(C::kEnableFacingPin, Crc32Of("EnableFacing"));
    const float values[4] = {0.25f, -0.5f, 0.75f, -1.0f};
    const uint32_t pins[4] = {C::kSetHeadingXPin, C::kSetHeadingYPin, C::kSetFacingXPin, C::kSetFacingYPin};
    for (int i = 0; i < 4; ++i) {
        const ZVariantRef argument(values[i]);
        EXPECT_TRUE(RefOf(*m_pController).SignalInputPin(pins[i], &argument));
    }
    const bool enable = true;
    const ZVariantRef argument(enable);
    EXPECT_TRUE(RefOf(*m_pController).SignalInputPin(C::kEnableFacingPin, &argument));
    float hx, hy, fx, fy;
    bool facing;
    m_pController->GetPinValues(hx, hy, fx, fy, facing);
    EXPECT_EQ(hx, 0.25f);
    EXPECT_EQ(hy, -0.5f);
    EXPECT_EQ(fx, 0.75f);
    EXPECT_EQ(fy, -1.0f);
    EXPECT_TRUE(facing);
    // The frame's wish comes from the target alone.
    PlaceTarget(-3.0f);
    Frame();
    EXPECT_NEAR(m_pController->GetLocomotion().m_Heading.y, -1.0f, 1e-5f);
    EXPECT_EQ(m_pController->GetLocomotion().m_Heading.x, 0.0f);
}

TEST_F(CharacterControllerTest, TheCharacterWalksToItsTargetAndThePosePulledIsTheLibrarys) {
    PlaceTarget(-3.0f);
    for (int i = 0; i < 150 && m_pCharacter->GetWorldPosition().y > -2.4f; ++i) Frame();
    EXPECT_LT(m_pCharacter->GetWorldPosition().y, -2.0f);
    ZAnimationBonePose pose;
    m_pController->ComputeBonePose(&m_Rig, &pose, SMatrix::Identity());
    ASSERT_EQ(pose.m_nBoneCount, m_Rig.GetBoneCount());
    EXPECT_EQ(m_pController->GetChannelMap().Size(), m_Rig.GetBoneCount());
    // Another requester gets its own bind pose.
    ZAnimationBonePose other;
    ZAnimationRig rig;
    rig.Init(m_aRecords.data(), m_aBind.data(), nullptr, uint32_t(m_aBind.size()));
    m_pController->ComputeBonePose(&rig, &other, SMatrix::Identity());
    EXPECT_EQ(std::memcmp(other.GetEntries(), m_aBind.data(), sizeof(SQV) * m_aBind.size()), 0);
}

// ---- the AT2 controller -----------------------------------------------------------------------

namespace {

// A descent over four frames, then the foot on the ground for six frames with a drift per frame.
TArray<float4> Landing(float drift) {
    TArray<float4> positions;
    for (int i = 0; i < 4; ++i) positions.PushBack(float4(0.0f, 0.0f, 0.4f - 0.1f * float(i), 0.0f));
    for (int i = 1; i <= 6; ++i) positions.PushBack(float4(drift * float(i), 0.0f, 0.0f, 0.0f));
    return positions;
}

class ZCharacterProbe final : public ZLinkedEntity, public IEventConsumerCollection {
public:
    explicit ZCharacterProbe(const SEntityConstructionArgs& args) : ZLinkedEntity(args) {}
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCharacterProbe>(), this); }
    void* QueryInterface(TypeID type) override { return ZLinkedEntity::QueryInterface(type); }
    void GetConsumers(TArray<TEntityRef<IMorphemeEventConsumer>>&) override {}
    void DispatchEvents(const platform::AnimEventBuffer& events, ZEntityRef&) override {
        for (uint32_t i = 0; i < events.m_nCount; ++i) m_aEvents.push_back(events.m_pEvents[i]);
        m_aNames.push_back(events.m_nCount != 0 ? events.m_pEvents[0].m_pName : "");
    }
    std::vector<platform::AnimEvent> m_aEvents;
    std::vector<std::string> m_aNames;
};

constinit STypeNameBuffer s_CharacterProbeName("ZAT2TestCharacter");
ZClassTypeInfo s_CharacterProbeType;

bool RegisterCharacterProbe() {
    static const bool s_bDone = [] {
        RegisterLinkedEntityTypes();
        static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZCharacterProbe>()};
        const int64_t collection = BaseOffset<ZCharacterProbe, IEventConsumerCollection>();
        static const STypeBase s_aBases[] = {{TypeOf<ZLinkedEntity>(), 0}, {TypeOf<IEventConsumerCollection>(), collection}};
        static const STypeBase s_aInterfaces[] = {{TypeOf<ZCharacterProbe>(), 0},
                                                  {TypeOf<ZLinkedEntity>(), 0},
                                                  {TypeOf<IEntity>(), 0},
                                                  {TypeOf<IEventConsumerCollection>(), collection}};
        DescribeEntityClass<ZCharacterProbe>(s_CharacterProbeType, s_CharacterProbeName,
                                             {nullptr, 0, s_aConstructors, 1, s_aBases, 2, s_aInterfaces, 4, nullptr, 0});
        return true;
    }();
    RegisterTypesOnce({&s_CharacterProbeType});
    return s_bDone;
}

} // namespace

TEST(AT2Controller, AFootStepIsWhereTheFootComesToRestWithinItsMovementTypesTolerance) {
    TArray<ZAT2Controller::SGeneratedFootstepEvent> footsteps;
    ZAT2Controller::DetectFootsteps(Landing(0.012f), ZAT2Controller::FOOT_LEFT, 0, footsteps);
    ASSERT_EQ(footsteps.Size(), 1u);
    EXPECT_EQ(footsteps[0].m_fFrame, 3.0f);
    footsteps.Resize(0);
    ZAT2Controller::DetectFootsteps(Landing(0.012f), ZAT2Controller::FOOT_LEFT, 3, footsteps); // tightest: 0.01
    EXPECT_TRUE(footsteps.IsEmpty());
    ZAT2Controller::DetectFootsteps(Landing(0.05f), ZAT2Controller::FOOT_RIGHT, 2, footsteps); // widest: 0.055
    ASSERT_EQ(footsteps.Size(), 1u);
    EXPECT_EQ(footsteps[0].m_eFoot, ZAT2Controller::FOOT_RIGHT);
    ZAT2Controller::DetectFootsteps(Landing(0.05f), ZAT2Controller::FOOT_LEFT, 7, footsteps); // unknown: 0.017
    EXPECT_EQ(footsteps.Size(), 1u);
}

TEST(AT2Controller, ALoopingClipsFootstepsAreSpreadEvenly) {
    TArray<ZAT2Controller::SGeneratedFootstepEvent> footsteps;
    for (float frame : {10.0f, 24.0f, 41.0f, 57.0f}) footsteps.PushBack({ZAT2Controller::FOOT_LEFT, frame});
    ZAT2Controller::SpreadLoopingFootsteps(footsteps, 61);
    const float expected[] = {10.0f, 25.25f, 40.5f, 55.75f};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(footsteps[i].m_fFrame, expected[i]);
    footsteps[0].m_fFrame = 20.0f; // the last would fall at 65.75: all move back
    ZAT2Controller::SpreadLoopingFootsteps(footsteps, 61);
    EXPECT_FLOAT_EQ(footsteps[0].m_fFrame, 14.25f);
    EXPECT_FLOAT_EQ(footsteps[3].m_fFrame, 60.0f);
}

class AT2ControllerTest : public AnimationLibraryFixture {
protected:
    bool m_bProbe = RegisterCharacterProbe();
    TTestEntityClass<ZAT2Controller> m_AT2Class;
    TTestEntityClass<ZCharacterProbe> m_CharacterClass;
    ZGameTimeManager m_Clock;
};

TEST_F(AT2ControllerTest, TheToesAreTrackedThroughTheClipAndTheLoadingFlagClearsThem) {
    auto at2 = m_AT2Class.Make();
    at2->m_animationResourceID = m_aClipPtrs[1]; // the stride
    at2->OnAnimationResourceChanged();
    EXPECT_TRUE(at2->GetToeTrajectory(ZAT2Controller::FOOT_LEFT).IsEmpty()); // not displaying
    ASSERT_TRUE(at2->GenerateFootsteps());
    const TArray<float4>& left = at2->GetToeTrajectory(ZAT2Controller::FOOT_LEFT);
    ASSERT_EQ(left.Size(), 31u);
    // The root motion carries the toe forward by the stride.
    EXPECT_NEAR(left[30].y - left[0].y, -ZAnimationSampleContent::kStrideSpeed, 0.05f);
    EXPECT_EQ(at2->GetToeCharacter(ZAT2Controller::FOOT_RIGHT).Size(), 31u);
    at2->m_bDisplayFootsteps = true;
    at2->m_bAnimationResourceLoading = true;
    at2->OnLoadingChanged();
    EXPECT_TRUE(at2->GetToeTrajectory(ZAT2Controller::FOOT_LEFT).IsEmpty());
    at2->m_bAnimationResourceLoading = false;
    at2->OnLoadingChanged(); // clearing the flag does not generate
    EXPECT_TRUE(at2->GetToeTrajectory(ZAT2Controller::FOOT_LEFT).IsEmpty());
    ASSERT_TRUE(RefOf(*at2).SignalInputPin(ZAT2Controller::kCalcFootstepsPin, nullptr));
    EXPECT_EQ(at2->GetToeTrajectory(ZAT2Controller::FOOT_LEFT).Size(), 31u);
}

TEST_F(AT2ControllerTest, PreviewsReachTheCharactersConsumersWithTheirWeightAndData) {
    auto character = m_CharacterClass.Make();
    auto at2 = m_AT2Class.Make();
    at2->m_pCharacter = RefOf(*character);
    ZAT2Controller::SEventPreviewInfo once;
    once.m_nEventID = 42;
    once.m_sConsumerID = "Footstep"_zs;
    const ZVariantRef argument(TypeOf<ZAT2Controller::SEventPreviewInfo>(), &once);
    ASSERT_TRUE(RefOf(*at2).SignalInputPin(ZAT2Controller::kPreviewEventPin, &argument));
    ZAT2Controller::SEventPreviewInfo lasting;
    lasting.m_sConsumerID = "Sound"_zs;
    lasting.m_fDuration = 0.5f;
    lasting.m_sExtraDataTypeName = "SGaitTransitionEntry"_zs;
    lasting.m_extraDataProperties.Insert("m_gait"_zs, ZVariant(EGait(5)));
    lasting.m_extraDataProperties.Insert("m_notThere"_zs, ZVariant(int32_t(1)));
    at2->OnPreviewEventPin(lasting);
    m_Clock.m_nGameTime += ZGameTimeManager::kTicksPerSecond / 4; // a quarter second on
    at2->FrameUpdate(SGameUpdateEvent{});
    ASSERT_EQ(character->m_aEvents.size(), 2u);
    EXPECT_STREQ(character->m_aEvents[0].m_pName, "Footstep");
    EXPECT_EQ(character->m_aEvents[0].m_nUserData, 42u);
    EXPECT_EQ(character->m_aEvents[0].m_fWeight, 1.0f);
    EXPECT_NEAR(character->m_aEvents[1].m_fWeight, 0.5f, 1e-4f);
    const auto* data = reinterpret_cast<const SGaitTransitionEntry*>(uintptr_t(character->m_aEvents[1].m_nUserData));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_gait, 5);
    EXPECT_EQ(at2->GetPreviewCount(), 1u); // the one-frame preview is gone
    m_Clock.m_nGameTime += ZGameTimeManager::kTicksPerSecond;
    at2->FrameUpdate(SGameUpdateEvent{});
    EXPECT_EQ(at2->GetPreviewCount(), 0u);
}
