// The animation scene, end to end and headless, written by the scene-authoring kit: a scene
// template whose sub-entities are a root, an 80-bone skinned entity (ZLinkedEntity, its skeleton
// from the bone data resource its m_BoneDataResourceID names) and, below it, a morpheme entity
// whose m_RuntimeNetworkResourceID names the network. The network (a state machine: Idle, and
// Move, a Blend2 of Walk and Run by the "Speed" control parameter), its rig and its clips come
// from tools/animation. The scene is spawned from the kit's resources and started; the morpheme
// entity makes itself the skinned entity's bone animator. The game loop runs 60 frames of 1/30 s
// on the game clock (driven by the test world); the actor manager's frame update runs the
// mediator, whose jobs update the network on worker threads (queue 6); each frame the skinned
// entity pulls its pose and palette and the morpheme entity's root motion moves it. A request
// through the morpheme entity's pin switches the state machine to Move; later the speed switches
// the blend to Run. The pose and the root motion follow the clips.
#include <gtest/gtest.h>

#include <cmath>

#include "game/main/actor/ZActorManager.h"
#include "runtime/animation/ZAnimationBoneData.h"
#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/entity/IEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameModeManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/morpheme/AnimationResourceInstallers.h"
#include "runtime/morpheme/RuntimeMorphemeTypes.h"
#include "runtime/morpheme/ZMorphemeEntity.h"
#include "runtime/morpheme/ZMorphemeMediator.h"
#include "runtime/render/ZLinkedEntity.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/morpheme/MorphemeNodeTypeRegistry.h"
#include "tools/animation/AnimationSampleContent.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"

namespace {

constexpr int32_t kFrames = 60;
constexpr int64_t kFrameTicks = ZGameTimeManager::kTicksPerSecond / 30;
constexpr float kStep = 1.0f / 30.0f;
constexpr int32_t kMoveRequestFrame = 10;
constexpr int32_t kRunFrame = 35;

// The angle of a rotation about x (the clips turn the thighs about x).
float AngleAboutX(const float4& q) { return 2.0f * std::atan2(q.x, q.w); }

class AnimationSceneTest : public ::testing::Test {
protected:
    AnimationSceneTest() {
        RegisterMorphemeNodeTypes();
        RegisterRuntimeMorphemeTypes();
        RegisterLinkedEntityTypes();
        m_BoneDataInstaller.Register(kResourceTypeBoneData, &m_World.Resources().Manager());
        m_Content.AddTo(m_World.Resources().Source());
        m_nWorkers = JqInit(jqtest::AllQueuesConfig(4));
    }
    void TearDown() override {
        m_Actors.UnregisterUpdates();
        m_Mediator.WaitForAllUpdates();
        if (!m_Scene.IsEmpty()) {
            GetEntityBlueprintFactory(m_Scene)->SetEntityStarted(m_Scene, false, nullptr); // the scene's stop pass
            m_World.Delete(m_Scene);
        }
        m_World.SetPlaying(false);
        // The scene's resources, the animation resources it held among them, go while their
        // installers are still registered.
        m_World.ReleaseHeldResources();
        EXPECT_TRUE(m_World.Resources().UpdateUntilIdle());
        ZResourceTable& table = m_World.Resources().Table();
        for (const ZRuntimeResourceID& id : {m_Content.m_Network, m_Content.m_Walk, m_Content.m_BoneData}) {
            const int32_t index = table.FindIndex(id);
            ASSERT_TRUE(table.IsValidIndex(index)) << index;
            EXPECT_EQ(table.GetEntry(index).GetRefCount(), 0);
            EXPECT_EQ(table.GetEntry(index).GetInstalledObject(), nullptr);
        }
    }
    ~AnimationSceneTest() override { JqShutdown(); }

    // Writes the scene with the kit (a root, the skinned entity below it, the morpheme entity
    // below that), installs it, spawns it and runs its start pass.
    void BuildScene() {
        ZEntityAuthoring kit;
        const SAuthoredEntityType spatial = kit.AddNativeEntity("animation/spatial"_zs, TypeOf<ZSpatialEntity>());
        const SAuthoredEntityType linked = kit.AddNativeEntity("animation/linked"_zs, TypeOf<ZLinkedEntity>());
        const SAuthoredEntityType morpheme = kit.AddNativeEntity("animation/morpheme"_zs, TypeOf<ZMorphemeEntity>());
        ZTemplateAuthoring layout;
        const int32_t root = layout.AddSubEntity(spatial, "Scene"_zs);
        m_nCharacter = layout.AddSubEntity(linked, "Character"_zs, root);
        layout.SetResourceId(m_nCharacter, "m_BoneDataResourceID", m_Content.m_BoneData);
        m_nAnimator = layout.AddSubEntity(morpheme, "Animator"_zs, m_nCharacter);
        layout.SetResourceId(m_nAnimator, "m_RuntimeNetworkResourceID", m_Content.m_Network);
        layout.SetValue(m_nAnimator, "m_bStartEnabled", true);
        const SAuthoredEntityType scene = kit.AddScene("assembly:/scenes/animation.entity"_zs, layout);
        ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();
        m_World.Install(kit);
        m_Scene = m_World.Spawn(scene.m_Type);
        ASSERT_FALSE(m_Scene.IsEmpty());
        GetEntityBlueprintFactory(m_Scene)->SetEntityStarted(m_Scene, true, nullptr); // the scene's start pass
        m_pLinked = Sub(m_nCharacter).QueryInterface<ZLinkedEntity>();
        m_pMorpheme = Sub(m_nAnimator).QueryInterface<ZMorphemeEntity>();
        ASSERT_NE(m_pLinked, nullptr);
        ASSERT_NE(m_pMorpheme, nullptr);
    }

