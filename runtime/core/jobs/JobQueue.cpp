// The job queue: records, handles, adding, claiming, running, completing, waiting, groups and
// cancelling. The worker threads, start-up, shutdown and fibers are in JqWorkers.cpp and
// JqFibers.cpp.
//
// What the queue's lock guards: the ready list's links (appending, unlinking, dropping jobs whose
// invocations are all claimed) and cancelling. Taking a record is a compare-and-swap of its
// handle; claiming an invocation is a compare-and-swap of the record's count-and-started word;
// finishing one and completing a job are atomic counts. So the threads that run jobs touch the
// lock only to look past the first jobs of the ready list, and adding a job holds it for the
// append alone.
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
    // without JqShutdown may still use a queue while static destructors run.
    alignas(SJqQueues) static unsigned char s_storage[sizeof(SJqQueues)];
    SJqQueues* all = new (s_storage) SJqQueues();
    for (int32_t i = 0; i < kJqQueueCount; ++i) {
        SJqQueue& q = all->m_aQueues[i];
        q.m_nFreeCount.store(kJqJobsPerQueue - 1, std::memory_order_relaxed);
        q.m_nReadyList.store(0, std::memory_order_relaxed);
        q.m_nSleepers.store(0, std::memory_order_relaxed);
        q.m_nNextCounter.store(1, std::memory_order_relaxed);
        q.m_nQueueBits = uint64_t(i) << kQueueShift;
        q.m_nQueueMask = uint64_t(1) << i;
        q.m_bWorkersOnly = 0;
        q.m_nNumGroups = 0;
    }
    return all;
}

constinit thread_local SJqThreadState t_state{};

constexpr int32_t kLockFreeSteps = 8;      // ready-list entries looked at without the lock
constexpr int32_t kAncestorSteps = 64;     // parent links followed to find the waited job
constexpr int32_t kSubtreeSteps = 128;     // ready-list entries searched for descendants (workers running)

// ---- Ready list (queue lock held) ---------------------------------------------------------------

inline uint16_t HeadOf(uint32_t list) { return static_cast<uint16_t>(list & 0xFFFFu); }
inline uint16_t TailOf(uint32_t list) { return static_cast<uint16_t>(list >> 16); }

bool InReadyList(const SJqQueue& q, uint16_t slot) {
    return q.m_aJobs[slot].m_nReadyPrev.load(std::memory_order_relaxed) != 0 || HeadOf(q.m_nReadyList.load(std::memory_order_relaxed)) == slot;
}

void ReadyAppend(SJqQueue& q, uint16_t slot) {
    const uint32_t list = q.m_nReadyList.load(std::memory_order_relaxed);
    uint16_t head = HeadOf(list);
    const uint16_t tail = TailOf(list);
    SJqJob& job = q.m_aJobs[slot];
    job.m_nReadyNext.store(0, std::memory_order_relaxed);
    job.m_nReadyPrev.store(tail, std::memory_order_relaxed);
    if (tail != 0) q.m_aJobs[tail].m_nReadyNext.store(slot, std::memory_order_relaxed);
    else head = slot;
    // Release: a thread that reads the new list without the lock sees the record filled.
    q.m_nReadyList.store(uint32_t(head) | (uint32_t(slot) << 16), std::memory_order_release);
}

void ReadyUnlink(SJqQueue& q, uint16_t slot) {
    if (!InReadyList(q, slot)) return;
    const uint32_t list = q.m_nReadyList.load(std::memory_order_relaxed);
    uint16_t head = HeadOf(list);
    uint16_t tail = TailOf(list);
    SJqJob& job = q.m_aJobs[slot];
    const uint16_t prev = job.m_nReadyPrev.load(std::memory_order_relaxed);
    const uint16_t next = job.m_nReadyNext.load(std::memory_order_relaxed);
    if (prev != 0) q.m_aJobs[prev].m_nReadyNext.store(next, std::memory_order_relaxed);
    else head = next;
    if (next != 0) q.m_aJobs[next].m_nReadyPrev.store(prev, std::memory_order_relaxed);
    else tail = prev;
    job.m_nReadyNext.store(0, std::memory_order_relaxed);
    job.m_nReadyPrev.store(0, std::memory_order_relaxed);
    q.m_nReadyList.store(uint32_t(head) | (uint32_t(tail) << 16), std::memory_order_release);
}

