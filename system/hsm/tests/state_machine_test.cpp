// The state stack, its transitions and its arena, and timed states.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "system/hsm/StateMachine.h"
#include "system/hsm/ZHSMTimedState.h"

namespace {

// What the test states read and write: a log of their calls and, per state id, the transitions
// they answer.
struct SScript {
    std::vector<std::string> m_aLog;
    std::map<int32_t, hsm::Transition> m_Initial; // asked on every GetInitialTransition
    std::map<int32_t, hsm::Transition> m_Once;    // answered by the next GetTransition, then dropped
    std::map<int32_t, hsm::Transition> m_Always;  // answered by every GetTransition
    int32_t m_nCreated = 0;
    hsm::StateMachine* m_pReenter = nullptr;      // a state of id 9 updates this machine from OnUpdate
    bool m_bReenterResult = true;
};

template <int32_t Id>
class TState : public hsm::SimpleHSMStateBase<SScript> {
public:
    static constexpr uint32_t kStateId = uint32_t(Id);

    TState(hsm::StateMachine* machine, uintptr_t argument) : SimpleHSMStateBase(machine, argument) {
        ++GetContext()->m_nCreated;
    }
    ~TState() override { Log("destroy"); }

    void OnEnter() override { Log("enter"); }
    void OnExit() override { Log("exit"); }
    void OnPreUpdate(float) override { Log("pre"); }
    void GetInitialTransition(hsm::Transition& out) override {
        auto it = GetContext()->m_Initial.find(Id);
        out = it != GetContext()->m_Initial.end() ? it->second : hsm::Transition();
    }
    void GetTransition(hsm::Transition& out, float) override {
        SScript* script = GetContext();
        out.Clear();
        if (auto it = script->m_Always.find(Id); it != script->m_Always.end()) {
            out = it->second;
        } else if (auto once = script->m_Once.find(Id); once != script->m_Once.end()) {
            out = once->second;
            script->m_Once.erase(once);
        }
    }
    void OnUpdate(float) override {
        Log("update");
        if (Id == 9 && GetContext()->m_pReenter != nullptr) {
            GetContext()->m_bReenterResult = GetContext()->m_pReenter->Update(0.0f);
        }
    }
    int32_t GetStateId() override { return Id; }

private:
    void Log(const char* what) { GetContext()->m_aLog.push_back(std::string(what) + " " + std::to_string(Id)); }
};

template <int32_t Id>
hsm::Transition Inner(SScript* script) {
    return hsm::TransitionFactory<TState<Id>>::Inner(script);
}
template <int32_t Id>
hsm::Transition Sibling(SScript* script) {
    return hsm::TransitionFactory<TState<Id>>::Sibling(script);
}

std::vector<int32_t> StackIds(const hsm::StateMachine& machine) {
    std::vector<int32_t> ids;
    for (uint32_t d = 0; d < machine.GetStateCount(); ++d) ids.push_back(machine.GetState(d)->GetStateId());
    return ids;
}

// A machine started as 1 > 2 > 3 (3 innermost) with the log cleared.
struct SThreeLevels {
    SScript m_Script;
    hsm::StateMachine m_Machine;

    SThreeLevels() {
        m_Script.m_Initial[1] = Inner<2>(&m_Script);
        m_Script.m_Initial[2] = Inner<3>(&m_Script);
        m_Machine.Initialize(hsm::TransitionFactory<TState<1>>::Initial(&m_Script), "test"_zs);
    }
};

} // namespace

