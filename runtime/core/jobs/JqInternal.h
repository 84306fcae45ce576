#pragma once
// Internal state of the job queue, shared by its sources. Not for other modules.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/os/ConditionVariable.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/jobs/JobQueue.h"

namespace platform {
class Semaphore;
}

namespace jq_detail {

constexpr uint64_t kCounterMask = (uint64_t(1) << 59) - 1;
constexpr uint64_t kSlotMask = kJqJobsPerQueue - 1;
constexpr int32_t kQueueShift = 59;
// Internal flag bit of group records (never a caller's flag).
constexpr int32_t kGroupFlag = int32_t(0x40000000);

inline uint8_t QueueOf(uint64_t handle) { return static_cast<uint8_t>(handle >> kQueueShift); }
inline uint16_t SlotOf(uint64_t handle) { return static_cast<uint16_t>(handle & kSlotMask); }

// Finished when (h << 5) - (d << 5) <= 0 as a signed value: the shift drops the queue bits so
// the 59-bit counters compare with wrap-around.
inline bool IsDone(uint64_t handle, uint64_t doneHandle) {
    return static_cast<int64_t>((handle << 5) - (doneHandle << 5)) <= 0;
}

// The invocation count (low 32 bits) and the invocations claimed so far (high 32 bits) share one
// word. Every claim is a compare-and-swap of that word that checks started < count, so a claim is
// always one valid invocation of whatever job the record holds at that moment: it never claims
// past the count, also not of a record that has meanwhile been reused, and needs no lock.
inline int32_t CountOf(uint64_t word) { return static_cast<int32_t>(word & 0xFFFFFFFFu); }
inline int32_t StartedOf(uint64_t word) { return static_cast<int32_t>(word >> 32); }
constexpr uint64_t kOneStarted = uint64_t(1) << 32;

// A job record. Completion is counted, not locked: m_nOpen counts the job's own invocations that
// have not returned plus its children that have not completed; the thread that brings it to 0
// completes the job and then counts its parent down in turn. Parent links (always to a record of
// the same queue) stay valid while the child lives, because a parent cannot complete before its
// children; they are followed to find a waited job's descendants.
struct SJqJob {
    alignas(8) unsigned char m_aCallable[kJqCallableSize];
    std::atomic<uint64_t> m_nHandle;      // the job that owns the record now
    std::atomic<uint64_t> m_nDoneHandle;  // the last job that completed in it
    int32_t m_nTotal;
    int32_t m_nFlags;
    std::atomic<uint64_t> m_nCountAndStarted;
    std::atomic<int32_t> m_nFinished;     // own invocations that have returned
    std::atomic<int32_t> m_nOpen;         // own invocations not returned + children not completed
    // Links, written under the queue's lock and read without it by threads looking for work
    // (a stale link only makes them look at the wrong record, whose claim check still holds).
    std::atomic<uint16_t> m_nParent;
    std::atomic<uint16_t> m_nReadyNext;
    std::atomic<uint16_t> m_nReadyPrev;

