#include "runtime/reasoninggrid/ZGridJobScheduler.h"

#include "platform/os/Clock.h"
#include "runtime/core/jobs/JobQueue.h"

using platform::RecursiveMutex;
using platform::ScopedLock;

void ZGridJobDebugger::OnJobStarted(SGridJobSlot* slot) {
    if (slot != nullptr && slot->m_pJob != nullptr) slot->m_pJob->m_nStartTime = platform::GetPerformanceCounter();
}

ZGridJobSchedulerImplMultithreaded::ZGridJobSchedulerImplMultithreaded(const SReasoningGrid* grid) {
    const int32_t workers = JqGetNumWorkers();
    m_nWorkers = workers > 0 ? workers : 1;
    const uint32_t scratches = uint32_t(4 * m_nWorkers);
    m_aScratches.Reserve(scratches);
    for (uint32_t i = 0; i < scratches; ++i) m_aScratches.PushBack(NewObject<SGridWorkerScratch>(grid));
    AddSlots(kInitialSlots);
}

ZGridJobSchedulerImplMultithreaded::~ZGridJobSchedulerImplMultithreaded() {
    Stop();
    for (SGridJobSlot* slot : m_aAllSlots) {
        if (slot->m_pJob != nullptr) slot->m_pJob->Release();
        DeleteObject(slot);
    }
    for (SGridWorkerScratch* scratch : m_aScratches) DeleteObject(scratch);
    if (m_pDebugger != nullptr) m_pDebugger->Release();
}

void ZGridJobSchedulerImplMultithreaded::AddSlots(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        SGridJobSlot* slot = NewObject<SGridJobSlot>();
        m_aAllSlots.PushBack(slot);
        m_aPool.PushBack(slot);
    }
}

uint32_t ZGridJobSchedulerImplMultithreaded::GetPendingCount() {
    ScopedLock<RecursiveMutex> lock(m_AddLock);
    return m_aPending.Size();
}

void ZGridJobSchedulerImplMultithreaded::AddJob(ZGridJob* job) {
    if (job == nullptr) return;
    ScopedLock<RecursiveMutex> lock(m_AddLock);
    if (m_pDebugger != nullptr) m_pDebugger->OnJobAdded(job);
    if (m_aPool.IsEmpty()) AddSlots(kSlotGrowth);
    SGridJobSlot* slot = m_aPool.Back();
    m_aPool.PopBack();
    job->AddRef();
    if (slot->m_pJob != nullptr) slot->m_pJob->Release(); // the job of an earlier use
    slot->m_pJob = job;
    slot->m_bFirstCall = true;
    slot->m_pScratch = nullptr;
    m_aPending.PushBack(slot);
}

void ZGridJobSchedulerImplMultithreaded::Stop() {
    if (m_nPassJob != 0) JqWaitJob(m_nPassJob);
    m_nPassJob = 0;
}

void ZGridJobSchedulerImplMultithreaded::SetDebugger(IGridJobDebugger* debugger) {
    Stop();
    if (debugger != nullptr) debugger->AddRef();
    if (m_pDebugger != nullptr) m_pDebugger->Release();
    m_pDebugger = debugger;
}

void ZGridJobSchedulerImplMultithreaded::FreeScratch(SGridJobSlot* slot) {
    if (slot->m_pScratch != nullptr) slot->m_pScratch->m_bInUse = 0;
    slot->m_pScratch = nullptr;
}

void ZGridJobSchedulerImplMultithreaded::RemoveExclusions(const ZGridJob* job) {
    for (uint32_t i = 0; i < job->m_nExclusionCount && i < ZGridJob::kMaxExclusions; ++i)
        m_Exclusions.Erase(job->m_apExclusions[i]);
}

