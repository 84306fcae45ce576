#pragma once
// The job queue: small units of work (jobs) run on a fixed set of worker threads.
//
// Any thread may add a job to one of 11 queues. A job runs `invocations` times in parallel, each
// invocation over its slice of [0, total) (the first total % invocations slices one longer). A
// job added while the adding thread runs a job or has a job group open becomes a child of that
// job or group (and goes to its queue); a job counts as finished only when all its invocations
// and all its children have finished. Waiting threads help: they run ready jobs (first the
// waited job and its descendants) and sleep only when there is nothing they may run.
//
//     uint64_t h = JqAdd([&](uint32_t begin, uint32_t end) { ... }, 4, 8, count);
//     JqWaitJob(h);
//
// Job handles carry queue, slot and generation; a handle of 0 stands for no job and reads as
// finished, and so does the handle of a job completed long ago whose record serves another job.
// The queue works before JqInit starts any worker: waiting threads then run the jobs themselves.
//
// Each queue has a pool of 2047 job records. A job that is ready waits in a work-stealing deque
// of the thread that added it (threads pick up their own newest jobs first and other threads'
// oldest ones); workers take jobs of the queues they serve in their priority order. Records are
// taken and invocations claimed by compare-and-swap; job completion is an atomic count of the
// job's open work (its own invocations and its children), so adding, running and finishing jobs
// never waits for a lock.
// Caller errors (a queue above 10, no or too many invocations, nesting past 8 jobs and groups
// on one thread, ending a group that is not open, running an invocation that was not claimed)
// are reported on the debug output and refused; they never corrupt the queue. A job body that
// returns with job groups still open has them ended (and reported).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// ---- Job bodies ---------------------------------------------------------------------------------

// The body of a job. Exactly one virtual operation and no virtual destructor: the queue copies a
// body's 32 bytes into its record and never destroys it.
class JqCallableBase {
public:
    virtual void Run(uint32_t begin, uint32_t end) = 0;
};

constexpr size_t kJqCallableSize = 32;

// A body made from a lambda taking (begin, end), or nothing. The captures must be plain values
// and pointers (trivially copyable and destructible) and fit in 24 bytes.
template <typename F>
class JqCallable final : public JqCallableBase {
public:
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "job captures must be plain values and pointers");
    static_assert(sizeof(F) <= kJqCallableSize - sizeof(void*), "job captures must fit in 24 bytes");
    static_assert(alignof(F) <= alignof(void*), "job captures must not need more than pointer alignment");

    explicit JqCallable(const F& fn) { new (m_aStorage) F(fn); }

    void Run(uint32_t begin, uint32_t end) override {
        F& fn = *std::launder(reinterpret_cast<F*>(m_aStorage));
        if constexpr (std::is_invocable_v<F&, uint32_t, uint32_t>) fn(begin, end);
        else fn();
    }

private:
    alignas(void*) unsigned char m_aStorage[kJqCallableSize - sizeof(void*)];
};

// ---- Constants ----------------------------------------------------------------------------------

constexpr int32_t kJqQueueCount = 11;         // queues 0 to 10
constexpr int32_t kJqJobsPerQueue = 2048;     // records per queue; slot 0 is never used
constexpr int32_t kJqMaxStackDepth = 8;       // jobs and groups nested on one thread
constexpr int32_t kJqMaxInvocations = 65535;
constexpr int32_t kJqMaxWorkers = 64;

// Job flags.
constexpr int32_t kJqJobSmallStack = 0x1; // run on a fiber with the small stack (fibers enabled)
constexpr int32_t kJqJobDetached = 0x2;   // not a child of the running job or group; keeps its queue

// Wait flags.
constexpr uint32_t kJqWaitHelpSubtree = 0x1;      // run the waited job's unstarted invocations and descendants
constexpr uint32_t kJqWaitHelpAny = 0x2;          // run any ready job this thread may take
constexpr uint32_t kJqWaitSleep = 0x8;            // between checks, sleep the given microseconds
constexpr uint32_t kJqWaitSpin = 0x10;            // between checks, spin the given microseconds
constexpr uint32_t kJqWaitIgnoreChildren = 0x20;  // finished once the job's own invocations are
constexpr uint32_t kJqWaitDefault = kJqWaitHelpSubtree | kJqWaitSleep;

// ---- Adding, waiting, grouping ------------------------------------------------------------------

// Adds a job. `callable` points at a 32-byte body; `queue` is 0 to 10; `invocations` 1 to 65535
// (negative: one per worker, at least one); `total` the index range (negative: `invocations`).
// Returns the job's handle. A queue index above 10 or an invocation count of 0 or above 65535 is
// refused with an error on the debug output and gives 0 (no job; reads as finished).
uint64_t JqAddJob(const JqCallableBase* callable, uint8_t queue, int32_t invocations, int32_t total, int32_t flags);

