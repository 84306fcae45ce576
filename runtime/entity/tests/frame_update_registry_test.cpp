// The frame update registries: order by priority and mode, changes made while a pass runs, and
// registrations from other threads while the main thread runs passes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EntityTestSupport.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/FrameUpdateRegistry.h"

namespace {

// An update target that logs its name and runs an optional action from inside its update.
struct SUpdater {
    std::string m_sName;
    std::vector<std::string>* m_pLog = nullptr;
    void (*m_pAction)(SUpdater&) = nullptr;
    FrameUpdateRegistry* m_pRegistry = nullptr;
    SUpdater* m_pOther = nullptr;
    int32_t m_nCalls = 0;

    void Update(const SGameUpdateEvent&) {
        ++m_nCalls;
        if (m_pLog != nullptr) m_pLog->push_back(m_sName);
        if (m_pAction != nullptr) m_pAction(*this);
    }
    FrameUpdateDelegate Delegate() { return FrameUpdateDelegate(this, &SUpdater::Update); }
};

class FrameUpdateRegistryTest : public ::testing::Test {
protected:
    SUpdater& Make(const std::string& name) {
        m_aUpdaters.push_back(std::make_unique<SUpdater>());
        SUpdater& updater = *m_aUpdaters.back();
        updater.m_sName = name;
        updater.m_pLog = &m_Log;
        updater.m_pRegistry = &m_Registry;
        return updater;
    }
    SUpdater& Registered(const std::string& name, int32_t priority, EUpdateMode mode = eUpdateMode_Always) {
        SUpdater& updater = Make(name);
        EXPECT_TRUE(RegisterFrameUpdate(&m_Registry, updater.Delegate(), priority, mode));
        return updater;
    }
    std::vector<std::string> Pass(int32_t playState = 3) {
        m_Log.clear();
        m_Registry.RunUpdates(SGameUpdateEvent(), playState);
        return m_Log;
    }

