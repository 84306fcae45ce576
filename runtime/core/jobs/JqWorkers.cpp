// The threads behind the job queue: start-up from a configuration, the workers and the groups
// in which they sleep, waking them when jobs are added, and the shutdown that drains the queues.
#include <atomic>
#include <cstring>
#include <new>

#include "platform/os/DebugOutput.h"
#include "platform/os/Semaphore.h"
#include "platform/os/Thread.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/JqInternal.h"
#include "runtime/core/jobs/ZThread.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZStringFormat.h"

using namespace jq_detail;

namespace {

constexpr int32_t kWorkerStackSize = 0x40000;
constexpr int32_t kDefaultSmallFiberStack = 0x4000;
constexpr int32_t kDefaultFiberStack = 0x20000;
constexpr int32_t kPollsBeforeSleep = 256;
constexpr int32_t kPausesPerPoll = 32;
// Workers of a group that poll at once; the others sleep. Every poller reads the deques of the
// threads that add jobs, and each of them makes adding a job dearer for those threads.
constexpr int32_t kMaxSpinning = 4;

struct SWorker {
    int32_t m_nNumQueues;
    uint8_t m_aQueues[kJqQueueCount];
    uint64_t m_nQueueMask;
    int32_t m_nGroup;
    SThreadDescription m_Description;
};

struct SGroup {
    // Written by the group's workers as they go idle, read by every thread that adds a job.
    alignas(64) std::atomic<int32_t> m_nSleepers; // workers about to sleep or sleeping on the semaphore
    // Workers polling the queues before they sleep, and workers woken to poll that have not
    // started yet: a waker counts the workers it wakes here, so that the next adds do not wake
    // more while they are on their way.
    std::atomic<int32_t> m_nSpinning;
    alignas(64) uint64_t m_nQueueMask;
    int32_t m_nNumWorkers;
    int32_t m_aWorkers[kJqMaxWorkers];
    platform::Semaphore* m_pSemaphore;
};

struct SWorkerTables {
    SJqConfig m_Config;
    SWorker m_aWorkers[kJqMaxWorkers];
    SGroup m_aGroups[kMaxGroups];
    int32_t m_nNumGroups;
};

SWorkerTables& Tables() {
    // Never destroyed: a process may end while workers still run.
    alignas(SWorkerTables) static unsigned char s_storage[sizeof(SWorkerTables)];
    static SWorkerTables* s_tables = new (s_storage) SWorkerTables();
    return *s_tables;
}

std::atomic<int32_t> g_nNumWorkers{0};
std::atomic<int32_t> g_nQuit{0};
std::atomic<bool> g_bFibers{false};
std::atomic<int32_t> g_nSmallFiberStack{kDefaultSmallFiberStack};
std::atomic<int32_t> g_nFiberStack{kDefaultFiberStack};

// "JqWorker_{0}" with the index. Numbers are formatted through their registered text form, so
// the type registry (made with the core types on first use) must exist first.
ZString WorkerName(int32_t index) {
    GetTypeRegistry();
    return ZString::FormatArgs("JqWorker_{0}"_zs, index);
}

// Runs what is left in the queues until every record of every queue is free (looked at whenever
// there is nothing to run: jobs that other threads still run hold their records).
void Drain() {
    SJqQueue* queues = GetQueues();
    for (;;) {
        if (HelpOnce(true)) continue;
        bool idle = true;
        for (int32_t i = 0; i < kJqQueueCount && idle; ++i) idle = CountFreeRecords(queues[i]) == kJqJobsPerQueue - 1;
        if (idle) return;
        platform::SleepMilliseconds(1);
    }
}

// Wakes `count` sleeping workers of the group, counted as polling from now on. A release past the
// semaphore's maximum fails and leaves the count as it is: enough wake-ups are pending then.
void WakeGroup(SGroup& group, int32_t count) {
    group.m_nSpinning.fetch_add(count, std::memory_order_seq_cst);
    if (!group.m_pSemaphore->Release(count)) group.m_nSpinning.fetch_sub(count, std::memory_order_seq_cst);
}

} // namespace