// ---- Claiming -----------------------------------------------------------------------------------

// Claims the next invocation of the job the record holds, if it has one left: the invocation
// index, or -1.
int32_t ClaimInvocation(SJqJob& job) {
    uint64_t word = job.m_nCountAndStarted.load(std::memory_order_acquire);
    while (StartedOf(word) < CountOf(word)) {
        if (job.m_nCountAndStarted.compare_exchange_weak(word, word + kOneStarted, std::memory_order_acq_rel,
                                                         std::memory_order_acquire))
            return StartedOf(word);
    }
    return -1;
}

bool FullyClaimed(const SJqJob& job) {
    const uint64_t word = job.m_nCountAndStarted.load(std::memory_order_acquire);
    return StartedOf(word) >= CountOf(word);
}

// Takes the queue's lock while its ready list has jobs; false (lock not taken) once it is empty.
bool LockWhileReady(SJqQueue& q) {
    for (uint32_t spins = 0; !q.m_Lock.TryLock(); ++spins) {
        if (HeadOf(q.m_nReadyList.load(std::memory_order_acquire)) == 0) return false;
        if (spins < 64) {
            for (uint32_t i = 0; i < (1u << (spins < 6 ? spins : 6)); ++i) __builtin_ia32_pause();
        } else {
            platform::YieldThread(); // the holder may have been preempted
        }
    }
    return true;
}

// ---- Records (no lock) --------------------------------------------------------------------------

// Takes a free record and returns its new handle: one of the free records is reserved first
// (while there is none, the thread runs other jobs until one is freed), then the search runs
// from the queue's next counter, each counter once, until a record whose handle equals its done
// handle is taken over by a compare-and-swap of its handle. Counters only grow, so each new
// handle of a slot is larger than the one before.
uint64_t TakeRecord(SJqQueue& q) {
    int32_t free = q.m_nFreeCount.load(std::memory_order_acquire);
    for (;;) {
        if (free == 0) {
            if (!HelpOnce(true)) platform::YieldThread();
            free = q.m_nFreeCount.load(std::memory_order_acquire);
            continue;
        }
        if (q.m_nFreeCount.compare_exchange_weak(free, free - 1, std::memory_order_acq_rel, std::memory_order_acquire))
            break;
    }
    for (;;) {
        const uint64_t counter = q.m_nNextCounter.fetch_add(1, std::memory_order_relaxed) & kCounterMask;
        const uint16_t slot = SlotOf(counter);
        if (slot == 0) continue;
        SJqJob& job = q.m_aJobs[slot];
        uint64_t current = job.m_nHandle.load(std::memory_order_relaxed);
        if (current != job.m_nDoneHandle.load(std::memory_order_acquire)) continue;
        const uint64_t handle = counter | q.m_nQueueBits;
        if (job.m_nHandle.compare_exchange_strong(current, handle, std::memory_order_acq_rel, std::memory_order_relaxed))
            return handle;
    }
}

// Fills a taken record, except its ready-list links and its count-and-started word, and counts
// it as an open child of its parent (same queue). The record may still be listed in the ready
// list from its last use: its links are only changed under the lock.
void FillRecord(SJqQueue& q, uint64_t handle, uint16_t parentSlot, const JqCallableBase* callable, int32_t total,
                int32_t flags, int32_t count) {
    SJqJob& job = q.m_aJobs[SlotOf(handle)];
    job.m_nTotal = total;
    job.m_nFlags = flags;
    job.m_nFinished.store(0, std::memory_order_relaxed);
    job.m_nOpen.store(count, std::memory_order_relaxed);
    if (callable != nullptr) memcpy(job.m_aCallable, static_cast<const void*>(callable), kJqCallableSize);
    job.m_nParent.store(parentSlot, std::memory_order_relaxed);
    // The parent is open (its invocation or group is running on this thread), so it cannot
    // complete under the new child.
    if (parentSlot != 0) q.m_aJobs[parentSlot].m_nOpen.fetch_add(1, std::memory_order_relaxed);
}

