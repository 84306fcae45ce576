// The job queue: records, handles, adding, claiming, running, completing, waiting, groups and
// cancelling. The worker threads, start-up, shutdown and fibers are in JqWorkers.cpp and
// JqFibers.cpp.
#include "runtime/core/jobs/JobQueue.h"

#include <new>

#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"
#include "runtime/core/jobs/JqInternal.h"

namespace jq_detail {

namespace {

struct SJqQueues {
    SJqQueue m_aQueues[kJqQueueCount];
};

SJqQueues* CreateQueues() {
    // Constructed once in static storage and never destroyed: workers of a process that ends
    // without JqShutdown may still hold a queue's lock while static destructors run.
    alignas(SJqQueues) static unsigned char s_storage[sizeof(SJqQueues)];
    SJqQueues* all = new (s_storage) SJqQueues();
    for (int32_t i = 0; i < kJqQueueCount; ++i) {
        SJqQueue& q = all->m_aQueues[i];
        q.m_nFreeCount.store(kJqJobsPerQueue - 1, std::memory_order_relaxed);
        q.m_nReadyList.store(0, std::memory_order_relaxed);
        q.m_nNextCounter = 1;
        q.m_nQueueBits = uint64_t(i) << kQueueShift;
        q.m_nQueueMask = uint64_t(1) << i;
        q.m_bWorkersOnly = 0;
        q.m_nNumGroups = 0;
    }
    return all;
}

constinit thread_local SJqThreadState t_state{};

// ---- Ready list (queue lock held) ---------------------------------------------------------------

inline uint16_t HeadOf(uint32_t list) { return static_cast<uint16_t>(list & 0xFFFFu); }
inline uint16_t TailOf(uint32_t list) { return static_cast<uint16_t>(list >> 16); }

void ReadyAppend(SJqQueue& q, uint16_t slot) {
    const uint32_t list = q.m_nReadyList.load(std::memory_order_relaxed);
    uint16_t head = HeadOf(list);
    const uint16_t tail = TailOf(list);
    SJqJob& job = q.m_aJobs[slot];
    job.m_nReadyNext = 0;
    job.m_nReadyPrev = tail;
    if (tail != 0) q.m_aJobs[tail].m_nReadyNext = slot;
    else head = slot;
    // Release: a thread that reads the new head without the lock sees the record filled.
    q.m_nReadyList.store(uint32_t(head) | (uint32_t(slot) << 16), std::memory_order_release);
}

void ReadyUnlink(SJqQueue& q, uint16_t slot) {
    const uint32_t list = q.m_nReadyList.load(std::memory_order_relaxed);
    uint16_t head = HeadOf(list);
    uint16_t tail = TailOf(list);
    SJqJob& job = q.m_aJobs[slot];
    const uint16_t prev = job.m_nReadyPrev;
    const uint16_t next = job.m_nReadyNext;
    if (prev == 0 && head != slot) return; // not in the list
    if (prev != 0) q.m_aJobs[prev].m_nReadyNext = next;
    else head = next;
    if (next != 0) q.m_aJobs[next].m_nReadyPrev = prev;
    else tail = prev;
    job.m_nReadyNext = 0;
    job.m_nReadyPrev = 0;
    q.m_nReadyList.store(uint32_t(head) | (uint32_t(tail) << 16), std::memory_order_release);
}

// ---- Records (queue lock held) ------------------------------------------------------------------

uint64_t NextCounter(uint64_t counter) {
    uint64_t next = (counter + 1) & kCounterMask;
    if ((next & kSlotMask) == 0) next = (next + 1) & kCounterMask;
    return next;
}

// Takes a free record and returns its new handle. While the pool is full the thread runs other
// jobs (without the lock) until one is freed. The lock is held again on return.
uint64_t TakeRecord(SJqQueue& q) {
    while (q.m_nFreeCount.load(std::memory_order_acquire) == 0) {
        q.m_Lock.Unlock();
        if (!HelpOnce(true)) platform::YieldThread();
        q.m_Lock.Lock();
    }
    uint64_t counter = q.m_nNextCounter;
    for (;;) {
        const uint16_t slot = SlotOf(counter);
        if (slot != 0) {
            const SJqJob& job = q.m_aJobs[slot];
            if (job.m_nHandle.load(std::memory_order_relaxed) == job.m_nDoneHandle.load(std::memory_order_relaxed))
                break;
        }
        counter = NextCounter(counter);
    }
    q.m_nNextCounter = NextCounter(counter);
    q.m_nFreeCount.fetch_sub(1, std::memory_order_relaxed);
    return counter | q.m_nQueueBits;
}

// Fills a taken record and links it under its parent (same queue).
void FillRecord(SJqQueue& q, uint64_t handle, uint16_t parentSlot, const JqCallableBase* callable, int32_t total,
                int32_t flags, uint64_t countAndStarted) {
    const uint16_t slot = SlotOf(handle);
    SJqJob& job = q.m_aJobs[slot];
    job.m_nHandle.store(handle, std::memory_order_relaxed);
    job.m_nTotal = total;
    job.m_nFlags = flags;
    job.m_nFinished.store(0, std::memory_order_relaxed);
    if (callable != nullptr) memcpy(job.m_aCallable, static_cast<const void*>(callable), kJqCallableSize);
    job.m_nParent = parentSlot;
    job.m_nFirstChild = 0;
    job.m_nSibling = 0;
    job.m_nPrevSibling = 0;
    job.m_nReadyNext = 0;
    job.m_nReadyPrev = 0;
    job.m_nWaiters = 0;
    if (parentSlot != 0) {
        SJqJob& parent = q.m_aJobs[parentSlot];
        job.m_nSibling = parent.m_nFirstChild;
        if (parent.m_nFirstChild != 0) q.m_aJobs[parent.m_nFirstChild].m_nPrevSibling = slot;
        parent.m_nFirstChild = slot;
    }
    // Last, with release: a claim that reads this word sees the record filled.
    job.m_nCountAndStarted.store(countAndStarted, std::memory_order_release);
}

// Completes the job at slot when its invocations and children are all done, and then its parent
// in turn.
void CompleteJob(SJqQueue& q, uint16_t slot) {
    for (;;) {
        SJqJob& job = q.m_aJobs[slot];
        if (job.m_nFirstChild != 0) return;
        const int32_t count = CountOf(job.m_nCountAndStarted.load(std::memory_order_relaxed));
        if (job.m_nFinished.load(std::memory_order_relaxed) != count) return;

        const uint16_t parentSlot = job.m_nParent;
        if (parentSlot != 0) {
            SJqJob& parent = q.m_aJobs[parentSlot];
            const uint16_t prev = job.m_nPrevSibling;
            const uint16_t next = job.m_nSibling;
            if (prev != 0) q.m_aJobs[prev].m_nSibling = next;
            else parent.m_nFirstChild = next;
            if (next != 0) q.m_aJobs[next].m_nPrevSibling = prev;
            job.m_nParent = 0;
            job.m_nSibling = 0;
            job.m_nPrevSibling = 0;
        }
        // From here every waiter sees the job finished; the record is free again.
        job.m_nDoneHandle.store(job.m_nHandle.load(std::memory_order_relaxed), std::memory_order_release);
        if (job.m_nWaiters != 0) {
            job.m_nWaiters = 0;
            q.m_Condition.WakeAll();
        }
        q.m_nFreeCount.fetch_add(1, std::memory_order_release);
        if (parentSlot == 0) return;
        slot = parentSlot;
    }
}

// Counts one more finished invocation of the job's own (last one under the lock) and completes.
void FinishInvocation(SJqQueue& q, uint16_t slot) {
    SJqJob& job = q.m_aJobs[slot];
    const int32_t count = CountOf(job.m_nCountAndStarted.load(std::memory_order_relaxed));
    int32_t finished = job.m_nFinished.load(std::memory_order_relaxed);
    while (finished + 1 != count) {
        if (job.m_nFinished.compare_exchange_weak(finished, finished + 1, std::memory_order_acq_rel,
                                                  std::memory_order_relaxed))
            return;
    }
    platform::ScopedLock<platform::RecursiveMutex> guard(q.m_Lock);
    job.m_nFinished.fetch_add(1, std::memory_order_acq_rel);
    // Waiters that ignore children may go now, even if the children keep the job open.
    if (job.m_nWaiters != 0 && job.m_nFirstChild != 0) q.m_Condition.WakeAll();
    CompleteJob(q, slot);
}

bool MayTakeQueue(const SJqThreadState& ts, const SJqQueue& q, int32_t index) {
    if (ts.m_nQueueMask != 0) return ((ts.m_nQueueMask >> index) & 1) != 0;
    return q.m_bWorkersOnly == 0;
}

bool TryTakeFromQueue(uint8_t index, SJqReadyJob& out) {
    SJqQueue& q = GetQueues()[index];
    uint32_t list = q.m_nReadyList.load(std::memory_order_acquire);
    uint16_t head = HeadOf(list);
    if (head == 0) return false;

    // A middle invocation can be claimed without the lock; the first and the last always go
    // through it, so a job stays at the head until all its invocations are claimed.
    SJqJob* job = &q.m_aJobs[head];
    uint64_t word = job->m_nCountAndStarted.load(std::memory_order_acquire);
    int32_t started = StartedOf(word);
    if (started > 0 && started < CountOf(word) - 1) {
        if (job->m_nCountAndStarted.compare_exchange_strong(word, word + kOneStarted, std::memory_order_acq_rel,
                                                            std::memory_order_relaxed)) {
            out = {index, head, started, job->m_nHandle.load(std::memory_order_acquire)};
            return true;
        }
    }

    platform::ScopedLock<platform::RecursiveMutex> guard(q.m_Lock);
    list = q.m_nReadyList.load(std::memory_order_relaxed);
    head = HeadOf(list);
    if (head == 0) return false;
    job = &q.m_aJobs[head];
    word = job->m_nCountAndStarted.fetch_add(kOneStarted, std::memory_order_acq_rel);
    started = StartedOf(word);
    if (started + 1 >= CountOf(word)) ReadyUnlink(q, head);
    out = {index, head, started, job->m_nHandle.load(std::memory_order_relaxed)};
    return true;
}

// Claims an invocation in the waited job's subtree, deepest first descendants first, the root
// last (post-order).
bool FindSubtreeWork(uint8_t index, uint64_t handle, SJqReadyJob& out) {
    SJqThreadState& ts = t_state;
    SJqQueue& q = GetQueues()[index];
    if (!MayTakeQueue(ts, q, index)) return false;

    platform::ScopedLock<platform::RecursiveMutex> guard(q.m_Lock);
    const uint16_t root = SlotOf(handle);
    SJqJob& rootJob = q.m_aJobs[root];
    if (rootJob.m_nHandle.load(std::memory_order_relaxed) != handle ||
        IsDone(handle, rootJob.m_nDoneHandle.load(std::memory_order_relaxed)))
        return false;

    uint16_t slot = root;
    while (q.m_aJobs[slot].m_nFirstChild != 0) slot = q.m_aJobs[slot].m_nFirstChild;
    for (;;) {
        SJqJob& job = q.m_aJobs[slot];
        uint64_t word = job.m_nCountAndStarted.load(std::memory_order_relaxed);
        if (StartedOf(word) < CountOf(word)) {
            word = job.m_nCountAndStarted.fetch_add(kOneStarted, std::memory_order_acq_rel);
            const int32_t started = StartedOf(word);
            if (started + 1 >= CountOf(word)) ReadyUnlink(q, slot);
            out = {index, slot, started, job.m_nHandle.load(std::memory_order_relaxed)};
            return true;
        }
        if (slot == root) return false;
        if (job.m_nSibling != 0) {
            slot = job.m_nSibling;
            while (q.m_aJobs[slot].m_nFirstChild != 0) slot = q.m_aJobs[slot].m_nFirstChild;
        } else {
            slot = job.m_nParent;
        }
    }
}

bool TakeForThread(bool listMode, SJqReadyJob& out) {
    const SJqThreadState& ts = t_state;
    if (listMode && ts.m_nNumQueues > 0) return JqTakeReadyJob(ts.m_aQueues, ts.m_nNumQueues, out);
    return JqTakeReadyJob(nullptr, 0, out);
}

bool OwnInvocationsDone(const SJqJob& job, uint64_t handle) {
    if (job.m_nHandle.load(std::memory_order_acquire) != handle) return true; // reused: finished
    const int32_t count = CountOf(job.m_nCountAndStarted.load(std::memory_order_acquire));
    return job.m_nFinished.load(std::memory_order_acquire) == count;
}

} // namespace

SJqQueue* GetQueues() {
    static SJqQueues* s_all = CreateQueues();
    return s_all->m_aQueues;
}

bool ResetQueues(uint64_t workersOnlyBits) {
    SJqQueue* queues = GetQueues();
    for (int32_t i = 0; i < kJqQueueCount; ++i)
        if (queues[i].m_nFreeCount.load(std::memory_order_acquire) != kJqJobsPerQueue - 1) return false;
    // Records and counters stay as they are: handles of jobs run before the start must keep
    // reading as finished.
    for (int32_t i = 0; i < kJqQueueCount; ++i) {
        platform::ScopedLock<platform::RecursiveMutex> guard(queues[i].m_Lock);
        queues[i].m_bWorkersOnly = static_cast<uint8_t>((workersOnlyBits >> i) & 1);
    }
    return true;
}

SJqThreadState& ThreadState() { return t_state; }

bool HelpOnce(bool anyMode) {
    if (t_state.m_nStackDepth >= kJqMaxStackDepth) return false;
    SJqReadyJob job;
    if (!TakeForThread(!anyMode, job)) return false;
    JqRunInvocation(job.m_nQueue, job.m_nHandle, job.m_nInvocation);
    return true;
}

} // namespace jq_detail

