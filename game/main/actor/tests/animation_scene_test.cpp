// The animation scene, end to end and headless: an 80-bone skinned entity (ZLinkedEntity, its
// skeleton from a bone data resource) and a morpheme entity placed under it, whose network (a
// state machine: Idle, and Move, a Blend2 of Walk and Run by the "Speed" control parameter) and
// clips come from tools/animation. The game loop runs 60 frames of 1/30 s; the actor manager's
// frame update runs the mediator, whose jobs update the network on worker threads (queue 6); each
// frame the skinned entity pulls its pose and palette and the morpheme entity's root motion moves
// it. A request switches the state machine to Move; later the speed switches the blend to Run.
// The pose and the root motion follow the clips.
//
// The entities are built directly here; the scene-authoring kit's form of this scene comes with
// that kit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "game/main/actor/ZActorManager.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/morpheme/AnimationResourceInstallers.h"
#include "runtime/morpheme/RuntimeMorphemeTypes.h"
#include "runtime/morpheme/ZMorphemeEntity.h"
#include "runtime/morpheme/ZMorphemeMediator.h"
#include "runtime/render/ZLinkedEntity.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/morpheme/MorphemeNodeTypeRegistry.h"
#include "tools/animation/AnimationSampleContent.h"

namespace {

constexpr int32_t kFrames = 60;
constexpr float kStep = 1.0f / 30.0f;
constexpr int32_t kMoveRequestFrame = 10;
constexpr int32_t kRunFrame = 35;


// The angle of a rotation about x (the clips turn the thighs about x).
float AngleAboutX(const float4& q) { return 2.0f * std::atan2(q.x, q.w); }

class AnimationSceneTest : public ::testing::Test {
protected:
    AnimationSceneTest() {
        RegisterMorphemeNodeTypes();
        m_BoneDataInstaller.Register(kResourceTypeBoneData);
        m_Content.AddTo(m_Resources.Source());
        EXPECT_TRUE(CreateEntitySlotTable());
        RegisterRuntimeMorphemeTypes();
        RegisterLinkedEntityTypes();
        EXPECT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<ZLinkedEntity>()), nullptr, m_LinkedType));
        EXPECT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<ZMorphemeEntity>()), nullptr, m_MorphemeType));
        m_nWorkers = JqInit(jqtest::AllQueuesConfig(4));
    }
    ~AnimationSceneTest() override {
        m_Actors.UnregisterUpdates();
        m_Mediator.WaitForAllUpdates();
        m_Morpheme.reset();
        m_Linked.reset();
        JqShutdown();
        m_LinkedType.Reset();
        m_MorphemeType.Reset();
        DestroyEntitySlotTable();
    }

    // The two entities, as a scene's factories would leave them: properties set, the morpheme
    // entity under the skinned one, both initialised (the skinned entity first).
    void BuildScene() {
        m_Linked = std::make_unique<ZLinkedEntity>(SEntityConstructionArgs::ForType(m_LinkedType.m_pType));
        m_Morpheme = std::make_unique<ZMorphemeEntity>(SEntityConstructionArgs::ForType(m_MorphemeType.m_pType));
        const ZEntityRef linked = m_Linked->GetEntityRefDirect();
        const ZEntityRef morpheme = m_Morpheme->GetEntityRefDirect();
        const ZRuntimeResourceID boneData = m_Content.m_BoneData, network = m_Content.m_Network;
        const ZVariantRef boneDataValue(boneData), networkValue(network);
        ASSERT_TRUE(linked.SetPropertyByName(ZString("m_BoneDataResourceID"_zs), &boneDataValue));
        ASSERT_TRUE(morpheme.SetPropertyByName(ZString("m_RuntimeNetworkResourceID"_zs), &networkValue));
        ZEntityRef::SetLogicalParent(morpheme, linked);
        ASSERT_TRUE(m_Resources.UpdateUntilIdle());
        m_Linked->Init();
        m_Morpheme->Init();
    }

    // One frame: the game loop's frame updates (the actor manager starts the mediator's jobs),
    // then the skinned entity takes the pose and the root motion moves it.
    void RunFrame() {
        m_Clock.m_nGameTimeDelta = ZGameTimeManager::kTicksPerSecond / 30;
        m_Clock.m_nPreviousGameTime = m_Clock.m_nGameTime;
        m_Clock.m_nGameTime += m_Clock.m_nGameTimeDelta;
        m_Clock.m_nRealTimeDelta = m_Clock.m_nGameTimeDelta;
        m_Clock.m_nPreviousRealTime = m_Clock.m_nRealTime;
        m_Clock.m_nRealTime = m_Clock.m_nGameTime;
        m_Loop.RunFrameUpdates(m_Clock);
        m_Morpheme->WaitForUpdate();
        m_Linked->UpdateAnimation();
        SMatrix moved;
        m_Morpheme->ApplyTrajectory(m_Linked->GetWorldMatrix(), moved);
        m_Linked->SetWorldMatrix(moved);
    }

    void Signal(uint32_t pin, const ZVariantRef& argument) {
        EXPECT_TRUE(m_Morpheme->GetEntityRefDirect().SignalInputPin(pin, &argument));
    }


    ZScopedTestApplication m_Application;
    ZGlobalBoneRegistry m_Registry;
    ZAnimationSampleContent m_Content;
    ZTestResourceSystem m_Resources;
    ZAnimationInstallers m_Installers;
    ZAnimationBoneDataInstaller m_BoneDataInstaller;
    ZMorphemeMediator m_Mediator;
    ZGameTimeManager m_Clock;
    ZGameModeManager m_Modes;
    ZGameLoopManager m_Loop;
    ZActorManager m_Actors;
    SNativeEntityType m_LinkedType, m_MorphemeType;
    std::unique_ptr<ZLinkedEntity> m_Linked;
    std::unique_ptr<ZMorphemeEntity> m_Morpheme;
    int32_t m_nWorkers = 0;
};

} // namespace

