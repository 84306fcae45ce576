#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"

namespace {

using Event = ZEvent<void(int)>;
using Delegate = ZDelegate<void(int)>;

std::vector<std::string>* g_pLog = nullptr;

void FreeA(int) { g_pLog->push_back("freeA"); }
void FreeB(int) { g_pLog->push_back("freeB"); }

struct SFirstBase {
    int m_nPadding[5] = {};
};

// A listener object whose base class is not at offset 0: its member delegates carry a non-zero
// adjustment.
struct SListener : SFirstBase, std::string {
    explicit SListener(std::string name, Event* event = nullptr) : std::string(std::move(name)), m_pEvent(event) {}

    void Log(int value) { g_pLog->push_back(*this + ":" + std::to_string(value)); }
    void RemoveSelf(int value) {
        Log(value);
        m_pEvent->RemoveListener(Delegate(this, &SListener::RemoveSelf));
    }
    void RemoveTarget(int value) {
        Log(value);
        m_pEvent->RemoveListener(m_target);
    }
    void AddTarget(int value) {
        Log(value);
        m_pEvent->AddListener(m_target);
    }
    void RaiseAgain(int value) {
        Log(value);
        if (value > 0) m_pEvent->Invoke(value - 1);
    }

    Event* m_pEvent;
    Delegate m_target;
};

struct SBase {
    virtual ~SBase() = default;
    virtual int Value(int x) { return x; }
    int Plain(int x) const { return x + m_nAdd; }
    int m_nAdd = 100;
};
struct SOther {
    virtual ~SOther() = default;
    int m_nOther = 0;
};
struct SDerived : SOther, SBase {
    int Value(int x) override { return x * 10; }
};

class EventTest : public testing::Test {
protected:
    void SetUp() override { g_pLog = &m_log; }
    void TearDown() override { g_pLog = nullptr; }
    std::vector<std::string> m_log;
};

TEST(ZDelegate, CallForms) {
    SDerived derived;
    SBase& base = derived;
    ZDelegate<int(int)> virtualCall(&base, &SBase::Value);
    EXPECT_EQ(virtualCall(4), 40) << "virtual functions dispatch on the object";
    ZDelegate<int(int)> constCall(&derived, &SBase::Plain);
    EXPECT_EQ(constCall(1), 101) << "called on the SBase part of the object";
    ZDelegate<int(int)> empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty(3), 0);
}

TEST_F(EventTest, AMemberDelegateHoldsItsObject) {
    SListener listener("x");
    Delegate member(&listener, &SListener::Log);
    EXPECT_EQ(member.GetObject(), static_cast<void*>(&listener));
    EXPECT_EQ(member.GetAdjustment(), 0);
    EXPECT_EQ(member.GetFunction(), nullptr);
    member(7);
    EXPECT_EQ(m_log, std::vector<std::string>{"x:7"});
}

TEST(ZDelegate, NonZeroAdjustment) {
    SDerived derived;
    derived.m_nAdd = 5;
    // A method of the second base, named through the derived class: the member pointer carries
    // the offset of the SBase part.
    int (SDerived::*method)(int) const = &SBase::Plain;
    ZDelegate<int(int)> call(&derived, method);
    EXPECT_NE(call.GetAdjustment(), 0);
    EXPECT_EQ(static_cast<char*>(call.GetObject()) + call.GetAdjustment(),
              reinterpret_cast<char*>(static_cast<SBase*>(&derived)));
    EXPECT_EQ(call(1), 6);
}