using namespace jq_detail;

uint64_t JqAddJob(const JqCallableBase* callable, uint8_t queue, int32_t invocations, int32_t total, int32_t flags) {
    if (callable == nullptr) {
        platform::DebugOutput("JqAddJob: no job body given; the job is not added\n");
        return 0;
    }
    if (queue >= kJqQueueCount) {
        platform::DebugOutputF("JqAddJob: queue %u does not exist (0 to %d); the job is not added\n", queue,
                               kJqQueueCount - 1);
        return 0;
    }
    SJqThreadState& ts = t_state;
    uint64_t parent = 0;
    if ((flags & kJqJobDetached) == 0 && ts.m_nStackDepth > 0) {
        parent = ts.m_aStack[ts.m_nStackDepth - 1].m_nHandle;
        queue = QueueOf(parent);
    }
    if (invocations < 0) invocations = JqGetNumWorkers() > 0 ? JqGetNumWorkers() : 1;
    if (invocations == 0 || invocations > kJqMaxInvocations) {
        platform::DebugOutputF("JqAddJob: %d invocations asked for (1 to %d); the job is not added\n", invocations,
                               kJqMaxInvocations);
        return 0;
    }
    if (total < 0) total = invocations;

    SJqQueue& q = GetQueues()[queue];
    uint64_t handle;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(q.m_Lock);
        handle = TakeRecord(q);
        FillRecord(q, handle, SlotOf(parent), callable, total, flags & ~kGroupFlag, uint64_t(uint32_t(invocations)));
        ReadyAppend(q, SlotOf(handle));
    }
    WakeWorkers(queue, invocations);
    return handle;
}

