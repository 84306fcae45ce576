// The runtime's network definitions and networks: locating in place and back, the checks that turn
// malformed bytes away, and updates of a state machine with clips, a blend and transitions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/anim/AnimKitNodes.h"
#include "platform/anim/AnimNetwork.h"
#include "platform/anim/AnimNodeRegistry.h"
#include "platform/anim/AnimRigDef.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "platform/anim/tests/AnimTestSource.h"
#include "tools/animation/AnimNetworkWriter.h"
#include "tools/animation/AnimRigWriter.h"

using namespace platform;

namespace {

// Bytes kept 16-byte aligned, as resource data is.
struct SAlignedBytes {
    std::vector<AnimVec4> m_aStorage;
    size_t m_nSize = 0;
    explicit SAlignedBytes(const std::vector<uint8_t>& bytes) : m_aStorage((bytes.size() + 15) / 16), m_nSize(bytes.size()) {
        std::memcpy(m_aStorage.data(), bytes.data(), bytes.size());
    }
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(m_aStorage.data()); }
};

std::vector<uint8_t> BuildRig() {
    ZAnimRigWriter rig;
    const AnimTransform identity = AnimTransformIdentity();
    rig.AddChannel("CharacterWorldSpaceTM", -1, identity);
    rig.AddChannel("Bip01", 0, AnimTransform{kAnimQuatIdentity, {0.0f, 0.0f, 100.0f, 0.0f}});
    rig.AddChannel("Spine", 1, AnimTransform{kAnimQuatIdentity, {0.0f, 0.0f, 10.0f, 0.0f}});
    rig.AddChannel("Head", 2, AnimTransform{kAnimQuatIdentity, {0.0f, 0.0f, 50.0f, 0.0f}});
    return rig.Build();
}

struct SNetworkIds {
    int32_t m_nSpeed, m_nMachine, m_nIdle, m_nMove, m_nWalk, m_nRun, m_nToMove, m_nGo, m_nStop;
};

std::vector<uint8_t> BuildNetwork(SNetworkIds& ids) {
    ZAnimNetworkWriter w;
    ids.m_nSpeed = w.AddControlParamFloat("Speed", 0.0f);
    ids.m_nMachine = w.AddStateMachine("Locomotion", ZAnimNetworkWriter::kRootNode);
    w.SetRoot(ids.m_nMachine);
    ids.m_nIdle = w.AddClip("Idle", ids.m_nMachine, 0);
    ids.m_nMove = w.AddBlend2("Move", ids.m_nMachine, ids.m_nSpeed);
    ids.m_nWalk = w.AddClip("Walk", ids.m_nMove, 1);
    ids.m_nRun = w.AddClip("Run", ids.m_nMove, 2);
    w.SetBlend2Sources(ids.m_nMove, ids.m_nWalk, ids.m_nRun);
    const int32_t idleState = w.AddState(ids.m_nMachine, ids.m_nIdle);
    const int32_t moveState = w.AddState(ids.m_nMachine, ids.m_nMove);
    ids.m_nGo = w.AddRequest("Go");
    ids.m_nStop = w.AddRequest("Stop");
    ids.m_nToMove = w.AddTransit(ids.m_nMachine, "IdleToMove", ids.m_nIdle, ids.m_nMove, 0.25f);
    w.AddExit(ids.m_nMachine, idleState, ids.m_nToMove, moveState, {w.AddRequestCondition(ids.m_nGo)});
    w.AddExit(ids.m_nMachine, moveState, -1, idleState, {w.AddRequestCondition(ids.m_nStop)});
    return w.Build();
}

class AnimNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimResetRegistry();
        AnimRegisterKitNodeTypes();
        AnimRegisterKitConditionTypes();
        m_pRigBytes = std::make_unique<SAlignedBytes>(BuildRig());
        m_pRig = AnimLocateRigDef(m_pRigBytes->Data(), m_pRigBytes->m_nSize);
        ASSERT_NE(m_pRig, nullptr);
        m_Stored = BuildNetwork(m_Ids);
        m_pBytes = std::make_unique<SAlignedBytes>(m_Stored);
        m_pDef = AnimLocateNetworkDef(m_pBytes->Data(), m_pBytes->m_nSize);
        ASSERT_NE(m_pDef, nullptr);
        m_pDef->m_pRigDef = uint64_t(reinterpret_cast<uintptr_t>(m_pRig));
        for (int i = 0; i < 3; ++i) {
            m_aSources[i].m_aChannels = {1, 2, 3};
            m_aSources[i].m_fDuration = 1.0f + float(i);
            m_aSources[i].m_fTurnRate = float(i);
            m_aSources[i].m_fTranslationX = 10.0f * float(i);
            m_aSources[i].m_fSpeed = 100.0f * float(i);
            m_apSources[i] = &m_aSources[i].m_Base;
        }
        m_aSources[1].m_aEvents = {AnimEventInfo{0.5f, 0.0f, 100}};
        AnimSetNetworkDefSources(m_pDef, m_apSources, 3, nullptr, 0, nullptr, 0);
    }
    void TearDown() override {
        AnimNetwork::Destroy(m_pNetwork);
        EXPECT_EQ(AnimTransformBuffersInUse(), 0);
    }
    AnimNetwork* MakeNetwork() {
        m_pNetwork = AnimNetwork::Create(m_pDef, nullptr, nullptr);
        m_pNetwork->ActivateRoot();
        return m_pNetwork;
    }
    AnimNodeStateMachine* Machine() { return m_pNetwork->GetNodeInstance(m_Ids.m_nMachine)->AsStateMachine(); }
    bool Request(int32_t id) {
        AnimNodeStateMachine* m = Machine();
        return m->OfferRequestToState(*m_pNetwork, uint32_t(m->m_nCurrentState), id);
    }

    std::unique_ptr<SAlignedBytes> m_pRigBytes, m_pBytes;
    AnimRigDef* m_pRig = nullptr;
    AnimNetworkDef* m_pDef = nullptr;
    AnimNetwork* m_pNetwork = nullptr;
    std::vector<uint8_t> m_Stored;
    SNetworkIds m_Ids{};
    STestSource m_aSources[3];
    AnimSource* m_apSources[3];
};

TEST_F(AnimNetworkTest, LocatingAndDislocatingRestoresTheStoredBytes) {
    EXPECT_EQ(m_pDef->GetNodeCount(), 9u);
    EXPECT_STREQ(m_pDef->GetNodeDef(m_Ids.m_nIdle)->GetName(), "Idle");
    EXPECT_EQ(m_pDef->GetNodeDef(m_Ids.m_nWalk)->GetParent(), m_pDef->GetNodeDef(m_Ids.m_nMove));
    EXPECT_EQ(m_pDef->FindRequestId("Stop", 4), m_Ids.m_nStop);
    EXPECT_EQ(m_pDef->FindRequestId("Sto", 3), -1);
    EXPECT_EQ(m_pDef->ResolveInstanceId(ZAnimNetworkWriter::kRootNode), m_Ids.m_nMachine);
    AnimSetNetworkDefSources(m_pDef, nullptr, 0, nullptr, 0, nullptr, 0);
    m_pDef->m_pRigDef = 0;
    AnimDislocateNetworkDef(m_pDef);
    EXPECT_EQ(std::memcmp(m_pBytes->Data(), m_Stored.data(), m_Stored.size()), 0);
    m_pDef = AnimLocateNetworkDef(m_pBytes->Data(), m_pBytes->m_nSize);
    ASSERT_NE(m_pDef, nullptr);
    EXPECT_STREQ(m_pDef->GetNodeDef(m_Ids.m_nRun)->GetName(), "Run");
}

TEST_F(AnimNetworkTest, MalformedDefinitionsAreTurnedAway) {
    struct SCase {
        const char* m_pWhat;
        void (*m_pBreak)(std::vector<uint8_t>&);
    };
    const SCase cases[] = {
        {"magic", [](std::vector<uint8_t>& b) { b[4] ^= 1; }},
        {"too few bytes", [](std::vector<uint8_t>& b) { b.resize(100); }},
        {"data size past the end", [](std::vector<uint8_t>& b) { uint64_t s = b.size() + 16; std::memcpy(&b[24], &s, 8); }},
        {"definition table offset", [](std::vector<uint8_t>& b) { uint64_t o = b.size(); std::memcpy(&b[48], &o, 8); }},
        {"node count", [](std::vector<uint8_t>& b) { uint32_t n = 1000; std::memcpy(&b[40], &n, 4); }},
        {"unknown type id", [](std::vector<uint8_t>& b) {
             uint64_t table; std::memcpy(&table, &b[48], 8);
             uint64_t node; std::memcpy(&node, &b[table + 8 * 3], 8);
             uint32_t id = 0x7777; std::memcpy(&b[node + 8], &id, 4); }},
        {"node id", [](std::vector<uint8_t>& b) {
             uint64_t table; std::memcpy(&table, &b[48], 8);
             uint64_t node; std::memcpy(&node, &b[table + 8 * 3], 8);
             int32_t id = 4; std::memcpy(&b[node + 12], &id, 4); }},
        {"request count", [](std::vector<uint8_t>& b) { uint32_t n = 0x10000000; std::memcpy(&b[64], &n, 4); }},
        {"requests without their table", [](std::vector<uint8_t>& b) {
             uint32_t n = 1; std::memcpy(&b[64], &n, 4);
             uint64_t none = 0; std::memcpy(&b[72], &none, 8); }},
        {"an offset of -2^63", [](std::vector<uint8_t>& b) { uint64_t o = 0x8000000000000000ull; std::memcpy(&b[48], &o, 8); }},
    };
    for (const SCase& c : cases) {
        std::vector<uint8_t> bytes = m_Stored;
        c.m_pBreak(bytes);
        SAlignedBytes aligned(bytes);
        EXPECT_EQ(AnimLocateNetworkDef(aligned.Data(), aligned.m_nSize), nullptr) << c.m_pWhat;
    }
}