// Makes the job claimable: with release, so that a claim that reads the word sees the record
// filled.
void Publish(SJqJob& job, int32_t count, int32_t started) {
    job.m_nCountAndStarted.store(uint64_t(uint32_t(count)) | (uint64_t(uint32_t(started)) << 32),
                                 std::memory_order_release);
}

// ---- Completion (no lock) -----------------------------------------------------------------------

// Wakes the threads sleeping on the queue's condition variable, if any. A sleeper counts itself
// and checks its job while holding the wait lock, which it keeps until it sleeps; this side
// changes the job first and looks at the count after a full fence, so either the sleeper sees
// the change or this sees the sleeper (and takes the wait lock only once it sleeps).
void WakeSleepers(SJqQueue& q) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (q.m_nSleepers.load(std::memory_order_relaxed) == 0) return;
    platform::ScopedLock<platform::RecursiveMutex> guard(q.m_WaitLock);
    q.m_Condition.WakeAll();
}

// Counts `amount` of the job's open work as done; the thread that brings it to 0 completes the
// job and then counts its parent down by one, and so on up.
void CloseWork(SJqQueue& q, uint16_t slot, int32_t amount) {
    while (slot != 0) {
        SJqJob& job = q.m_aJobs[slot];
        if (job.m_nOpen.fetch_sub(amount, std::memory_order_acq_rel) != amount) return;
        // Read before the record is freed: a new job may take it the moment it is done.
        const uint16_t parentSlot = job.m_nParent.load(std::memory_order_relaxed);
        job.m_nDoneHandle.store(job.m_nHandle.load(std::memory_order_relaxed), std::memory_order_release);
        q.m_nFreeCount.fetch_add(1, std::memory_order_release);
        WakeSleepers(q);
        slot = parentSlot;
        amount = 1;
    }
}

// Counts one more finished invocation of the job's own and closes it.
void FinishInvocation(SJqQueue& q, uint16_t slot) {
    SJqJob& job = q.m_aJobs[slot];
    const int32_t count = CountOf(job.m_nCountAndStarted.load(std::memory_order_relaxed));
    const bool last = job.m_nFinished.fetch_add(1, std::memory_order_acq_rel) + 1 == count;
    // Waiters that ignore children may go once the last own invocation returned.
    if (last && job.m_nOpen.load(std::memory_order_relaxed) > 1) WakeSleepers(q);
    CloseWork(q, slot, 1);
}

// ---- Finding work -------------------------------------------------------------------------------

bool MayTakeQueue(const SJqThreadState& ts, const SJqQueue& q, int32_t index) {
    if (ts.m_nQueueMask != 0) return ((ts.m_nQueueMask >> index) & 1) != 0;
    return q.m_bWorkersOnly == 0;
}

// Drops up to `limit` fully claimed jobs from the front of the ready list (queue lock held).
void PruneReadyHead(SJqQueue& q, int32_t limit) {
    for (int32_t i = 0; i < limit; ++i) {
        const uint16_t head = HeadOf(q.m_nReadyList.load(std::memory_order_relaxed));
        if (head == 0 || !FullyClaimed(q.m_aJobs[head])) return;
        ReadyUnlink(q, head);
    }
}

bool TryTakeFromQueue(uint8_t index, SJqReadyJob& out) {
    SJqQueue& q = GetQueues()[index];
    const uint16_t head = HeadOf(q.m_nReadyList.load(std::memory_order_acquire));
    if (head == 0) return false;

    // Without the lock: claim an invocation of one of the first jobs of the list. Jobs whose
    // invocations are all claimed may linger in the list for a while; they are stepped over here
    // and dropped by whoever holds the lock next.
    uint16_t slot = head;
    for (int32_t step = 0; step < kLockFreeSteps && slot != 0; ++step) {
        SJqJob& job = q.m_aJobs[slot];
        const int32_t invocation = ClaimInvocation(job);
        if (invocation >= 0) {
            out = {index, slot, invocation, job.m_nHandle.load(std::memory_order_acquire)};
            return true;
        }
        slot = job.m_nReadyNext.load(std::memory_order_relaxed);
    }
    if (slot == 0) {
        // The whole list was seen and nothing in it is left to claim. Tidy it up when the lock
        // happens to be free; never wait for it.
        if (q.m_Lock.TryLock()) {
            PruneReadyHead(q, kJqJobsPerQueue);
            q.m_Lock.Unlock();
        }
        return false;
    }

    // A longer list: under the lock, drop fully claimed jobs from the front and claim from the
    // first one left. The lock is only taken while the list has jobs.
    if (!LockWhileReady(q)) return false;
    JqLockGuard guard(q.m_Lock, JqLockGuard::kAdopt);
    PruneReadyHead(q, kJqJobsPerQueue);
    const uint16_t first = HeadOf(q.m_nReadyList.load(std::memory_order_relaxed));
    if (first == 0) return false;
    SJqJob& job = q.m_aJobs[first];
    const int32_t invocation = ClaimInvocation(job);
    if (invocation < 0) return false; // claimed by a thread without the lock meanwhile
    if (FullyClaimed(job)) ReadyUnlink(q, first);
    out = {index, first, invocation, job.m_nHandle.load(std::memory_order_relaxed)};
    return true;
}