TEST_F(AnimationSceneTest, ARequestSwitchesStateAndPoseAndRootMotionFollowTheClips) {
    ASSERT_EQ(m_nWorkers, 4);
    BuildScene();
    ASSERT_NE(m_Linked->GetRig(), nullptr);
    ASSERT_EQ(m_Linked->GetRig()->GetBoneCount(), 80u);
    // The morpheme entity became the skinned entity's bone animator and has its instance.
    ASSERT_TRUE(m_Linked->m_BoneAnimator);
    EXPECT_EQ(m_Linked->m_BoneAnimator.GetEntityRef(), m_Morpheme->GetEntityRefDirect());
    ASSERT_TRUE(m_Morpheme->HasNetworkInstance());
    ZMorphemeNetworkInstance* instance = m_Morpheme->GetCachedNetworkInstance();
    const SAnimationSampleNodes& nodes = m_Content.Nodes();

    m_Actors.RegisterUpdates(m_Loop);
    m_Loop.SetPlayMode(ePlayMode_Playing); // the actor manager settles the mediator
    m_Mediator.WaitForAllUpdates();

    const int32_t thigh = m_Content.Skeleton().Find("l_thigh");
    const int32_t pelvis = m_Content.Skeleton().Find("pelvis");
    ASSERT_GE(thigh, 0);
    const SQV bindThigh = m_Linked->GetRig()->m_BindPose.GetEntries()[thigh];
    float previousY = 0.0f;
    int32_t walkFrames = 0, runFrames = 0;
    const uint64_t jobsBefore = m_Mediator.GetFinishedUpdates();
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        if (frame == kMoveRequestFrame) {
            const ZString move("Move"_zs);
            Signal(ZMorphemeEntity::kRequestPin, ZVariantRef(move));
        }
        if (frame == kRunFrame) {
            const SMorphemeControlParameter speed{ZString("Speed"_zs), ZVariant(1.0f)};
            Signal(ZMorphemeEntity::kSetControlParameterPin, ZVariantRef(speed));
        }
        RunFrame();
        const ZAnimationBonePose* pose = m_Linked->GetBonePose();
        ASSERT_EQ(pose->m_nBoneCount, 80u);
        const float y = m_Linked->GetWorldMatrix().Trans.y;
        const float step = y - previousY;
        previousY = y;
        const bool inTransition = instance->IsInTransition(nodes.m_nMachine);
        const int32_t state = instance->GetStateIndex(nodes.m_nMachine);
        SCOPED_TRACE(frame);

        if (frame < kMoveRequestFrame) {
            // Idle: the bind pose's thigh, the pelvis at its height, no root motion.
            EXPECT_EQ(state, 0);
            EXPECT_NEAR(pose->GetEntries()[thigh].Rotation.x, bindThigh.Rotation.x, 1e-5f);
            EXPECT_NEAR(pose->GetEntries()[pelvis].Translation.z, 1.0f, 1e-4f);
            EXPECT_NEAR(step, 0.0f, 1e-6f);
            continue;
        }
        if (inTransition || state != 1) continue;
        // Move, out of the transition: the pose is the playing clip's at its time, and the root
        // moves by the clip's speed times the step.
        float playback[4];
        const bool walking = frame < kRunFrame;
        ASSERT_TRUE(instance->GetActiveNodePlayback(walking ? nodes.m_nWalk : nodes.m_nRun, playback));
        const float duration = walking ? ZAnimationSampleContent::kWalkDuration : ZAnimationSampleContent::kRunDuration;
        const float t = playback[1] * duration;
        const float expected = walking ? ZAnimationSampleContent::WalkThighAngle(t) : ZAnimationSampleContent::RunThighAngle(t);
        const float speed = walking ? ZAnimationSampleContent::kWalkSpeed : ZAnimationSampleContent::kRunSpeed;
        if (!walking && frame == kRunFrame) continue; // the blend weight follows the new speed from the next update
        EXPECT_NEAR(std::fabs(AngleAboutX(pose->GetEntries()[thigh].Rotation)), std::fabs(expected), 2e-3f) << t;
        EXPECT_NEAR(step, speed * kStep, 1e-4f);
        EXPECT_NEAR(m_Morpheme->GetTrajectoryDeltaLength(), speed * kStep, 1e-4f);
        (walking ? walkFrames : runFrames) += 1;
    }
    // Every frame ran one network update on the workers.
    EXPECT_EQ(m_Mediator.GetFinishedUpdates() - jobsBefore, uint64_t(kFrames));
    EXPECT_GE(walkFrames, 15);
    EXPECT_GE(runFrames, 20);
    // Walked and ran: about 1.5 m/s for the walk frames and 4 m/s for the run frames.
    EXPECT_GT(previousY, (walkFrames * ZAnimationSampleContent::kWalkSpeed + runFrames * ZAnimationSampleContent::kRunSpeed) * kStep);
    // The palette of the thigh is not the identity any more.
    const SSkinningMatrix& palette = m_Linked->GetSkinningPalette()[thigh];
    EXPECT_GT(std::fabs(palette.m_aRows[1].z) + std::fabs(palette.m_aRows[2].y), 1e-3f);
}