    FrameUpdateRegistry m_Registry;
    std::vector<std::string> m_Log;
    std::vector<std::unique_ptr<SUpdater>> m_aUpdaters;
};

using Names = std::vector<std::string>;

TEST_F(FrameUpdateRegistryTest, PassesRunByPriorityThenModeAndSkipTheModesOfOtherPlayStates) {
    Registered("always-20", 20, eUpdateMode_Always);
    Registered("playing-20", 20, eUpdateMode_WhilePlaying);
    Registered("stopped-10", 10, eUpdateMode_WhileNotPlaying);
    Registered("playing-10", 10, eUpdateMode_WhilePlaying);
    Registered("always-5", 5, eUpdateMode_Always);
    Registered("always-5b", 5, eUpdateMode_Always);
    EXPECT_EQ(Pass(3), (Names{"always-5", "always-5b", "playing-10", "playing-20", "always-20"}));
    EXPECT_EQ(Pass(2), (Names{"always-5", "always-5b", "stopped-10", "always-20"}));
    EXPECT_EQ(Pass(1), (Names{"always-5", "always-5b", "stopped-10", "always-20"}));
}

TEST_F(FrameUpdateRegistryTest, ADuplicateRegistrationIsRefusedButOtherPrioritiesAndModesCountSeparately) {
    SUpdater& a = Registered("a", 7);
    EXPECT_FALSE(RegisterFrameUpdate(&m_Registry, a.Delegate(), 7, eUpdateMode_Always));
    EXPECT_TRUE(RegisterFrameUpdate(&m_Registry, a.Delegate(), 7, eUpdateMode_WhilePlaying));
    EXPECT_TRUE(RegisterFrameUpdate(&m_Registry, a.Delegate(), 8, eUpdateMode_Always));
    EXPECT_EQ(Pass(3), (Names{"a", "a", "a"}));
    EXPECT_FALSE(RegisterFrameUpdate(&m_Registry, FrameUpdateDelegate(), 7, eUpdateMode_Always));
}

TEST_F(FrameUpdateRegistryTest, ADelegateThatUnregistersItselfIsCalledExactlyOnce) {
    SUpdater& self = Registered("self", 10);
    Registered("next", 10);
    self.m_pAction = [](SUpdater& me) { UnregisterFrameUpdate(me.m_pRegistry, me.Delegate(), 10, eUpdateMode_Always); };
    EXPECT_EQ(Pass(), (Names{"self", "next"}));
    EXPECT_EQ(self.m_nCalls, 1);
    EXPECT_FALSE(IsFrameUpdateRegistered(&m_Registry, self.Delegate(), 10, eUpdateMode_Always));
    EXPECT_EQ(Pass(), (Names{"next"}));
    EXPECT_EQ(self.m_nCalls, 1);
}

TEST_F(FrameUpdateRegistryTest, UnregisteringALaterDelegatePreventsItsCallAndTheLastOneMovesIntoItsPlace) {
    SUpdater& first = Registered("first", 10);
    SUpdater& second = Registered("second", 10);
    Registered("third", 10);
    Registered("last", 10);
    first.m_pOther = &second;
    first.m_pAction = [](SUpdater& me) {
        UnregisterFrameUpdate(me.m_pRegistry, me.m_pOther->Delegate(), 10, eUpdateMode_Always);
    };
    EXPECT_EQ(Pass(), (Names{"first", "last", "third"}));
    EXPECT_EQ(second.m_nCalls, 0);
    EXPECT_EQ(Pass(), (Names{"first", "last", "third"}));
}

TEST_F(FrameUpdateRegistryTest, ADelegateRegisteredDuringAPassIsFirstCalledInTheNextPass) {
    SUpdater& registrar = Registered("registrar", 10);
    SUpdater& late = Make("late");
    registrar.m_pOther = &late;
    registrar.m_pAction = [](SUpdater& me) {
        EXPECT_TRUE(RegisterFrameUpdate(me.m_pRegistry, me.m_pOther->Delegate(), 5, eUpdateMode_Always));
        // Queued: it answers registered at any priority and mode.
        EXPECT_TRUE(IsFrameUpdateRegistered(me.m_pRegistry, me.m_pOther->Delegate(), 99, eUpdateMode_WhilePlaying));
        me.m_pAction = nullptr;
    };
    EXPECT_EQ(Pass(), (Names{"registrar"}));
    EXPECT_EQ(m_Registry.GetPendingChangeCount(), 0u);
    EXPECT_TRUE(IsFrameUpdateRegistered(&m_Registry, late.Delegate(), 5, eUpdateMode_Always));
    EXPECT_FALSE(IsFrameUpdateRegistered(&m_Registry, late.Delegate(), 99, eUpdateMode_WhilePlaying));
    EXPECT_EQ(Pass(), (Names{"late", "registrar"}));
}

TEST_F(FrameUpdateRegistryTest, ChangesDuringAPassApplyInTheOrderMade) {
    // Register then unregister of a new delegate: unregistered after the pass.
    SUpdater& flip = Registered("flip", 10);
    SUpdater& target = Make("target");
    flip.m_pOther = &target;
    flip.m_pAction = [](SUpdater& me) {
        RegisterFrameUpdate(me.m_pRegistry, me.m_pOther->Delegate(), 10, eUpdateMode_Always);
        UnregisterFrameUpdate(me.m_pRegistry, me.m_pOther->Delegate(), 10, eUpdateMode_Always);
        me.m_pAction = nullptr;
    };
    Pass();
    EXPECT_FALSE(IsFrameUpdateRegistered(&m_Registry, target.Delegate(), 10, eUpdateMode_Always));

    // Unregister then register of a delegate already called: registered, at the end of its set.
    SUpdater& again = Registered("again", 10);
    Registered("after", 10);
    again.m_pAction = [](SUpdater& me) {
        UnregisterFrameUpdate(me.m_pRegistry, me.Delegate(), 10, eUpdateMode_Always);
        RegisterFrameUpdate(me.m_pRegistry, me.Delegate(), 10, eUpdateMode_Always);
        me.m_pAction = nullptr;
    };
    EXPECT_EQ(Pass(), (Names{"flip", "again", "after"}));
    EXPECT_EQ(Pass(), (Names{"flip", "after", "again"}));
}

TEST_F(FrameUpdateRegistryTest, ABucketCreatedInFrontOfTheRunningOneDoesNotRunItTwice) {
    Registered("ten", 10);
    SUpdater& twenty = Registered("twenty", 20);
    Registered("thirty", 30);
    SUpdater& stranger = Make("stranger");
    twenty.m_pOther = &stranger;
    twenty.m_pAction = [](SUpdater& me) {
        UnregisterFrameUpdate(me.m_pRegistry, me.m_pOther->Delegate(), 15, eUpdateMode_Always);
    };
    EXPECT_EQ(Pass(), (Names{"ten", "twenty", "thirty"}));
    ASSERT_EQ(m_Registry.GetBucketCount(), 4);
    EXPECT_EQ(m_Registry.GetBucketPriority(1), 15);
    EXPECT_EQ(Pass(), (Names{"ten", "twenty", "thirty"}));
}

TEST_F(FrameUpdateRegistryTest, UnregisteringWhatIsNotRegisteredOnlyCreatesTheBucket) {
    SUpdater& a = Registered("a", 10);
    UnregisterFrameUpdate(&m_Registry, a.Delegate(), 11, eUpdateMode_Always);
    UnregisterFrameUpdate(&m_Registry, a.Delegate(), 10, eUpdateMode_WhilePlaying);
    EXPECT_EQ(m_Registry.GetBucketCount(), 2);
    EXPECT_TRUE(IsFrameUpdateRegistered(&m_Registry, a.Delegate(), 10, eUpdateMode_Always));
    EXPECT_FALSE(IsFrameUpdateRegistered(&m_Registry, a.Delegate(), 12, eUpdateMode_Always));
    EXPECT_EQ(m_Registry.GetBucketCount(), 2); // the query creates none
}

TEST_F(FrameUpdateRegistryTest, ManyRegistrationsAndRemovalsKeepEveryDelegateCalledOnce) {
    // Enough delegates to grow the sets' hash indexes several times; every third one removed.
    std::vector<SUpdater*> all;
    for (int32_t i = 0; i < 200; ++i) all.push_back(&Registered("u" + std::to_string(i), 50));
    for (size_t i = 0; i < all.size(); i += 3) UnregisterFrameUpdate(&m_Registry, all[i]->Delegate(), 50, eUpdateMode_Always);
    Pass();
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->m_nCalls, i % 3 == 0 ? 0 : 1) << i;
        EXPECT_EQ(IsFrameUpdateRegistered(&m_Registry, all[i]->Delegate(), 50, eUpdateMode_Always), i % 3 != 0);
    }
    EXPECT_EQ(m_Registry.GetRegistrationCount(50, eUpdateMode_Always), 133u);
}

