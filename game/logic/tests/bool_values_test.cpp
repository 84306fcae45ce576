// Bool value entities: publishing and the signalling rules, the followers and stand-ins, the
// once-per-frame follower, entity properties, and leaving the managers.
#include "LogicTestSupport.h"

#include "game/logic/ZValueBool.h"

using namespace logic_test;

namespace {

class BoolValueTest : public LogicTest {};

} // namespace

TEST_F(BoolValueTest, PinIdsAreTheCrc32OfTheNames) {
    EXPECT_EQ(PinIdOf("OnTrue"_zs), 0x1544EC99u);
    EXPECT_EQ(PinIdOf("OnValue"_zs), 0x074534E9u);
    EXPECT_EQ(PinIdOf(""_zs), 0u);
    EXPECT_EQ(Crc32Of("OnGetCondition"), 0x7177B387u);
    EXPECT_EQ(Crc32Of("SetCondition"), 0x373F4F45u);
    EXPECT_EQ(Crc32Of("Print"), 0xD4175362u);
}

TEST_F(BoolValueTest, ASetThatChangesNothingSignalsOnlyWithAlwaysSignalOnSetAndNeverTellsListeners) {
    auto value = Make<ZValueBoolBasic>();
    auto follower = Make<ZValueBool_Get>();
    follower->m_rValueEntity = value->GetEntityRef();
    Start(*value);
    Start(*follower);
    Listen(*value, "OnTrue");
    Listen(*value, "OnValue");
    Listen(*follower, "OnValue");
    ASSERT_TRUE(Pin(*value, "SetTrue"));
    EXPECT_EQ(recorder->Pins(), (std::vector<uint32_t>{Crc32Of("OnTrue"), Crc32Of("OnValue"), Crc32Of("OnValue")}));
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, value->GetEntityRef()));
    // The argument points at the stored value, not at a copy.
    EXPECT_EQ(recorder->m_aSignals[1].m_pData, &value->m_bValue);

    recorder->Clear();
    ASSERT_TRUE(Pin(*value, "SetTrue"));
    EXPECT_TRUE(recorder->m_aSignals.empty());
    value->m_bAlwaysSignalOnSet = true;
    ASSERT_TRUE(Pin(*value, "SetValue", true));
    EXPECT_EQ(recorder->Count("OnTrue"), 1u);
    EXPECT_EQ(recorder->Of("OnValue").size(), 1u) << "the follower heard nothing";
}

TEST_F(BoolValueTest, ToggleAlwaysPublishesAndDuringLoadingOnlyListenersHear) {
    auto value = Make<ZValueBoolBasic>();
    auto follower = Make<ZValueBool_Get>();
    follower->m_rValueEntity = value->GetEntityRef();
    Start(*value);
    Start(*follower);
    follower->m_bSignalsInEditMode = true; // the follower sends in every level state
    Listen(*value, "OnValue");
    Listen(*follower, "OnValue");
    SetLevelManagerState(eLevelManagerState_Preparing);
    Pin(*value, "Toggle");
    Pin(*value, "Toggle");
    const std::vector<SSignal> heard = recorder->Of("OnValue");
    ASSERT_EQ(heard.size(), 2u) << "only the follower's outputs";
    EXPECT_TRUE(heard[0].m_bValue);
    EXPECT_FALSE(heard[1].m_bValue);
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, value->GetEntityRef()));
    // In edit mode the value's own outputs go out in every state.
    value->m_bSignalsInEditMode = true;
    recorder->Clear();
    Pin(*value, "SetTrue");
    EXPECT_EQ(recorder->Count("OnValue"), 2u);
}

TEST_F(BoolValueTest, AStoppedValueSendsNothingButStillTellsItsListeners) {
    auto value = Make<ZValueBoolBasic>();
    auto follower = Make<ZValueBool_Get>();
    follower->m_rValueEntity = value->GetEntityRef();
    Start(*value);
    Start(*follower);
    Listen(*value, "OnValue");
    Listen(*follower, "OnValue");
    Stop(*value);
    Pin(*value, "SetTrue");
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_TRUE(recorder->m_aSignals[0].m_bValue) << "the follower's";
}

TEST_F(BoolValueTest, FireOnInitSendsEvenWhileLoadingAndFireOnLevelStartAtEachLevelStart) {
    SetLevelManagerState(eLevelManagerState_Preparing);
    auto value = Make<ZValueBoolBasic>();
    value->m_bFireOnInit = true;
    value->m_bFireOnLevelStart = true;
    value->m_bSignalsInEditMode = true;
    Listen(*value, "OnFalse");
    Init(*value);
    value->PostInit();
    EXPECT_EQ(recorder->Count("OnFalse"), 1u);
    events->RaiseEvent(eNamedGameEvent_SceneStarting);
    events->RaiseEvent(eNamedGameEvent_SceneStarting); // a saved game of the level is loaded
    EXPECT_EQ(recorder->Count("OnFalse"), 3u);
    Stop(*value);
    EXPECT_EQ(events->GetListenerCount(eNamedGameEvent_SceneStarting), 0u);
}