    JqCallableBase* Callable() { return std::launder(reinterpret_cast<JqCallableBase*>(m_aCallable)); }
};
static_assert(offsetof(SJqJob, m_nHandle) == 32 && offsetof(SJqJob, m_nDoneHandle) == 40 &&
              offsetof(SJqJob, m_nTotal) == 48 && offsetof(SJqJob, m_nFlags) == 52 &&
              offsetof(SJqJob, m_nCountAndStarted) == 56 && offsetof(SJqJob, m_nFinished) == 64 &&
              offsetof(SJqJob, m_nOpen) == 68 && offsetof(SJqJob, m_nParent) == 72 && sizeof(SJqJob) == 80);

constexpr int32_t kMaxGroups = 64;

// The lock of a queue. Its critical sections are a few dozen instructions, so a thread that
// finds it taken spins (and, after a while, yields) instead of sleeping in the kernel.
class JqSpinLock {
public:
    void Lock() {
        if (m_nLocked.exchange(1, std::memory_order_acquire) == 0) return;
        LockContended();
    }
    bool TryLock() {
        return m_nLocked.load(std::memory_order_relaxed) == 0 &&
               m_nLocked.exchange(1, std::memory_order_acquire) == 0;
    }
    void Unlock() { m_nLocked.store(0, std::memory_order_release); }

private:
    void LockContended();
    std::atomic<uint32_t> m_nLocked{0};
};

class JqLockGuard {
public:
    enum EAdopt { kAdopt };
    explicit JqLockGuard(JqSpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    // Takes over a lock the caller already holds.
    JqLockGuard(JqSpinLock& lock, EAdopt) : m_Lock(lock) {}
    ~JqLockGuard() { m_Lock.Unlock(); }
    JqLockGuard(const JqLockGuard&) = delete;
    JqLockGuard& operator=(const JqLockGuard&) = delete;

private:
    JqSpinLock& m_Lock;
};

struct SJqQueue {
    alignas(64) JqSpinLock m_Lock;
    // The ready list on a line of its own: threads looking for work read it without the lock.
    alignas(64) std::atomic<uint32_t> m_nReadyList; // low 16 bits head slot, high 16 bits tail slot
    alignas(64) std::atomic<int32_t> m_nFreeCount;  // records not in use
    alignas(64) std::atomic<uint64_t> m_nNextCounter; // where the search for a free record starts
    uint64_t m_nQueueBits;
    uint64_t m_nQueueMask;
    uint8_t m_bWorkersOnly;
    // Worker groups that serve this queue, in group order (written by JqInit before workers run).
    uint8_t m_nNumGroups;
    uint8_t m_aGroups[kMaxGroups];
    // Threads that wait without helping or sleeping sleep on the condition variable; any
    // completion in the queue that sees sleepers wakes them all, and they check again.
    alignas(64) std::atomic<int32_t> m_nSleepers;
    platform::RecursiveMutex m_WaitLock;
    platform::ConditionVariable m_Condition;
    alignas(64) SJqJob m_aJobs[kJqJobsPerQueue];
};

// All queues, made and reset on first use (valid before JqInit).
SJqQueue* GetQueues();
// Resets every queue to idle; false (nothing changed) when a queue still has records in use.
bool ResetQueues(uint64_t workersOnlyBits);

struct SJqStackEntry {
    uint64_t m_nHandle;
    int32_t m_nInvocation;
    bool m_bGroup;
};

struct SJqFiber;

struct SJqThreadState {
    int32_t m_nStackDepth;
    SJqStackEntry m_aStack[kJqMaxStackDepth];
    int32_t m_nNumQueues;                 // workers: the queues they serve, in priority order
    uint8_t m_aQueues[kJqQueueCount];
    uint64_t m_nQueueMask;                // bit q for each served queue; 0 for other threads
    SJqFiber* m_pCurrentFiber;            // innermost fiber the thread runs, or null
    // Groups refused (full stack, bad queue) and not yet ended, by the depth they were asked at:
    // their JqEndJobGroup calls are accepted in nesting order and do nothing.
    int32_t m_aRefusedGroups[kJqMaxStackDepth + 1];
};

SJqThreadState& ThreadState();

// Wakes the worker groups that serve a queue (after a job with `invocations` was added).
void WakeWorkers(uint8_t queue, int32_t invocations);

// Whether fibers are enabled (configuration flag 0x1), and the configured stack sizes.
bool FibersEnabled();
uint32_t GetFiberStackSize(bool small);
// Returns every pooled fiber's address range (shutdown); the number of fibers made and not yet
// released; whether the calling thread runs an invocation on a fiber now.
void ReleaseFibers();
int32_t GetFiberCount(bool small);
bool IsOnFiber();

// Runs one invocation of any job this thread may take (list or any mode); false when none.
bool HelpOnce(bool anyMode);

} // namespace jq_detail
