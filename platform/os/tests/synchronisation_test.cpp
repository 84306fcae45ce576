#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/os/ConditionVariable.h"
#include "platform/os/Event.h"
#include "platform/os/RecursiveMutex.h"
#include "platform/os/Semaphore.h"
#include "platform/os/Thread.h"

namespace {

using platform::Event;
using platform::EventReset;
using platform::Semaphore;
using platform::Thread;

// Upper bound for waits that must succeed: a fault shows as a failed expectation, not a hang.
constexpr uint32_t kPatience = 10000;

// Runs a callable on a thread.
template <typename TFunction>
bool StartLambda(Thread& thread, TFunction* function, const char* name = "test") {
    return thread.Start([](void* f) -> uint32_t { return (*static_cast<TFunction*>(f))(); },
                        function, 0, name);
}

// ---- Recursive lock and condition variable ----

TEST(RecursiveMutex, NestedHoldIsReleasedOnlyByTheLastUnlock) {
    platform::RecursiveMutex lock;
    lock.Lock();
    EXPECT_TRUE(lock.TryLock());
    EXPECT_EQ(lock.GetDepthOfOwner(), 2u);
    std::atomic<int> taken{0};
    auto other = [&]() -> uint32_t {
        taken = lock.TryLock() ? 1 : 2;
        if (taken == 1) lock.Unlock();
        return 0;
    };
    Thread t;
    ASSERT_TRUE(StartLambda(t, &other));
    ASSERT_TRUE(t.Join());
    EXPECT_EQ(taken, 2); // still held once
    lock.Unlock();
    lock.Unlock();
    Thread t2;
    ASSERT_TRUE(StartLambda(t2, &other));
    ASSERT_TRUE(t2.Join());
    EXPECT_EQ(taken, 1);
}

TEST(ConditionVariable, WaitReleasesANestedLockCompletelyAndRestoresItsDepth) {
    platform::RecursiveMutex lock;
    platform::ConditionVariable condition;
    bool flag = false;
    auto signaller = [&]() -> uint32_t {
        platform::ScopedLock<platform::RecursiveMutex> guard(lock); // blocks if the wait kept a level
        flag = true;
        condition.WakeOne();
        return 0;
    };
    lock.Lock();
    lock.Lock();
    lock.Lock();
    Thread t;
    ASSERT_TRUE(StartLambda(t, &signaller));
    for (int i = 0; i < 100 && !flag; ++i) condition.WaitFor(lock, 100);
    EXPECT_TRUE(flag);
    EXPECT_EQ(lock.GetDepthOfOwner(), 3u);
    lock.Unlock();
    lock.Unlock();
    lock.Unlock();
    ASSERT_TRUE(t.Join());
}

TEST(ConditionVariable, WaitForTimesOutWithTheLockHeld) {
    platform::RecursiveMutex lock;
    platform::ConditionVariable condition;
    lock.Lock();
    EXPECT_FALSE(condition.WaitFor(lock, 20));
    EXPECT_EQ(lock.GetDepthOfOwner(), 1u);
    lock.Unlock();
    EXPECT_TRUE(lock.TryLock()); // the lock is in a sane state afterwards
    lock.Unlock();
}

TEST(ConditionVariable, WakeAllReleasesEveryWaiter) {
    platform::RecursiveMutex lock;
    platform::ConditionVariable condition;
    int waiting = 0;
    bool go = false;
    std::atomic<int> done{0};
    auto waiter = [&]() -> uint32_t {
        platform::ScopedLock<platform::RecursiveMutex> guard(lock);
        ++waiting;
        condition.WakeAll(); // tells the main thread
        while (!go) condition.Wait(lock);
        ++done;
        return 0;
    };
    std::vector<Thread> threads(4);
    for (Thread& t : threads) ASSERT_TRUE(StartLambda(t, &waiter));
    lock.Lock();
    while (waiting < 4) condition.WaitFor(lock, 100);
    go = true;
    condition.WakeAll();
    lock.Unlock();
    for (Thread& t : threads) ASSERT_TRUE(t.WaitFor(kPatience));
    for (Thread& t : threads) t.Join();
    EXPECT_EQ(done, 4);
}

// ---- Semaphore ----

TEST(Semaphore, ReleasePastTheMaximumFailsAndChangesNothing) {
    Semaphore semaphore(1, 3);
    int32_t previous = -1;
    EXPECT_FALSE(semaphore.Release(3, &previous)); // 1 + 3 > 3
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(semaphore.Release(0));
    EXPECT_FALSE(semaphore.Release(-1));
    EXPECT_FALSE(semaphore.Release(INT32_MAX));
    EXPECT_TRUE(semaphore.Release(2, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(semaphore.Release(1, &previous));
    EXPECT_EQ(previous, 3);
    // Exactly the three units are there to take.
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.WaitFor(10));
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.WaitFor(20));
}

TEST(Semaphore, ConstructionClampsItsCounts) {
    Semaphore overfull(10, 2);
    EXPECT_EQ(overfull.GetMaximumCount(), 2);
    EXPECT_TRUE(overfull.TryWait());
    EXPECT_TRUE(overfull.TryWait());
    EXPECT_FALSE(overfull.TryWait());
    Semaphore degenerate(-5, 0);
    EXPECT_EQ(degenerate.GetMaximumCount(), 1);
    EXPECT_FALSE(degenerate.TryWait());
}

TEST(Semaphore, EveryReleasedUnitLetsExactlyOneWaiterThrough) {
    constexpr int kThreads = 4, kPerThread = 250;
    Semaphore semaphore(0, 8);
    std::atomic<int> taken{0};
    auto consumer = [&]() -> uint32_t {
        for (int i = 0; i < kPerThread; ++i) {
            semaphore.Wait();
            ++taken;
        }
        return 0;
    };
    std::vector<Thread> threads(kThreads);
    for (Thread& t : threads) ASSERT_TRUE(StartLambda(t, &consumer));
    int released = 0;
    while (released < kThreads * kPerThread) {
        const int32_t n = (released % 3) + 1;
        if (released + n <= kThreads * kPerThread && semaphore.Release(n)) released += n;
        else platform::YieldThread();
    }
    for (Thread& t : threads) ASSERT_TRUE(t.WaitFor(kPatience));
    for (Thread& t : threads) t.Join();
    EXPECT_EQ(taken, kThreads * kPerThread);
    EXPECT_FALSE(semaphore.TryWait());
}

// ---- Events ----

TEST(Event, AutoResetLetsOneWaiterThroughPerSet) {
    Event event(EventReset::Auto);
    std::atomic<int> passed{0};
    auto waiter = [&]() -> uint32_t {
        event.Wait();
        ++passed;
        return 0;
    };
    Thread a, b;
    ASSERT_TRUE(StartLambda(a, &waiter));
    ASSERT_TRUE(StartLambda(b, &waiter));
    while (event.GetWaiterCount() < 2) platform::YieldThread();
    event.Set();
    while (passed < 1) platform::YieldThread();
    EXPECT_FALSE(event.IsSet()); // the waiter that went through reset it
    EXPECT_EQ(event.GetWaiterCount(), 1u);
    EXPECT_EQ(passed, 1);
    event.Set();
    EXPECT_TRUE(a.WaitFor(kPatience));
    EXPECT_TRUE(b.WaitFor(kPatience));
    a.Join();
    b.Join();
    EXPECT_EQ(passed, 2);
}

TEST(Event, AutoResetStaysSetUntilAWaiterComes) {
    Event event(EventReset::Auto);
    event.Set();
    event.Set(); // a second Set does not add a second pass
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(20));
    Event initiallySet(EventReset::Auto, true);
    EXPECT_TRUE(initiallySet.WaitFor(0));
    EXPECT_FALSE(initiallySet.WaitFor(0));
}

TEST(Event, ManualResetStaysSetForEveryWaiterUntilReset) {
    Event event(EventReset::Manual);
    EXPECT_FALSE(event.WaitFor(10));
    event.Set();
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_TRUE(event.WaitFor(kPatience));
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.WaitFor(10));
}

TEST(Event, ManualSetReleasesCurrentWaitersEvenWhenResetAtOnce) {
    Event event(EventReset::Manual);
    std::atomic<int> passed{0};
    auto waiter = [&]() -> uint32_t {
        event.Wait();
        ++passed;
        return 0;
    };
    std::vector<Thread> threads(4);
    for (Thread& t : threads) ASSERT_TRUE(StartLambda(t, &waiter));
    while (event.GetWaiterCount() < threads.size()) platform::YieldThread();
    event.Set();
    event.Reset();
    bool allEnded = true;
    for (Thread& t : threads) allEnded = t.WaitFor(kPatience) && allEnded;
    EXPECT_TRUE(allEnded);
    if (!allEnded) event.Set(); // free them so that the test can end
    for (Thread& t : threads) t.Join();
    EXPECT_EQ(passed, 4);
}

} // namespace
