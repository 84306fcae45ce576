// Node queries of network instances and the pose buffer utilities.
// Value-initialising resized arrays of records larger than TArray's inline storage inlines its
// inline-storage path, which they never take; g++ warns about its bounds all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/morpheme/PoseBufferUtilities.h"
#include "runtime/morpheme/tests/NetworkInstanceFixture.h"
#include "system/morpheme/MorphemeNetworkRuntime.h"
#include "tools/animation/AnimNetworkWriter.h"

namespace {

constexpr uint8_t kInstall = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);

using NodeQueriesTest = NetworkInstanceFixture;

TEST_F(NodeQueriesTest, PathsNamesAndControlParameters) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    EXPECT_EQ(a->FindNodeIdByPath(ZString("RootNode|Locomotion|Move|Walk"_zs)), Nodes().m_nWalk);
    EXPECT_EQ(a->FindNodeIdByPath(ZString("RootNode|Locomotion|Nothing"_zs)), -1);
    EXPECT_EQ(a->FindNodeIdByPathFrom(Nodes().m_nMachine, ZString("Move|Run"_zs)), Nodes().m_nRun);
    EXPECT_EQ(a->FindControlParameterNodeId("Speed"), Nodes().m_nSpeed);
    EXPECT_EQ(a->FindControlParameterNodeId("Speedy"), -1);
    const std::string tooLong(238, 'x');
    EXPECT_EQ(a->FindControlParameterNodeId(tooLong.c_str()), -1);
    const std::string longest(237, 'x');
    EXPECT_EQ(a->FindControlParameterNodeId(longest.c_str()), -1); // fits the buffer; no such parameter
    ZString out;
    EXPECT_EQ(a->GetNodeName(out, -1), ZString("INVALID_NODE_ID"_zs));
    EXPECT_EQ(a->GetNodeName(out, Nodes().m_nRun), ZString("Run"_zs));
    EXPECT_EQ(a->GetNodePath(out, Nodes().m_nRun), ZString("Locomotion|Move|Run"_zs));
    EXPECT_EQ(a->GetNodeDebugPath(out, Nodes().m_nRun), ZString("/RootNode/Locomotion/Move/Run"_zs));
    EXPECT_EQ(a->FindOwningStateMachine(Nodes().m_nRun), Nodes().m_nMachine);
    TArray<int32_t> children;
    ASSERT_TRUE(a->GetChildNodeIds(Nodes().m_nMove, children));
    EXPECT_EQ(children.Size(), 2u);
    EXPECT_EQ(a->FindFirstClipBelow(Nodes().m_nMachine), Nodes().m_nIdle);
    int32_t slots[36];
    a->CollectSlotClips(Nodes().m_nMove, slots);
    EXPECT_EQ(slots[35], 0); // clips with events are not slot clips
}

TEST_F(NodeQueriesTest, RefNodesAreTransparentAndBlendTreesStandForTheirOutput) {
    // RootNode -> A (machine) -> BRef (blend tree) -> C (clip).
    ZAnimNetworkWriter w;
    const int32_t machine = w.AddStateMachine("A", ZAnimNetworkWriter::kRootNode);
    w.SetRoot(machine);
    const int32_t tree = w.AddBlendTree("BRef", machine);
    const int32_t clip = w.AddClip("C", tree, 0);
    w.SetBlendTreeOutput(tree, clip);
    w.AddState(machine, tree);
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromUInt64(0x00A10000000000F1ull);
    Replace(id, "MRTN", w.Build(), {{m_Content.m_Idle, kInstall}, {m_Content.m_Rig, kInstall}});
    const ZResourcePtr network = Load(id);
    ZMorphemeNetworkInstance* a = MakeInstance(true, &network);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->FindNodeIdByPath(ZString("RootNode|A|BRef|C"_zs)), clip);
    EXPECT_EQ(a->FindNodeIdByPath(ZString("RootNode|A|C"_zs)), clip);
    EXPECT_EQ(a->FindNodeIdByPath(ZString("RootNode|A|BRef"_zs)), clip); // the tree's output
    EXPECT_EQ(a->ResolveRefNode(clip)->m_nNodeId, tree); // a node in a nested blend tree resolves to the tree
    EXPECT_EQ(a->GetNodeAnimDuration(machine), -1.0f);
    a->Update(0.1f, false, false);
    EXPECT_EQ(a->FindActiveClip(machine), clip);
}