void ZGridJobSchedulerImplMultithreaded::CollectFinishedJobs() {
    for (uint32_t i = 0; i < m_aRunning.Size();) {
        SGridJobSlot* slot = m_aRunning[i];
        ZGridJob* job = slot->m_pJob;
        // Kept while a requester still holds the job and it is not done.
        if (job->GetRefCount() != 1 && !job->IsFinished()) {
            ++i;
            continue;
        }
        if (m_pDebugger != nullptr) m_pDebugger->OnJobRemoved(slot);
        {
            ScopedLock<RecursiveMutex> lock(m_ScratchLock);
            FreeScratch(slot);
            RemoveExclusions(job);
        }
        // The slot keeps its job reference until it is used again.
        m_aPool.PushBack(slot);
        m_aRunning[i] = m_aRunning.Back();
        m_aRunning.PopBack();
    }
}

void ZGridJobSchedulerImplMultithreaded::Update() {
    Stop();
    m_nNextJob.exchange(0, std::memory_order_acq_rel);
    {
        ScopedLock<RecursiveMutex> lock(m_AddLock);
        CollectFinishedJobs();
        if (!m_aPending.IsEmpty()) {
            m_aRunning.Reserve(m_aRunning.Size() + m_aPending.Size());
            for (SGridJobSlot* slot : m_aPending) m_aRunning.PushBack(slot);
            m_aPending.Reset();
        }
    }
    if (m_aRunning.IsEmpty()) return;
    m_Exclusions.Clear();
    const int32_t running = int32_t(m_aRunning.Size());
    const int32_t instances = running < m_nWorkers ? running : m_nWorkers;
    ZGridJobSchedulerImplMultithreaded* self = this;
    m_nPassJob = JqAdd([self]() { self->RunPass(); }, kJobQueue, instances);
}

void ZGridJobSchedulerImplMultithreaded::RunPass() {
    const int64_t budget = int64_t(double(platform::GetPerformanceFrequency()) * kBudgetSeconds);
    const int64_t start = platform::GetPerformanceCounter();
    const uint32_t running = m_aRunning.Size();
    SGridJobSlot* current = nullptr;
    // Each instance makes at least one slice of progress, however late it got to run.
    bool stepped = false;
    while (!stepped || platform::GetPerformanceCounter() - start <= budget) {
        if (current == nullptr) {
            const int32_t i = m_nNextJob.fetch_add(1, std::memory_order_acq_rel);
            if (i < 0 || uint32_t(i) >= running) return;
            SGridJobSlot* slot = m_aRunning[uint32_t(i)];
            bool deferred = false;
            {
                ScopedLock<RecursiveMutex> lock(m_ScratchLock);
                if (slot->m_pScratch == nullptr) {
                    for (SGridWorkerScratch* scratch : m_aScratches) {
                        if (scratch->m_bInUse != 0) continue;
                        scratch->m_bInUse = 1;
                        slot->m_pScratch = scratch;
                        break;
                    }
                }
                const ZGridJob* job = slot->m_pJob;
                if (slot->m_pScratch == nullptr) {
                    deferred = true;
                } else {
                    for (uint32_t k = 0; k < job->m_nExclusionCount && k < ZGridJob::kMaxExclusions && !deferred; ++k)
                        deferred = m_Exclusions.Contains(job->m_apExclusions[k]);
                    if (!deferred) {
                        for (uint32_t k = 0; k < job->m_nExclusionCount && k < ZGridJob::kMaxExclusions; ++k)
                            m_Exclusions.Insert(job->m_apExclusions[k]);
                    }
                }
            }
            if (deferred) {
                if (m_pDebugger != nullptr) m_pDebugger->OnJobDeferred(slot);
                continue;
            }
            current = slot;
        }
        if (m_pDebugger != nullptr) m_pDebugger->OnJobStarted(current);
        ZGridJob* job = current->m_pJob;
        const bool finished = job->Execute(current->m_pScratch->m_State, current->m_bFirstCall);
        current->m_bFirstCall = false;
        stepped = true;
        if (m_pDebugger != nullptr) m_pDebugger->OnJobExecuted(current);
        if (finished) {
            if (m_pDebugger != nullptr) m_pDebugger->OnJobFinished(current);
            {
                ScopedLock<RecursiveMutex> lock(m_ScratchLock);
                FreeScratch(current);
                RemoveExclusions(job);
            }
            // Last: once a requester sees the flag, the scheduler is done with the job in this pass.
            job->SetFinished(true);
            current = nullptr;
        }
    }
}