template <typename F>
uint64_t JqAdd(const F& fn, uint8_t queue, int32_t invocations = 1, int32_t total = -1, int32_t flags = 0) {
    JqCallable<F> callable(fn);
    static_assert(sizeof(callable) == kJqCallableSize);
    return JqAddJob(&callable, queue, invocations, total, flags);
}

// Whether the job is finished (also true for 0 and for handles whose record serves a newer job).
bool JqIsFinished(uint64_t handle);

// Returns when the job is finished; helps and sleeps as the flags say.
void JqWaitJob(uint64_t handle, uint32_t flags = kJqWaitDefault, uint32_t microseconds = 10);

// Waits for every unfinished handle in turn (from the last) with JqWaitJob(handle, flags, 10).
void JqWaitJobs(const uint64_t* handles, int32_t count, uint32_t flags = kJqWaitDefault);

// Opens a group: jobs this thread adds until JqEndJobGroup become its children. A group nested
// in a job or group goes to that one's queue. Returns its handle; 0 (with an error on the debug
// output) when the queue index is above 10 or this thread already nests 8 jobs and groups; the
// matching JqEndJobGroup is then accepted and does nothing.
uint64_t JqBeginJobGroup(uint8_t queue, int32_t flags = 0);

// Closes the group this thread opened last; it completes when all its children have. Without an
// open group of this thread (or with a job, not a group, on top) it reports an error and does
// nothing.
void JqEndJobGroup();

// Removes a job none of whose invocations has started: true. False otherwise.
bool JqCancelJob(uint64_t handle);

// ---- The pieces the workers, waiters and shutdown are made of -----------------------------------

struct SJqReadyJob {
    uint8_t m_nQueue;
    uint16_t m_nSlot;       // 0: nothing found
    int32_t m_nInvocation;
    uint64_t m_nHandle;
};

// Claims one invocation of a ready job: from the listed queues in order (list mode), or, with a
// null list, from queues 0 to 10 that this thread may take (any mode). False when none.
bool JqTakeReadyJob(const uint8_t* queues, int32_t count, SJqReadyJob& out);

// Runs one claimed invocation and counts it as finished. Anything but a claimed invocation of an
// unfinished job of that queue is refused with an error on the debug output.
void JqRunInvocation(uint8_t queue, uint64_t handle, int32_t invocation);

// The calling thread's nesting depth of jobs and groups (0 outside any).
int32_t JqGetStackDepth();

// The handle of the job or group the calling thread is in, or 0.
uint64_t JqGetCurrentJob();

// ---- Workers (start-up, shutdown, fibers) --------------------------------------------------------

constexpr uint32_t kJqConfigFibers = 0x1;

struct SJqWorkerQueues {
    uint8_t m_nCount;
    uint8_t m_aQueues[kJqQueueCount]; // priority order; 0xFF where there is none
};

struct SJqConfig {
    uint32_t m_nFlags;               // kJqConfigFibers
    int32_t m_nNumWorkers;           // 1 to 64
    int32_t m_nSmallFiberStackSize;  // bytes, for jobs with kJqJobSmallStack
    int32_t m_nFiberStackSize;       // bytes, for the others
    uint64_t m_nWorkersOnlyBits;     // bit q: only workers run queue q
    SJqWorkerQueues m_aWorkers[kJqMaxWorkers];
};
static_assert(offsetof(SJqConfig, m_nNumWorkers) == 4 && offsetof(SJqConfig, m_nSmallFiberStackSize) == 8 &&
              offsetof(SJqConfig, m_nFiberStackSize) == 12 && offsetof(SJqConfig, m_nWorkersOnlyBits) == 16 &&
              offsetof(SJqConfig, m_aWorkers) == 24 && sizeof(SJqWorkerQueues) == 12 && sizeof(SJqConfig) == 792);

// Starts the workers; returns how many started (0 when the configuration asks for none or the
// queue is already started).
int32_t JqInit(const SJqConfig& config);

// Runs the remaining jobs, stops the workers and releases the fibers.
void JqShutdown();

// Workers currently running (0 before JqInit and after JqShutdown).
int32_t JqGetNumWorkers();

// The thread of a running worker (for placement), or null.
namespace platform {
class Thread;
}
platform::Thread* JqGetWorkerThread(int32_t index);

// The body of worker `index`, and the entry given to its thread (returns 0).
void JqWorkerMain(int32_t index);
uint32_t JqWorkerEntry(void* userData);

// Calls the job's Run(begin, end) directly, or on a pooled fiber when fibers are enabled.
void JqRunOnFiber(uint8_t queue, uint16_t slot, uint32_t begin, uint32_t end);

// Below 1000 microseconds gives up the rest of the time slice; otherwise sleeps us / 1000 ms.
void SleepMicroseconds(uint32_t microseconds);