namespace jq_detail {

void WakeWorkers(uint8_t queue, int32_t invocations) {
    const SJqQueue& q = GetQueues()[queue];
    const uint8_t numGroups = q.m_nNumGroups;
    if (numGroups == 0) return;
    // The caller fenced after making the job ready; a worker that stops polling counts itself as
    // a sleeper and fences before it looks for work a last time: either it sees the new job or
    // this sees it sleeping.
    SWorkerTables& tables = Tables();
    for (uint8_t g = 0; g < numGroups; ++g) {
        SGroup& group = tables.m_aGroups[q.m_aGroups[g]];
        const int32_t sleepers = group.m_nSleepers.load(std::memory_order_seq_cst);
        if (sleepers <= 0) continue;
        // Polling workers (and workers already woken to poll) take the job by themselves; only
        // invocations beyond them need sleepers woken.
        int32_t count = invocations < group.m_nNumWorkers ? invocations : group.m_nNumWorkers;
        count -= group.m_nSpinning.load(std::memory_order_seq_cst);
        if (count > sleepers) count = sleepers;
        if (count > 0) WakeGroup(group, count);
    }
}

bool FibersEnabled() { return g_bFibers.load(std::memory_order_relaxed); }

uint32_t GetFiberStackSize(bool small) {
    return static_cast<uint32_t>((small ? g_nSmallFiberStack : g_nFiberStack).load(std::memory_order_relaxed));
}

} // namespace jq_detail

int32_t JqGetNumWorkers() { return g_nNumWorkers.load(std::memory_order_acquire); }

platform::Thread* JqGetWorkerThread(int32_t index) {
    if (index < 0 || index >= g_nNumWorkers.load(std::memory_order_acquire)) return nullptr;
    return &Tables().m_aWorkers[index].m_Description.m_Thread;
}

