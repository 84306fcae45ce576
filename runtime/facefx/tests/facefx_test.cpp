// The facial animation module: its installers, the actor instance entity (maps, pins, plays from
// sets, the pose it adds and its distance fading), the manager's fading, deferred requests, the
// module's start and the BIN1 object reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/face/FaceActor.h"
#include "platform/face/FaceActorInstance.h"
#include "runtime/animation/AdditiveBonePose.h"
#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/facefx/ReadBinaryObject.h"
#include "runtime/facefx/SFacialAnimRequest.h"
#include "runtime/facefx/ZActorInstanceEntity.h"
#include "runtime/facefx/ZRuntimeFaceFXModule.h"
#include "runtime/facefx/tests/FaceFXFixture.h"
#include "runtime/render/RenderLodScale.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/morpheme/ZNamedPose.h"
#include "system/serializer/ZBinarySerializer.h"

namespace {

SMatrix At(float x, float y, float z) {
    SMatrix m = SMatrix::Identity();
    m.Trans = float4(x, y, z, 1.0f);
    return m;
}

class ActorInstanceTest : public FaceFXFixture {
protected:
    ActorInstanceTest() {
        entity = entities.Make();
        entity->m_actorResourceID = m_ActorPtr;
        entity->m_eBlendMode = FACIAL_BLEND_ADDITIVE;
        static_cast<IEntity*>(entity.get())->Start();
        SBoneAnimatorContext context;
        context.m_pRig = Rig();
        entity->SetAnimatorContext(context);
    }
    ~ActorInstanceTest() override {
        static_cast<IEntity*>(entity.get())->Stop();
        entity.reset();
    }
    // The pose the entity computes for its rig, seen from the viewer at the position.
    ZAnimationBonePose& Compute(const SMatrix* view) {
        entity->ComputeBonePose(Rig(), &pose, SMatrix::Identity(), view);
        return pose;
    }
    float4 HeadRotation() const { return pose.GetEntries()[m_nHead].Rotation; }
    float4 BindHeadRotation() const { return Rig()->m_BindPose.GetEntries()[m_nHead].Rotation; }
    // Whether the head kept its bind rotation exactly.
    bool HeadAtBind() const {
        const float4 a = HeadRotation(), b = BindHeadRotation();
        return std::memcmp(&a, &b, sizeof(float4)) == 0;
    }

    TTestEntityClass<ZActorInstanceEntity> entities;
    std::unique_ptr<ZActorInstanceEntity> entity;
    ZAnimationBonePose pose;
    const SMatrix near = At(0.0f, 2.0f, 1.6f);
};

} // namespace

