// Network instances and the mediator: slots, scheduled updates, the output pose, control parameter
// blends, requests and state machine control, overrides and child networks.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/AnimKitNodes.h"
#include "runtime/morpheme/tests/NetworkInstanceFixture.h"

namespace {

using NetworkInstanceTest = NetworkInstanceFixture;

TEST_F(NetworkInstanceTest, SlotsAreGivenFromTheEndAndReusedInStackOrder) {
    std::vector<int32_t> created, destroyed;
    struct SListener {
        std::vector<int32_t>* m_pOut;
        void On(int32_t slot) { m_pOut->push_back(slot); }
    } onCreated{&created}, onDestroyed{&destroyed};
    m_Mediator.m_CreatedEvent.AddListener(ZDelegate<void(int32_t)>(&onCreated, &SListener::On));
    m_Mediator.m_DestroyedEvent.AddListener(ZDelegate<void(int32_t)>(&onDestroyed, &SListener::On));
    ZMorphemeNetworkInstance* a = MakeInstance();
    ZMorphemeNetworkInstance* b = MakeInstance();
    EXPECT_EQ(m_Mediator.AllocateSlot(a), 2047);
    EXPECT_EQ(m_Mediator.AllocateSlot(b), 2046);
    EXPECT_EQ(m_Mediator.FreeSlot(2047), a);
    EXPECT_EQ(m_Mediator.AllocateSlot(a), 2047);
    EXPECT_EQ(m_Mediator.GetInstance(2046), b);
    EXPECT_EQ(m_Mediator.GetInstance(-1), nullptr);
    EXPECT_EQ(created, (std::vector<int32_t>{2047, 2046, 2047}));
    EXPECT_EQ(destroyed, (std::vector<int32_t>{2047}));
    m_Mediator.FreeSlot(2047);
    m_Mediator.FreeSlot(2046);
}

TEST_F(NetworkInstanceTest, TheMediatorsJobsUpdateInstancesAndBuildTheirPoses) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    ZMorphemeNetworkInstance* b = MakeInstance();
    b->m_nUpdateGroup = 0;
    const int32_t sa = m_Mediator.AllocateSlot(a), sb = m_Mediator.AllocateSlot(b);
    a->SetControlParameter(Nodes().m_nSpeed, float4::Splat(1.0f));
    m_Mediator.Update(false, 0.1f);
    m_Mediator.WaitForAllUpdates();
    EXPECT_FALSE(a->m_bUpdateInFlight);
    EXPECT_EQ(a->m_pNetwork->GetUpdateCount(), 1u);
    const platform::AnimOutputPose& pose = a->m_pNetwork->GetOutputPose();
    EXPECT_EQ(pose.m_nCount, 80u);
    // Idle: the thigh keeps its bind rotation; pelvis at 1 m.
    EXPECT_NEAR(Pose(a)[Bone("pelvis")].Translation.z, 1.0f, 1e-5f);
    // The request starts the blend to Move (Walk/Run by Speed); after it, the thigh swings.
    EXPECT_TRUE(a->BroadcastRequest(a->FindRequestId(ZString("Move"_zs)), true));
    for (int i = 0; i < 4; ++i) m_Mediator.Update(false, 0.1f);
    m_Mediator.WaitForAllUpdates();
    EXPECT_EQ(a->GetStateIndex(Nodes().m_nMachine), 1);
    EXPECT_FALSE(a->IsInTransition(Nodes().m_nMachine));
    // Run at full weight moves 4 m/s: the trailing trajectory transform of the last 0.1 s.
    EXPECT_NEAR(Pose(a)[80].Translation.y, 0.4f, 1e-3f);
    m_Mediator.FreeSlot(sa);
    m_Mediator.FreeSlot(sb);
}

TEST_F(NetworkInstanceTest, ADisabledInstanceIsScheduledButNotUpdated) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    const int32_t slot = m_Mediator.AllocateSlot(a);
    m_Mediator.Update(false, 0.1f);
    m_Mediator.WaitForAllUpdates();
    const uint32_t updates = a->m_pNetwork->GetUpdateCount();
    a->m_bUpdateEnabled = false;
    m_Mediator.Update(false, 0.1f);
    m_Mediator.WaitForAllUpdates();
    EXPECT_FALSE(a->m_bUpdateInFlight);
    EXPECT_EQ(a->m_pNetwork->GetUpdateCount(), updates);
    EXPECT_EQ(a->m_pNetwork->GetEventBuffer().m_nCount, 0u);
    m_Mediator.FreeSlot(slot);
}