// Whether the record at slot is the root or one of its descendants, by its parent links.
bool IsInSubtree(const SJqQueue& q, uint16_t slot, uint16_t root) {
    for (int32_t step = 0; step < kAncestorSteps && slot != 0; ++step) {
        if (slot == root) return true;
        slot = q.m_aJobs[slot].m_nParent.load(std::memory_order_relaxed);
    }
    return false;
}

// Claims an unstarted invocation of the waited job or one of its descendants, newest first,
// without the lock: the waited job itself, then the ready list walked back from its tail. A link
// that changes under the walk can only lead to another job's invocation, which is a valid claim
// as well, or end the walk early (the waiter looks again on its next turn). Jobs whose
// invocations are all claimed are stepped over; they leave the list under the lock elsewhere.
// A short walk usually finds the descendants (they are the newest jobs); a thorough one goes
// once around the whole pool, so a waiter always finds its work in the end.
bool FindSubtreeWork(uint8_t index, uint64_t handle, bool thorough, SJqReadyJob& out) {
    SJqThreadState& ts = t_state;
    SJqQueue& q = GetQueues()[index];
    if (!MayTakeQueue(ts, q, index)) return false;
    const uint16_t root = SlotOf(handle);
    const SJqJob& rootJob = q.m_aJobs[root];
    if (rootJob.m_nHandle.load(std::memory_order_acquire) != handle ||
        IsDone(handle, rootJob.m_nDoneHandle.load(std::memory_order_acquire)))
        return false;

    // The waited job itself first: it is usually a job just added that nobody took yet.
    SJqJob& self = q.m_aJobs[root];
    const int32_t own = ClaimInvocation(self);
    if (own >= 0) {
        // Should the record have passed to a new job meanwhile, the claim is one of that job's.
        out = {index, root, own, self.m_nHandle.load(std::memory_order_acquire)};
        return true;
    }

    // Every unclaimed invocation of the queue belongs to a job in its ready list.
    const int32_t steps = thorough ? kJqJobsPerQueue : kSubtreeSteps;
    uint16_t slot = TailOf(q.m_nReadyList.load(std::memory_order_acquire));
    for (int32_t step = 0; step < steps && slot != 0; ++step) {
        SJqJob& job = q.m_aJobs[slot];
        if (!FullyClaimed(job) && IsInSubtree(q, slot, root)) {
            const int32_t invocation = ClaimInvocation(job);
            if (invocation >= 0) {
                out = {index, slot, invocation, job.m_nHandle.load(std::memory_order_acquire)};
                return true;
            }
        }
        slot = job.m_nReadyPrev.load(std::memory_order_relaxed);
    }
    return false;
}

bool TakeForThread(bool listMode, SJqReadyJob& out) {
    const SJqThreadState& ts = t_state;
    if (listMode && ts.m_nNumQueues > 0) return JqTakeReadyJob(ts.m_aQueues, ts.m_nNumQueues, out);
    return JqTakeReadyJob(nullptr, 0, out);
}

bool OwnInvocationsDone(const SJqJob& job, uint64_t handle) {
    if (job.m_nHandle.load(std::memory_order_acquire) != handle) return true; // reused: finished
    const int32_t count = CountOf(job.m_nCountAndStarted.load(std::memory_order_acquire));
    return job.m_nFinished.load(std::memory_order_acquire) >= count;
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
        JqLockGuard guard(queues[i].m_Lock);
        queues[i].m_bWorkersOnly = static_cast<uint8_t>((workersOnlyBits >> i) & 1);
    }
    return true;
}