bool JqIsFinished(uint64_t handle) {
    if (handle == 0) return true;
    const uint8_t queue = QueueOf(handle);
    if (queue >= kJqQueueCount) return true; // not a handle of any job
    const SJqJob& job = GetQueues()[queue].m_aJobs[SlotOf(handle)];
    return IsDone(handle, job.m_nDoneHandle.load(std::memory_order_acquire));
}

void JqWaitJob(uint64_t handle, uint32_t flags, uint32_t microseconds) {
    if (JqIsFinished(handle)) return;
    const uint8_t queue = QueueOf(handle);
    SJqQueue& q = GetQueues()[queue];
    SJqJob& job = q.m_aJobs[SlotOf(handle)];
    SJqThreadState& ts = t_state;

    for (;;) {
        if (JqIsFinished(handle)) return;
        if ((flags & kJqWaitIgnoreChildren) != 0 && OwnInvocationsDone(job, handle)) return;

        // Help, unless this thread already nests as deeply as it may.
        if (ts.m_nStackDepth < kJqMaxStackDepth) {
            SJqReadyJob ready;
            bool found = false;
            if ((flags & kJqWaitHelpSubtree) != 0) found = FindSubtreeWork(queue, handle, ready);
            if (!found && (flags & kJqWaitHelpAny) != 0) found = TakeForThread(true, ready);
            if (found) {
                JqRunInvocation(ready.m_nQueue, ready.m_nHandle, ready.m_nInvocation);
                continue;
            }
        }

        if ((flags & kJqWaitSpin) != 0) {
            const int64_t until = platform::GetPerformanceCounter() +
                                  int64_t(microseconds) * platform::GetPerformanceFrequency() / 1000000;
            while (platform::GetPerformanceCounter() < until) __builtin_ia32_pause();
        } else if ((flags & kJqWaitSleep) != 0) {
            if (microseconds <= 20000) SleepMicroseconds(microseconds);
            else platform::SleepMilliseconds(microseconds / 1000);
        } else {
            if (JqIsFinished(handle)) return;
            platform::ScopedLock<platform::RecursiveMutex> guard(q.m_Lock);
            if (JqIsFinished(handle)) return;
            if ((flags & kJqWaitIgnoreChildren) != 0 && OwnInvocationsDone(job, handle)) return;
            // The count is cleared by the completion that wakes the sleepers; it saturates
            // rather than wrapping to 0, which would lose the wake-up.
            if (job.m_nWaiters != 0xFF) ++job.m_nWaiters;
            q.m_Condition.Wait(q.m_Lock);
        }
    }
}