class FrameUpdateOneShotTest : public entity_test::SlotTableTest {
protected:
    FrameUpdateRegistry m_Registry;
    ZEntityType m_Record;
};

TEST_F(FrameUpdateOneShotTest, AOneShotCallRunsOnceInTheFirstPassOfItsModeWhileItsOwnerLives) {
    entity_test::ZPlainEntity owner(&m_Record);
    SUpdater call;
    ZEntityRef ref = owner.GetEntityRef();
    RegisterFrameUpdateWithOwner(&m_Registry, ref, call.Delegate(), 10, eUpdateMode_WhilePlaying);
    EXPECT_TRUE(ref.IsEmpty()); // the caller's reference is cleared
    m_Registry.RunUpdates(SGameUpdateEvent(), 2); // paused: mode 0 does not run
    EXPECT_EQ(call.m_nCalls, 0);
    m_Registry.RunUpdates(SGameUpdateEvent(), 3);
    EXPECT_EQ(call.m_nCalls, 1);
    m_Registry.RunUpdates(SGameUpdateEvent(), 3);
    EXPECT_EQ(call.m_nCalls, 1);
}

TEST_F(FrameUpdateOneShotTest, AOneShotCallWhoseOwnerIsGoneOrEmptyIsDroppedWithoutACall) {
    SUpdater call;
    const uint32_t freeBefore = GetEntitySlotTable()->GetFreeSlotCount();
    {
        entity_test::ZPlainEntity owner(&m_Record);
        ZEntityRef ref = owner.GetEntityRef();
        RegisterFrameUpdateWithOwner(&m_Registry, ref, call.Delegate(), 10, eUpdateMode_Always);
    }
    ZEntityRef none;
    RegisterFrameUpdateWithOwner(&m_Registry, none, call.Delegate(), 10, eUpdateMode_Always);
    m_Registry.RunUpdates(SGameUpdateEvent(), 3);
    EXPECT_EQ(call.m_nCalls, 0);
    EXPECT_EQ(GetEntitySlotTable()->GetFreeSlotCount(), freeBefore); // the handles were released
}

TEST_F(FrameUpdateOneShotTest, AOneShotCallQueuedDuringAPassRunsInTheNextOneAfterTheSetOfItsMode) {
    static entity_test::ZPlainEntity* s_owner;
    static SUpdater s_call;
    entity_test::ZPlainEntity owner(&m_Record);
    s_owner = &owner;
    s_call = SUpdater();
    s_call.m_sName = "one-shot";
    std::vector<std::string> log;
    s_call.m_pLog = &log;
    SUpdater registrar;
    registrar.m_sName = "registrar";
    registrar.m_pLog = &log;
    registrar.m_pRegistry = &m_Registry;
    registrar.m_pAction = [](SUpdater& me) {
        ZEntityRef ref = s_owner->GetEntityRef();
        RegisterFrameUpdateWithOwner(me.m_pRegistry, ref, s_call.Delegate(), 10, eUpdateMode_Always);
        me.m_pAction = nullptr;
    };
    RegisterFrameUpdate(&m_Registry, registrar.Delegate(), 10, eUpdateMode_Always);
    m_Registry.RunUpdates(SGameUpdateEvent(), 3);
    EXPECT_EQ(log, (Names{"registrar"}));
    m_Registry.RunUpdates(SGameUpdateEvent(), 3);
    EXPECT_EQ(log, (Names{"registrar", "registrar", "one-shot"}));
}