TEST_F(NetworkInstanceTest, ControlParameterBlends) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    const int32_t speed = Nodes().m_nSpeed, lean = Nodes().m_nLean;
    // Duration 0: the target at the next update, the entry gone.
    a->BlendControlParameter(speed, float4::Splat(0.8f), 0.0f, 0);
    a->Update(0.0f, false, false);
    EXPECT_FLOAT_EQ(a->GetControlParameterFloat(speed), 0.8f);
    EXPECT_EQ(a->m_mapPendingBlends.Count(), 0u);
    // A float blend moves linearly; the query answers the target and the time left.
    a->BlendControlParameter(speed, float4::Splat(0.0f), 1.0f, 0);
    a->Update(0.25f, false, false);
    EXPECT_NEAR(a->GetControlParameterFloat(speed), 0.6f, 1e-5f);
    float remaining = 0.0f;
    float4 value;
    a->GetControlParameter(value, speed, remaining);
    EXPECT_FLOAT_EQ(value.x, 0.0f);
    EXPECT_NEAR(remaining, 0.75f, 1e-6f);
    // Blending again keeps one entry and restarts from the current value.
    a->BlendControlParameter(speed, float4::Splat(1.0f), 1.0f, 1);
    EXPECT_EQ(a->m_mapPendingBlends.Count(), 1u);
    a->Update(0.5f, false, false);
    EXPECT_NEAR(a->GetControlParameterFloat(speed), 0.6f + 0.4f * 0.5f, 1e-4f); // cosine easing at half: 0.5
    // Setting the parameter cancels its blend.
    a->SetControlParameter(speed, float4::Splat(0.3f));
    EXPECT_EQ(a->m_mapPendingBlends.Count(), 0u);
    a->GetControlParameter(value, speed, remaining);
    EXPECT_FLOAT_EQ(value.x, 0.3f);
    EXPECT_EQ(remaining, 0.0f);
    // A vector3 blends along the arc.
    a->BlendControlParameter(lean, float4(1.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    a->Update(0.5f, false, false);
    a->GetControlParameter(value, lean, remaining);
    EXPECT_FLOAT_EQ(value.x, 1.0f);
    const platform::AnimVec4 now = a->m_pNetwork->GetControlParam(lean)->GetValue();
    EXPECT_NEAR(now.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(now.z, std::sqrt(0.5f), 1e-4f);
}

TEST_F(NetworkInstanceTest, RequestsAndStateMachineControl) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    a->Update(0.1f, false, false);
    const int32_t machine = Nodes().m_nMachine;
    EXPECT_TRUE(a->CanAcceptRequest(Nodes().m_nRequestMove));
    EXPECT_FALSE(a->CanAcceptRequest(Nodes().m_nRequestStop));
    EXPECT_EQ(a->FindRequestId(ZString("Nope"_zs)), -1);
    EXPECT_FALSE(a->BroadcastRequest(-1, true));
    // A forced transition to the current state stores nothing.
    EXPECT_FALSE(a->RequestTransition(machine, Nodes().m_nIdleToMove, Nodes().m_nIdle, 0.2f));
    EXPECT_FALSE(a->RequestTransition(machine, -1, Nodes().m_nMove, 0.2f));
    EXPECT_TRUE(a->RequestTransition(machine, Nodes().m_nIdleToMove, Nodes().m_nMove, 0.5f));
    a->Update(0.1f, false, false);
    EXPECT_TRUE(a->IsInTransition(machine));
    EXPECT_TRUE(a->IsTransitioningBetween(machine, Nodes().m_nIdle, Nodes().m_nMove));
    EXPECT_EQ(a->GetStateIndex(machine), 1);
    // The transition node is running: a second request of it is refused.
    EXPECT_FALSE(a->RequestTransition(machine, Nodes().m_nIdleToMove, Nodes().m_nIdle, 0.5f));
    a->JumpToState(machine, Nodes().m_nIdle, false);
    a->Update(0.0f, false, false);
    EXPECT_FALSE(a->IsInTransition(machine));
    EXPECT_EQ(a->GetStateIndex(machine), 0);
    // ActivateNode makes the clip's state current.
    a->ActivateNode(Nodes().m_nRun, true);
    a->ActivateNode(Nodes().m_nMove, true); // not a clip: nothing
    a->Update(0.0f, false, false);
    EXPECT_EQ(a->GetStateIndex(machine), 1);
    int32_t ids[128];
    const uint32_t active = a->GetActiveNodeIds(ids);
    EXPECT_GE(active, 4u);
    EXPECT_TRUE(a->IsNodeActive(Nodes().m_nRun));
    EXPECT_EQ(a->GetActiveNode(Nodes().m_nIdle), nullptr);
    EXPECT_EQ(a->GetActiveNodeIds(nullptr), 0u);
}

TEST_F(NetworkInstanceTest, TheStartStateSlotIsUsedWhenTheMachineStarts) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    a->SetStartState(Nodes().m_nMachine, Nodes().m_nMove);
    a->JumpToState(Nodes().m_nMachine, Nodes().m_nIdle, true); // already there: nothing
    a->Update(0.0f, false, false);
    EXPECT_EQ(a->GetStateIndex(Nodes().m_nMachine), 0); // the machine was active already
}