SJqThreadState& ThreadState() { return t_state; }

void JqSpinLock::LockContended() {
    for (uint32_t spins = 0;; ++spins) {
        if (TryLock()) return;
        if (spins < 64) {
            for (uint32_t i = 0; i < (1u << (spins < 6 ? spins : 6)); ++i) __builtin_ia32_pause();
        } else {
            platform::YieldThread(); // the holder may have been preempted
        }
    }
}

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
    handle = TakeRecord(q);
    FillRecord(q, handle, SlotOf(parent), callable, total, flags & ~kGroupFlag, invocations);
    {
        // Listed before it can be claimed: so it cannot complete, be freed and be taken again
        // before it is in the list.
        JqLockGuard guard(q.m_Lock);
        const uint16_t slot = SlotOf(handle);
        ReadyUnlink(q, slot); // still listed from its last use
        ReadyAppend(q, slot);
        Publish(q.m_aJobs[slot], invocations, 0);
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
    const bool ignoreChildren = (flags & kJqWaitIgnoreChildren) != 0;
    const bool alone = JqGetNumWorkers() == 0;

    for (uint32_t attempt = 0;; ++attempt) {
        if (JqIsFinished(handle)) return;
        if (ignoreChildren && OwnInvocationsDone(job, handle)) return;

        // Help, unless this thread already nests as deeply as it may.
        if (ts.m_nStackDepth < kJqMaxStackDepth) {
            SJqReadyJob ready;
            bool found = false;
            if ((flags & kJqWaitHelpSubtree) != 0)
                found = FindSubtreeWork(queue, handle, alone || (attempt & 15) == 15, ready);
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
            // Sleep until a completion in this queue; count in and check while holding the
            // wait lock (see WakeSleepers).
            platform::ScopedLock<platform::RecursiveMutex> waitGuard(q.m_WaitLock);
            q.m_nSleepers.fetch_add(1, std::memory_order_seq_cst);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!JqIsFinished(handle) && !(ignoreChildren && OwnInvocationsDone(job, handle)))
                q.m_Condition.Wait(q.m_WaitLock);
            q.m_nSleepers.fetch_sub(1, std::memory_order_relaxed);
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
        // Children live in their parent's queue.
        queue = QueueOf(parent);
    }
    SJqQueue& q = GetQueues()[queue];
    const uint64_t handle = TakeRecord(q);
    // One invocation, already claimed: the group is never claimed from the ready list; it stays
    // open until JqEndJobGroup.
    FillRecord(q, handle, SlotOf(parent), nullptr, 0, (flags & ~kGroupFlag) | kGroupFlag, 1);
    Publish(q.m_aJobs[SlotOf(handle)], 1, 1);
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
    FinishInvocation(GetQueues()[QueueOf(handle)], SlotOf(handle));
}

bool JqCancelJob(uint64_t handle) {
    if (handle == 0) return false;
    const uint8_t queue = QueueOf(handle);
    if (queue >= kJqQueueCount) return false;
    SJqQueue& q = GetQueues()[queue];
    const uint16_t slot = SlotOf(handle);
    int32_t count;
    {
        JqLockGuard guard(q.m_Lock);
        SJqJob& job = q.m_aJobs[slot];
        if (job.m_nHandle.load(std::memory_order_relaxed) != handle ||
            IsDone(handle, job.m_nDoneHandle.load(std::memory_order_acquire)))
            return false;
        if ((job.m_nFlags & kGroupFlag) != 0) return false;
        // Only while no invocation is claimed: claims race with this without the lock.
        uint64_t word = job.m_nCountAndStarted.load(std::memory_order_acquire);
        if (StartedOf(word) != 0) return false;
        count = CountOf(word);
        if (!job.m_nCountAndStarted.compare_exchange_strong(word, 0, std::memory_order_acq_rel)) return false;
        ReadyUnlink(q, slot);
    }
    // None of its invocations will run (and so it has no children): it completes now.
    CloseWork(q, slot, count);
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