    ZEntityRef Sub(int32_t index) const { return GetEntityBlueprintFactory(m_Scene)->GetSubEntity(m_Scene, index); }

    // Plays: the game clock starts from 0 (the test world drives it from here).
    void Play() {
        m_Actors.RegisterUpdates(*ZGameLoopManager::GetInstance());
        m_World.SetPlaying(true); // resets the clock; the actor manager settles the mediator
        m_Mediator.WaitForAllUpdates();
    }

    // One frame: the clock advances by 1/30 s, the game loop runs its frame updates (the actor
    // manager starts the mediator's jobs), then the skinned entity takes the pose and the root
    // motion moves it.
    void RunFrame() {
        const ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
        ASSERT_TRUE(m_World.AdvanceClockTo(clock->m_nRealTime + kFrameTicks));
        ASSERT_EQ(clock->m_nGameTimeDelta, kFrameTicks);
        m_World.RunFrameUpdates();
        m_pMorpheme->WaitForUpdate();
        m_pLinked->UpdateAnimation();
        SMatrix moved;
        m_pMorpheme->ApplyTrajectory(m_pLinked->GetWorldMatrix(), moved);
        m_pLinked->SetWorldMatrix(moved);
    }

    void Signal(uint32_t pin, const ZVariantRef& argument) {
        EXPECT_TRUE(m_pMorpheme->GetEntityRefDirect().SignalInputPin(pin, &argument));
    }

    ZAuthoringTestWorld m_World;
    ZGlobalBoneRegistry m_Registry;
    ZAnimationSampleContent m_Content;
    ZAnimationInstallers m_Installers;
    ZAnimationBoneDataInstaller m_BoneDataInstaller;
    ZMorphemeMediator m_Mediator;
    ZGameModeManager m_Modes;
    ZActorManager m_Actors;
    ZEntityRef m_Scene;
    int32_t m_nCharacter = -1, m_nAnimator = -1;
    ZLinkedEntity* m_pLinked = nullptr;
    ZMorphemeEntity* m_pMorpheme = nullptr;
    int32_t m_nWorkers = 0;
};

} // namespace

TEST_F(AnimationSceneTest, ARequestSwitchesStateAndPoseAndRootMotionFollowTheClips) {
    ASSERT_EQ(m_nWorkers, 4);
    ASSERT_NO_FATAL_FAILURE(BuildScene());
    ASSERT_NE(m_pLinked->GetRig(), nullptr);
    ASSERT_EQ(m_pLinked->GetRig()->GetBoneCount(), 80u);
    // The morpheme entity became the skinned entity's bone animator and has its instance.
    ASSERT_TRUE(m_pLinked->m_BoneAnimator);
    EXPECT_EQ(m_pLinked->m_BoneAnimator.GetEntityRef(), m_pMorpheme->GetEntityRefDirect());
    ASSERT_TRUE(m_pMorpheme->HasNetworkInstance());
    ZMorphemeNetworkInstance* instance = m_pMorpheme->GetCachedNetworkInstance();
    const SAnimationSampleNodes& nodes = m_Content.Nodes();

    ASSERT_NO_FATAL_FAILURE(Play());

    const int32_t thigh = m_Content.Skeleton().Find("l_thigh");
    const int32_t pelvis = m_Content.Skeleton().Find("pelvis");
    ASSERT_GE(thigh, 0);
    const SQV bindThigh = m_pLinked->GetRig()->m_BindPose.GetEntries()[thigh];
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
        ASSERT_NO_FATAL_FAILURE(RunFrame());
        const ZAnimationBonePose* pose = m_pLinked->GetBonePose();
        ASSERT_EQ(pose->m_nBoneCount, 80u);
        const float y = m_pLinked->GetWorldMatrix().Trans.y;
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
        EXPECT_NEAR(m_pMorpheme->GetTrajectoryDeltaLength(), speed * kStep, 1e-4f);
        (walking ? walkFrames : runFrames) += 1;
    }
    // Every frame ran one network update on the workers.
    EXPECT_EQ(m_Mediator.GetFinishedUpdates() - jobsBefore, uint64_t(kFrames));
    EXPECT_GE(walkFrames, 15);
    EXPECT_GE(runFrames, 20);
    // Walked and ran: about 1.5 m/s for the walk frames and 4 m/s for the run frames.
    EXPECT_GT(previousY, (walkFrames * ZAnimationSampleContent::kWalkSpeed + runFrames * ZAnimationSampleContent::kRunSpeed) * kStep);
    // The palette of the thigh is not the identity any more.
    const SSkinningMatrix& palette = m_pLinked->GetSkinningPalette()[thigh];
    EXPECT_GT(std::fabs(palette.m_aRows[1].z) + std::fabs(palette.m_aRows[2].y), 1e-3f);
}