TEST(ZDelegate, Equality) {
    SListener a("a"), b("b");
    struct {
        Delegate left, right;
        bool equal;
    } cases[] = {
        {Delegate(&a, &SListener::Log), Delegate(&a, &SListener::Log), true},
        {Delegate(&a, &SListener::Log), Delegate(&b, &SListener::Log), false},
        {Delegate(&a, &SListener::Log), Delegate(&a, &SListener::RaiseAgain), false},
        {Delegate(&FreeA), Delegate(&FreeA), true},
        {Delegate(&FreeA), Delegate(&FreeB), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.left == c.right, c.equal);

    // A free-function delegate and a member delegate with the same function pointer value differ.
    Delegate member(&a, &SListener::Log);
    Delegate freeSame(reinterpret_cast<void (*)(int)>(member.GetMethod()));
    EXPECT_NE(member, freeSame);
}

TEST_F(EventTest, RaisingWithNoListenersCallsNothing) {
    Event event;
    EXPECT_EQ(event.GetCursor(), -2);
    event.Invoke(1);
    EXPECT_EQ(event.GetCursor(), -2);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(EventTest, ListenersRunInOrderAndDuplicatesRunTwice) {
    Event event;
    SListener a("a");
    event.AddListener(&FreeA);
    event.AddListener(Delegate(&a, &SListener::Log));
    event.AddListener(&FreeA);
    EXPECT_TRUE(event.HasListener(&FreeA));
    EXPECT_FALSE(event.HasListener(&FreeB));
    event.Invoke(3);
    EXPECT_EQ(m_log, (std::vector<std::string>{"freeA", "a:3", "freeA"}));
    event.RemoveListener(&FreeA); // the first one only
    event.RemoveListener(&FreeB); // not registered: nothing
    m_log.clear();
    event.Invoke(4);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a:4", "freeA"}));
}

// Listeners that change the list while the event is raised.
TEST_F(EventTest, ChangesDuringARaise) {
    struct {
        const char* name;
        void (SListener::*acting)(int);
        int target; // index of the listener the acting one removes or adds (-1: none)
        std::vector<std::string> firstRaise, secondRaise;
    } cases[] = {
        {"removes itself", &SListener::RemoveSelf, -1, {"a:1", "act:1", "c:1", "d:1"}, {"a:2", "c:2", "d:2"}},
        {"removes an earlier one", &SListener::RemoveTarget, 0, {"a:1", "act:1", "c:1", "d:1"},
         {"act:2", "c:2", "d:2"}},
        {"removes a pending one", &SListener::RemoveTarget, 2, {"a:1", "act:1", "d:1"}, {"a:2", "act:2", "d:2"}},
        {"adds one", &SListener::AddTarget, 0, {"a:1", "act:1", "c:1", "d:1"},
         {"a:2", "act:2", "c:2", "d:2", "a:2"}},
    };
    for (const auto& c : cases) {
        m_log.clear();
        Event event;
        SListener a("a"), act("act", &event), cc("c"), d("d");
        const Delegate listeners[] = {Delegate(&a, &SListener::Log), Delegate(&act, c.acting),
                                      Delegate(&cc, &SListener::Log), Delegate(&d, &SListener::Log)};
        for (const Delegate& listener : listeners) event.AddListener(listener);
        if (c.target >= 0) act.m_target = listeners[c.target];
        event.Invoke(1);
        EXPECT_EQ(m_log, c.firstRaise) << c.name;
        EXPECT_EQ(event.GetCursor(), -2) << c.name;
        m_log.clear();
        event.Invoke(2);
        EXPECT_EQ(m_log, c.secondRaise) << c.name;
    }
}

TEST_F(EventTest, RemovingAListenerAddedDuringTheRaiseStillCallsEveryOriginalOne) {
    Event event;
    SListener adder("adder", &event), remover("remover", &event), last("last");
    adder.m_target = Delegate(&FreeA);
    remover.m_target = Delegate(&FreeA);
    event.AddListener(Delegate(&adder, &SListener::AddTarget));
    event.AddListener(Delegate(&remover, &SListener::RemoveTarget));
    event.AddListener(Delegate(&last, &SListener::Log));
    event.Invoke(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"adder:1", "remover:1", "last:1"}));
    EXPECT_EQ(event.GetListenerCount(), 3u);
}

TEST_F(EventTest, ARaiseFromInsideAListenerEndsTheOuterRaise) {
    Event event;
    SListener a("a"), raiser("r", &event), c("c");
    event.AddListener(Delegate(&a, &SListener::Log));
    event.AddListener(Delegate(&raiser, &SListener::RaiseAgain));
    event.AddListener(Delegate(&c, &SListener::Log));
    event.Invoke(1);
    // The inner raise walks all listeners from the first; the outer one then ends.
    EXPECT_EQ(m_log, (std::vector<std::string>{"a:1", "r:1", "a:0", "r:0", "c:0"}));
    EXPECT_EQ(event.GetCursor(), -2);
}

TEST_F(EventTest, ListenersAddedDuringARaiseSurviveTheArrayGrowing) {
    Event event;
    SListener adder("adder", &event);
    adder.m_target = Delegate(&FreeA);
    event.AddListener(Delegate(&adder, &SListener::AddTarget));
    event.AddListener(&FreeB);
    for (int i = 0; i < 3; ++i) event.Invoke(i);
    EXPECT_EQ(event.GetListenerCount(), 5u);
    EXPECT_EQ(m_log, (std::vector<std::string>{"adder:0", "freeB", "adder:1", "freeB", "freeA", "adder:2", "freeB",
                                                "freeA", "freeA"}));
}

TEST_F(EventTest, GrowthAndAlignment) {
    ZScopedCountingAllocator counter;
    Event event;
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 8; ++i) {
        event.AddListener(&FreeA);
        capacities.push_back(event.GetListeners().Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 3, 4, 6, 6, 8, 8}));
    EXPECT_EQ(counter->m_nLastAlignment, 8u);
}

TEST_F(EventTest, GuardedRaiseSetsTheFlagOnlyWhileRaising) {
    struct SRecord {
        ZEvent<void(SRecord*)> m_event;
        uint8_t m_bRaising = 0;
    } record;
    static uint8_t s_seen;
    s_seen = 7;
    record.m_event.AddListener(+[](SRecord* r) { s_seen = r->m_bRaising; });
    record.m_event.InvokeGuarded(&record.m_bRaising, &record);
    EXPECT_EQ(s_seen, 1);
    EXPECT_EQ(record.m_bRaising, 0);
    EXPECT_EQ(record.m_event.GetCursor(), -2);
}

} // namespace