TEST_F(BoolValueTest, PinSignallingOffSilencesEveryOutput) {
    auto value = Make<ZValueBoolBasic>();
    value->m_bFireOnInit = true;
    Listen(*value, "OnTrue");
    Listen(*value, "OnFalse");
    SetPinSignallingEnabled(false);
    Start(*value);
    Pin(*value, "SetTrue");
    SetPinSignallingEnabled(true);
    EXPECT_TRUE(recorder->m_aSignals.empty());
    EXPECT_TRUE(value->m_bValue);
}

TEST_F(BoolValueTest, TheValuePropertySetterPublishesEvenWithoutAChange) {
    auto value = Make<ZValueBool>();
    auto follower = Make<ZValueBool_Get>();
    follower->m_rValueEntity = value->GetEntityRef();
    Start(*value);
    Start(*follower);
    Listen(*follower, "OnValue");
    ASSERT_TRUE(Set(*value, "m_bValue", false));
    ASSERT_TRUE(Set(*value, "m_bValue", true));
    EXPECT_EQ(recorder->Count("OnValue"), 2u);
    // SetValue through the interface stores only a change, and publishes only when asked.
    recorder->Clear();
    value->SetValue(true, true);
    value->SetValue(false, false);
    EXPECT_TRUE(recorder->m_aSignals.empty());
    EXPECT_FALSE(value->m_bValue);
}

TEST_F(BoolValueTest, SetEntitiesSetEveryTargetInOrderAndATargetListedTwiceTwice) {
    auto a = Make<ZValueBoolBasic>(), b = Make<ZValueBoolBasic>();
    auto setter = Make<ZValueBool_Set>();
    Start(*a);
    Start(*b);
    setter->m_aValueEntities.PushBack(Ref<IBoolCondition>(*a));
    setter->m_aValueEntities.PushBack(Ref<IBoolCondition>(*setter)); // not a bool condition: skipped
    setter->m_rValueEntity = a->GetEntityRef();
    setter->m_aValueEntities.PushBack(Ref<IBoolCondition>(*b));
    Pin(*setter, "Toggle");
    EXPECT_FALSE(a->m_bValue) << "toggled twice";
    EXPECT_TRUE(b->m_bValue);
    Pin(*setter, "SetValue", true);
    EXPECT_TRUE(a->m_bValue);
}

TEST_F(BoolValueTest, PollSendsTheSourceValueOnRequestOnly) {
    auto value = Make<ZValueBool>();
    auto poll = Make<ZValueBool_Poll>();
    Listen(*poll, "GetTrue");
    Listen(*poll, "GetValue");
    Pin(*poll, "Get");
    EXPECT_TRUE(recorder->m_aSignals.empty()) << "no source, nothing";
    poll->m_rValueEntity = value->GetEntityRef();
    value->m_bValue = true;
    Pin(*poll, "Get");
    ASSERT_EQ(recorder->m_aSignals.size(), 2u);
    EXPECT_TRUE(recorder->m_aSignals[1].m_bValue);
}

TEST_F(BoolValueTest, AProxyFollowsItsSourceForwardsSetsAndIsRepointedByAPin) {
    auto first = Make<ZValueBoolBasic>(), second = Make<ZValueBoolBasic>();
    auto proxy = Make<ZValueBool_Proxy>();
    second->m_bValue = true;
    proxy->m_rValueEntity = first->GetEntityRef();
    Start(*first);
    Start(*second);
    Start(*proxy);
    EXPECT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, proxy->GetEntityRef())) << "always saved";
    Listen(*proxy, "OnValue");
    Listen(*proxy, "OnGetCondition");
    Pin(*proxy, "SetTrue");
    EXPECT_TRUE(first->m_bValue);
    EXPECT_TRUE(proxy->m_bValue);
    EXPECT_EQ(recorder->Count("OnValue"), 1u);
    // Re-pointed: it follows the second source from now on.
    ASSERT_TRUE(Pin(*proxy, "SetCondition", Ref<IBoolCondition>(*second)));
    EXPECT_EQ(proxy->m_rValueEntity.GetEntityRef(), second->GetEntityRef());
    Pin(*first, "SetFalse");
    EXPECT_TRUE(proxy->m_bValue);
    Pin(*second, "Toggle");
    EXPECT_FALSE(proxy->m_bValue);
    Pin(*proxy, "GetCondition");
    const std::vector<SSignal> got = recorder->Of("OnGetCondition");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].m_pData, &proxy->m_rValueEntity);
}

