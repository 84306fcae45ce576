// State controllers: stepping, wrapping, the enable condition, the loop guard, run-time lists and
// the stand-ins.
#include "LogicTestSupport.h"

#include "game/logic/ZStateControllerEntity.h"
#include "game/logic/ZValueBool.h"

using namespace logic_test;

namespace {

class StateControllerTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        controller = Make<ZStateControllerEntity>();
        for (int i = 0; i < 3; ++i) {
            states.push_back(Make<ZStateEntity>());
            controller->m_States.PushBack(Ref<ZStateEntity>(*states.back()));
        }
    }
    void TearDown() override {
        controller.reset();
        states.clear();
        LogicTest::TearDown();
    }
    int32_t Current() const { return controller->GetCurrentIndex(); }

    std::unique_ptr<ZStateControllerEntity> controller;
    std::vector<std::unique_ptr<ZStateEntity>> states;
};

} // namespace

TEST_F(StateControllerTest, StartingGoesToTheInitialStateAndStepsSignalTheStates) {
    controller->m_nInitialStateIndex = 1;
    for (auto& s : states) Listen(*s, "OnCurrent");
    Start(*controller);
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(states[1]->m_bIsCurrent);
    EXPECT_EQ(recorder->Count("OnCurrent"), 1u);
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_STATE_CONTROLLER, controller->GetEntityRef()));
    Listen(*states[1], "OnNotCurrent");
    Pin(*controller, "NextState");
    EXPECT_EQ(Current(), 2);
    EXPECT_FALSE(states[1]->m_bIsCurrent);
    EXPECT_EQ(recorder->Count("OnNotCurrent"), 1u);
    // A state's SetCurrent on the current state does nothing; on another it moves there.
    Pin(*states[2], "SetCurrent");
    EXPECT_EQ(recorder->Count("OnCurrent"), 2u);
    Pin(*states[0], "SetCurrent");
    EXPECT_EQ(Current(), 0);
}

TEST_F(StateControllerTest, NextStateOnTheLastStateWrapsInModeZeroAndStopsInModeOne) {
    Listen(*controller, "OnWrap");
    Start(*controller);
    Pin(*controller, "NextState");
    Pin(*controller, "NextState");
    ASSERT_EQ(Current(), 2);
    Pin(*controller, "NextState");
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(states[0]->m_bIsCurrent);
    EXPECT_EQ(recorder->Count("OnWrap"), 1u);
    controller->m_eWrapMode = ZStateControllerEntity::eNoWrap;
    Pin(*controller, "PreviousState");
    EXPECT_EQ(Current(), 0) << "no wrap: nothing happens";
    Pin(*controller, "InitialState");
    Pin(*controller, "NextState");
    Pin(*controller, "NextState");
    Pin(*controller, "NextState");
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(recorder->Count("OnWrap"), 1u) << "and no signal";
}

TEST_F(StateControllerTest, PreviousStateWithoutACurrentStateWrapsToTheLast) {
    Listen(*controller, "OnWrap");
    Start(*controller);
    auto stranger = Make<ZStateEntity>();
    controller->GoToState(stranger.get()); // not in the list: no current state
    EXPECT_EQ(Current(), -1);
    EXPECT_FALSE(states[0]->m_bIsCurrent);
    Pin(*controller, "PreviousState");
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(recorder->Count("OnWrap"), 1u);
}

TEST_F(StateControllerTest, TheInitialIndexIsClampedToTheFirstState) {
    for (int32_t initial : {-1, 3, 99}) {
        auto c = Make<ZStateControllerEntity>();
        auto a = Make<ZStateEntity>(), b = Make<ZStateEntity>();
        c->m_States.PushBack(Ref<ZStateEntity>(*a));
        c->m_States.PushBack(Ref<ZStateEntity>(*b));
        c->m_nInitialStateIndex = initial;
        Start(*c);
        EXPECT_EQ(c->GetCurrentIndex(), 0) << initial;
    }
}

TEST_F(StateControllerTest, TheEnableConditionSwitchesTheCurrentStateOffAndOnAgain) {
    auto enable = Make<ZValueBoolBasic>();
    enable->m_bValue = true;
    Start(*enable);
    controller->m_rEnableCondition = enable->GetEntityRef();
    Start(*controller);
    Listen(*states[0], "OnCurrent");
    Listen(*states[0], "OnNotCurrent");
    Pin(*enable, "SetFalse");
    EXPECT_FALSE(controller->IsEnabled());
    EXPECT_FALSE(states[0]->m_bIsCurrent);
    EXPECT_EQ(recorder->Count("OnNotCurrent"), 1u);
    // Disabled, it still moves but makes no state current.
    Pin(*controller, "NextState");
    EXPECT_EQ(Current(), 1);
    EXPECT_FALSE(states[1]->m_bIsCurrent);
    Pin(*controller, "PreviousState");
    Pin(*enable, "SetTrue");
    EXPECT_TRUE(states[0]->m_bIsCurrent);
    EXPECT_EQ(recorder->Count("OnCurrent"), 1u);
}

