// The timer manager: queued commands, due timers, re-arming, removal and entities that are gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/utilities/ITimerEventListener.h"
#include "game/utilities/ZTimerManager.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntitySlotTable.h"

namespace {

class ZTimedEntity : public ZEntityImpl, public ITimerEventListener {
public:
    explicit ZTimedEntity(const ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}
    ZVariantRef GetTypedSelf() override { return ZEntityImpl::GetTypedSelf(); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override { return ZEntityImpl::QueryInterface(type); }
    float OnTimerEvent() override {
        ++m_nCalls;
        return m_OnTimer ? m_OnTimer() : m_fNext;
    }
    TEntityRef<ITimerEventListener> Ref() { return TEntityRef<ITimerEventListener>(GetEntityRef()); }

    int m_nCalls = 0;
    float m_fNext = -1.0f;
    std::function<float()> m_OnTimer;
};

class TimerManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        record = ZEntityType::New();
        ZTimedEntity probe(record);
        const int64_t offset = reinterpret_cast<char*>(static_cast<ITimerEventListener*>(&probe)) -
                               reinterpret_cast<char*>(probe.GetEntityRef().GetSlot());
        record->EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
        record->m_pInterfaces->PushBack(SEntityInterfaceEntry{TypeOf<ITimerEventListener>(), offset});
    }
    void TearDown() override {
        timers.Reset(); // the queues' handles go before the slot table
        ZEntityType::Delete(record);
        DestroyEntitySlotTable();
    }
    std::unique_ptr<ZTimedEntity> Make() { return std::make_unique<ZTimedEntity>(record); }

    ZEntityType* record = nullptr;
    ZTimerManager timers;
};

} // namespace

TEST_F(TimerManagerTest, ATimerFiresOnceItsTimeHasPassedAndReArmsByItsAnswer) {
    auto e = Make();
    timers.AddTimer(false, e->Ref(), 2.0f);
    EXPECT_FLOAT_EQ(timers.GetRemainingTime(false, e->Ref(), 0.0f), 2.0f) << "a queued add answers its delay";
    timers.UpdateQueue(false, 10.0f); // applied: due at 12
    EXPECT_FLOAT_EQ(timers.GetRemainingTime(false, e->Ref(), 11.0f), 1.0f);
    timers.UpdateQueue(false, 12.0f);
    EXPECT_EQ(e->m_nCalls, 0) << "due only strictly after its time";
    e->m_fNext = 0.5f;
    timers.UpdateQueue(false, 12.25f);
    EXPECT_EQ(e->m_nCalls, 1);
    EXPECT_FLOAT_EQ(timers.GetRemainingTime(false, e->Ref(), 12.25f), 0.5f) << "re-armed from now";
    e->m_fNext = -1.0f;
    timers.UpdateQueue(false, 13.0f);
    EXPECT_EQ(e->m_nCalls, 2);
    timers.UpdateQueue(false, 20.0f); // the ending removal is applied
    EXPECT_EQ(e->m_nCalls, 2);
    EXPECT_FALSE(timers.IsTimerScheduled(false, e->Ref()));
    EXPECT_FLOAT_EQ(timers.GetRemainingTime(false, e->Ref(), 20.0f), -1.0f);
}

TEST_F(TimerManagerTest, CommandsApplyInOrderAndQueuesAreIndependent) {
    auto e = Make();
    timers.AddTimer(false, e->Ref(), 1.0f);
    timers.RemoveTimer(false, e->Ref());
    timers.RestartTimer(true, e->Ref(), 1.0f); // no entry: nothing
    timers.UpdateQueue(false, 0.0f);
    timers.UpdateQueue(true, 0.0f);
    EXPECT_TRUE(timers.GetQueue(false).m_aEntries.IsEmpty());
    EXPECT_TRUE(timers.GetQueue(true).m_aEntries.IsEmpty());
    // Two adds give two timers, called both; one removal erases both.
    e->m_fNext = 1.0f;
    timers.AddTimer(true, e->Ref(), 1.0f);
    timers.AddTimer(true, e->Ref(), 1.0f);
    timers.UpdateQueue(true, 0.0f);
    timers.UpdateQueue(true, 2.0f);
    EXPECT_EQ(e->m_nCalls, 2);
    timers.AddTimer(true, e->Ref(), 1.0f);
    timers.RemoveTimer(true, e->Ref());
    timers.UpdateQueue(true, 5.0f);
    EXPECT_TRUE(timers.GetQueue(true).m_aEntries.IsEmpty());
    EXPECT_EQ(e->m_nCalls, 2);
}

TEST_F(TimerManagerTest, TimersOfEntitiesThatAreGoneAreDroppedUncalled) {
    auto gone = Make();
    auto other = Make();
    timers.AddTimer(false, gone->Ref(), 1.0f);
    timers.AddTimer(false, other->Ref(), 1.0f);
    timers.UpdateQueue(false, 0.0f);
    gone.reset();
    other->m_fNext = 1.0f;
    timers.UpdateQueue(false, 5.0f); // the dead one is not called; its removal is queued
    EXPECT_EQ(other->m_nCalls, 1);
    timers.UpdateQueue(false, 6.5f);
    EXPECT_EQ(timers.GetQueue(false).m_aEntries.Size(), 1u);
    // An add for an entity that is gone before the update is never applied.
    auto late = Make();
    timers.AddTimer(false, late->Ref(), 1.0f);
    late.reset();
    timers.UpdateQueue(false, 7.0f);
    EXPECT_EQ(timers.GetQueue(false).m_aEntries.Size(), 1u);
}

TEST_F(TimerManagerTest, AListenerRemovingItselfIsReArmedNowAndErasedAtTheNextUpdate) {
    auto e = Make();
    auto f = Make();
    e->m_OnTimer = [&] {
        timers.RemoveTimer(false, e->Ref());
        timers.RemoveTimer(false, f->Ref()); // f is due in the same pass: not called
        return 3.0f;
    };
    timers.AddTimer(false, e->Ref(), 1.0f);
    timers.AddTimer(false, f->Ref(), 1.0f);
    timers.UpdateQueue(false, 0.0f);
    timers.UpdateQueue(false, 2.0f);
    EXPECT_EQ(e->m_nCalls, 1);
    EXPECT_EQ(f->m_nCalls, 0);
    EXPECT_TRUE(timers.IsTimerScheduled(false, e->Ref()));
    timers.UpdateQueue(false, 2.5f);
    EXPECT_FALSE(timers.IsTimerScheduled(false, e->Ref()));
    EXPECT_FALSE(timers.IsTimerScheduled(false, f->Ref()));
}