TEST_F(BoolValueTest, AFrameValueChangesAtMostOnceAFrameWithTheValueAtTheEnd) {
    auto source = Make<ZValueBoolBasic>();
    auto frame = Make<ZValueBool_Frame>();
    auto follower = Make<ZValueBool_Get>();
    frame->m_rValueEntity = source->GetEntityRef();
    follower->m_rValueEntity = frame->GetEntityRef();
    Start(*source);
    Start(*frame);
    Start(*follower);
    Listen(*follower, "OnValue");
    Frame();
    Pin(*source, "SetTrue");
    Pin(*source, "SetFalse");
    EXPECT_TRUE(frame->IsQueued());
    Frame();
    EXPECT_FALSE(frame->IsQueued());
    EXPECT_TRUE(recorder->m_aSignals.empty()) << "true and back in one frame: no change";
    Pin(*source, "SetTrue");
    Pin(*source, "Toggle");
    Pin(*source, "Toggle");
    EXPECT_FALSE(frame->GetValue()) << "not before the end of the frame";
    Frame();
    ASSERT_EQ(recorder->m_aSignals.size(), 1u);
    EXPECT_TRUE(frame->GetValue());
    // Not while the game is paused: the manager's update runs only while playing.
    Pin(*source, "SetFalse");
    Frame(0, ePlayMode_Paused);
    EXPECT_TRUE(frame->GetValue());
    // A frame value destroyed while queued is taken off the list.
    frame.reset();
    Frame();
    EXPECT_EQ(values->GetDeferredCount(), 0u);
}

TEST_F(BoolValueTest, AnEntityPropertyValueReadsAndWritesThroughTheOtherEntitysProperty) {
    auto target = Make<ZValueBoolBasic>();
    auto follower = Make<ZValueBool_Get>();
    auto property = Make<ZValueBool_EntityProperty>();
    follower->m_rValueEntity = target->GetEntityRef();
    Start(*target);
    Start(*follower);
    Listen(*follower, "OnValue");
    property->m_rEntity = target->GetEntityRef();
    property->m_sPropertyName = "m_bNoSuchProperty"_zs;
    Start(*property);
    EXPECT_FALSE(property->GetValue());
    property->SetValue(true, true);
    EXPECT_FALSE(target->m_bValue) << "an unknown property ignores writes";
    ASSERT_TRUE(Set(*property, "m_sPropertyName", "m_bValue"_zs));
    property->SetValue(true, true);
    EXPECT_TRUE(target->m_bValue);
    EXPECT_TRUE(property->GetValue());
    EXPECT_EQ(recorder->Count("OnValue"), 1u) << "the target's own setter published";
    property->Toggle();
    EXPECT_FALSE(target->m_bValue);
}

TEST_F(BoolValueTest, ValuesLeaveTheChangedSetAndTheirListenersWhenTheyGo) {
    auto value = Make<ZValueBoolBasic>();
    auto follower = Make<ZValueBool_Get>();
    follower->m_rValueEntity = value->GetEntityRef();
    Start(*value);
    Start(*follower);
    Pin(*value, "SetTrue");
    const ZEntityRef ref = value->GetEntityRef();
    ASSERT_TRUE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, ref));
    ASSERT_NE(conditions->GetListeners(Ref<IBoolCondition>(*value)), nullptr);
    follower.reset();
    EXPECT_EQ(conditions->GetListeners(Ref<IBoolCondition>(*value)), nullptr);
    // Also while the scene is being cleared: no set keeps a reference to a deleted entity.
    SetSceneBeingCleared(true);
    value.reset();
    SetSceneBeingCleared(false);
    EXPECT_FALSE(values->IsChanged(ZValueEntityManager::FAMILY_BOOL, ref));
    EXPECT_EQ(values->GetChangedCount(ZValueEntityManager::FAMILY_BOOL), 0u);
}

TEST_F(BoolValueTest, NoValueSignalsWhileTheSceneIsBeingCleared) {
    auto value = Make<ZValueBoolBasic>();
    value->m_bSignalsInEditMode = true;
    Start(*value);
    Listen(*value, "OnValue");
    SetSceneBeingCleared(true);
    Pin(*value, "SetTrue");
    SetSceneBeingCleared(false);
    EXPECT_TRUE(recorder->m_aSignals.empty());
}

TEST_F(BoolValueTest, FollowersInACycleEndTheirRound) {
    auto a = Make<ZValueBool_Get>(), b = Make<ZValueBool_Get>();
    a->m_rValueEntity = b->GetEntityRef();
    b->m_rValueEntity = a->GetEntityRef();
    Listen(*a, "OnValue");
    Start(*a);
    Start(*b); // b tells a, a tells b: the round ends where it began
    EXPECT_GE(recorder->Count("OnValue"), 1u);
}