// A counter that other threads register and unregister.
struct SCounter {
    std::atomic<int32_t> m_nCalls{0};
    void Update(const SGameUpdateEvent&) { m_nCalls.fetch_add(1, std::memory_order_relaxed); }
};

TEST(FrameUpdateRegistryThreads, RegistrationsFromOtherThreadsDuringPassesAreAllAppliedOnce) {
    FrameUpdateRegistry registry;
    constexpr int32_t kThreads = 4;
    constexpr int32_t kPerThread = 200;
    std::vector<SCounter> counters(kThreads * kPerThread);
    std::atomic<int32_t> done{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int32_t i = 0; i < kPerThread; ++i) {
                SCounter& counter = counters[size_t(t * kPerThread + i)];
                RegisterFrameUpdate(&registry, FrameUpdateDelegate(&counter, &SCounter::Update), t, eUpdateMode_Always);
            }
            done.fetch_add(1);
        });
    }
    // Passes run while the threads register; some registrations are queued, some direct.
    while (done.load() < kThreads) registry.RunUpdates(SGameUpdateEvent(), 3);
    for (std::thread& thread : threads) thread.join();
    registry.RunUpdates(SGameUpdateEvent(), 3);
    for (SCounter& counter : counters) counter.m_nCalls = 0;
    registry.RunUpdates(SGameUpdateEvent(), 3);
    for (size_t i = 0; i < counters.size(); ++i) EXPECT_EQ(counters[i].m_nCalls.load(), 1) << i;
}

// A delegate that registers and unregisters a partner from inside every pass, while another
// thread unregisters and registers its own delegate as fast as it can. Both paths need both
// locks; taken in opposite orders they deadlock within a few passes.
struct SChurner {
    FrameUpdateRegistry* m_pRegistry = nullptr;
    SCounter m_Partner;
    void Update(const SGameUpdateEvent&) {
        const FrameUpdateDelegate partner(&m_Partner, &SCounter::Update);
        RegisterFrameUpdate(m_pRegistry, partner, 3, eUpdateMode_Always);
        UnregisterFrameUpdate(m_pRegistry, partner, 3, eUpdateMode_Always);
        (void)IsFrameUpdateRegistered(m_pRegistry, partner, 3, eUpdateMode_Always);
    }
};

TEST(FrameUpdateRegistryThreads, UnregisteringFromAnotherThreadWhileDelegatesChangeTheRegistryDoesNotDeadlock) {
    FrameUpdateRegistry registry;
    SChurner churner;
    churner.m_pRegistry = &registry;
    RegisterFrameUpdate(&registry, FrameUpdateDelegate(&churner, &SChurner::Update), 1, eUpdateMode_Always);
    SCounter own;
    const FrameUpdateDelegate ownDelegate(&own, &SCounter::Update);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> rounds{0};
    std::thread other([&] {
        while (!stop.load()) {
            RegisterFrameUpdate(&registry, ownDelegate, 2, eUpdateMode_Always);
            UnregisterFrameUpdate(&registry, ownDelegate, 2, eUpdateMode_Always);
            (void)IsFrameUpdateRegistered(&registry, ownDelegate, 2, eUpdateMode_Always);
            rounds.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Enough overlap on both sides for the two paths to meet many times.
    for (int32_t pass = 0; pass < 20000 || rounds.load(std::memory_order_relaxed) < 20000; ++pass) {
        registry.RunUpdates(SGameUpdateEvent(), 3);
    }
    stop = true;
    other.join();
    registry.RunUpdates(SGameUpdateEvent(), 3);
    EXPECT_FALSE(IsFrameUpdateRegistered(&registry, ownDelegate, 2, eUpdateMode_Always));
    EXPECT_FALSE(IsFrameUpdateRegistered(&registry, FrameUpdateDelegate(&churner.m_Partner, &SCounter::Update), 3,
                                         eUpdateMode_Always));
}

TEST(FrameUpdateRegistryLifetime, DestroyFrameUpdateRegistryFreesWhatWasQueued) {
    FrameUpdateRegistry* registry = NewObject<FrameUpdateRegistry>();
    SCounter counter;
    RegisterFrameUpdate(registry, FrameUpdateDelegate(&counter, &SCounter::Update), 4, eUpdateMode_Always);
    DestroyFrameUpdateRegistry(registry);
    DestroyFrameUpdateRegistry(nullptr);
}

} // namespace
