#pragma once
// Internal state of the job queue, shared by its sources. Not for other modules.
//
// Where ready jobs wait: every thread that adds jobs owns a context with one work-stealing deque
// per queue. The owner pushes and pops at the bottom (newest first, so a job that waits for the
// children it just added usually finds them there); other threads steal at the top (oldest
// first). Per queue a bit mask tells which contexts may have entries, so a thread looking for
// work reads one or two words per queue instead of every deque. Threads without a context (more
// threads than contexts) and deques that are full use the queue's shared ready list instead,
// under the queue's lock.
//
// Entries name a job (its slot and the low bits of its handle) and claims go through the record:
// an entry only says "look at this job". Claiming an invocation is a compare-and-swap on the
// record's count-and-started word, so an entry may be left behind after its job was claimed by
// another route (a waiter claiming the job it waits for, say); whoever finds its job fully claimed
// or gone drops it. Such an entry can only ever lead to a valid claim.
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
constexpr int32_t kSlotBits = 11;
constexpr int32_t kQueueShift = 59;
static_assert((int32_t(1) << kSlotBits) == kJqJobsPerQueue);
// Internal flag bit of group records (never a caller's flag).
constexpr int32_t kGroupFlag = int32_t(0x40000000);

// A full fence: orders this thread's earlier stores before its later loads (the two sides of a
// wake-up check each fence, so that one of them sees the other). Nothing is handed from thread
// to thread through these fences alone, so the thread sanitizer, which does not model fences
// (and says so), loses nothing by ignoring them.
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtsan"
#endif
inline void FullFence() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic pop
#endif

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
// past the count, also not of a record that has meanwhile been reused, and needs no lock. A
// record between two jobs, a group and a cancelled job all read as fully claimed.
inline int32_t CountOf(uint64_t word) { return static_cast<int32_t>(word & 0xFFFFFFFFu); }
inline int32_t StartedOf(uint64_t word) { return static_cast<int32_t>(word >> 32); }
inline int32_t UnclaimedOf(uint64_t word) { return CountOf(word) - StartedOf(word); }
constexpr uint64_t kOneStarted = uint64_t(1) << 32;

// The open-work word of a record: its own invocations that have not returned (high 32 bits) and
// its children that have not completed plus the child credits its runners hold (low 32 bits).
// The job completes when the word drops to 0.
constexpr uint64_t kOneOwn = uint64_t(1) << 32;
inline uint32_t OwnOpenOf(uint64_t open) { return static_cast<uint32_t>(open >> 32); }
// Child credits: a thread adding children reserves this many at once in the parent's open word
// and returns what it did not use when its invocation or group ends, so the parent's word (which
// every completing child also writes) is touched once per batch of adds instead of once per add.
constexpr int32_t kChildCredits = 64;

// A job record, on 128 bytes of its own: neighbouring records belong to unrelated jobs that other
// threads fill, claim and complete at the same moment. Parent links (always to a record of the
// same queue) stay valid while the child lives, because a parent cannot complete before its
// children; they are followed to find a waited job's descendants.
struct alignas(128) SJqJob {
    alignas(8) unsigned char m_aCallable[kJqCallableSize];
    std::atomic<uint64_t> m_nHandle;      // the job that owns the record now
    std::atomic<uint64_t> m_nDoneHandle;  // the last job that completed in it
    // Read without a lock, also by threads that hold a stale handle while a new job refills the
    // record (their checks then fail), so they are atomic like the rest.
    std::atomic<int32_t> m_nTotal;
    std::atomic<int32_t> m_nFlags;
    std::atomic<uint64_t> m_nCountAndStarted;
    std::atomic<uint64_t> m_nOpen;        // see kOneOwn
    // Links, written under the queue's lock (ready list) or by the adding thread (parent) and read
    // without a lock by threads looking for work (a stale link only makes them look at the wrong
    // record, whose claim check still holds).
    std::atomic<uint16_t> m_nParent;
    std::atomic<uint16_t> m_nReadyNext;
    std::atomic<uint16_t> m_nReadyPrev;

    JqCallableBase* Callable() { return std::launder(reinterpret_cast<JqCallableBase*>(m_aCallable)); }
};
static_assert(offsetof(SJqJob, m_nHandle) == 32 && offsetof(SJqJob, m_nDoneHandle) == 40 &&
              offsetof(SJqJob, m_nTotal) == 48 && offsetof(SJqJob, m_nFlags) == 52 &&
              offsetof(SJqJob, m_nCountAndStarted) == 56 && offsetof(SJqJob, m_nOpen) == 64 &&
              offsetof(SJqJob, m_nParent) == 72 && sizeof(SJqJob) == 128);

constexpr int32_t kMaxGroups = 64;