void JqWaitJobs(const uint64_t* handles, int32_t count, uint32_t flags) {
    if (handles == nullptr) return;
    for (int32_t i = 0; i < count; ++i)
        if (!JqIsFinished(handles[i])) JqWaitJob(handles[i], flags, 10);
}

uint64_t JqBeginJobGroup(uint8_t queue, int32_t flags) {
    SJqThreadState& ts = t_state;
    if (queue >= kJqQueueCount) {
        platform::DebugOutputF("JqBeginJobGroup: queue %u does not exist (0 to %d); no group is opened\n", queue,
                               kJqQueueCount - 1);
        ++ts.m_aRefusedGroups[ts.m_nStackDepth];
        return 0;
    }
    if (ts.m_nStackDepth >= kJqMaxStackDepth) {
        platform::DebugOutputF("JqBeginJobGroup: this thread already nests %d jobs and groups; no group is opened\n",
                               kJqMaxStackDepth);
        ++ts.m_aRefusedGroups[ts.m_nStackDepth];
        return 0;
    }
    uint64_t parent = 0;
    if ((flags & kJqJobDetached) == 0 && ts.m_nStackDepth > 0) {
        parent = ts.m_aStack[ts.m_nStackDepth - 1].m_nHandle;
        // Children live in their parent's queue, so that completion takes one lock.
        queue = QueueOf(parent);
    }
    SJqQueue& q = GetQueues()[queue];
    uint64_t handle;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(q.m_Lock);
        handle = TakeRecord(q);
        // One invocation, already claimed: the group never enters the ready list.
        FillRecord(q, handle, SlotOf(parent), nullptr, 0, (flags & ~kGroupFlag) | kGroupFlag, 1 | kOneStarted);
    }
    ts.m_aStack[ts.m_nStackDepth++] = {handle, 0, true};
    return handle;
}