TEST_F(NetworkInstanceTest, AtMostFiveOverrideNamesAreStaged) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (const char* name : names) EXPECT_TRUE(a->SetAnimationOverride(SAnimationOverride{}, ZString::FromCString(name)));
    EXPECT_TRUE(a->SetAnimationOverride(SAnimationOverride{{}, 1.0f, 2.0f, true}, ZString::FromCString("c")));
    EXPECT_FALSE(a->SetAnimationOverride(SAnimationOverride{}, ZString::FromCString("f")));
    EXPECT_EQ(a->m_nStagedCount, 5u);
    a->Update(0.0f, true, false);
    EXPECT_EQ(a->m_Data.m_nPublishedCount, 5u);
    EXPECT_NE(a->m_Data.FindAnimationOverride(ZString::FromCString("c")), nullptr);
    EXPECT_EQ(a->m_Data.FindAnimationOverride(ZString::FromCString("f")), nullptr);
    EXPECT_FLOAT_EQ(a->m_Data.m_aPublished[2].m_Override.m_fSecond, 2.0f);
}

TEST_F(NetworkInstanceTest, ChildNetworksPlugIntoTheirNodes) {
    ZMorphemeNetworkInstance* parent = MakeInstance();
    ZMorphemeNetworkInstance* child = MakeInstance(false, &m_ChildNetworkPtr);
    ZMorphemeNetworkInstance* other = MakeInstance(false, &m_ChildNetworkPtr);
    EXPECT_FALSE(parent->AttachChildNetwork(Nodes().m_nIdle, child)); // no child-network node there
    ASSERT_TRUE(parent->AttachChildNetwork(Nodes().m_nChild, child));
    EXPECT_FALSE(parent->AttachChildNetwork(Nodes().m_nChild, other)); // taken
    EXPECT_FALSE(child->AttachChildNetwork(Nodes().m_nChild, parent));  // the child has no such node
    EXPECT_EQ(parent->FindChildNetworkInstance(Nodes().m_nChild), child);
    EXPECT_EQ(child->m_Data.m_pAnimData, &m_Rig);
    // Only the child accepts a request it waits for: the parent's broadcast answers false.
    EXPECT_FALSE(parent->BroadcastRequest(Nodes().m_nRequestStop, true));
    // In the child's state the parent plays the child's Run clip.
    parent->Update(0.0f, false, false);
    EXPECT_TRUE(parent->BroadcastRequest(Nodes().m_nRequestChild, true));
    for (int i = 0; i < 4; ++i) parent->Update(0.1f, false, false);
    EXPECT_EQ(parent->GetStateIndex(Nodes().m_nMachine), 2);
    EXPECT_GT(child->m_pNetwork->GetUpdateCount(), 0u);
    const float angle = std::fabs(Pose(parent)[Bone("l_thigh")].Rotation.x);
    EXPECT_GT(angle, 0.01f);
    EXPECT_TRUE(parent->DetachChildNetwork(child));
    EXPECT_EQ(child->m_Data.m_pAnimData, nullptr);
    EXPECT_FALSE(parent->DetachChildNetwork(child));
}

} // namespace