// Contexts: workers use the context of their index, other threads take one of the rest on first
// use and give it back when they end.
constexpr int32_t kMaxContexts = 128;
constexpr int32_t kFirstThreadContext = kJqMaxWorkers;
constexpr int32_t kActiveWords = kMaxContexts / 64;
constexpr int32_t kDequeCapacity = 2048; // a power of two; one thread may hold every job of a queue
constexpr int32_t kFreeWords = kJqJobsPerQueue / 64;

// The lock of a queue's shared ready list. Its critical sections are a few dozen instructions,
// so a thread that finds it taken spins (and, after a while, yields) instead of sleeping.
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

// One word of a queue's bit map of free records (bit i of word w: slot 64 w + i is free), on a
// cache line of its own: records are freed by whichever thread completes them.
struct alignas(64) SJqFreeWord {
    std::atomic<uint64_t> m_nBits;
};

struct SJqQueue {
    alignas(64) JqSpinLock m_Lock;
    // The shared ready list on a line of its own: threads looking for work read it without the lock.
    alignas(64) std::atomic<uint32_t> m_nReadyList; // low 16 bits head slot, high 16 bits tail slot
    // Contexts whose deque of this queue may have entries (set by the owner after a push, cleared
    // by the owner when it finds the deque empty).
    alignas(64) std::atomic<uint64_t> m_aActive[kActiveWords];
    // Contexts that may hold a stock of this queue's free records (set and cleared by the owner).
    alignas(64) std::atomic<uint64_t> m_aStocked[kActiveWords];
    alignas(64) uint64_t m_nQueueBits;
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
    SJqFreeWord m_aFree[kFreeWords];
    SJqJob m_aJobs[kJqJobsPerQueue];
};

// A work-stealing deque of job entries (the owner's end is the bottom).
struct SJqDeque {
    alignas(64) std::atomic<int64_t> m_nTop;     // thieves take here
    alignas(64) std::atomic<int64_t> m_nBottom;  // the owner pushes and pops here
    // The owner's own line: its copy of the bottom and its last look at the top (which only
    // grows), so that pushing reads no line the thieves write or read.
    alignas(64) int64_t m_nOwnBottom = 0;
    int64_t m_nTopSeen = 0;
    alignas(64) std::atomic<uint32_t> m_aEntries[kDequeCapacity];
};

// A thread's small stock of free records of a queue, taken from the bit map 32 at a time so that
// adding a job does not write a line that completing threads write too: the low 32 bits are the
// free slots among the 32 of the half-word named by the high 32 bits (its index plus 1; 0 for
// none). Other threads empty a stock (exchange) when they find the bit map empty.
constexpr int32_t kStockSlots = 32;
inline uint64_t StockOf(uint32_t half, uint32_t slots) { return (uint64_t(half + 1) << 32) | slots; }

struct SJqContext {
    alignas(64) std::atomic<uint32_t> m_nOwned; // 1 while a thread uses the context
    std::atomic<uint64_t> m_aStock[kJqQueueCount];
    SJqDeque m_aDeques[kJqQueueCount];
};

// All queues, made on first use (valid before JqInit).
SJqQueue* GetQueues();
// Resets every queue's worker settings; false (nothing changed) when a queue still has records
// in use.
bool ResetQueues(uint64_t workersOnlyBits);
// Records of the queue not in use (2047 when idle).
int32_t CountFreeRecords(const SJqQueue& q);

struct SJqStackEntry {
    uint64_t m_nHandle;
    int32_t m_nInvocation;
    int32_t m_nCredits;   // child credits reserved in the entry's record and not used yet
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
    SJqContext* m_pContext;               // the thread's deques, or null
    int32_t m_nContext;                   // its index
    int32_t m_nContextRetry;              // adds until the next try for a context (none was free)
    uint16_t m_aNextSlot[kJqQueueCount];  // where this thread looks for a free record next
    bool m_bLostRace;                     // another thread took an entry this one was after
};

SJqThreadState& ThreadState();

// Gives the calling worker the context of its index; gives it back.
void AttachWorkerContext(int32_t worker);
void DetachContext();

// Whether any queue in the list (or, with a null list, any queue) may have a ready job.
bool MayHaveReadyWork(const uint8_t* queues, int32_t count);

// Wakes the worker groups that serve a queue (after a job with `invocations` was added and a full
// fence): as many sleepers as the invocations need beyond the workers polling already.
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

// As JqTakeReadyJob; when nothing was found, `lostRace` tells whether another thread took an entry
// this one was after, in a deque that may hold more (a worker's last look before it sleeps).
bool TakeReadyJobOrLoseRace(const uint8_t* queues, int32_t count, SJqReadyJob& out, bool& lostRace);

} // namespace jq_detail