void JqEndJobGroup() {
    SJqThreadState& ts = t_state;
    if (ts.m_aRefusedGroups[ts.m_nStackDepth] > 0) {
        --ts.m_aRefusedGroups[ts.m_nStackDepth];
        return;
    }
    if (ts.m_nStackDepth == 0 || !ts.m_aStack[ts.m_nStackDepth - 1].m_bGroup) {
        platform::DebugOutput("JqEndJobGroup: this thread has no open job group; nothing is ended\n");
        return;
    }
    const uint64_t handle = ts.m_aStack[--ts.m_nStackDepth].m_nHandle;
    SJqQueue& q = GetQueues()[QueueOf(handle)];
    const uint16_t slot = SlotOf(handle);
    platform::ScopedLock<platform::RecursiveMutex> guard(q.m_Lock);
    SJqJob& job = q.m_aJobs[slot];
    job.m_nFinished.fetch_add(1, std::memory_order_acq_rel);
    if (job.m_nWaiters != 0 && job.m_nFirstChild != 0) q.m_Condition.WakeAll();
    CompleteJob(q, slot);
}

bool JqCancelJob(uint64_t handle) {
    if (handle == 0) return false;
    const uint8_t queue = QueueOf(handle);
    if (queue >= kJqQueueCount) return false;
    SJqQueue& q = GetQueues()[queue];
    const uint16_t slot = SlotOf(handle);
    platform::ScopedLock<platform::RecursiveMutex> guard(q.m_Lock);
    SJqJob& job = q.m_aJobs[slot];
    if (job.m_nHandle.load(std::memory_order_relaxed) != handle ||
        IsDone(handle, job.m_nDoneHandle.load(std::memory_order_relaxed)))
        return false;
    if ((job.m_nFlags & kGroupFlag) != 0) return false;
    const uint64_t word = job.m_nCountAndStarted.load(std::memory_order_relaxed);
    if (StartedOf(word) != 0) return false;
    job.m_nCountAndStarted.store(0, std::memory_order_relaxed);
    ReadyUnlink(q, slot);
    CompleteJob(q, slot);
    return true;
}

