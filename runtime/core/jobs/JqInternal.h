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
// word, so that a claim without the lock checks both in one compare-and-swap and can never claim
// past the count of a record that has meanwhile been reused.
inline int32_t CountOf(uint64_t word) { return static_cast<int32_t>(word & 0xFFFFFFFFu); }
inline int32_t StartedOf(uint64_t word) { return static_cast<int32_t>(word >> 32); }
constexpr uint64_t kOneStarted = uint64_t(1) << 32;

struct SJqJob {
    alignas(8) unsigned char m_aCallable[kJqCallableSize];
    std::atomic<uint64_t> m_nHandle;      // the job that owns the record now
    std::atomic<uint64_t> m_nDoneHandle;  // the last job that completed in it
    int32_t m_nTotal;
    int32_t m_nFlags;
    std::atomic<uint64_t> m_nCountAndStarted;
    std::atomic<int32_t> m_nFinished;
    uint16_t m_nParent;
    uint16_t m_nFirstChild;
    uint16_t m_nSibling;
    uint16_t m_nReadyNext;
    uint16_t m_nReadyPrev;
    uint8_t m_nWaiters;
    uint16_t m_nPrevSibling; // back link of the sibling list: completion unlinks in constant time

    JqCallableBase* Callable() { return std::launder(reinterpret_cast<JqCallableBase*>(m_aCallable)); }
};
static_assert(offsetof(SJqJob, m_nHandle) == 32 && offsetof(SJqJob, m_nDoneHandle) == 40 &&
              offsetof(SJqJob, m_nTotal) == 48 && offsetof(SJqJob, m_nFlags) == 52 &&
              offsetof(SJqJob, m_nCountAndStarted) == 56 && offsetof(SJqJob, m_nFinished) == 64 &&
              offsetof(SJqJob, m_nParent) == 68 && offsetof(SJqJob, m_nReadyPrev) == 76 &&
              offsetof(SJqJob, m_nWaiters) == 78);

constexpr int32_t kMaxGroups = 64;

struct SJqQueue {
    std::atomic<int32_t> m_nFreeCount;
    std::atomic<uint32_t> m_nReadyList; // low 16 bits head slot, high 16 bits tail slot
    uint64_t m_nNextCounter;
    uint64_t m_nQueueBits;
    uint64_t m_nQueueMask;
    uint8_t m_bWorkersOnly;
    // Worker groups that serve this queue, in group order (written by JqInit before workers run).
    uint8_t m_nNumGroups;
    uint8_t m_aGroups[kMaxGroups];
    platform::RecursiveMutex m_Lock;
    platform::ConditionVariable m_Condition;
    SJqJob m_aJobs[kJqJobsPerQueue];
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
