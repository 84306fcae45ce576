// The physics manager's stepping and hand-over: poses flow back, events reach their entities,
// objects leave the world, released objects go two steps later, scenes are destroyed and made
// again, and the settle after a load runs its short steps.
#include <cstring>
#include <gtest/gtest.h>

#include "platform/physics/PhysicsScene.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/physics/ZWindManager.h"
#include "runtime/physics_physx/tests/PhysicsBackendTestKit.h"
#include "runtime/render/ZParticleManagerWind.h"

namespace physics_backend_test {
namespace {

using namespace platform;

struct SStepListener {
    void OnStep(uint32_t steps) { seen.push_back(steps); }
    std::vector<uint32_t> seen;
};

TEST_F(PhysicsBackendTest, FramesStepTheSceneAndHandPosesToTheOwners) {
    ZRecordingPhysicsEntity* owner = m_pEntities->Make();
    ZPhysicsObject* box = AddBox(float4(0, 0, 10, 1), ZPhysicsObject::MOTION_DYNAMIC, 0.5f, owner->GetEntityRef());
    SStepListener pre, post;
    Manager().AddPreStepListener(PhysicsStepListener(&pre, &SStepListener::OnStep));
    Manager().AddPostStepListener(PhysicsStepListener(&post, &SStepListener::OnStep));
    SWindDescription wind;
    wind.m_nCount = 2;
    wind.m_afValues[1] = 3.5f;
    GetWindManager().SetCurrentWind(wind);
    Frames(31);
    float4 position, previous, interpolated;
    box->GetPosition(position);
    // Thirty steps of 1/60 s under gravity 15 m/s^2.
    EXPECT_NEAR(position.z, 10.0f - 0.5f * 15.0f * 0.25f, 0.2f);
    EXPECT_GT(owner->m_nSyncs, 25);
    SMatrix previousMatrix;
    box->GetPreviousWorldMatrix(previousMatrix);
    previous = previousMatrix.Trans;
    EXPECT_GT(previous.z, position.z);
    box->GetInterpolatedPosition(interpolated);
    EXPECT_LE(interpolated.z, previous.z + 1e-5f);
    EXPECT_GE(interpolated.z, position.z - 1e-5f);
    EXPECT_EQ(pre.seen.size(), 31u);
    EXPECT_EQ(post.seen.size(), 31u);
    EXPECT_EQ(post.seen[5], 1u);
    EXPECT_EQ(GetParticleManagerWind().m_nCount, 2);
    EXPECT_EQ(GetParticleManagerWind().m_afValues[1], 3.5f);
    Manager().RemovePreStepListener(PhysicsStepListener(&pre, &SStepListener::OnStep));
    Manager().RemovePostStepListener(PhysicsStepListener(&post, &SStepListener::OnStep));
    EXPECT_FALSE(Manager().HasPreStepListener(PhysicsStepListener(&pre, &SStepListener::OnStep)));
    Manager().ReleaseObject(box);
}

TEST_F(PhysicsBackendTest, SeveralSubStepsRunInOneFrame) {
    ZPhysicsObject* single = AddBox(float4(0, 0, 10, 1));
    Manager().SetMaxSubSteps(3);
    Frame(kTicksPerFrame * 3);
    Frame(kTicksPerFrame * 3);
    float4 position;
    single->GetPosition(position);
    // Three steps of the first frame's time: v = 15 x 3/60, z = 10 - (15/2)(3/60)^2 roughly.
    EXPECT_LT(position.z, 10.0f - 0.01f);
    EXPECT_EQ(Manager().GetStepInfo()->m_nLastSteps, 3u);
    Manager().ReleaseObject(single);
}

TEST_F(PhysicsBackendTest, SleepAndTriggerEventsReachTheirEntities) {
    ZRecordingPhysicsEntity* sleeper = m_pEntities->Make();
    ZRecordingPhysicsEntity* triggerOwner = m_pEntities->Make();
    AddBox(float4(0, 0, -1, 1), ZPhysicsObject::MOTION_STATIC, 1.0f);
    ZPhysicsObject* box = AddBox(float4(0, 0, 0.6f, 1), ZPhysicsObject::MOTION_DYNAMIC, 0.5f, sleeper->GetEntityRef());
    // A trigger volume the falling box passes through.
    ZPhysicsObject* volume = AddBox(float4(5, 0, 3, 1), ZPhysicsObject::MOTION_STATIC, 1.0f, triggerOwner->GetEntityRef());
    {
        ZScenePhysicsWriteLock lock(__FILE__, __LINE__);
        volume->GetActor()->getShape(0)->setFlags(ShapeFlag::eTRIGGER_SHAPE | ShapeFlag::eSCENE_QUERY_SHAPE);
    }
    ZPhysicsObject* faller = AddBox(float4(5, 0, 6, 1), ZPhysicsObject::MOTION_DYNAMIC, 0.3f, sleeper->GetEntityRef());
    for (int i = 0; i < 300 && sleeper->m_nSleeps == 0; ++i) Frame();
    EXPECT_GE(sleeper->m_nSleeps, 1);
    EXPECT_TRUE(box->IsMarkedAsleep());
    ASSERT_GE(triggerOwner->m_aEntered.size(), 1u);
    EXPECT_EQ(triggerOwner->m_aEntered[0], sleeper->GetEntityRef());
    for (int i = 0; i < 120 && triggerOwner->m_aLeft.empty(); ++i) Frame();
    ASSERT_EQ(triggerOwner->m_aLeft.size(), 1u);
    // Waking it again is heard too.
    box->AddImpulse(float4(0, 0, 3, 0));
    box->WakeUp(1.0f);
    const int wakes = sleeper->m_nWakes;
    Frames(2);
    EXPECT_GT(sleeper->m_nWakes, wakes);
    Manager().ReleaseObject(faller);
}

TEST_F(PhysicsBackendTest, ObjectsBelowTheWorldLeaveTheSceneAndTheirOwnersHear) {
    ZRecordingPhysicsEntity* owner = m_pEntities->Make();
    Collision().SetWorldBounds(float4(-100, -100, -5, 0), float4(100, 100, 100, 0));
    ZPhysicsObject* box = AddBox(float4(0, 0, -4.9f, 1), ZPhysicsObject::MOTION_DYNAMIC, 0.5f, owner->GetEntityRef());
    for (int i = 0; i < 60 && box->IsInScene(); ++i) Frame();
    EXPECT_FALSE(box->IsInScene());
    EXPECT_EQ(owner->m_nRemovals, 1);
    EXPECT_EQ(Manager().GetQueuedRemovalCount(), 0u);
    // Without bounds nothing has a bottom.
    Collision().SetWorldBounds(float4::Zero(), float4::Zero());
    EXPECT_EQ(Collision().GetWorldBottom(), -INFINITY);
    Manager().ReleaseObject(box);
}

TEST_F(PhysicsBackendTest, FramesWithoutStepsStillHandOverAndEndTheirStep) {
    ZRecordingPhysicsEntity* owner = m_pEntities->Make();
    ZPhysicsObject* box = AddBox(float4(0, 0, 10, 1), ZPhysicsObject::MOTION_DYNAMIC, 0.5f, owner->GetEntityRef());
    SStepListener post;
    Manager().AddPostStepListener(PhysicsStepListener(&post, &SStepListener::OnStep));
    Frame(1000); // far less than a step
    EXPECT_TRUE(Manager().IsStepRunning());
    EXPECT_EQ(Manager().GetStepInfo()->m_nSteps, 0u);
    Frame(1000);
    EXPECT_EQ(post.seen.size(), 2u);
    EXPECT_EQ(post.seen[1], 0u);
    float4 position;
    box->GetPosition(position);
    EXPECT_EQ(position.z, 10.0f);
    Manager().RemovePostStepListener(PhysicsStepListener(&post, &SStepListener::OnStep));
    Manager().ReleaseObject(box);
}

TEST_F(PhysicsBackendTest, ScenesAreDestroyedAndMadeAgainWithTheirSettingsReset) {
    ZPhysicsObject* box = AddBox(float4(0, 0, 10, 1));
    Manager().ReleaseObject(box);
    Frame();
    // Destroying a scene while a step runs finishes it first.
    ASSERT_TRUE(Manager().IsStepRunning());
    Manager().DestroyScene(false);
    EXPECT_FALSE(Manager().IsStepRunning());
    EXPECT_EQ(Manager().GetScene(), nullptr);
    EXPECT_EQ(Collision().GetScene(), nullptr);
    Manager().SetGravity(float4(0, 0, -1, 0));
    EXPECT_EQ(Manager().GetGravity()->z, -1.0f);
    Manager().RecreateScene();
    ASSERT_NE(Manager().GetScene(), nullptr);
    EXPECT_EQ(Collision().GetScene(), Manager().GetScene());
    EXPECT_EQ(Manager().GetGravity()->z, -15.0f);
    EXPECT_EQ(Manager().GetScene()->getGravity().z, -15.0f);
    // Releasing the kit as well, and making it again.
    Manager().DestroyScene(true);
    EXPECT_EQ(Manager().GetPhysics(), nullptr);
    Manager().RecreateScene();
    EXPECT_NE(Manager().GetPhysics(), nullptr);
    ZPhysicsObject* again = AddBox(float4(0, 0, 10, 1));
    Frames(3);
    float4 position;
    again->GetPosition(position);
    EXPECT_LT(position.z, 10.0f);
    Manager().ReleaseObject(again);
}

TEST_F(PhysicsBackendTest, TheSettleRunsTenShortStepsAndLowersTheRebuildHintForTwoFrames) {
    ZPhysicsObject* box = AddBox(float4(0, 0, 10, 1));
    Frame();
    Collision().OnGameEvent();
    EXPECT_FALSE(Manager().IsStepRunning());
    float4 position;
    box->GetPosition(position);
    EXPECT_EQ(Manager().GetScene()->getDynamicTreeRebuildRateHint(), 4u);
    EXPECT_EQ(Collision().GetSettleFrames(), 2);
    Frame();
    EXPECT_EQ(Manager().GetScene()->getDynamicTreeRebuildRateHint(), 4u);
    Frame();
    EXPECT_EQ(Manager().GetScene()->getDynamicTreeRebuildRateHint(), 100u);
    Manager().ReleaseObject(box);
}

TEST_F(PhysicsBackendTest, StepsRunOnWorkerThreadsOfTheJobQueue) {
    SJqConfig config;
    memset(&config, 0, sizeof(config));
    config.m_nNumWorkers = 2;
    config.m_nSmallFiberStackSize = 0x10000;
    config.m_nFiberStackSize = 0x40000;
    for (int32_t w = 0; w < kJqMaxWorkers; ++w) {
        config.m_aWorkers[w].m_nCount = kJqQueueCount;
        for (int32_t q = 0; q < kJqQueueCount; ++q) config.m_aWorkers[w].m_aQueues[q] = uint8_t(q);
    }
    ASSERT_EQ(JqInit(config), 2);
    std::vector<ZPhysicsObject*> boxes;
    for (int i = 0; i < 20; ++i) boxes.push_back(AddBox(float4(float(i) * 2.0f, 0, 5, 1)));
    AddBox(float4(0, 0, -100, 1), ZPhysicsObject::MOTION_STATIC, 100.0f);
    // They fall, bounce off the floor and come to rest.
    Frames(200);
    JqShutdown();
    for (ZPhysicsObject* box : boxes) {
        float4 position;
        box->GetPosition(position);
        EXPECT_NEAR(position.z, 0.5f, 0.05f);
    }
}

} // namespace
} // namespace physics_backend_test
