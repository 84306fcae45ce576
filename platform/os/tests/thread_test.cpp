#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/os/Event.h"
#include "platform/os/ProcessorSet.h"
#include "platform/os/Thread.h"

namespace {

using platform::Thread;
using platform::ThreadPriority;

constexpr uint32_t kPatience = 10000;

struct SObserved {
    uint32_t id = 0;
    std::string fullName;
    char osName[32] = {};
    size_t stackSize = 0;
    void* argumentSeen = nullptr;
};

uint32_t Observe(void* argument) {
    auto* observed = static_cast<SObserved*>(argument);
    observed->argumentSeen = argument;
    observed->id = platform::GetCurrentThreadId();
    observed->fullName = platform::GetCurrentThreadName();
    pthread_getname_np(pthread_self(), observed->osName, sizeof observed->osName);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &observed->stackSize);
        pthread_attr_destroy(&attr);
    }
    return 0xC0FFEEu;
}

TEST(Thread, RunsTheEntryWithItsArgumentAndReturnsItsExitCode) {
    SObserved observed;
    Thread thread;
    EXPECT_EQ(thread.GetId(), 0u);
    ASSERT_TRUE(thread.Start(&Observe, &observed, 0, "Worker"));
    EXPECT_TRUE(thread.IsJoinable());
    const uint32_t id = thread.GetId();
    uint32_t exitCode = 0;
    ASSERT_TRUE(thread.Join(&exitCode));
    EXPECT_FALSE(thread.IsJoinable());
    EXPECT_EQ(exitCode, 0xC0FFEEu);
    EXPECT_EQ(observed.argumentSeen, &observed);
    EXPECT_EQ(observed.id, id);
    EXPECT_NE(id, platform::GetCurrentThreadId());
    EXPECT_FALSE(thread.Join()); // only once
}

TEST(Thread, KeepsTheFullNameAndGivesTheSystemACutCopy) {
    struct SCase {
        const char* name;
        const char* osName;
    };
    const SCase cases[] = {
        {"JqWorker_3", "JqWorker_3"},
        {"ResourceStreamingThread", "ResourceStreami"},
        // "ä" is two bytes; the cut at 15 would split the one at bytes 14-15.
        {"abcdefghijklmn\xC3\xA4xyz", "abcdefghijklmn"},
        {"abcdefghijklm\xC3\xA4xyz", "abcdefghijklm\xC3\xA4"},
    };
    for (const SCase& c : cases) {
        SObserved observed;
        Thread thread;
        ASSERT_TRUE(thread.Start(&Observe, &observed, 0, c.name));
        EXPECT_EQ(thread.GetName(), c.name);
        ASSERT_TRUE(thread.Join());
        EXPECT_EQ(observed.fullName, c.name);
        EXPECT_STREQ(observed.osName, c.osName) << c.name;
        EXPECT_EQ(platform::MakeOsThreadName(c.name), c.osName);
    }
}

TEST(Thread, CurrentThreadNameOfTheCallingThread) {
    SObserved observed;
    Thread thread;
    auto entry = [](void* argument) -> uint32_t {
        auto* o = static_cast<SObserved*>(argument);
        EXPECT_TRUE(platform::SetCurrentThreadName("RenamedWhileRunningForLong"));
        o->fullName = platform::GetCurrentThreadName();
        pthread_getname_np(pthread_self(), o->osName, sizeof o->osName);
        return 0;
    };
    ASSERT_TRUE(thread.Start(entry, &observed, 0, "First"));
    ASSERT_TRUE(thread.Join());
    EXPECT_EQ(observed.fullName, "RenamedWhileRunningForLong");
    EXPECT_STREQ(observed.osName, "RenamedWhileRun");
}

TEST(Thread, StackSizeIsAtLeastTheRequestAndTinyRequestsStillRun) {
    const size_t sizes[] = {1, 100000, (1u << 20) + 123};
    for (size_t size : sizes) {
        SObserved observed;
        Thread thread;
        ASSERT_TRUE(thread.Start(&Observe, &observed, size, "Stack"));
        ASSERT_TRUE(thread.Join());
        EXPECT_GE(observed.stackSize, size);
    }
}