TEST_F(AnimNetworkTest, AChildThatIsNotTheParentsOwnIsTurnedAway) {
    ZAnimNetworkWriter w;
    const int32_t machine = w.AddStateMachine("M", ZAnimNetworkWriter::kRootNode);
    w.SetRoot(machine);
    const int32_t blend = w.AddBlend2("B", machine, -1);
    const int32_t a = w.AddClip("A", blend, 0);
    const int32_t other = w.AddClip("Elsewhere", machine, 1);
    w.SetBlend2Sources(blend, a, other); // a source that is not a child of the blend
    w.AddState(machine, blend);
    SAlignedBytes bytes(w.Build());
    EXPECT_EQ(AnimLocateNetworkDef(bytes.Data(), bytes.m_nSize), nullptr);
}

TEST_F(AnimNetworkTest, TheStartStateSamplesItsClipAndMovesTheTrajectory) {
    m_aSources[0].m_fSpeed = 50.0f;
    AnimNetwork* net = MakeNetwork();
    net->Update(0.1f);
    const AnimTransformBuffer* pose = net->GetFinalBuffer();
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->m_nChannelCount, 4u);
    EXPECT_TRUE(pose->IsUsed(1));
    EXPECT_FALSE(pose->IsUsed(0));
    EXPECT_NEAR(pose->m_pTranslations[0].z, 0.0f, 1e-6f); // bind pose of channel 0
    EXPECT_NEAR(net->GetTrajectoryDelta().m_Translation.x, 5.0f, 1e-4f);
    EXPECT_TRUE(net->IsNodeActive(m_Ids.m_nIdle));
    EXPECT_FALSE(net->IsNodeActive(m_Ids.m_nMove));
    EXPECT_EQ(net->GetNodeInstance(m_Ids.m_nMove), nullptr);
}

TEST_F(AnimNetworkTest, ARequestStartsTheTransitionWhichBlendsAndThenCompletes) {
    AnimNetwork* net = MakeNetwork();
    net->Update(0.1f);
    EXPECT_FALSE(Request(m_Ids.m_nStop)); // Idle does not wait for it
    EXPECT_TRUE(Request(m_Ids.m_nGo));
    net->Update(0.1f);
    AnimNodeStateMachine* m = Machine();
    EXPECT_TRUE(m->m_bInTransition);
    EXPECT_EQ(m->m_nActiveNodeId, m_Ids.m_nToMove);
    EXPECT_EQ(m->m_nDestinationState, 1);
    EXPECT_TRUE(net->IsNodeActive(m_Ids.m_nIdle));
    EXPECT_TRUE(net->IsNodeActive(m_Ids.m_nWalk));
    EXPECT_NEAR(net->GetNodeInstance(m_Ids.m_nToMove)->AsTransition()->GetWeight(), 0.4f, 1e-5f);
    // Walk (source 1) translates by 10 and Idle (source 0) by 0: 40 % of the way.
    EXPECT_NEAR(net->GetFinalBuffer()->m_pTranslations[2].x, 4.0f, 1e-4f);
    net->Update(0.2f);
    net->Update(0.1f);
    EXPECT_FALSE(m->m_bInTransition);
    EXPECT_EQ(m->m_nCurrentState, 1);
    EXPECT_EQ(net->GetNodeInstance(m_Ids.m_nIdle), nullptr);
    EXPECT_EQ(net->GetNodeInstance(m_Ids.m_nToMove), nullptr);
}

TEST_F(AnimNetworkTest, TheBlendFollowsItsControlParameter) {
    AnimNetwork* net = MakeNetwork();
    Machine()->m_nImmediateState = 1;
    net->GetControlParam(m_Ids.m_nSpeed)->SetFloat(0.25f);
    net->Update(0.0f);
    EXPECT_EQ(Machine()->m_nCurrentState, 1);
    // Walk translates by 10, Run by 20.
    EXPECT_NEAR(net->GetFinalBuffer()->m_pTranslations[3].x, 12.5f, 1e-4f);
    net->GetControlParam(m_Ids.m_nSpeed)->SetFloat(7.0f); // clamped to 1
    net->Update(0.5f);
    EXPECT_NEAR(net->GetFinalBuffer()->m_pTranslations[3].x, 20.0f, 1e-4f);
    // Root motion: Run moves 200 cm/s.
    EXPECT_NEAR(net->GetTrajectoryDelta().m_Translation.x, 100.0f, 1e-3f);
}