int32_t JqInit(const SJqConfig& config) {
    if (g_nNumWorkers.load(std::memory_order_acquire) != 0) {
        platform::DebugOutput("JqInit: the job queue is already started\n");
        return 0;
    }
    int32_t numWorkers = config.m_nNumWorkers;
    if (numWorkers <= 0) return 0;
    if (numWorkers > kJqMaxWorkers) {
        platform::DebugOutputF("JqInit: %d workers asked for; %d start\n", numWorkers, kJqMaxWorkers);
        numWorkers = kJqMaxWorkers;
    }
    if (!ResetQueues(config.m_nWorkersOnlyBits)) {
        platform::DebugOutput("JqInit: jobs are still running; the job queue is not started\n");
        return 0;
    }

    SWorkerTables& tables = Tables();
    tables.m_Config = config;
    tables.m_Config.m_nNumWorkers = numWorkers;

    // Queue lists and masks; workers with the same set of queues share a group.
    tables.m_nNumGroups = 0;
    for (int32_t i = 0; i < numWorkers; ++i) {
        SWorker& worker = tables.m_aWorkers[i];
        const SJqWorkerQueues& entry = config.m_aWorkers[i];
        worker.m_nNumQueues = 0;
        worker.m_nQueueMask = 0;
        const int32_t listed = entry.m_nCount < kJqQueueCount ? entry.m_nCount : kJqQueueCount;
        for (int32_t k = 0; k < listed; ++k) {
            const uint8_t q = entry.m_aQueues[k];
            if (q >= kJqQueueCount || ((worker.m_nQueueMask >> q) & 1) != 0) continue;
            worker.m_aQueues[worker.m_nNumQueues++] = q;
            worker.m_nQueueMask |= uint64_t(1) << q;
        }
        int32_t group = 0;
        while (group < tables.m_nNumGroups && tables.m_aGroups[group].m_nQueueMask != worker.m_nQueueMask) ++group;
        if (group == tables.m_nNumGroups) {
            SGroup& created = tables.m_aGroups[tables.m_nNumGroups++];
            created.m_nQueueMask = worker.m_nQueueMask;
            created.m_nSleepers.store(0, std::memory_order_relaxed);
            created.m_nSpinning.store(0, std::memory_order_relaxed);
            created.m_nNumWorkers = 0;
            created.m_pSemaphore = nullptr;
        }
        SGroup& g = tables.m_aGroups[group];
        g.m_aWorkers[g.m_nNumWorkers++] = i;
        worker.m_nGroup = group;
    }
    for (int32_t g = 0; g < tables.m_nNumGroups; ++g) {
        SGroup& group = tables.m_aGroups[g];
        DeleteObject(group.m_pSemaphore);
        group.m_pSemaphore = NewObject<platform::Semaphore>(0, 2 * group.m_nNumWorkers);
    }
    SJqQueue* queues = GetQueues();
    for (int32_t q = 0; q < kJqQueueCount; ++q) {
        uint8_t count = 0;
        for (int32_t g = 0; g < tables.m_nNumGroups; ++g)
            if (((tables.m_aGroups[g].m_nQueueMask >> q) & 1) != 0) queues[q].m_aGroups[count++] = uint8_t(g);
        queues[q].m_nNumGroups = count;
    }

    g_nQuit.store(0, std::memory_order_release);
    g_nSmallFiberStack.store(config.m_nSmallFiberStackSize > 0 ? config.m_nSmallFiberStackSize : kDefaultSmallFiberStack,
                             std::memory_order_relaxed);
    g_nFiberStack.store(config.m_nFiberStackSize > 0 ? config.m_nFiberStackSize : kDefaultFiberStack,
                        std::memory_order_relaxed);
    g_bFibers.store((config.m_nFlags & kJqConfigFibers) != 0, std::memory_order_relaxed);
    g_nNumWorkers.store(numWorkers, std::memory_order_release);

    for (int32_t i = 0; i < numWorkers; ++i) {
        SThreadDescription& description = tables.m_aWorkers[i].m_Description;
        description.m_Entry = ZThreadEntry(&JqWorkerEntry);
        description.m_sName = WorkerName(i);
        description.m_nStackSize = kWorkerStackSize;
        description.m_nPriority = i == 0 ? 2 : 0;
        description.m_nThreadClass = 2;
        ZThread::Start(description, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    return numWorkers;
}

uint32_t JqWorkerEntry(void* userData) {
    JqWorkerMain(static_cast<int32_t>(reinterpret_cast<intptr_t>(userData)));
    return 0;
}

void JqWorkerMain(int32_t index) {
    SWorkerTables& tables = Tables();
    const SWorker& worker = tables.m_aWorkers[index];
    SJqThreadState& ts = ThreadState();
    ts.m_nNumQueues = worker.m_nNumQueues;
    memcpy(ts.m_aQueues, worker.m_aQueues, sizeof(ts.m_aQueues));
    ts.m_nQueueMask = worker.m_nQueueMask;
    AttachWorkerContext(index);
    SetThreadNameInMap(worker.m_Description.m_sName);

    SGroup& group = tables.m_aGroups[worker.m_nGroup];
    SJqReadyJob job;
    // Whether this worker holds one of the group's spinning counts: taken by itself, or by the
    // thread that woke it.
    bool spinner = false;
    for (;;) {
        bool found = JqTakeReadyJob(ts.m_aQueues, ts.m_nNumQueues, job);
        // Poll a little before sleeping (a few workers at a time): jobs often come in quick
        // succession, and a wake-up through the semaphore costs far more than a short spin.
        if (!found && !spinner) {
            int32_t spinning = group.m_nSpinning.load(std::memory_order_relaxed);
            spinner = spinning < kMaxSpinning &&
                      group.m_nSpinning.compare_exchange_strong(spinning, spinning + 1, std::memory_order_seq_cst);
        }
        if (!found && spinner) {
            for (int32_t poll = 0; poll < kPollsBeforeSleep && !found; ++poll) {
                for (int32_t i = 0; i < kPausesPerPoll; ++i) __builtin_ia32_pause();
                if (g_nQuit.load(std::memory_order_relaxed) != 0) break;
                found = JqTakeReadyJob(ts.m_aQueues, ts.m_nNumQueues, job);
            }
        }
        if (spinner) {
            spinner = false;
            const int32_t left = group.m_nSpinning.fetch_sub(1, std::memory_order_seq_cst) - 1;
            // The last poller found work and goes to run it: when more is waiting, wake a
            // sleeper to take over watching the queues.
            if (found && left == 0 && group.m_nSleepers.load(std::memory_order_seq_cst) > 0 &&
                MayHaveReadyWork(ts.m_aQueues, ts.m_nNumQueues))
                WakeGroup(group, 1);
        }
        if (found) {
            JqRunInvocation(job.m_nQueue, job.m_nHandle, job.m_nInvocation);
            continue;
        }
        if (g_nQuit.load(std::memory_order_acquire) != 0) break;
        group.m_nSleepers.fetch_add(1, std::memory_order_seq_cst);
        FullFence();
        bool lostRace = false;
        found = TakeReadyJobOrLoseRace(ts.m_aQueues, ts.m_nNumQueues, job, lostRace);
        if (!found && lostRace) {
            // A job went to another thread, and more may wait behind it. A thread that is not a
            // worker may not come back for them: unless some worker of the group polls, this one
            // goes on polling instead of sleeping (and looks once more when it stops).
            int32_t none = 0;
            spinner = group.m_nSpinning.compare_exchange_strong(none, 1, std::memory_order_seq_cst);
        }
        if (!found && !spinner) {
            group.m_pSemaphore->Wait();
            spinner = true; // counted as polling by whoever woke it
        }
        group.m_nSleepers.fetch_sub(1, std::memory_order_seq_cst);
        if (found) JqRunInvocation(job.m_nQueue, job.m_nHandle, job.m_nInvocation);
    }
    DetachContext();
    ts.m_nNumQueues = 0;
    ts.m_nQueueMask = 0;
}

void JqShutdown() {
    Drain();

    SWorkerTables& tables = Tables();
    const int32_t numWorkers = g_nNumWorkers.load(std::memory_order_acquire);
    if (numWorkers > 0) {
        g_nQuit.store(1, std::memory_order_release);
        for (int32_t g = 0; g < tables.m_nNumGroups; ++g) {
            SGroup& group = tables.m_aGroups[g];
            const int32_t count = group.m_nNumWorkers < numWorkers ? group.m_nNumWorkers : numWorkers;
            // A release the maximum refuses means more wake-ups than workers are pending already.
            WakeGroup(group, count);
        }
        for (int32_t i = 0; i < numWorkers; ++i) {
            SThreadDescription& description = tables.m_aWorkers[i].m_Description;
            description.m_Thread.Join();
            description.m_Thread = platform::Thread();
            description.m_sName = ZString();
        }
        SJqQueue* queues = GetQueues();
        for (int32_t q = 0; q < kJqQueueCount; ++q) queues[q].m_nNumGroups = 0;
        for (int32_t g = 0; g < tables.m_nNumGroups; ++g) {
            DeleteObject(tables.m_aGroups[g].m_pSemaphore);
            tables.m_aGroups[g].m_pSemaphore = nullptr;
        }
        tables.m_nNumGroups = 0;
    }
    ReleaseFibers();
    g_bFibers.store(false, std::memory_order_relaxed);
    g_nNumWorkers.store(0, std::memory_order_release);
}

void SleepMicroseconds(uint32_t microseconds) {
    if (microseconds < 1000) platform::YieldThread();
    else platform::SleepMilliseconds(microseconds / 1000);
}