TEST_F(NodeQueriesTest, PlaybackEventsAndTheTimeUntilAnEvent) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    a->JumpToState(Nodes().m_nMachine, Nodes().m_nMove, false);
    a->Update(0.0f, false, false);
    a->Update(0.8f, false, false); // Walk at 0.8 of its 1 s
    float playback[4];
    ASSERT_TRUE(a->GetActiveNodePlayback(Nodes().m_nWalk, playback));
    EXPECT_NEAR(playback[1], 0.8f, 1e-5f);
    EXPECT_FALSE(a->GetActiveNodePlayback(Nodes().m_nIdle, playback));
    EXPECT_NEAR(a->GetNodeAnimDuration(Nodes().m_nWalk), 1.0f, 1e-5f);
    EXPECT_NEAR(a->FindEventTime(Nodes().m_nWalk, ZString("Footstep"_zs), 200), 0.75f, 1e-6f);
    EXPECT_EQ(a->FindEventTime(Nodes().m_nWalk, ZString("Footstep"_zs), 300), -1.0f);
    // At 0.8 the event at 0.25 comes again after the wrap: 0.45 s.
    EXPECT_NEAR(a->TimeUntilEvent(Nodes().m_nWalk, ZString("Footstep"_zs), 100), 0.45f, 1e-5f);
    EXPECT_NEAR(a->GetNodeSyncPosition(Nodes().m_nWalk), 1.0f + (0.8f - 0.75f) / 0.5f, 1e-4f);
    TArray<float> times;
    a->CollectEventTimes(ZString("Footstep"_zs), 100, times);
    EXPECT_EQ(times.Size(), 0u); // the engine's clip node types are not in this network
}

TEST_F(NodeQueriesTest, BoneTransformsAndRootMotionOfAClip) {
    ZMorphemeNetworkInstance* a = MakeInstance();
    const int32_t thigh = Bone("l_thigh");
    SQV out[1];
    a->GetNodeBoneTransforms(Nodes().m_nWalk, &thigh, out, 1, 0.2f, false, false);
    const float angle = ZAnimationSampleContent::WalkThighAngle(0.2f);
    EXPECT_NEAR(std::fabs(out[0].Rotation.x), std::sin(angle * 0.5f), 1e-4f);
    // A fraction past the end samples the last frame.
    SMatrix clamped, last;
    a->GetNodeBoneMatrixAtFraction(clamped, Nodes().m_nWalk, thigh, 1.5f);
    a->GetNodeBoneMatrixAtFraction(last, Nodes().m_nWalk, thigh, 1.0f);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(clamped[r][c], last[r][c], 1e-6f);
    }
    EXPECT_NEAR(last.Trans.z, 0.95f, 1e-4f); // pelvis 1 m, thigh 0.05 below
    // Root motion: walk 1.5 m/s; 0.9 to 0.1 wraps and covers 0.2 s.
    SQV delta;
    a->GetNodeTrajectoryDelta(delta, Nodes().m_nWalk, 0.1f, 0.9f, false, false);
    EXPECT_NEAR(delta.Translation.y, 1.2f, 1e-4f);
    a->GetNodeTrajectoryDelta(delta, Nodes().m_nWalk, 0.9f, 0.1f, false, false);
    EXPECT_NEAR(delta.Translation.y, 0.3f, 1e-4f);
    a->GetNodeTrajectoryDelta(delta, Nodes().m_nWalk, 0.9f, 0.1f, false, true);
    EXPECT_NEAR(delta.Translation.y, -1.2f, 1e-4f);
    SMatrix m;
    a->GetNodeTrajectoryDeltaMatrix(m, Nodes().m_nWalk, 0.0f, 0.5f, false, false);
    EXPECT_NEAR(m.Trans.y, 0.75f, 1e-4f);
    TArray<SQV> pose;
    pose.Resize(80);
    a->SampleNodePoseWithRoot(Nodes().m_nWalk, 0.2f, pose);
    EXPECT_NEAR(std::fabs(pose[uint32_t(thigh)].Rotation.x), std::sin(angle * 0.5f), 1e-4f);
}

// ---- pose buffer utilities ------------------------------------------------------------------

