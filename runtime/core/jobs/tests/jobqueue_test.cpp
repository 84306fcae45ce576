#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/os/DebugOutputCapture.h"
#include "platform/os/Thread.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/JqInternal.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"

namespace {

using jqtest::AllQueuesConfig;
using jqtest::JobQueueTest;

uint8_t QueueOf(uint64_t handle) { return uint8_t(handle >> 59); }
uint32_t SlotOf(uint64_t handle) { return uint32_t(handle & 2047); }

// ---- Slices -------------------------------------------------------------------------------------

struct SSlices {
    std::atomic<uint32_t> m_aBegin[16];
    std::atomic<uint32_t> m_aEnd[16];
    std::atomic<int32_t> m_nCalls{0};
};

TEST_F(JobQueueTest, InvocationsSplitTheRangeWithTheLongerSlicesFirst) {
    struct Case {
        int32_t invocations, total;
        uint32_t slices[6][2];
    };
    const Case cases[] = {
        {3, 10, {{0, 4}, {4, 7}, {7, 10}}},
        {4, 2, {{0, 1}, {1, 2}, {2, 2}, {2, 2}}},
        {1, 0, {{0, 0}}},
        {5, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {2, -1, {{0, 1}, {1, 2}}}, // a negative total takes the invocation count
    };
    for (const Case& c : cases) {
        SSlices seen;
        SSlices* s = &seen;
        // Each invocation records its slice under the index of its begin/end pair.
        uint64_t h = JqAdd(
            [s](uint32_t begin, uint32_t end) {
                int32_t i = s->m_nCalls.fetch_add(1);
                s->m_aBegin[i] = begin;
                s->m_aEnd[i] = end;
            },
            4, c.invocations, c.total);
        ASSERT_NE(h, 0u);
        JqWaitJob(h);
        ASSERT_EQ(seen.m_nCalls.load(), c.invocations);
        // No workers run: the waiting thread takes the invocations in order.
        for (int32_t i = 0; i < c.invocations; ++i) {
            EXPECT_EQ(seen.m_aBegin[i].load(), c.slices[i][0]) << c.invocations << "/" << c.total << " #" << i;
            EXPECT_EQ(seen.m_aEnd[i].load(), c.slices[i][1]) << c.invocations << "/" << c.total << " #" << i;
        }
    }
}

// ---- Handles ------------------------------------------------------------------------------------

TEST_F(JobQueueTest, HandleZeroAndLongCompletedHandlesReadAsFinished) {
    EXPECT_TRUE(JqIsFinished(0));
    JqWaitJob(0); // returns at once

    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    const uint64_t old = JqAdd([r] { r->fetch_add(1); }, 3);
    JqWaitJob(old);
    ASSERT_TRUE(JqIsFinished(old));

    // Keep new jobs unfinished under an open group until one of them takes the old job's slot.
    const uint64_t group = JqBeginJobGroup(3);
    uint64_t reuser = 0;
    for (int i = 0; i < 2100 && reuser == 0; ++i) {
        uint64_t h = JqAdd([r] { r->fetch_add(1); }, 3);
        if (SlotOf(h) == SlotOf(old)) reuser = h;
    }
    ASSERT_NE(reuser, 0u);
    EXPECT_NE(reuser, old);
    EXPECT_FALSE(JqIsFinished(reuser));
    EXPECT_TRUE(JqIsFinished(old)); // a newer job in the slot does not make the old one unfinished
    JqEndJobGroup();
    JqWaitJob(group);
    EXPECT_TRUE(JqIsFinished(reuser));
}

TEST_F(JobQueueTest, HandlesCarryTheirQueue) {
    for (uint8_t q = 0; q < kJqQueueCount; ++q) {
        if (q == 8) continue;
        uint64_t h = JqAdd([] {}, q);
        EXPECT_EQ(QueueOf(h), q);
        EXPECT_NE(SlotOf(h), 0u);
        JqWaitJob(h);
    }
}

// ---- Parents and children -----------------------------------------------------------------------

struct SFamily {
    std::atomic<uint64_t> m_nChild{0};
    std::atomic<bool> m_bGate{false};
    std::atomic<bool> m_bChildDone{false};
    std::atomic<bool> m_bDetached{false};
};

TEST_F(JobQueueTest, AChildJoinsItsParentsQueueAndHoldsItOpen) {
    ASSERT_EQ(JqInit(AllQueuesConfig(3)), 3);
    SFamily family;
    SFamily* f = &family;
    const uint64_t parent = JqAdd(
        [f] {
            // Queue 7 is asked for; the child goes to its parent's queue 2.
            f->m_nChild = JqAdd(
                [f] {
                    while (!f->m_bGate.load()) platform::YieldThread();
                    f->m_bChildDone = true;
                },
                7);
        },
        2);
    // Waiting only for the job's own invocations returns while the child is held back.
    JqWaitJob(parent, kJqWaitIgnoreChildren | kJqWaitSleep, 10);
    ASSERT_NE(family.m_nChild.load(), 0u);
    EXPECT_EQ(QueueOf(family.m_nChild), 2);
    EXPECT_FALSE(JqIsFinished(parent));
    EXPECT_FALSE(JqIsFinished(family.m_nChild));

    family.m_bGate = true;
    JqWaitJob(parent);
    EXPECT_TRUE(family.m_bChildDone.load());
    EXPECT_TRUE(JqIsFinished(family.m_nChild));
}

TEST_F(JobQueueTest, ADetachedJobKeepsItsQueueAndDoesNotHoldItsCreatorOpen) {
    ASSERT_EQ(JqInit(AllQueuesConfig(2)), 2);
    SFamily family;
    SFamily* f = &family;
    const uint64_t parent = JqAdd(
        [f] {
            f->m_nChild = JqAdd(
                [f] {
                    while (!f->m_bGate.load()) platform::YieldThread();
                },
                7, 1, -1, kJqJobDetached);
        },
        2);
    JqWaitJob(parent); // finishes although the detached job is still held back
    EXPECT_EQ(QueueOf(family.m_nChild), 7);
    EXPECT_FALSE(JqIsFinished(family.m_nChild));
    family.m_bGate = true;
    JqWaitJob(family.m_nChild);
}

TEST_F(JobQueueTest, AWaitingThreadRunsTheChildrenItsJobAdds) {
    // No workers: everything runs on the waiting thread, children included.
    std::atomic<int32_t> order{0};
    struct SOrder {
        std::atomic<int32_t>* m_pNext;
        std::atomic<int32_t> m_nParent{-1};
        std::atomic<int32_t> m_aChildren[4] = {};
    } record;
    record.m_pNext = &order;
    SOrder* o = &record;
    const uint64_t parent = JqAdd(
        [o] {
            o->m_nParent = o->m_pNext->fetch_add(1);
            for (int i = 0; i < 4; ++i) {
                std::atomic<int32_t>* slot = &o->m_aChildren[i];
                std::atomic<int32_t>* next = o->m_pNext;
                JqAdd([slot, next] { *slot = next->fetch_add(1); }, 4);
            }
        },
        4);
    JqWaitJob(parent);
    EXPECT_EQ(order.load(), 5);
    for (auto& child : record.m_aChildren) EXPECT_GT(child.load(), record.m_nParent.load());
}

TEST_F(JobQueueTest, AWaiterFindsItsOwnWorkBehindManyNewerJobs) {
    // The only worker is held; the waiting thread must find the group's child behind 300 newer
    // jobs that are none of its business.
    ASSERT_EQ(JqInit(AllQueuesConfig(1)), 1);
    SFamily family;
    SFamily* f = &family;
    const uint64_t gate = JqAdd(
        [f] {
            f->m_bDetached = true;
            while (!f->m_bGate.load()) platform::YieldThread();
        },
        4, 1, -1, kJqJobDetached);
    while (!family.m_bDetached.load()) platform::YieldThread();

    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    const uint64_t group = JqBeginJobGroup(4);
    const uint64_t child = JqAdd([r] { r->fetch_add(1); }, 4);
    JqEndJobGroup();
    for (int i = 0; i < 300; ++i) JqAdd([r] { r->fetch_add(1000); }, 4, 1, -1, kJqJobDetached);
    JqWaitJob(group, kJqWaitHelpSubtree | kJqWaitSleep, 10);
    EXPECT_TRUE(JqIsFinished(child));
    EXPECT_EQ(runs.load() % 1000, 1);
    family.m_bGate = true;
    JqWaitJob(gate);
}

// ---- Groups -------------------------------------------------------------------------------------

TEST_F(JobQueueTest, AnEmptyGroupCompletesWhenItEnds) {
    const uint64_t group = JqBeginJobGroup(5);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(JqGetCurrentJob(), group);
    EXPECT_FALSE(JqIsFinished(group));
    JqEndJobGroup();
    EXPECT_TRUE(JqIsFinished(group));
    EXPECT_EQ(JqGetStackDepth(), 0);
}

TEST_F(JobQueueTest, AGroupFinishesWithItsLastChild) {
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    const uint64_t group = JqBeginJobGroup(6);
    uint64_t children[10];
    for (uint64_t& child : children) child = JqAdd([r] { r->fetch_add(1); }, 1);
    JqEndJobGroup();
    for (uint64_t child : children) EXPECT_EQ(QueueOf(child), 6);
    EXPECT_FALSE(JqIsFinished(group));
    JqWaitJob(group);
    EXPECT_EQ(runs.load(), 10);
    for (uint64_t child : children) EXPECT_TRUE(JqIsFinished(child));
}

TEST_F(JobQueueTest, ANestedGroupOpensInTheQueueOfItsParent) {
    const uint64_t outer = JqBeginJobGroup(6);
    const uint64_t inner = JqBeginJobGroup(2);
    EXPECT_EQ(QueueOf(inner), 6);
    JqEndJobGroup();
    EXPECT_FALSE(JqIsFinished(outer));
    JqEndJobGroup();
    JqWaitJob(outer);
    EXPECT_TRUE(JqIsFinished(inner));
}

// ---- Cancelling ---------------------------------------------------------------------------------

TEST_F(JobQueueTest, CancellingAnUnstartedJobCompletesItWithoutRunningIt) {
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    const uint64_t h = JqAdd([r] { r->fetch_add(1); }, 4, 3, 3);
    EXPECT_TRUE(JqCancelJob(h));
    EXPECT_TRUE(JqIsFinished(h));
    EXPECT_FALSE(JqCancelJob(h)); // already gone
    const uint64_t other = JqAdd([r] { r->fetch_add(1); }, 4);
    JqWaitJob(other);
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(JobQueueTest, CancellingAStartedJobChangesNothing) {
    ASSERT_EQ(JqInit(AllQueuesConfig(1)), 1);
    SFamily family;
    SFamily* f = &family;
    const uint64_t h = JqAdd(
        [f] {
            f->m_bDetached = true; // started
            while (!f->m_bGate.load()) platform::YieldThread();
        },
        4);
    while (!family.m_bDetached.load()) platform::YieldThread();
    EXPECT_FALSE(JqCancelJob(h));
    EXPECT_FALSE(JqIsFinished(h));
    family.m_bGate = true;
    JqWaitJob(h);
}

TEST_F(JobQueueTest, ACancelledJobWithChildrenCompletesWithThem) {
    // The group's first child is cancelled; the group still waits for the second one.
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    const uint64_t group = JqBeginJobGroup(4);
    const uint64_t first = JqAdd([r] { r->fetch_add(1); }, 4);
    const uint64_t second = JqAdd([r] { r->fetch_add(10); }, 4);
    JqEndJobGroup();
    EXPECT_TRUE(JqCancelJob(first));
    EXPECT_FALSE(JqIsFinished(group));
    JqWaitJob(group);
    EXPECT_TRUE(JqIsFinished(second));
    EXPECT_EQ(runs.load(), 10);
}

// ---- Waiting ------------------------------------------------------------------------------------

TEST_F(JobQueueTest, EveryWaitModeReturnsOnceTheJobIsDone) {
    ASSERT_EQ(JqInit(AllQueuesConfig(2)), 2);
    const uint32_t modes[] = {0, kJqWaitSleep, kJqWaitSpin, kJqWaitHelpAny | kJqWaitSleep,
                              kJqWaitHelpSubtree | kJqWaitHelpAny, kJqWaitHelpSubtree | kJqWaitSpin};
    for (uint32_t mode : modes) {
        std::atomic<int32_t> runs{0};
        std::atomic<int32_t>* r = &runs;
        uint64_t h = JqAdd(
            [r](uint32_t begin, uint32_t end) {
                platform::SleepMilliseconds(1);
                r->fetch_add(int32_t(end - begin));
            },
            4, 4, 100);
        JqWaitJob(h, mode, 50);
        EXPECT_TRUE(JqIsFinished(h)) << mode;
        EXPECT_EQ(runs.load(), 100) << mode;
    }
}

TEST_F(JobQueueTest, WaitJobsWaitsForEveryHandle) {
    ASSERT_EQ(JqInit(AllQueuesConfig(2)), 2);
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    uint64_t handles[20];
    for (uint64_t& h : handles) h = JqAdd([r] { r->fetch_add(1); }, 1, 1, -1, kJqJobDetached);
    handles[5] = 0; // a hole reads as finished
    JqWaitJobs(handles, 20);
    for (uint64_t h : handles) EXPECT_TRUE(JqIsFinished(h));
    EXPECT_GE(runs.load(), 19);
}

TEST_F(JobQueueTest, NegativeInvocationsMeanOnePerWorker) {
    std::atomic<int32_t> calls{0};
    std::atomic<int32_t>* c = &calls;
    JqWaitJob(JqAdd([c] { c->fetch_add(1); }, 4, -1));
    EXPECT_EQ(calls.load(), 1); // no workers: one invocation

    ASSERT_EQ(JqInit(AllQueuesConfig(3)), 3);
    calls = 0;
    JqWaitJob(JqAdd([c] { c->fetch_add(1); }, 4, -1));
    EXPECT_EQ(calls.load(), 3);
}

// ---- A full pool --------------------------------------------------------------------------------

TEST_F(JobQueueTest, AddingToAFullQueueHelpsUntilARecordIsFree) {
    // No workers: the 2048th job can only get a record after the adding thread ran one.
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    uint64_t last = 0;
    for (int i = 0; i < 3000; ++i) {
        last = JqAdd([r] { r->fetch_add(1); }, 9);
        ASSERT_NE(last, 0u);
        if (i == 2046) {
            EXPECT_EQ(runs.load(), 0);
        }
    }
    EXPECT_GE(runs.load(), 3000 - 2047);
    // Everything left runs while the thread drains the queue.
    JqShutdown();
    EXPECT_EQ(runs.load(), 3000);
    EXPECT_TRUE(JqIsFinished(last));
}

// ---- Workers-only queues ------------------------------------------------------------------------

TEST_F(JobQueueTest, OtherThreadsNeverRunAWorkersOnlyQueue) {
    SJqConfig config = AllQueuesConfig(1);
    config.m_nWorkersOnlyBits = 0x100;
    config.m_aWorkers[0].m_nCount = 1;
    config.m_aWorkers[0].m_aQueues[0] = 8;
    ASSERT_EQ(JqInit(config), 1);
    const uint32_t self = platform::GetCurrentThreadId();
    std::atomic<uint32_t> ranOn[64] = {};
    std::atomic<uint32_t>* out = ranOn;
    const uint64_t group = JqBeginJobGroup(8);
    for (int i = 0; i < 64; ++i) {
        std::atomic<uint32_t>* mine = &out[i];
        JqAdd([mine] { *mine = platform::GetCurrentThreadId(); }, 8);
    }
    JqEndJobGroup();
    JqWaitJob(group, kJqWaitHelpSubtree | kJqWaitHelpAny | kJqWaitSleep, 10);
    for (auto& id : ranOn) {
        EXPECT_NE(id.load(), 0u);
        EXPECT_NE(id.load(), self);
    }
}

// ---- Caller errors ------------------------------------------------------------------------------

TEST_F(JobQueueTest, BadArgumentsAreRefusedClearly) {
    platform::DebugOutputCapture capture;
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    EXPECT_EQ(JqAdd([r] { r->fetch_add(1); }, 11), 0u);
    EXPECT_NE(capture.Text().find("queue 11"), std::string::npos);
    EXPECT_EQ(JqAdd([r] { r->fetch_add(1); }, 4, 0), 0u);
    EXPECT_EQ(JqAdd([r] { r->fetch_add(1); }, 4, 65536), 0u);
    EXPECT_NE(capture.Text().find("0 invocations"), std::string::npos);
    EXPECT_EQ(JqBeginJobGroup(200), 0u);
    JqEndJobGroup(); // ends the refused group quietly
    EXPECT_EQ(JqAddJob(nullptr, 4, 1, 1, 0), 0u);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(JqGetStackDepth(), 0);
}

TEST_F(JobQueueTest, EndingAGroupThatWasNeverBegunChangesNothing) {
    platform::DebugOutputCapture capture;
    JqEndJobGroup();
    EXPECT_NE(capture.Text().find("no open job group"), std::string::npos);
    EXPECT_EQ(JqGetStackDepth(), 0);

    // Inside a job (not a group) ending a group is refused too, and the job is left intact.
    std::atomic<int32_t> depth{-1};
    std::atomic<int32_t>* d = &depth;
    JqWaitJob(JqAdd(
        [d] {
            JqEndJobGroup();
            *d = JqGetStackDepth();
        },
        4));
    EXPECT_EQ(depth.load(), 1);
}

TEST_F(JobQueueTest, GroupsPastTheStackDepthAreRefusedAndTheirEndsAccepted) {
    platform::DebugOutputCapture capture;
    uint64_t groups[10];
    for (int i = 0; i < 10; ++i) groups[i] = JqBeginJobGroup(3);
    for (int i = 0; i < 8; ++i) EXPECT_NE(groups[i], 0u) << i;
    EXPECT_EQ(groups[8], 0u);
    EXPECT_EQ(groups[9], 0u);
    EXPECT_EQ(JqGetStackDepth(), kJqMaxStackDepth);
    EXPECT_NE(capture.Text().find("already nests 8"), std::string::npos);
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    const uint64_t job = JqAdd([r] { r->fetch_add(1); }, 3); // joins the innermost real group
    for (int i = 9; i >= 0; --i) {
        JqEndJobGroup();
        if (i < 8) {
            EXPECT_EQ(JqGetStackDepth(), i) << i;
        }
    }
    JqWaitJob(groups[0]);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(JqIsFinished(job));
    EXPECT_TRUE(JqIsFinished(groups[7]));
}

TEST_F(JobQueueTest, GroupsAJobLeavesOpenAreEndedWhenItReturns) {
    // No workers: this thread runs everything. The job opens two groups (one with a child) and a
    // third that is refused past the stack depth, and returns without ending any of them.
    platform::DebugOutputCapture capture;
    struct SLeft {
        std::atomic<int32_t> m_nRuns{0};
        std::atomic<uint64_t> m_aGroups[2] = {};
        std::atomic<int32_t> m_nDepthInside{-1};
    } left;
    SLeft* l = &left;
    const uint64_t outer = JqBeginJobGroup(4);
    const uint64_t job = JqAdd(
        [l] {
            l->m_aGroups[0] = JqBeginJobGroup(4);
            JqAdd([l] { l->m_nRuns.fetch_add(1); }, 4);
            l->m_aGroups[1] = JqBeginJobGroup(4);
            while (JqGetStackDepth() < kJqMaxStackDepth) JqBeginJobGroup(4);
            JqBeginJobGroup(4); // refused
            l->m_nDepthInside = JqGetStackDepth();
        },
        4);
    JqWaitJob(job);
    EXPECT_EQ(left.m_nDepthInside.load(), kJqMaxStackDepth);
    EXPECT_NE(capture.Text().find("job group(s) open"), std::string::npos);
    EXPECT_EQ(left.m_nRuns.load(), 1);
    EXPECT_TRUE(JqIsFinished(left.m_aGroups[0]));
    EXPECT_TRUE(JqIsFinished(left.m_aGroups[1]));
    // This thread's own stack is as it was: its group is on top and ends normally.
    EXPECT_EQ(JqGetStackDepth(), 1);
    EXPECT_EQ(JqGetCurrentJob(), outer);
    JqEndJobGroup();
    EXPECT_EQ(JqGetStackDepth(), 0);
    JqWaitJob(outer);
    EXPECT_TRUE(JqIsFinished(outer));
    // No refused group is left behind to swallow a later end.
    const uint64_t later = JqBeginJobGroup(4);
    JqEndJobGroup();
    EXPECT_TRUE(JqIsFinished(later));
}

TEST_F(JobQueueTest, RunningAnInvocationThatWasNotClaimedIsRefused) {
    platform::DebugOutputCapture capture;
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    const uint64_t h = JqAdd([r] { r->fetch_add(1); }, 4, 2, 2);
    JqRunInvocation(11, h, 0);                                   // no such queue
    JqRunInvocation(3, h, 0);                                    // not the job's queue
    JqRunInvocation(4, h, 0);                                    // nothing claimed yet
    EXPECT_NE(capture.Text().find("queue 11"), std::string::npos);
    EXPECT_NE(capture.Text().find("was not claimed"), std::string::npos);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(JqGetStackDepth(), 0);
    SJqReadyJob ready;
    ASSERT_TRUE(JqTakeReadyJob(nullptr, 0, ready));
    EXPECT_EQ(ready.m_nHandle, h);
    JqRunInvocation(ready.m_nQueue, ready.m_nHandle, 5);        // beyond the job's invocations
    JqRunInvocation(ready.m_nQueue, ready.m_nHandle, ready.m_nInvocation);
    EXPECT_EQ(runs.load(), 1);
    JqWaitJob(h);
    EXPECT_EQ(runs.load(), 2);
    JqRunInvocation(4, h, 0);                                    // long finished
    const uint64_t group = JqBeginJobGroup(4);
    JqRunInvocation(4, group, 0);                                // a group has no body
    JqEndJobGroup();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_TRUE(JqIsFinished(group));
}

struct SChain {
    std::atomic<int32_t> m_nDeepest{0};
    std::atomic<int32_t> m_nMaxDepth{0};
};

void Descend(SChain* chain, int32_t level) {
    int32_t deepest = chain->m_nDeepest.load();
    while (level > deepest && !chain->m_nDeepest.compare_exchange_weak(deepest, level)) {
    }
    int32_t depth = JqGetStackDepth();
    int32_t seen = chain->m_nMaxDepth.load();
    while (depth > seen && !chain->m_nMaxDepth.compare_exchange_weak(seen, depth)) {
    }
    if (level == 20) return;
    JqWaitJob(JqAdd([chain, level] { Descend(chain, level + 1); }, 4));
}

TEST_F(JobQueueTest, NestingDeeperThanTheStackGoesOnOtherThreads) {
    // Each level waits for the next: past 8 levels a waiting thread may no longer run a job
    // itself and leaves the next level to another thread.
    ASSERT_EQ(JqInit(AllQueuesConfig(4)), 4);
    SChain chain;
    SChain* c = &chain;
    JqWaitJob(JqAdd([c] { Descend(c, 1); }, 4));
    EXPECT_EQ(chain.m_nDeepest.load(), 20);
    EXPECT_LE(chain.m_nMaxDepth.load(), kJqMaxStackDepth);
}

// ---- Many children, many threads -----------------------------------------------------------------

struct SGate {
    std::atomic<bool> m_bOpen{false};
    std::atomic<int32_t> m_nRuns{0};
};

// Adds `count` children to the running job or open group; the last one waits for the gate.
void AddChildren(SGate* gate, int32_t count) {
    for (int32_t i = 0; i < count - 1; ++i) JqAdd([gate] { gate->m_nRuns.fetch_add(1); }, 3);
    JqAdd(
        [gate] {
            while (!gate->m_bOpen.load()) platform::YieldThread();
            gate->m_nRuns.fetch_add(1);
        },
        3);
}

TEST_F(JobQueueTest, AParentWithManyChildrenCompletesWithTheLastOfThem) {
    ASSERT_EQ(JqInit(AllQueuesConfig(3)), 3);
    for (const bool group : {true, false}) {
        for (const int32_t children : {1, 64, 65, 300}) {
            SGate gate;
            SGate* g = &gate;
            uint64_t parent;
            if (group) {
                parent = JqBeginJobGroup(3);
                AddChildren(g, children);
                JqEndJobGroup();
            } else {
                parent = JqAdd([g, children] { AddChildren(g, children); }, 3);
                JqWaitJob(parent, kJqWaitIgnoreChildren | kJqWaitSleep, 10);
            }
            // Everything but the gated child may run; the parent stays open for it.
            while (gate.m_nRuns.load() < children - 1) platform::YieldThread();
            EXPECT_FALSE(JqIsFinished(parent)) << (group ? "group" : "job") << " with " << children;
            gate.m_bOpen = true;
            JqWaitJob(parent);
            EXPECT_EQ(gate.m_nRuns.load(), children);
        }
    }
}

// Opens a group in queue 5 with 20 children and leaves without waiting for it.
uint32_t LeaveAGroupBehind(void* argument) {
    auto* out = static_cast<std::pair<uint64_t, std::atomic<int32_t>*>*>(argument);
    std::atomic<int32_t>* runs = out->second;
    out->first = JqBeginJobGroup(5);
    for (int32_t i = 0; i < 20; ++i) JqAdd([runs] { runs->fetch_add(1); }, 5);
    JqEndJobGroup();
    return 0;
}

TEST_F(JobQueueTest, JobsOfAThreadThatHasEndedStillRun) {
    // No workers: the jobs wait where their threads left them until this thread takes them. The
    // later threads reuse what the earlier ones gave back.
    std::atomic<int32_t> runs{0};
    std::pair<uint64_t, std::atomic<int32_t>*> groups[3];
    for (auto& group : groups) {
        group = {0, &runs};
        platform::Thread thread;
        ASSERT_TRUE(thread.Start(&LeaveAGroupBehind, &group, 0, "adder"));
        thread.Join();
    }
    EXPECT_EQ(runs.load(), 0);
    SJqReadyJob job;
    while (JqTakeReadyJob(nullptr, 0, job)) JqRunInvocation(job.m_nQueue, job.m_nHandle, job.m_nInvocation);
    EXPECT_EQ(runs.load(), 60);
    for (const auto& group : groups) EXPECT_TRUE(JqIsFinished(group.first));
}

struct SCrowd {
    std::atomic<int32_t> m_nStarted{0};
    std::atomic<int32_t> m_nWithoutContext{0};
    std::atomic<int32_t> m_nRuns{0};
    std::atomic<int32_t> m_nFailures{0};
    int32_t m_nThreads = 0;
};

uint32_t CrowdThread(void* argument) {
    auto* crowd = static_cast<SCrowd*>(argument);
    std::atomic<int32_t>* runs = &crowd->m_nRuns;
    // Every thread holds on to what it took for adding until all have added a first job.
    const uint64_t first = JqAdd([runs] { runs->fetch_add(1); }, 6, 1, -1, kJqJobDetached);
    if (jq_detail::ThreadState().m_pContext == nullptr) crowd->m_nWithoutContext.fetch_add(1);
    crowd->m_nStarted.fetch_add(1);
    while (crowd->m_nStarted.load() < crowd->m_nThreads) platform::YieldThread();
    const uint64_t group = JqBeginJobGroup(6);
    for (int32_t i = 0; i < 10; ++i) JqAdd([runs] { runs->fetch_add(1); }, 6);
    JqEndJobGroup();
    JqWaitJob(group, kJqWaitHelpSubtree | kJqWaitSleep, 10);
    JqWaitJob(first);
    if (!JqIsFinished(group) || !JqIsFinished(first)) crowd->m_nFailures.fetch_add(1);
    return 0;
}

TEST_F(JobQueueTest, MoreThreadsThanThreadContextsAllGetTheirJobsRun) {
    ASSERT_EQ(JqInit(AllQueuesConfig(2)), 2);
    constexpr int32_t kThreads = jq_detail::kMaxContexts - jq_detail::kFirstThreadContext + 16;
    SCrowd crowd;
    crowd.m_nThreads = kThreads;
    platform::Thread threads[kThreads];
    for (platform::Thread& thread : threads) ASSERT_TRUE(thread.Start(&CrowdThread, &crowd, 0, "crowd"));
    for (platform::Thread& thread : threads) thread.Join();
    EXPECT_EQ(crowd.m_nFailures.load(), 0);
    EXPECT_EQ(crowd.m_nRuns.load(), kThreads * 11);
    // The test thread may hold a context as well: at least 16 threads had to do without.
    EXPECT_GE(crowd.m_nWithoutContext.load(), 16);
}

TEST_F(JobQueueTest, WaitingForJobsOutOfTurnLeavesNothingBehindForGood) {
    // No workers. Waiting for the older of two jobs claims it past the newer one; its entry is
    // left behind, and a long run of that must not fill this thread's deque for good.
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t>* r = &runs;
    const jq_detail::SJqQueue& queue = jq_detail::GetQueues()[5];
    for (int32_t i = 0; i < 3 * jq_detail::kDequeCapacity; ++i) {
        const uint64_t older = JqAdd([r] { r->fetch_add(1); }, 5, 1, -1, kJqJobDetached);
        const uint64_t newer = JqAdd([r] { r->fetch_add(1); }, 5, 1, -1, kJqJobDetached);
        JqWaitJob(older);
        JqWaitJob(newer);
        ASSERT_EQ(queue.m_nReadyList.load() & 0xFFFFu, 0u) << "jobs went to the shared list after " << i;
    }
    EXPECT_EQ(runs.load(), 6 * jq_detail::kDequeCapacity);
}

TEST_F(JobQueueTest, WorkersWithTheSameQueuesInAnotherOrderShareAGroup) {
    // Groups go by the set of queues, not their order: workers 0 and 1 share one group, worker 2
    // (queue 1 only) has its own; nobody serves queue 0.
    SJqConfig config = AllQueuesConfig(3);
    const uint8_t lists[3][2] = {{1, 2}, {2, 1}, {1, 0xFF}};
    for (int32_t w = 0; w < 3; ++w) {
        config.m_aWorkers[w].m_nCount = 2;
        memset(config.m_aWorkers[w].m_aQueues, 0xFF, sizeof(config.m_aWorkers[w].m_aQueues));
        memcpy(config.m_aWorkers[w].m_aQueues, lists[w], 2);
    }
    ASSERT_EQ(JqInit(config), 3);
    const jq_detail::SJqQueue* queues = jq_detail::GetQueues();
    EXPECT_EQ(queues[0].m_nNumGroups, 0);
    ASSERT_EQ(queues[1].m_nNumGroups, 2);
    ASSERT_EQ(queues[2].m_nNumGroups, 1);
    EXPECT_EQ(queues[1].m_aGroups[0], queues[2].m_aGroups[0]);
    EXPECT_NE(queues[1].m_aGroups[1], queues[1].m_aGroups[0]);

    // Jobs of the served queues run on the workers; a job of queue 0 only on a thread that waits.
    std::atomic<uint32_t> ranOn[3] = {};
    std::atomic<uint32_t>* out = ranOn;
    const uint64_t jobs[3] = {JqAdd([out] { out[0] = platform::GetCurrentThreadId(); }, 1, 1, -1, kJqJobDetached),
                              JqAdd([out] { out[1] = platform::GetCurrentThreadId(); }, 2, 1, -1, kJqJobDetached),
                              JqAdd([out] { out[2] = platform::GetCurrentThreadId(); }, 0, 1, -1, kJqJobDetached)};
    for (int i = 0; i < 2; ++i)
        while (!JqIsFinished(jobs[i])) platform::YieldThread();
    EXPECT_FALSE(JqIsFinished(jobs[2]));
    JqWaitJob(jobs[2]);
    EXPECT_EQ(ranOn[2].load(), platform::GetCurrentThreadId());
    for (int i = 0; i < 2; ++i) EXPECT_NE(ranOn[i].load(), platform::GetCurrentThreadId());
}

TEST_F(JobQueueTest, WorkersAreNamedByTheirIndex) {
    ASSERT_EQ(JqInit(AllQueuesConfig(3)), 3);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(JqGetWorkerThread(i), nullptr);
        EXPECT_EQ(JqGetWorkerThread(i)->GetName(), "JqWorker_" + std::to_string(i));
    }
}

// ---- Shutdown -----------------------------------------------------------------------------------

TEST_F(JobQueueTest, ShutdownWaitsForRunningJobs) {
    ASSERT_EQ(JqInit(AllQueuesConfig(2)), 2);
    EXPECT_EQ(JqGetNumWorkers(), 2);
    EXPECT_EQ(JqInit(AllQueuesConfig(2)), 0); // already started
    std::atomic<int32_t> done{0};
    std::atomic<int32_t>* d = &done;
    for (int i = 0; i < 8; ++i) {
        JqAdd(
            [d] {
                platform::SleepMilliseconds(5);
                d->fetch_add(1);
            },
            i % 2 == 0 ? 1 : 10);
    }
    JqShutdown();
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(JqGetNumWorkers(), 0);
    // The queue still works without workers, and can be started again.
    JqWaitJob(JqAdd([d] { d->fetch_add(1); }, 0));
    EXPECT_EQ(done.load(), 9);
    EXPECT_EQ(JqInit(AllQueuesConfig(1)), 1);
}

} // namespace