TEST(Thread, StartRefusesNullEntryAndARunningObject) {
    Thread thread;
    EXPECT_FALSE(thread.Start(nullptr, nullptr, 0, "x"));
    platform::Event release(platform::EventReset::Manual);
    auto wait = [](void* e) -> uint32_t {
        static_cast<platform::Event*>(e)->Wait();
        return 7;
    };
    ASSERT_TRUE(thread.Start(wait, &release, 0, "Blocked"));
    EXPECT_FALSE(thread.Start(wait, &release, 0, "Again"));
    EXPECT_FALSE(thread.WaitFor(10));
    release.Set();
    EXPECT_TRUE(thread.WaitFor(kPatience));
    EXPECT_TRUE(thread.WaitFor(0)); // stays ended
    uint32_t code = 0;
    ASSERT_TRUE(thread.Join(&code));
    EXPECT_EQ(code, 7u);
    // A joined object can start a new thread.
    SObserved observed;
    ASSERT_TRUE(thread.Start(&Observe, &observed, 0, "Second"));
    ASSERT_TRUE(thread.Join());
    EXPECT_EQ(observed.fullName, "Second");
}

TEST(Thread, DetachedThreadRunsOnAfterItsObjectIsGone) {
    // Nobody joins the thread, so it may still be inside Set when the test ends: its events are
    // never destroyed.
    struct SEvents {
        platform::Event go{platform::EventReset::Manual};
        platform::Event finished{platform::EventReset::Manual};
    };
    static SEvents* const events = new SEvents; // reachable to the end: no leak report
    {
        Thread thread;
        ASSERT_TRUE(thread.Start(
            [](void* e) -> uint32_t {
                static_cast<SEvents*>(e)->go.Wait();
                static_cast<SEvents*>(e)->finished.Set();
                return 0;
            },
            events, 0, "Detached"));
    } // destroyed while the thread waits
    events->go.Set();
    EXPECT_TRUE(events->finished.WaitFor(kPatience));
}

TEST(Thread, MovedObjectOwnsTheThread) {
    SObserved observed;
    Thread a;
    ASSERT_TRUE(a.Start(&Observe, &observed, 0, "Moved"));
    Thread b(std::move(a));
    EXPECT_FALSE(a.IsJoinable());
    EXPECT_FALSE(a.Join());
    EXPECT_EQ(b.GetName(), "Moved");
    EXPECT_TRUE(b.Join());
}

TEST(Thread, LoweringPriorityWorksAndRaisingNeverStopsTheProgram) {
    platform::Event release(platform::EventReset::Manual);
    Thread thread;
    ASSERT_TRUE(thread.Start(
        [](void* e) -> uint32_t {
            static_cast<platform::Event*>(e)->Wait();
            return 0;
        },
        &release, 0, "Priority"));
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, 0);
    ASSERT_TRUE(thread.SetPriority(ThreadPriority::Lowest));
    errno = 0;
    const int lowered = getpriority(PRIO_PROCESS, static_cast<id_t>(thread.GetId()));
    ASSERT_EQ(errno, 0);
    EXPECT_EQ(lowered, base + 10 > 19 ? 19 : base + 10);
    // Raising may be refused without privileges; either way the answer is a plain result.
    (void)thread.SetPriority(ThreadPriority::TimeCritical);
    EXPECT_FALSE(thread.SetPriority(static_cast<ThreadPriority>(5))); // not a priority
    release.Set();
    ASSERT_TRUE(thread.Join());
    EXPECT_FALSE(thread.SetPriority(ThreadPriority::Normal)); // the thread has ended
}