TEST_F(StateControllerTest, TheLoopGuardAllowsTenTransitionsPerTick) {
    controller->m_nbCheckForInfiniteLoops = true;
    Start(*controller);
    // Every state steps the controller on as it becomes current: an endless chain.
    for (auto& s : states) {
        ZEntityType* owned = s->GetOwnEntityType(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS);
        ASSERT_TRUE(ZEntityRef::ConnectPins(s->GetEntityRef().DistanceTo(controller->GetEntityRef()), owned,
                                            Crc32Of("OnCurrent"), controller->GetEntityType(), Crc32Of("NextState"),
                                            ZVariant()));
        Listen(*s, "OnCurrent");
    }
    clock->m_nGameTime += 100;
    recorder->Clear();
    Pin(*controller, "NextState");
    EXPECT_EQ(recorder->Count("OnCurrent"), 10u);
    // Without the check the chain is cut at the nesting limit instead of overflowing the stack.
    controller->m_nbCheckForInfiniteLoops = false;
    clock->m_nGameTime += 100;
    recorder->Clear();
    Pin(*controller, "NextState");
    EXPECT_EQ(recorder->Count("OnCurrent"), ZStateControllerEntity::kMaxNestedTransitions);
}

TEST_F(StateControllerTest, ANewStateListIsLinkedAndStartsAtItsInitialState) {
    Start(*controller);
    Pin(*controller, "NextState");
    auto x = Make<ZStateEntity>(), y = Make<ZStateEntity>();
    TArray<TEntityRef<ZStateEntity>> list;
    list.PushBack(Ref<ZStateEntity>(*x));
    list.PushBack(Ref<ZStateEntity>(*y));
    ASSERT_TRUE(Set(*controller, "m_States", list));
    EXPECT_TRUE(x->m_bIsCurrent);
    EXPECT_TRUE(states[1]->m_bIsCurrent) << "the old states keep their flags";
    EXPECT_EQ(states[1]->GetController(), nullptr);
    EXPECT_EQ(y->GetController(), controller.get());
    Pin(*states[0], "SetCurrent");
    EXPECT_TRUE(x->m_bIsCurrent) << "a state of the old list no longer moves the controller";
}

TEST_F(StateControllerTest, SaveStateAndRestoreWithoutSignals) {
    Start(*controller);
    Pin(*controller, "NextState");
    SStateControllerSaveDataStruct saved;
    controller->GetSaveState(saved);
    EXPECT_EQ(saved.m_nIndex, 1);
    EXPECT_TRUE(saved.m_bEnabled);
    Pin(*controller, "NextState");
    for (auto& s : states) Listen(*s, "OnCurrent");
    controller->LoadSaveState(saved);
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(states[1]->m_bIsCurrent);
    EXPECT_FALSE(states[2]->m_bIsCurrent);
    EXPECT_TRUE(recorder->m_aSignals.empty());
    controller->LoadSaveState(SStateControllerSaveDataStruct{7, false});
    EXPECT_EQ(Current(), 1) << "an index outside the list keeps the current state";
    EXPECT_FALSE(states[1]->m_bIsCurrent);
}

TEST_F(StateControllerTest, TheStandInsForwardAndTheStateProxyDefersToTheNextFrame) {
    Start(*controller);
    auto controllerProxy = Make<ZStateControllerProxyEntity>();
    controllerProxy->m_rOriginal = controller->GetEntityRef();
    Pin(*controllerProxy, "NextState");
    EXPECT_EQ(Current(), 1);
    auto set = Make<ZStateSetEntity>();
    set->m_rState = states[2]->GetEntityRef();
    Pin(*set, "SetCurrent");
    EXPECT_EQ(Current(), 2);

    auto proxy = Make<ZStateProxyEntity>();
    proxy->m_rState = states[0]->GetEntityRef();
    proxy->m_bDeferChanges = true;
    Listen(*proxy, "OnCurrent");
    Listen(*proxy, "OnNotCurrent");
    Start(*proxy);
    EXPECT_EQ(recorder->Count("OnNotCurrent"), 1u);
    EXPECT_FALSE(proxy->GetValue());
    Pin(*proxy, "SetCurrent");
    EXPECT_EQ(Current(), 2) << "deferred";
    Frame(0, ePlayMode_Paused);
    EXPECT_EQ(Current(), 2) << "deferred calls run only while the game plays";
    Frame();
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(recorder->Count("OnCurrent"), 1u);
    // A deferred call of a proxy that is gone is dropped.
    Pin(*proxy, "SetNext");
    Pin(*proxy, "SetCurrent");
    proxy.reset();
    Frame();
    EXPECT_EQ(Current(), 0);
}
