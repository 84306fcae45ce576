// The delayed bool (delays on the timer manager's game time, saved state) and the named-pin signal
// entities.
#include "LogicTestSupport.h"

#include "game/logic/ZInputSignalEntity.h"
#include "game/logic/ZValueBool.h"
#include "game/logic/ZValueBoolDelayed.h"
#include "game/main/levelflow/ZPersistentEntityManager.h"

using namespace logic_test;

namespace {

class DelayedBoolTest : public LogicTest {
protected:
    // Advances game time and runs the timers' game-time queue.
    void Advance(float seconds) {
        clock->m_nGameTime += int64_t(seconds * 1048576.0f);
        timers->UpdateQueue(false, ZTimerManager::TicksToSeconds(clock->m_nGameTime));
    }
};

} // namespace

TEST_F(DelayedBoolTest, ARiseFollowsAtOnceAndAFallAfterItsDelay) {
    auto source = Make<ZValueBoolBasic>();
    auto delayed = Make<ZValueBoolDelayed>();
    delayed->m_rValueEntity = source->GetEntityRef();
    delayed->m_nDelayOnTrue = 0.0f;
    delayed->m_nDelayOnFalse = 2.0f;
    Start(*source);
    Start(*delayed);
    EXPECT_TRUE(ZPersistentEntityManager::GetInstance()->Contains(delayed->GetEntityRef()));
    Listen(*delayed, "OnValue");
    Advance(0);
    Pin(*source, "SetTrue");
    EXPECT_TRUE(delayed->m_bValue) << "no delay on true";
    Pin(*source, "SetFalse");
    Advance(0); // the timer runs from the next update
    Advance(1.0f);
    EXPECT_TRUE(delayed->m_bValue);
    Advance(1.5f);
    EXPECT_FALSE(delayed->m_bValue);
    EXPECT_EQ(recorder->Count("OnValue"), 2u);
    Stop(*delayed);
    EXPECT_FALSE(ZPersistentEntityManager::GetInstance()->Contains(delayed->GetEntityRef()));
}

TEST_F(DelayedBoolTest, AChangeBackWithinTheDelayCancelsItAndChangesOutsidePlayAreImmediate) {
    auto source = Make<ZValueBoolBasic>();
    auto delayed = Make<ZValueBoolDelayed>();
    delayed->m_rValueEntity = source->GetEntityRef();
    delayed->m_nDelayOnTrue = 1.0f;
    delayed->m_nDelayOnFalse = 1.0f;
    Start(*source);
    Start(*delayed);
    Listen(*delayed, "OnValue");
    Advance(0);
    Pin(*source, "SetTrue");
    Advance(0.5f);
    Pin(*source, "SetFalse");
    Advance(2.0f);
    Advance(2.0f);
    EXPECT_FALSE(delayed->m_bValue);
    EXPECT_TRUE(recorder->m_aSignals.empty());
    // While the level is set up (not playing) changes apply at once (and, outside gameplay states,
    // send nothing).
    SetLevelManagerState(eLevelManagerState_Preparing);
    Pin(*source, "SetTrue");
    EXPECT_TRUE(delayed->m_bValue);
    EXPECT_TRUE(recorder->m_aSignals.empty());
}

TEST_F(DelayedBoolTest, APendingChangeIsSavedAndAppliedAfterTheRemainingTimeOnLoad) {
    auto source = Make<ZValueBoolBasic>();
    auto delayed = Make<ZValueBoolDelayed>();
    delayed->m_rValueEntity = source->GetEntityRef();
    delayed->m_nDelayOnTrue = 3.0f;
    Start(*source);
    Start(*delayed);
    Advance(0);
    ZVariant idle;
    delayed->GetSaveData(idle);
    ASSERT_NE(ZVariantRef(idle).As<SValueBoolDelayedEntitySaveData>(), nullptr);
    EXPECT_FLOAT_EQ(ZVariantRef(idle).As<SValueBoolDelayedEntitySaveData>()->m_fTimeToNextEvent, -1.0f);
    Pin(*source, "SetTrue");
    Advance(0);
    Advance(1.0f);
    ZVariant saved;
    delayed->GetSaveData(saved);
    const auto* record = ZVariantRef(saved).As<SValueBoolDelayedEntitySaveData>();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->m_bValue);
    EXPECT_TRUE(record->m_bWaitingValue);
    EXPECT_NEAR(record->m_fTimeToNextEvent, 2.0f, 1e-3f);

    // A fresh entity restored from the record turns true two seconds later.
    auto restored = Make<ZValueBoolDelayed>();
    restored->SetSaveData(saved);
    Advance(0);
    Advance(1.5f);
    EXPECT_FALSE(restored->m_bValue);
    Advance(1.0f);
    EXPECT_TRUE(restored->m_bValue);
}