TEST(Thread, AffinityRestrictsTheThreadToTheGivenProcessors) {
    std::vector<uint32_t> available;
    ASSERT_TRUE(platform::GetAvailableProcessors(&available));
    ASSERT_FALSE(available.empty());
    EXPECT_EQ(available.size(), platform::GetAvailableProcessorCount());

    struct SShared {
        platform::Event placed{platform::EventReset::Manual};
        platform::Event measured{platform::EventReset::Manual};
        int cpuCount = 0;
        bool onlyChosen = false;
        uint32_t chosen = 0;
        uint32_t countSeenInside = 0;
    } shared;
    shared.chosen = available.back();
    Thread thread;
    ASSERT_TRUE(thread.Start(
        [](void* s) -> uint32_t {
            auto* shared = static_cast<SShared*>(s);
            shared->placed.Wait();
            cpu_set_t set;
            CPU_ZERO(&set);
            sched_getaffinity(0, sizeof set, &set);
            shared->cpuCount = CPU_COUNT(&set);
            shared->onlyChosen = CPU_ISSET(shared->chosen, &set);
            // The process as a whole still has all of its processors.
            shared->countSeenInside = platform::GetAvailableProcessorCount();
            return 0;
        },
        &shared, 0, "Affinity"));
    const uint32_t one[] = {shared.chosen};
    EXPECT_TRUE(thread.SetAffinity(one));
    EXPECT_FALSE(thread.SetAffinity({}));
    const uint32_t absent[] = {1u << 20};
    EXPECT_FALSE(thread.SetAffinity(absent));
    shared.placed.Set();
    ASSERT_TRUE(thread.Join());
    EXPECT_EQ(shared.cpuCount, 1);
    EXPECT_TRUE(shared.onlyChosen);
    EXPECT_EQ(shared.countSeenInside, available.size());
}

TEST(Thread, CurrentThreadIdIsStableAndDistinct) {
    const uint32_t mine = platform::GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(platform::GetCurrentThreadId(), mine);
    std::vector<uint32_t> ids(4);
    std::vector<Thread> threads(4);
    for (size_t i = 0; i < threads.size(); ++i) {
        ASSERT_TRUE(threads[i].Start(
            [](void* out) -> uint32_t {
                *static_cast<uint32_t*>(out) = platform::GetCurrentThreadId();
                return 0;
            },
            &ids[i], 0, "Id"));
    }
    for (Thread& t : threads) ASSERT_TRUE(t.Join());
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], mine);
        EXPECT_EQ(ids[i], threads[i].GetId());
    }
}

TEST(Thread, SleepLastsAtLeastTheRequestedTime) {
    const int64_t before = platform::GetPerformanceCounter();
    platform::SleepMilliseconds(20);
    const int64_t after = platform::GetPerformanceCounter();
    EXPECT_GE(after - before, 20 * platform::GetPerformanceFrequency() / 1000);
    platform::SleepMilliseconds(0); // a yield; returns
    platform::YieldThread();
}

TEST(Thread, ExitCallbacksRunOnTheEndingThreadInReverseOrder) {
    struct SRun {
        std::vector<int> order;   // which callbacks ran, in the order they ran
        std::vector<uint32_t> on; // the thread each ran on
        uint32_t id = 0;
        bool refused = false;
    } run;
    struct SEntry {
        SRun* run;
        int which;
    } entries[platform::kMaxThreadExitCallbacks];
    for (int i = 0; i < platform::kMaxThreadExitCallbacks; ++i) entries[i] = {&run, i};

    Thread thread;
    ASSERT_TRUE(thread.Start(
        [](void* argument) -> uint32_t {
            auto* list = static_cast<SEntry*>(argument);
            list[0].run->id = platform::GetCurrentThreadId();
            for (int i = 0; i < platform::kMaxThreadExitCallbacks; ++i) {
                const bool registered = platform::CallAtThreadExit(
                    [](void* state) {
                        auto* entry = static_cast<SEntry*>(state);
                        entry->run->order.push_back(entry->which);
                        entry->run->on.push_back(platform::GetCurrentThreadId());
                    },
                    &list[i]);
                if (!registered) return 1;
            }
            // One more than the limit, and a null callback, are refused.
            list[0].run->refused =
                !platform::CallAtThreadExit([](void*) {}, nullptr) && !platform::CallAtThreadExit(nullptr, nullptr);
            return 0;
        },
        entries, 0, "Exits"));
    uint32_t code = 1;
    ASSERT_TRUE(thread.Join(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(run.refused);
    ASSERT_EQ(run.order.size(), size_t(platform::kMaxThreadExitCallbacks));
    for (int i = 0; i < platform::kMaxThreadExitCallbacks; ++i) {
        EXPECT_EQ(run.order[size_t(i)], platform::kMaxThreadExitCallbacks - 1 - i);
        EXPECT_EQ(run.on[size_t(i)], run.id);
    }
}

} // namespace
