#pragma once
// Grid jobs: time-sliced computations over the active grid that the grid job scheduler runs on the
// job-queue workers, the handle their requesters keep, and the scheduler's optional observer.
//
// A job does a bounded slice of work per Execute call (for instance 100 waypoints) and returns
// false until it is done; the scheduler always passes it the same search state. Its reference
// count is a plain integer, touched on the main thread only (workers never count jobs). Its
// finished flag is written by the worker that ran it and read by requesters on the main thread:
// once a requester sees it set, the job's result (GetResult) is complete.
#include <atomic>
#include <cstdint>

#include "runtime/core/jobs/ZSharedPointerTarget.h"
#include "runtime/core/memory/MemoryManager.h"

struct SGridSearchState;
struct SGridJobSlot;

class ZGridJob {
public:
    static constexpr uint32_t kMaxExclusions = 8;

    ZGridJob() = default;
    virtual ~ZGridJob() = default;
    ZGridJob(const ZGridJob&) = delete;
    ZGridJob& operator=(const ZGridJob&) = delete;

    // One slice of work; true when the job is done.
    virtual bool Execute(SGridSearchState& state, bool firstCall) = 0;
    // The job's result member (for field jobs the counted reference to the output field).
    virtual void* GetResult() = 0;

    // Main thread only. The release that drops the count to zero deletes the job (jobs come from
    // NewObject).
    void AddRef() { ++m_nRefCount; }
    void Release() {
        if (--m_nRefCount == 0) DeleteObject(this);
    }
    int32_t GetRefCount() const { return m_nRefCount; }

    bool IsFinished() const { return m_bFinished.load(std::memory_order_acquire); }
    void SetFinished(bool finished) { m_bFinished.store(finished, std::memory_order_release); }

    // ---- members, in this order ----
    int32_t m_nRefCount = 1;
    std::atomic<bool> m_bFinished{false};
    // The fields the job declares it writes: no two jobs that share one run in the same pass.
    const void* m_apExclusions[kMaxExclusions] = {};
    uint32_t m_nExclusionCount = 0;
    int64_t m_nStartTime = 0; // performance-counter ticks, written by the job debugger
};

// A counted job (null when no job was made) and the performance-counter time of its submission.
// Requesters keep it on the main thread, poll the job's finished flag, then read its result.
class ZGridJobHandle {
public:
    ZGridJobHandle() = default;
    ZGridJobHandle(ZGridJob* job, int64_t submitTime) : m_pJob(job), m_nSubmitTime(submitTime) {
        if (m_pJob != nullptr) m_pJob->AddRef();
    }
    ZGridJobHandle(const ZGridJobHandle& other) : ZGridJobHandle(other.m_pJob, other.m_nSubmitTime) {}
    ZGridJobHandle& operator=(const ZGridJobHandle& other) {
        if (other.m_pJob != nullptr) other.m_pJob->AddRef();
        ZGridJob* old = m_pJob;
        m_pJob = other.m_pJob;
        m_nSubmitTime = other.m_nSubmitTime;
        if (old != nullptr) old->Release();
        return *this;
    }
    ~ZGridJobHandle() { Reset(); }

    void Reset() {
        if (m_pJob != nullptr) m_pJob->Release();
        m_pJob = nullptr;
    }

    ZGridJob* GetJob() const { return m_pJob; }
    int64_t GetSubmitTime() const { return m_nSubmitTime; }
    bool IsEmpty() const { return m_pJob == nullptr; }
    bool IsFinished() const { return m_pJob != nullptr && m_pJob->IsFinished(); }
    void* GetResult() const { return m_pJob != nullptr ? m_pJob->GetResult() : nullptr; }

private:
    ZGridJob* m_pJob = nullptr;
    int64_t m_nSubmitTime = 0;
};

// An observer of the scheduler. OnJobStarted, OnJobExecuted, OnJobFinished and OnJobDeferred are
// called on the workers; the others on the main thread.
class IGridJobDebugger : public ZSharedPointerTarget {
public:
    virtual void OnJobAdded(ZGridJob* job) = 0;
    virtual void OnJobFinished(SGridJobSlot* slot) = 0;
    virtual void OnJobRemoved(SGridJobSlot* slot) = 0;
    virtual void OnJobStarted(SGridJobSlot* slot) = 0;
    virtual void OnJobExecuted(SGridJobSlot* slot) = 0;
    virtual void OnJobDeferred(SGridJobSlot* slot) = 0;
};

// The default observer: stamps each job's start time.
class ZGridJobDebugger : public IGridJobDebugger {
public:
    void OnJobAdded(ZGridJob*) override {}
    void OnJobFinished(SGridJobSlot*) override {}
    void OnJobRemoved(SGridJobSlot*) override {}
    void OnJobStarted(SGridJobSlot* slot) override;
    void OnJobExecuted(SGridJobSlot*) override {}
    void OnJobDeferred(SGridJobSlot*) override {}
};