TEST(StateMachine, InitializeEntersTheInitialChain) {
    SThreeLevels fixture;
    EXPECT_EQ(StackIds(fixture.m_Machine), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(fixture.m_Script.m_aLog, (std::vector<std::string>{"enter 1", "enter 2", "enter 3"}));
    EXPECT_TRUE(fixture.m_Machine.GetName() == "test");
    EXPECT_TRUE(fixture.m_Machine.IsInState(2));
    EXPECT_FALSE(fixture.m_Machine.IsInState(4));

    // A second Initialize leaves every state first, innermost first.
    fixture.m_Script.m_aLog.clear();
    fixture.m_Machine.Initialize(hsm::TransitionFactory<TState<4>>::Initial(&fixture.m_Script), "again"_zs);
    EXPECT_EQ(fixture.m_Script.m_aLog, (std::vector<std::string>{"exit 3", "destroy 3", "exit 2", "destroy 2", "exit 1",
                                                                 "destroy 1", "enter 4"}));
    EXPECT_EQ(StackIds(fixture.m_Machine), (std::vector<int32_t>{4}));
}

TEST(StateMachine, SiblingAtTheTopReplacesOnlyThatState) {
    SThreeLevels fixture;
    fixture.m_Script.m_aLog.clear();
    fixture.m_Script.m_Once[3] = Sibling<5>(&fixture.m_Script);
    EXPECT_TRUE(fixture.m_Machine.Update(0.1f));
    EXPECT_EQ(StackIds(fixture.m_Machine), (std::vector<int32_t>{1, 2, 5}));
    EXPECT_EQ(fixture.m_Script.m_aLog,
              (std::vector<std::string>{"pre 1", "pre 2", "pre 3", "exit 3", "destroy 3", "enter 5", "pre 5", "update 1",
                                        "update 2", "update 5"}));
}

TEST(StateMachine, InnerTransitionOfTheOutermostStateLeavesEverythingAboveIt) {
    SThreeLevels fixture;
    fixture.m_Script.m_aLog.clear();
    fixture.m_Script.m_Once[1] = Inner<6>(&fixture.m_Script);
    fixture.m_Script.m_Initial[6] = Inner<7>(&fixture.m_Script);
    EXPECT_TRUE(fixture.m_Machine.Update(0.1f));
    EXPECT_EQ(StackIds(fixture.m_Machine), (std::vector<int32_t>{1, 6, 7}));
    // The outer state answers first, so the inner ones are never asked before they leave; the
    // surviving state 1 does not get OnPreUpdate a second time.
    EXPECT_EQ(fixture.m_Script.m_aLog,
              (std::vector<std::string>{"pre 1", "exit 3", "destroy 3", "exit 2", "destroy 2", "enter 6", "enter 7",
                                        "pre 6", "pre 7", "update 1", "update 6", "update 7"}));
}

TEST(StateMachine, NoTransitionAnswersFalseAndStillUpdates) {
    SThreeLevels fixture;
    fixture.m_Script.m_aLog.clear();
    EXPECT_FALSE(fixture.m_Machine.Update(0.1f));
    EXPECT_EQ(fixture.m_Script.m_aLog, (std::vector<std::string>{"pre 1", "pre 2", "pre 3", "update 1", "update 2",
                                                                 "update 3"}));
}

TEST(StateMachine, PingPongStopsAfterFiveHundredTransitionsPerUpdate) {
    SScript script;
    script.m_Always[1] = Sibling<2>(&script);
    script.m_Always[2] = Sibling<1>(&script);
    hsm::StateMachine machine;
    machine.Initialize(hsm::TransitionFactory<TState<1>>::Initial(&script), "pingpong"_zs);
    ASSERT_EQ(script.m_nCreated, 1);

    EXPECT_TRUE(machine.Update(0.0f));
    EXPECT_EQ(script.m_nCreated, 1 + 500);
    EXPECT_EQ(machine.GetStateCount(), 1u);
    // 500 transitions, an even number, bring state 1 back; the next update goes on ping-ponging.
    EXPECT_EQ(machine.GetState(0)->GetStateId(), 1);
    EXPECT_TRUE(machine.Update(0.0f));
    EXPECT_EQ(script.m_nCreated, 1 + 1000);
    // Leaving and entering states of one size reuses the same chunk: nothing piles up.
    EXPECT_EQ(machine.GetArena().GetChunkCount(), 1u);
}

TEST(StateMachine, UpdateFromInsideAnUpdateDoesNothing) {
    SScript script;
    hsm::StateMachine machine;
    script.m_pReenter = &machine;
    machine.Initialize(hsm::TransitionFactory<TState<9>>::Initial(&script), "reentry"_zs);
    script.m_aLog.clear();
    EXPECT_FALSE(machine.Update(0.0f));
    EXPECT_FALSE(script.m_bReenterResult);
    EXPECT_EQ(script.m_aLog, (std::vector<std::string>{"pre 9", "update 9"}));
    EXPECT_FALSE(machine.IsUpdating());
}

TEST(StateMachine, IsInStateSearchesChildMachines) {
    SScript script;
    hsm::StateMachine parent, first, second, grandchild;
    parent.Initialize(hsm::TransitionFactory<TState<1>>::Initial(&script), "parent"_zs);
    first.Initialize(hsm::TransitionFactory<TState<2>>::Initial(&script), "first"_zs);
    second.Initialize(hsm::TransitionFactory<TState<3>>::Initial(&script), "second"_zs);
    grandchild.Initialize(hsm::TransitionFactory<TState<4>>::Initial(&script), "grandchild"_zs);
    parent.AddChild(&first);
    parent.AddChild(&second);
    second.AddChild(&grandchild);

    for (int32_t id : {1, 2, 3, 4}) EXPECT_TRUE(parent.IsInState(id)) << id;
    EXPECT_FALSE(parent.IsInState(5));
    EXPECT_FALSE(first.IsInState(4));
    parent.RemoveChild(&second);
    EXPECT_FALSE(parent.IsInState(4));
    EXPECT_TRUE(parent.IsInState(2));
}

TEST(StateMachine, DestructionLeavesTheStates) {
    SScript script;
    {
        hsm::StateMachine machine;
        script.m_Initial[1] = Inner<2>(&script);
        machine.Initialize(hsm::TransitionFactory<TState<1>>::Initial(&script), "scoped"_zs);
        script.m_aLog.clear();
    }
    EXPECT_EQ(script.m_aLog, (std::vector<std::string>{"exit 2", "destroy 2", "exit 1", "destroy 1"}));
}

// ---- the arena ----------------------------------------------------------------------------------

TEST(StackArena, BlocksAreAlignedAndWalkedBottomUp) {
    StackArena arena;
    std::vector<void*> blocks;
    for (size_t size : {1u, 8u, 13u, 40u, 100u}) {
        void* block = arena.Allocate(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        EXPECT_GE(StackArena::GetBlockSize(block), size);
        blocks.push_back(block);
    }
    EXPECT_EQ(arena.GetCount(), 5u);
    std::vector<void*> walked;
    for (StackArena::Iterator it = arena.Bottom(); it.IsValid(); it.Advance()) walked.push_back(it.Get());
    EXPECT_EQ(walked, blocks);
    arena.Pop();
    arena.Pop();
    EXPECT_EQ(arena.GetTop(), blocks[2]);
    EXPECT_EQ(arena.Allocate(16), blocks[3]); // the same place again
    EXPECT_EQ(arena.Allocate(StackArena::kMaxBlockSize + 1), nullptr);
    EXPECT_EQ(arena.GetCount(), 4u);
}

TEST(StackArena, OverflowStartsAChunkThatBecomesTheSpareAndIsReused) {
    StackArena arena;
    void* small = arena.Allocate(800);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(arena.GetChunkCount(), 1u);
    EXPECT_EQ(arena.GetCurrentChunkSize(), 1024u);

    // 800 + 300 does not fit the first chunk: a second chunk of at least 1024 bytes.
    void* large = arena.Allocate(300);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(arena.GetChunkCount(), 2u);
    EXPECT_GE(arena.GetCurrentChunkSize(), 1024u);

    std::vector<void*> walked;
    for (StackArena::Iterator it = arena.Bottom(); it.IsValid(); it.Advance()) walked.push_back(it.Get());
    EXPECT_EQ(walked, (std::vector<void*>{small, large}));

    // Popping back below it makes the chunk the spare; the next block that fits reuses it.
    arena.Pop();
    EXPECT_EQ(arena.GetChunkCount(), 1u);
    EXPECT_TRUE(arena.HasSpareChunk());
    EXPECT_EQ(arena.GetTop(), small);
    void* again = arena.Allocate(300);
    EXPECT_EQ(again, large);
    EXPECT_FALSE(arena.HasSpareChunk());

    // A block bigger than the minimum gets a chunk of its own size plus the overhead.
    arena.Pop();
    void* huge = arena.Allocate(4000);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(arena.GetCurrentChunkSize(), 4000u + 8u + 48u);
    EXPECT_FALSE(arena.HasSpareChunk()); // the spare was too small and was freed

    arena.Pop();
    arena.Pop();
    EXPECT_EQ(arena.GetCount(), 0u);
    EXPECT_EQ(arena.GetChunkCount(), 0u);
    EXPECT_EQ(arena.GetTop(), nullptr);
}

// ---- timed states -------------------------------------------------------------------------------

namespace {

int64_t g_nFakeNow = 0;
int64_t FakeClock() { return g_nFakeNow; }

class ZTimedProbe : public hsm::ZHSMTimedState {
public:
    void OnTimeout(int64_t now) override {
        ++m_nFired;
        m_nFiredAt = now;
    }
    int32_t m_nFired = 0;
    int64_t m_nFiredAt = 0;
};

struct SFakeClockScope {
    SFakeClockScope() { m_pPrevious = hsm::SetTimedStateClock(&FakeClock); }
    ~SFakeClockScope() { hsm::SetTimedStateClock(m_pPrevious); }
    hsm::TimedStateClock m_pPrevious;
};

} // namespace

TEST(ZHSMTimedState, FiresOnceAfterTheDeadline) {
    SFakeClockScope clock;
    g_nFakeNow = 1000000000;
    ZTimedProbe probe;
    probe.SetTimeout(0.5f);
    EXPECT_EQ(probe.GetDeadline(), g_nFakeNow + 5000000);

    g_nFakeNow += 4000000; // 0.4 s
    probe.CheckTimeout();
    EXPECT_EQ(probe.m_nFired, 0);

    g_nFakeNow += 2000000; // 0.6 s
    probe.CheckTimeout();
    EXPECT_EQ(probe.m_nFired, 1);
    EXPECT_EQ(probe.m_nFiredAt, g_nFakeNow);
    EXPECT_TRUE(probe.HasTimedOut());

    g_nFakeNow += 100000000;
    probe.CheckTimeout();
    EXPECT_EQ(probe.m_nFired, 1);

    // Setting a new time-out does not clear the fired flag by itself.
    probe.SetTimeout(0.1f);
    g_nFakeNow += 2000000;
    probe.CheckTimeout();
    EXPECT_EQ(probe.m_nFired, 1);
    probe.ResetTimeout();
    probe.CheckTimeout();
    EXPECT_EQ(probe.m_nFired, 2);
}

TEST(ZHSMTimedState, UsesTheMonotonicClockByDefault) {
    const int64_t before = hsm::ZHSMTimedState::Now();
    ZTimedProbe probe;
    probe.SetTimeout(3600.0f);
    EXPECT_GE(probe.GetDeadline(), before + 3600 * hsm::kTimedStateTicksPerSecond);
    probe.CheckTimeout();
    EXPECT_EQ(probe.m_nFired, 0);
    probe.SetTimeout(-1.0f); // a deadline in the past fires on the next check
    probe.CheckTimeout();
    EXPECT_EQ(probe.m_nFired, 1);
    // Durations beyond the clock's range saturate.
    probe.SetTimeout(1e30f);
    EXPECT_EQ(probe.GetDeadline(), INT64_MAX);
}
