// Many threads add, wait for and group jobs at once while the workers run them. Meant above all
// for the thread-sanitizer build, which reports any data race of the queue.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/os/Thread.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"

namespace {

using jqtest::AllQueuesConfig;
using jqtest::JobQueueTest;

struct SStress {
    std::atomic<int64_t> m_nItems{0};       // items processed by all invocations
    std::atomic<int64_t> m_nExpected{0};    // items the threads asked for
    std::atomic<int32_t> m_nFailures{0};    // a job seen unfinished after its wait
    int64_t m_aPayload[64] = {};            // written by jobs, read after their waits
};

// A job that adds children to its own queue and waits for them (fan-out and wait).
void FanOut(SStress* s, uint32_t depth, uint32_t width) {
    if (depth == 0) {
        s->m_nItems.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    uint64_t children[4] = {};
    for (uint32_t i = 0; i < width && i < 4; ++i)
        children[i] = JqAdd([s, depth, width] { FanOut(s, depth - 1, width); }, 0);
    JqWaitJobs(children, int32_t(width < 4 ? width : 4));
    for (uint32_t i = 0; i < width && i < 4; ++i)
        if (!JqIsFinished(children[i])) s->m_nFailures.fetch_add(1);
}

uint32_t StressThread(void* argument) {
    auto* s = static_cast<SStress*>(argument);
    const uint32_t self = platform::GetCurrentThreadId();
    for (int round = 0; round < 300; ++round) {
        const uint8_t queue = uint8_t((self + round) % 8);
        switch (round % 5) {
        case 0: { // a parallel loop over a range
            const int32_t total = 1000 + round;
            s->m_nExpected.fetch_add(total);
            uint64_t h = JqAdd(
                [s](uint32_t begin, uint32_t end) { s->m_nItems.fetch_add(end - begin, std::memory_order_relaxed); },
                queue, 7, total);
            JqWaitJob(h);
            if (!JqIsFinished(h)) s->m_nFailures.fetch_add(1);
            break;
        }
        case 1: { // a group of small jobs, waited for while helping with anything
            const uint64_t group = JqBeginJobGroup(queue);
            for (int i = 0; i < 30; ++i) {
                s->m_nExpected.fetch_add(1);
                JqAdd([s] { s->m_nItems.fetch_add(1, std::memory_order_relaxed); }, queue);
            }
            JqEndJobGroup();
            JqWaitJob(group, kJqWaitHelpSubtree | kJqWaitHelpAny | kJqWaitSleep, 10);
            if (!JqIsFinished(group)) s->m_nFailures.fetch_add(1);
            break;
        }
        case 2: { // fan-out trees
            s->m_nExpected.fetch_add(27);
            uint64_t h = JqAdd([s] { FanOut(s, 3, 3); }, queue);
            JqWaitJob(h, 0, 0); // blocking wait
            if (!JqIsFinished(h)) s->m_nFailures.fetch_add(1);
            break;
        }
        case 3: { // add and cancel: a cancelled job never runs, others do
            uint64_t h = JqAdd([s] { s->m_nItems.fetch_add(1, std::memory_order_relaxed); }, queue, 1, -1,
                               kJqJobDetached);
            if (!JqCancelJob(h)) s->m_nExpected.fetch_add(1);
            JqWaitJob(h);
            break;
        }
        default: { // results written by jobs are seen after the wait
            int64_t* payload = s->m_aPayload;
            uint64_t h = JqAdd(
                [payload](uint32_t begin, uint32_t end) {
                    for (uint32_t i = begin; i < end; ++i) payload[i] = int64_t(i) * 3;
                },
                queue, 4, 64);
            JqWaitJob(h, kJqWaitSleep, 10);
            for (int i = 0; i < 64; ++i)
                if (payload[i] != i * 3) s->m_nFailures.fetch_add(1);
            h = JqAdd(
                [payload](uint32_t begin, uint32_t end) {
                    for (uint32_t i = begin; i < end; ++i) payload[i] = 0;
                },
                queue, 2, 64);
            JqWaitJob(h);
            break;
        }
        }
    }
    return 0;
}

void RunStress(int32_t workers, uint32_t flags) {
    ASSERT_EQ(JqInit(AllQueuesConfig(workers, flags)), workers);
    // Each thread uses its own payload block: jobs of different threads never share data.
    constexpr int kThreads = 8;
    SStress stress[kThreads];
    platform::Thread threads[kThreads];
    for (int i = 0; i < kThreads; ++i) ASSERT_TRUE(threads[i].Start(&StressThread, &stress[i], 0, "stress"));
    for (platform::Thread& thread : threads) thread.Join();
    JqShutdown();
    for (const SStress& s : stress) {
        EXPECT_EQ(s.m_nFailures.load(), 0);
        EXPECT_EQ(s.m_nItems.load(), s.m_nExpected.load());
    }
}

TEST_F(JobQueueTest, ManyThreadsAddWaitAndGroupAtOnce) { RunStress(6, 0); }

struct SFill {
    std::atomic<int64_t> m_nRuns{0};
    std::atomic<int32_t> m_nFailures{0};
};

// Adds far more jobs to queue 7 than its pool holds, under a group that stays open meanwhile.
uint32_t FillThread(void* argument) {
    auto* fill = static_cast<SFill*>(argument);
    std::atomic<int64_t>* runs = &fill->m_nRuns;
    for (int round = 0; round < 3; ++round) {
        const uint64_t group = JqBeginJobGroup(7);
        for (int i = 0; i < 1500; ++i) JqAdd([runs] { runs->fetch_add(1, std::memory_order_relaxed); }, 7);
        JqEndJobGroup();
        JqWaitJob(group, kJqWaitHelpSubtree | kJqWaitSleep, 10);
        if (!JqIsFinished(group)) fill->m_nFailures.fetch_add(1);
    }
    return 0;
}

TEST_F(JobQueueTest, ThreadsThatFillOnePoolTogetherAllGetRecords) {
    // Six threads want 1500 records each of one pool of 2047 at once: they help each other's jobs
    // along until records come free, wherever the free ones are kept.
    ASSERT_EQ(JqInit(AllQueuesConfig(2)), 2);
    SFill fill;
    platform::Thread threads[6];
    for (platform::Thread& thread : threads) ASSERT_TRUE(thread.Start(&FillThread, &fill, 0, "fill"));
    for (platform::Thread& thread : threads) thread.Join();
    EXPECT_EQ(fill.m_nFailures.load(), 0);
    EXPECT_EQ(fill.m_nRuns.load(), 6 * 3 * 1500);
}

TEST_F(JobQueueTest, ManyThreadsAddWaitAndGroupAtOnceOnFibers) { RunStress(4, kJqConfigFibers); }

// Cancels that race with the reuse of the records they name. One thread keeps a queue's pool
// full: only the worker runs that queue, so the adding thread waits for a record whenever the
// pool is full and takes each one the moment it is freed, by a run or a cancel. Two threads
// cancel the newest jobs, both trying the same ones, so one of them is often still between its
// look at a record and its claim when the other's cancel frees the record and a new job takes
// it. Every job must end exactly once: run by the worker, or cancelled with one true answer.
struct SCancelRace {
    static constexpr int32_t kJobs = 20000;
    std::atomic<uint64_t> m_aHandles[kJobs] = {};
    std::atomic<int32_t> m_aRuns[kJobs] = {};
    std::atomic<int32_t> m_aCancels[kJobs] = {};
    std::atomic<int32_t> m_nAdded{0};
    std::atomic<bool> m_bDone{false};
};

uint32_t CancelThread(void* argument) {
    auto* race = static_cast<SCancelRace*>(argument);
    for (;;) {
        const bool last = race->m_bDone.load(std::memory_order_acquire);
        const int32_t added = race->m_nAdded.load(std::memory_order_acquire);
        // While jobs are being added, the newest ones; at the end, every one.
        const int32_t oldest = last ? 0 : (added > 256 ? added - 256 : 0);
        for (int32_t i = added - 1; i >= oldest; --i)
            if (JqCancelJob(race->m_aHandles[i].load(std::memory_order_relaxed)))
                race->m_aCancels[i].fetch_add(1, std::memory_order_relaxed);
        if (last) return 0;
    }
}

TEST_F(JobQueueTest, CancelsThatRaceWithTheReuseOfTheirRecordsEndEveryJobOnce) {
    constexpr uint8_t kQueue = 8; // the workers-only queue of the other tests: it stays so after them
    SJqConfig config = AllQueuesConfig(1);
    config.m_nWorkersOnlyBits = uint64_t(1) << kQueue;
    ASSERT_EQ(JqInit(config), 1);
    auto race = std::make_unique<SCancelRace>();
    platform::Thread cancellers[2];
    for (platform::Thread& thread : cancellers) ASSERT_TRUE(thread.Start(&CancelThread, race.get(), 0, "cancel"));
    for (int32_t i = 0; i < SCancelRace::kJobs; ++i) {
        std::atomic<int32_t>* runs = &race->m_aRuns[i];
        const uint64_t h = JqAdd([runs] { runs->fetch_add(1, std::memory_order_relaxed); }, kQueue, 1, -1,
                                 kJqJobDetached);
        race->m_aHandles[i].store(h, std::memory_order_relaxed);
        race->m_nAdded.store(i + 1, std::memory_order_release);
    }
    race->m_bDone.store(true, std::memory_order_release);
    for (platform::Thread& thread : cancellers) thread.Join();
    JqShutdown(); // runs what is left
    int32_t wrong = 0;
    for (int32_t i = 0; i < SCancelRace::kJobs; ++i) {
        const int32_t runs = race->m_aRuns[i].load();
        const int32_t cancels = race->m_aCancels[i].load();
        EXPECT_TRUE(JqIsFinished(race->m_aHandles[i].load()));
        if (runs + cancels != 1 && ++wrong <= 10)
            ADD_FAILURE() << "job " << i << " ran " << runs << " time(s) and was cancelled " << cancels << " time(s)";
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
