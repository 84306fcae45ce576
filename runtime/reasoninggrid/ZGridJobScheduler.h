#pragma once
// The grid job scheduler: hands the grid jobs to the job-queue workers for at most 0.4 ms per
// worker per frame.
//
// Jobs added (AddJob, main thread, any time) wait in the pending list until the next Update. Each
// Update (once a frame, main thread) waits for the previous pass, removes the jobs that finished
// or that every requester dropped, moves the pending jobs to the running list and starts one
// job-queue job (queue 5) of min(N, running jobs) instances, N being the number of job-queue
// workers (at least 1). Each instance takes running jobs in list order (an atomic index), gives a
// job a worker scratch (a search state; 4 x N of them) the first time it runs, and calls its
// Execute until the job is done or the instance's 0.4 ms are spent (an instance that got to run
// late still makes one call, so that passes always make progress); a job that is not done keeps
// its scratch and continues in a later pass. A job that finds no free scratch, or declares a field
// that a job started in this pass declared too, waits for a later pass.
//
// Locks: the add lock guards the pending list and the collection of finished jobs; the scratch
// lock guards the assignment of scratches and the exclusion set. The running list is only read
// during a pass.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashSet.h"
#include "runtime/reasoninggrid/SGridSearchState.h"
#include "runtime/reasoninggrid/ZGridJob.h"

struct SGridWorkerScratch {
    uint8_t m_bInUse = 0;
    SGridSearchState m_State;

    explicit SGridWorkerScratch(const SReasoningGrid* grid) : m_State(grid) {}
};

// A pooled place of one job: the counted job, its scratch (null until it first runs) and whether
// its next Execute is the first.
struct SGridJobSlot {
    ZGridJob* m_pJob = nullptr;
    SGridWorkerScratch* m_pScratch = nullptr;
    bool m_bFirstCall = false;
};

class ZGridJobSchedulerImpl {
public:
    virtual ~ZGridJobSchedulerImpl() = default;
    virtual void Update() = 0;
    virtual void Stop() = 0;
    virtual void AddJob(ZGridJob* job) = 0;
    virtual void SetDebugger(IGridJobDebugger* debugger) = 0;
};

class ZGridJobSchedulerImplMultithreaded final : public ZGridJobSchedulerImpl {
public:
    static constexpr uint8_t kJobQueue = 5;
    static constexpr uint32_t kInitialSlots = 256;
    static constexpr uint32_t kSlotGrowth = 32;
    static constexpr double kBudgetSeconds = 0.0004;

    // For the grid's searches; N = the job queue's worker count now (at least 1).
    explicit ZGridJobSchedulerImplMultithreaded(const SReasoningGrid* grid);
    ~ZGridJobSchedulerImplMultithreaded() override;

    void Update() override;
    void Stop() override;
    void AddJob(ZGridJob* job) override;
    // Waits for a running pass first: workers read the observer.
    void SetDebugger(IGridJobDebugger* debugger) override;

    // Inspection (tests, diagnostics).
    int32_t GetWorkerCount() const { return m_nWorkers; }
    uint32_t GetScratchCount() const { return m_aScratches.Size(); }
    uint32_t GetRunningCount() const { return m_aRunning.Size(); }
    uint32_t GetPendingCount();
    uint32_t GetPooledSlotCount() const { return m_aPool.Size(); }
    bool IsPassRunning() const { return m_nPassJob != 0; }
    SGridWorkerScratch* GetScratch(uint32_t index) const { return m_aScratches[index]; }

private:
    void CollectFinishedJobs();
    // The body of each job-queue instance of a pass.
    void RunPass();
    // Under the scratch lock.
    void FreeScratch(SGridJobSlot* slot);
    void RemoveExclusions(const ZGridJob* job);
    void AddSlots(uint32_t count);

    TArray<SGridWorkerScratch*> m_aScratches;
    std::atomic<int32_t> m_nNextJob{0};
    int32_t m_nWorkers = 1;
    TArray<SGridJobSlot*> m_aPool;
    TArray<SGridJobSlot*> m_aPending;
    TArray<SGridJobSlot*> m_aRunning;
    THashSet<const void*> m_Exclusions;
    platform::RecursiveMutex m_ScratchLock;
    platform::RecursiveMutex m_AddLock;
    uint64_t m_nPassJob = 0;
    IGridJobDebugger* m_pDebugger = nullptr; // counted
    TArray<SGridJobSlot*> m_aAllSlots;       // every slot made, freed with the scheduler
};

// The grid manager's scheduler: owns its implementation.
class ZGridJobScheduler {
public:
    explicit ZGridJobScheduler(ZGridJobSchedulerImpl* impl) : m_pImpl(impl) {}
    ~ZGridJobScheduler() { DeleteObject(m_pImpl); }
    ZGridJobScheduler(const ZGridJobScheduler&) = delete;
    ZGridJobScheduler& operator=(const ZGridJobScheduler&) = delete;

    void Update() { m_pImpl->Update(); }
    void Stop() { m_pImpl->Stop(); }
    void AddJob(ZGridJob* job) { m_pImpl->AddJob(job); }
    void SetDebugger(IGridJobDebugger* debugger) { m_pImpl->SetDebugger(debugger); }
    ZGridJobSchedulerImpl* GetImpl() const { return m_pImpl; }

private:
    ZGridJobSchedulerImpl* m_pImpl;
};