bool JqTakeReadyJob(const uint8_t* queues, int32_t count, SJqReadyJob& out) {
    if (queues != nullptr) {
        for (int32_t i = 0; i < count; ++i)
            if (queues[i] < kJqQueueCount && TryTakeFromQueue(queues[i], out)) return true;
        return false;
    }
    const SJqThreadState& ts = t_state;
    SJqQueue* all = GetQueues();
    for (int32_t i = 0; i < kJqQueueCount; ++i)
        if (MayTakeQueue(ts, all[i], i) && TryTakeFromQueue(static_cast<uint8_t>(i), out)) return true;
    return false;
}

void JqRunInvocation(uint8_t queue, uint64_t handle, int32_t invocation) {
    SJqQueue& q = GetQueues()[queue];
    const uint16_t slot = SlotOf(handle);
    SJqJob& job = q.m_aJobs[slot];
    SJqThreadState& ts = t_state;

    const bool pushed = ts.m_nStackDepth < kJqMaxStackDepth;
    if (pushed) ts.m_aStack[ts.m_nStackDepth++] = {handle, invocation, false};
    else platform::DebugOutput("JqRunInvocation: job stack full; jobs added by this invocation join the enclosing job\n");

    const int32_t count = CountOf(job.m_nCountAndStarted.load(std::memory_order_relaxed));
    const int32_t total = job.m_nTotal;
    const int32_t quotient = total / count;
    const int32_t remainder = total % count;
    const int32_t i = invocation;
    const uint32_t begin = uint32_t(i * quotient + (i < remainder ? i : remainder));
    const uint32_t end = uint32_t((i + 1) * quotient + (i + 1 < remainder ? i + 1 : remainder));
    JqRunOnFiber(queue, slot, begin, end);

    if (pushed) --ts.m_nStackDepth;
    FinishInvocation(q, slot);
}

int32_t JqGetStackDepth() { return t_state.m_nStackDepth; }

uint64_t JqGetCurrentJob() {
    const SJqThreadState& ts = t_state;
    return ts.m_nStackDepth > 0 ? ts.m_aStack[ts.m_nStackDepth - 1].m_nHandle : 0;
}