TEST_F(FaceFXFixture, TheInstallersReadActorsAndSetsAndFailOtherBytes) {
    ASSERT_EQ(m_ActorPtr.GetState(), RESOURCE_STATE_VALID);
    auto* actor = static_cast<platform::FaceActor*>(m_ActorPtr.GetRawPointer());
    EXPECT_EQ(actor->GetTargetCount(), 2u);
    ZResourcePtr set = Load(m_Set);
    ASSERT_EQ(set.GetState(), RESOURCE_STATE_VALID);
    // A released set leaves the actors that held it.
    ASSERT_TRUE(actor->MountAnimSet(static_cast<platform::FaceAnimSet*>(set.GetRawPointer())));
    ZRuntimeResourceID broken, wrongKind;
    const std::vector<uint8_t> garbage = {'F', 'X', 'A', 'C', 1, 0, 0, 0, 9, 9, 9, 9};
    Add(broken, "FXAC", garbage);
    Add(wrongKind, "FXAS", WriteFaceActor(SFaceActorDesc{"Face", {}, {}, {}}));
    EXPECT_EQ(Load(broken).GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(Load(wrongKind).GetState(), RESOURCE_STATE_FAILED);
    set.Release();
    m_Resources.UpdateUntilIdle();
    EXPECT_FALSE(actor->HoldsAnimSet("Lines"));
}

TEST_F(ActorInstanceTest, TheRootIsFoundByItsPrefixAndBonesAndTargetsByName) {
    ASSERT_NE(entity->GetInstance(), nullptr);
    EXPECT_EQ(entity->GetRootIndex(), 0); // "ba_ROOT01": the prefix in other case, more characters after it
    ASSERT_EQ(entity->GetBoneMap().Size(), 3u);
    EXPECT_EQ(entity->GetBoneMap()[1], m_nHead); // "Head" matches the rig's "head"
    EXPECT_EQ(entity->GetBoneMap()[2], -1);      // "BA_R": shorter than the prefix, and no rig bone
    // The rig's additive bone poses in order: Smile, Blink, Frown; the actor's targets Blink, Smile.
    ASSERT_EQ(entity->GetTargetMap().Size(), 3u);
    EXPECT_EQ(entity->GetTargetMap()[0], 1);
    EXPECT_EQ(entity->GetTargetMap()[1], 0);
    EXPECT_EQ(entity->GetTargetMap()[2], -1);
}

TEST_F(ActorInstanceTest, ThePinsPlayAndStopAndLoopsTakeTurnsInTheirSlots) {
    entity->m_animationName = "Smile"_zs;
    ASSERT_TRUE(RefOf(*entity).SignalInputPin(ZActorInstanceEntity::kPlayPin, nullptr));
    const int32_t single = entity->GetCurrentHandle();
    ASSERT_GE(single, 0);
    EXPECT_TRUE(entity->GetInstance()->IsPlaying(single));
    const ZString blink = "blink"_zs;
    const ZVariantRef name(blink);
    ASSERT_TRUE(RefOf(*entity).SignalInputPin(ZActorInstanceEntity::kPlayAnimationPin, &name));
    EXPECT_FALSE(entity->GetInstance()->IsPlaying(single)); // a play of the pins stops the one before
    ASSERT_TRUE(RefOf(*entity).SignalInputPin(ZActorInstanceEntity::kStopPin, nullptr));
    EXPECT_FALSE(entity->GetInstance()->HasPlays());
    // Loops alternate between two slots; a new loop stops the one that plays and takes the other
    // slot.
    const SFacialPlayParams params;
    const int32_t a = entity->PlayAnimationByName("Blink"_zs, true, params);
    EXPECT_TRUE(entity->GetInstance()->IsPlaying(a));
    const int32_t b = entity->PlayAnimationByName("Smile"_zs, true, params);
    EXPECT_FALSE(entity->GetInstance()->IsPlaying(a));
    EXPECT_TRUE(entity->GetInstance()->IsPlaying(b));
    const int32_t c = entity->PlayAnimationByName("Smile"_zs, true, params);
    EXPECT_FALSE(entity->GetInstance()->IsPlaying(b));
    EXPECT_TRUE(entity->GetInstance()->IsPlaying(c));
    // A single play runs beside the loop.
    EXPECT_GE(entity->PlayAnimationByName("Blink"_zs, false, params), 0);
    EXPECT_TRUE(entity->GetInstance()->IsPlaying(c));
    EXPECT_EQ(entity->PlayAnimationByName("Frown"_zs, false, params), -1);
}

TEST_F(ActorInstanceTest, TheTargetWeightsTurnTheRigsAdditivePoses) {
    SetGameTime(3.0);
    entity->PlayAnimationByName("Smile"_zs, true, SFacialPlayParams{});
    // Blend mode 0: the pose is the bind pose as the chain gave it.
    entity->m_eBlendMode = FACIAL_BLEND_OFF;
    Compute(&near);
    EXPECT_TRUE(HeadAtBind());
    // On: the smile at weight 1 turns the head by its angle about z.
    entity->m_eBlendMode = FACIAL_BLEND_ADDITIVE;
    Compute(&near);
    ASSERT_NE(pose.GetScales(), nullptr);
    float4 expected;
    QuaternionMultiply(expected, float4(0, 0, std::sin(kSmileAngle * 0.5f), std::cos(kSmileAngle * 0.5f)), BindHeadRotation());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(HeadRotation()[i], expected[i], 2e-3f) << i;
    // The instance's weights are cleared after each use, so the next frame starts from 0.
    EXPECT_EQ(entity->GetInstance()->GetTargetWeight(1), 0.0f);
    // Without a viewer nothing is added.
    Compute(nullptr);
    EXPECT_TRUE(HeadAtBind());
}

TEST_F(ActorInstanceTest, FarAwayTheInstanceIsNotUpdatedUnlessTheLevelOfDetailScaleBringsItNear) {
    entity->PlayAnimationByName("Blink"_zs, false, SFacialPlayParams{}); // one second long
    SetGameTime(0.0);
    Compute(&near); // the play begins
    const SMatrix far = At(0.0f, 30.0f, 1.6f); // a = 19/30, below 19/21
    SetGameTime(5.0);
    Compute(&far);
    EXPECT_TRUE(HeadAtBind());
    EXPECT_TRUE(entity->GetInstance()->HasPlays()); // not updated: the play has not seen its end
    SetRenderLodScale(2.0f); // 19/30 x 2 = 1.27: near enough
    Compute(&far);
    SetRenderLodScale(1.0f);
    EXPECT_FALSE(entity->GetInstance()->HasPlays());
    // With distance fading off, distance does not matter.
    entity->SetDistanceFading(false);
    SetGameTime(6.0);
    entity->PlayAnimationByName("Smile"_zs, true, SFacialPlayParams{});
    Compute(&far);
    EXPECT_FALSE(HeadAtBind());
}

TEST_F(ActorInstanceTest, TheManagerFadesInTwoSecondsAndAFadedOutFaceAddsNothing) {
    ASSERT_EQ(m_Manager.GetEntities().Size(), 1u);
    entity->SetFadeIn(false);
    SGameUpdateEvent frame;
    frame.m_nGameTimeDelta = ZGameTimeManager::kTicksPerSecond; // one second
    m_Manager.FrameUpdate(frame);
    EXPECT_FLOAT_EQ(entity->GetFadeWeight(), 0.5f);
    m_Manager.FrameUpdate(frame);
    m_Manager.FrameUpdate(frame);
    EXPECT_FLOAT_EQ(entity->GetFadeWeight(), 0.0f);
    entity->PlayAnimationByName("Smile"_zs, true, SFacialPlayParams{});
    Compute(&near);
    EXPECT_TRUE(HeadAtBind());
    entity->SetFadeIn(true);
    m_Manager.FrameUpdate(frame);
    EXPECT_FLOAT_EQ(entity->GetFadeWeight(), 0.5f);
}

TEST_F(ActorInstanceTest, ARequestWaitsForItsSetThenPlaysFromItAndCancels) {
    class ZClock final : public IFacialAnimTimeSource {
    public:
        float GetCurrentTime() override { return 0.25f; }
    } clock;
    SFacialAnimRequest request;
    request.m_pEntity = entity.get();
    request.m_pTimeSource = &clock;
    request.m_AnimSet = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(m_Set);
    request.m_eState = SFacialAnimRequest::STATE_WAITING_FOR_SET;
    request.Update(); // not installed yet
    EXPECT_EQ(request.m_eState, SFacialAnimRequest::STATE_WAITING_FOR_SET);
    m_Resources.UpdateUntilIdle();
    request.Update();
    ASSERT_EQ(request.m_eState, SFacialAnimRequest::STATE_PLAYING);
    ASSERT_GE(request.m_nHandle, 0);
    EXPECT_TRUE(entity->GetInstance()->GetActor()->HoldsAnimSet("Lines")); // mounted for the play
    EXPECT_TRUE(entity->GetInstance()->IsPlaying(request.m_nHandle));
    const int32_t handle = request.m_nHandle;
    request.Cancel();
    EXPECT_FALSE(entity->GetInstance()->IsPlaying(handle));
    EXPECT_EQ(request.m_eState, SFacialAnimRequest::STATE_IDLE);
    EXPECT_TRUE(request.m_AnimSet.IsNull());
    // A request for an animation the set lacks cancels itself.
    request.m_AnimSet = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(m_Set);
    request.m_sAnimationName = "Nope"_zs;
    request.m_eState = SFacialAnimRequest::STATE_WAITING_FOR_SET;
    request.Update();
    EXPECT_EQ(request.m_eState, SFacialAnimRequest::STATE_IDLE);
    // The set's first animation for an empty name; the stop hook stops it and drops the set.
    const ZResourcePtr set = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(m_Set);
    const int32_t first = entity->PlayAnimationFromSet(set, ZString(), 0.0f);
    ASSERT_GE(first, 0);
    entity->StopAnimation();
    EXPECT_FALSE(entity->GetInstance()->IsPlaying(first));
}

TEST(RuntimeFaceFXModule, RegistersItsTypesInstallersAndManagerAndShutsTheRuntimeDown) {
    SlotTableScope slots;
    ZTestResourceSystem resources;
    {
        ZRuntimeFaceFXModule module;
        ASSERT_TRUE(module.Initialize());
        EXPECT_TRUE(platform::FaceIsStarted());
        EXPECT_NE(ZActorInstanceEntityManager::GetInstance(), nullptr);
        EXPECT_NE(GetTypeRegistry()->FindType("ZActorInstanceEntity"), nullptr);
        EXPECT_NE(GetTypeRegistry()->FindType("ZActorInstanceEntity.EBlendMode"), nullptr);
        EXPECT_NE(resources.Manager().GetInstaller(kResourceTypeFaceActor), nullptr);
        EXPECT_NE(resources.Manager().GetInstaller(kResourceTypeFaceAnimSet), nullptr);
        module.Shutdown();
    }
    EXPECT_FALSE(platform::FaceIsStarted());
    EXPECT_EQ(ZActorInstanceEntityManager::GetInstance(), nullptr);
}

TEST(ReadBinaryObject, ReadsOneImageIntoABlockAndReleasesTheStream) {
    ASSERT_NE(GetTypeRegistry(), nullptr); // the core types are registered with the registry
    const SVector3 value{1.0f, 2.0f, 3.0f};
    TArray<uint8_t> bytes;
    {
        ZMemoryOutputStream out(&bytes);
        ZBinarySerializer writer(&out);
        ASSERT_TRUE(writer.Serialize(ZVariantRef(TypeOf<SVector3>(), const_cast<SVector3*>(&value))));
    }
    SBinaryObject object;
    ASSERT_TRUE(ReadBinaryObject(ZMemoryInputStream::Create(bytes.Begin(), bytes.End()), object));
    ASSERT_EQ(object.m_nSize, sizeof(SVector3));
    EXPECT_EQ(static_cast<const SVector3*>(object.m_pObject)->z, 3.0f);
    MemFree(object.m_pObject);
    bytes[0] ^= 0xFF; // no BIN1 header
    EXPECT_FALSE(ReadBinaryObject(ZMemoryInputStream::Create(bytes.Begin(), bytes.End()), object));
    EXPECT_EQ(object.m_pObject, nullptr);
    EXPECT_FALSE(ReadBinaryObject(nullptr, object));
}