TEST_F(AnimNetworkTest, ClipEventsAreSampledWhenPlaybackCrossesThem) {
    AnimNetwork* net = MakeNetwork();
    Machine()->m_nImmediateState = 1; // Walk has an event at half its 2 s
    net->GetControlParam(m_Ids.m_nSpeed)->SetFloat(0.0f);
    net->Update(0.9f);
    EXPECT_EQ(net->GetSampledEventCount(), 0u);
    net->Update(0.2f);
    ASSERT_EQ(net->GetSampledEventCount(), 1u);
    EXPECT_STREQ(net->GetSampledEvents()[0].m_pName, "Footstep");
    EXPECT_EQ(net->GetSampledEvents()[0].m_nUserData, 100u);
    EXPECT_NEAR(net->GetSampledEvents()[0].m_fWeight, 1.0f, 1e-6f);
    ASSERT_TRUE(net->PublishEvents());
    EXPECT_EQ(net->GetEventBuffer().m_nCount, 1u);
    net->Update(0.2f);
    EXPECT_EQ(net->GetSampledEventCount(), 0u);
    // The looping clip crosses the event again after wrapping.
    net->Update(1.8f);
    EXPECT_EQ(net->GetSampledEventCount(), 1u);
}

TEST_F(AnimNetworkTest, ForcedTransitionsAndImmediateStatesAreTakenAtTheNextUpdate) {
    AnimNetwork* net = MakeNetwork();
    net->Update(0.1f);
    AnimNodeStateMachine* m = Machine();
    m->m_ForcedTransition = {m_Ids.m_nMove, 1.0f, m_Ids.m_nToMove, true};
    net->Update(0.1f);
    EXPECT_TRUE(m->m_bInTransition);
    EXPECT_NEAR(net->GetNodeInstance(m_Ids.m_nToMove)->AsTransition()->GetWeight(), 0.1f, 1e-5f);
    m->m_nImmediateState = 0;
    net->Update(0.1f);
    EXPECT_FALSE(m->m_bInTransition);
    EXPECT_EQ(m->m_nCurrentState, 0);
    EXPECT_EQ(net->GetNodeInstance(m_Ids.m_nToMove), nullptr);
}

TEST_F(AnimNetworkTest, TheStartStateSlotIsEnteredWhenTheMachineBecomesActive) {
    m_pNetwork = AnimNetwork::Create(m_pDef, nullptr, nullptr);
    m_pNetwork->SetStartStateSlot(m_Ids.m_nMachine, 1);
    m_pNetwork->Update(0.0f);
    EXPECT_EQ(Machine()->m_nCurrentState, 1);
}

TEST(AnimTransformBufferTest, BlockSizesFollowTheFormulaAndBuffersAreReused) {
    EXPECT_EQ(AnimTransformBufferBlockSize(80, 128), size_t(3584));
    EXPECT_EQ(AnimTransformBufferBlockSize(0, 0), size_t(128));
    AnimTransformBuffer* a = AnimAcquireTransformBuffer(80, 128);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 128, 0u);
    EXPECT_FALSE(a->IsUsed(79));
    AnimReleaseTransformBuffer(a);
    AnimTransformBuffer* b = AnimAcquireTransformBuffer(80, 128);
    EXPECT_EQ(a, b);
    AnimReleaseTransformBuffer(b);
}

TEST(AnimRigTest, ChannelNamesAndTheChecksOfTheBinary) {
    ZAnimRigWriter writer;
    writer.AddChannel("Root", -1, AnimTransformIdentity());
    writer.AddChannel("", 0, AnimTransformIdentity());
    writer.AddChannel("Hand", 1, AnimTransformIdentity());
    SAlignedBytes bytes(writer.Build());
    AnimRigDef* rig = AnimLocateRigDef(bytes.Data(), bytes.m_nSize);
    ASSERT_NE(rig, nullptr);
    EXPECT_STREQ(rig->GetChannelName(2), "Hand");
    EXPECT_STREQ(rig->GetChannelName(1), "Unknown");
    EXPECT_EQ(rig->FindChannel("Hand"), 2);
    EXPECT_EQ(rig->FindChannel("hand"), -1);
    EXPECT_EQ(rig->GetParent(2), 1);

    writer.Channels()[2].m_nParent = 2; // a channel its own parent
    SAlignedBytes bad(writer.Build());
    EXPECT_EQ(AnimLocateRigDef(bad.Data(), bad.m_nSize), nullptr);
}

} // namespace