TEST_F(DelayedBoolTest, LevelStartSendsTheValueInAnyState) {
    auto delayed = Make<ZValueBoolDelayed>();
    delayed->m_bFireOnLevelStart = true;
    Start(*delayed);
    Listen(*delayed, "OnFalse");
    SetLevelManagerState(eLevelManagerState_Preparing);
    events->RaiseEvent(eNamedGameEvent_SceneStarting);
    EXPECT_EQ(recorder->Count("OnFalse"), 1u);
}

// ---- named-pin signals ----------------------------------------------------------------------------

namespace {

class NamedPinTest : public LogicTest {};

} // namespace

TEST_F(NamedPinTest, AnInputSignalCallsTheNamedPinOfTheTarget) {
    auto target = Make<ZValueBoolBasic>();
    Start(*target);
    auto input = Make<ZInputSignalEntity>();
    input->m_rEntity = target->GetEntityRef();
    input->m_sPinName = "Toggle"_zs;
    Init(*input);
    Pin(*input, "Signal");
    EXPECT_TRUE(target->m_bValue);
    ASSERT_TRUE(Set(*input, "m_sPinName", "SetValue"_zs));
    Pin(*input, "SignalData", false);
    EXPECT_FALSE(target->m_bValue);
    ASSERT_TRUE(Set(*input, "m_sPinName", ""_zs));
    EXPECT_EQ(input->GetPinId(), 0u);
    Pin(*input, "Signal"); // pin id 0: nothing
    EXPECT_FALSE(target->m_bValue);
}

TEST_F(NamedPinTest, OutputSignalsForwardTheNamedOutputAndFollowItsRenaming) {
    auto target = Make<ZValueBoolBasic>();
    Start(*target);
    auto out = Make<ZOutputSignalEntity>();
    auto data = Make<ZOutputSignalDataEntity>();
    auto second = Make<ZOutputSignalEntity>();
    for (auto* e : {static_cast<ZEntityImpl*>(out.get()), static_cast<ZEntityImpl*>(second.get())}) {
        auto* o = static_cast<ZOutputSignalEntity*>(e);
        o->m_rEntity = target->GetEntityRef();
        o->m_sPinName = "OnTrue"_zs;
        Init(*o);
        EXPECT_TRUE(o->IsConnected());
    }
    data->m_rEntity = target->GetEntityRef();
    data->m_sPinName = "OnValue"_zs;
    Init(*data);
    Listen(*out, "OutSignal");
    Listen(*second, "OutSignal");
    Listen(*data, "OutSignalData");
    Pin(*target, "SetTrue");
    EXPECT_EQ(recorder->Count("OutSignal"), 2u) << "both forward";
    const std::vector<SSignal> forwarded = recorder->Of("OutSignalData");
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].m_pData, &target->m_bValue) << "the argument passes unchanged";
    EXPECT_EQ(forwarded[0].m_Type, TypeOf<bool>());
    // Renamed: the old pin no longer reaches OutSignal.
    recorder->Clear();
    ASSERT_TRUE(Set(*out, "m_sPinName", "OnFalse"_zs));
    Pin(*target, "SetFalse");
    Pin(*target, "SetTrue");
    EXPECT_EQ(recorder->Count("OutSignal"), 2u) << "out for OnFalse, second for OnTrue";
    // Gone: its connection goes with it; the target signals on without reaching it.
    out.reset();
    recorder->Clear();
    Pin(*target, "SetFalse");
    EXPECT_EQ(recorder->Count("OutSignal"), 0u);
}

TEST_F(NamedPinTest, AnOutputSignalWhoseTargetIsGoneTouchesNothing) {
    auto target = Make<ZValueBoolBasic>();
    auto out = Make<ZOutputSignalEntity>();
    out->m_rEntity = target->GetEntityRef();
    out->m_sPinName = "OnTrue"_zs;
    Init(*out);
    ASSERT_TRUE(out->IsConnected());
    target.reset();
    out.reset(); // its disconnection finds the target gone
    SUCCEED();
}