class PoseBufferTest : public NetworkInstanceFixture {
protected:
    PoseBufferTest() {
        m_pRig = static_cast<SNetworkResource*>(m_NetworkPtr.GetRawPointer())->m_pNetworkDef->GetRig();
        m_pA = platform::AnimAcquireTransformBuffer(m_pRig->GetChannelCount(), 0);
        m_pB = platform::AnimAcquireTransformBuffer(m_pRig->GetChannelCount(), 0);
        for (uint32_t c = 0; c < m_pRig->GetChannelCount(); ++c) {
            const float f = 0.1f * float(c % 7);
            m_pA->SetTransform(c, platform::AnimTransform{platform::AnimQuatNormalize({f, 0.2f, -f, 1.0f}), {f, 2.0f * f, 1.0f, 0.0f}});
            m_pA->m_pWeights[c] = 1.0f;
        }
    }
    ~PoseBufferTest() override {
        platform::AnimReleaseTransformBuffer(m_pA);
        platform::AnimReleaseTransformBuffer(m_pB);
    }
    const platform::AnimRigDef* m_pRig = nullptr;
    platform::AnimTransformBuffer* m_pA = nullptr;
    platform::AnimTransformBuffer* m_pB = nullptr;
};

void ExpectTransformNear(const platform::AnimTransform& a, const platform::AnimTransform& b, float tolerance) {
    const float d = platform::AnimDot4(a.m_Rotation, b.m_Rotation) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.m_Rotation.x, d * b.m_Rotation.x, tolerance);
    EXPECT_NEAR(a.m_Rotation.w, d * b.m_Rotation.w, tolerance);
    EXPECT_NEAR(a.m_Translation.x, b.m_Translation.x, tolerance);
    EXPECT_NEAR(a.m_Translation.z, b.m_Translation.z, tolerance);
}

TEST_F(PoseBufferTest, ADifferenceWithItselfIsTheIdentity) {
    m_pB->CopyFrom(*m_pA);
    MakeDifferencePose(*m_pA, *m_pB, 0);
    for (uint32_t c = 0; c < m_pA->m_nChannelCount; ++c) {
        ExpectTransformNear(m_pA->GetTransform(c), platform::AnimTransformIdentity(), 1e-5f);
    }
}

TEST_F(PoseBufferTest, MirroringTwiceRestoresThePartners) {
    const uint16_t* map = BuildRigMirrorMap(m_pRig);
    ASSERT_NE(map, nullptr);
    const int32_t left = m_pRig->FindChannel("l_hand"), right = m_pRig->FindChannel("r_hand");
    EXPECT_EQ(map[left] & 0xFFF, uint16_t(right));
    EXPECT_EQ(map[m_pRig->FindChannel("spine")], 0xFFFF);
    platform::AnimTransformBuffer* twice = platform::AnimAcquireTransformBuffer(m_pRig->GetChannelCount(), 0);
    MirrorPose(*m_pB, *m_pA, *m_pRig, map, nullptr);
    MirrorPose(*twice, *m_pB, *m_pRig, map, nullptr);
    for (uint32_t c = 1; c < m_pA->m_nChannelCount; ++c) {
        if (map[c] == 0xFFFF) {
            ExpectTransformNear(m_pB->GetTransform(c), m_pA->GetTransform(c), 0.0f);
        } else {
            ExpectTransformNear(twice->GetTransform(c), m_pA->GetTransform(c), 1e-3f);
        }
    }
    ExpectTransformNear(m_pB->GetTransform(0), platform::AnimTransformIdentity(), 0.0f);
    platform::AnimReleaseTransformBuffer(twice);
}

TEST_F(PoseBufferTest, SwappingTwiceRestoresAndAFarChainIsStraight) {
    const uint32_t lHand = uint32_t(m_pRig->FindChannel("l_hand")), rHand = uint32_t(m_pRig->FindChannel("r_hand"));
    const uint32_t lParent = uint32_t(m_pRig->GetParent(lHand)), rParent = uint32_t(m_pRig->GetParent(rHand));
    m_pB->CopyFrom(*m_pA);
    SwapBones(*m_pRig, *m_pB, lParent, lHand, rParent, rHand);
    SwapBones(*m_pRig, *m_pB, lParent, lHand, rParent, rHand);
    ExpectTransformNear(m_pB->GetTransform(lHand), m_pA->GetTransform(lHand), 1e-3f);
    // The leg: thigh, calf, foot; a target far below straightens the knee.
    const uint32_t foot = uint32_t(m_pRig->FindChannel("l_foot"));
    SolveTwoBoneChain(*m_pRig, *m_pA, {0.0f, 0.0f, -500.0f, 0.0f}, platform::kAnimQuatIdentity, foot);
    const platform::AnimVec4 knee = m_pA->m_pRotations[m_pRig->GetParent(foot)];
    EXPECT_NEAR(std::fabs(knee.w), 1.0f, 1e-5f);
    platform::AnimVec4 t, q;
    GetBoneCharacterTransform(foot, *m_pRig, *m_pA, t, q);
    EXPECT_NEAR(q.w * q.w, 1.0f, 1e-3f); // the foot ends with the target rotation
}

} // namespace
