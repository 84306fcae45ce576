#include "runtime/core/jobs/SchedulingOptions.h"

#include <cstring>

#include "application/services/ApplicationOptions.h"
#include "application/services/ProcessorInfo.h"
#include "application/services/ProcessorRecords.h"
#include "platform/os/Processor.h"
#include "platform/os/Thread.h"

namespace {

constexpr uint8_t kAllQueues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr uint8_t kAudioQueues[] = {8, 10};
constexpr uint8_t kPerformanceQueues[] = {0, 9, 1, 2, 7, 6, 3, 4, 5};
constexpr uint8_t kEfficiencyQueues[] = {7, 3, 4, 5, 10};
constexpr uint8_t kGeneralQueues[] = {0, 9, 1, 2, 7, 6, 3, 4, 5, 10};

template <size_t N>
void SetQueues(SJqWorkerQueues& worker, const uint8_t (&queues)[N]) {
    static_assert(N <= kJqQueueCount);
    memset(worker.m_aQueues, 0xFF, sizeof(worker.m_aQueues));
    memcpy(worker.m_aQueues, queues, N);
    worker.m_nCount = static_cast<uint8_t>(N);
}

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

bool IsFirstOfCore(const SProcessorTopology& topology, const SCpuSetEntry& entry) {
    for (const SCpuSetEntry& core : topology.m_aCores)
        if (core.m_nLogicalIndex == entry.m_nLogicalIndex) return true;
    return false;
}

} // namespace

void BuildJobQueueSchedule(const SProcessorTopology* topology, int32_t processorCount, SJqSchedule& schedule) {
    int32_t reserved = GetApplicationOptionInt("JQReservedThreads"_zs, 2);
    if (reserved < 0) reserved = 2;
    const bool reserveMainAndRender = GetApplicationOptionBool("Scheduling_JQReserveMainAndRender"_zs, false);
    const bool hybridAware = GetApplicationOptionBool("Scheduling_JQHybridAware"_zs, true);
    const bool extraAudioThread = GetApplicationOptionBool("Scheduling_JQExtraAudioThread"_zs, false);
    const bool preventOversubscription = GetApplicationOptionBool("Scheduling_PreventOversubscription"_zs, false);
    const bool useCpuSets = GetApplicationOptionBool("Scheduling_UseCPUSets"_zs, true);
    const int32_t smtMode = GetCpuSmtMode();
    const int32_t setMode = GetCpuSetMode();
    const bool hybrid = topology != nullptr && topology->m_bHybrid;

    int32_t workers;
    int32_t n;
    int32_t e = 0;
    int32_t p = 0;
    if (hybrid) {
        p = static_cast<int32_t>(topology->m_aPerformance.Size());
        e = static_cast<int32_t>(topology->m_aAll.Size()) - p;
        if (smtMode != 0) {
            p = 0;
            for (const SCpuSetEntry& entry : topology->m_aPerformance)
                if (IsFirstOfCore(*topology, entry)) ++p;
        }
        if (setMode == 1) e = 0;
        int32_t r = reserved;
        if (reserveMainAndRender && smtMode == 0) r = 2 * reserved;
        r = Max(Min(r, p), 2);
        n = Max(p - r, 2);
        if (p <= 4) n += 1;
        if (preventOversubscription) n = Max(n - e, 4);
        workers = e + n;
    } else {
        const int32_t count = processorCount > 0 ? processorCount : 1;
        const int32_t r = Max(Min(reserved, count), 2);
        workers = Max(count - r, 2) + (count <= 4 ? 1 : 0);
        n = 6;
    }
    workers = Min(workers, kJqMaxWorkers);

    SJqConfig& config = schedule.m_Config;
    memset(&config, 0, sizeof(config));
    config.m_nFlags = 0; // fibers off
    config.m_nNumWorkers = workers;
    config.m_nSmallFiberStackSize = 0x4000;
    config.m_nFiberStackSize = 0x20000;
    config.m_nWorkersOnlyBits = 0x100; // queue 8 (audio) is never run by other threads
    for (int32_t i = 0; i < kJqMaxWorkers; ++i) SetQueues(config.m_aWorkers[i], kAllQueues);
    SetQueues(config.m_aWorkers[0], kAudioQueues);
    if (hybrid && hybridAware && workers > n) {
        const int32_t k = (e != 0 || extraAudioThread) ? n + 1 : n;
        for (int32_t i = 1; i < workers; ++i)
            if (i < k) SetQueues(config.m_aWorkers[i], kPerformanceQueues);
            else SetQueues(config.m_aWorkers[i], kEfficiencyQueues);
    } else {
        for (int32_t i = 1; i < workers; ++i) SetQueues(config.m_aWorkers[i], kGeneralQueues);
    }

    schedule.m_nPerformanceWorkers = n;
    schedule.m_nEfficiencyWorkers = e;
    schedule.m_bPlaceWorkers = hybrid && useCpuSets;
    schedule.m_nFirstPlacedWorker = 1;
    schedule.m_nEndPlacedWorker = Min(n + 1, workers);
    schedule.m_aPlacementSets.Clear();
    if (!schedule.m_bPlaceWorkers) return;

    TArray<uint32_t> sets;
    for (const SCpuSetEntry& entry : topology->m_aPerformance) {
        if (static_cast<int32_t>(sets.Size()) >= p) break;
        if (smtMode != 0 && !IsFirstOfCore(*topology, entry)) continue;
        sets.PushBack(entry.m_nProcessorSetId);
    }
    if (setMode != 1)
        for (const SCpuSetEntry& entry : topology->m_aEfficiency) sets.PushBack(entry.m_nProcessorSetId);
    // With the main and render threads reserved, the placed workers stay off the first sets.
    const uint32_t skip = reserveMainAndRender ? static_cast<uint32_t>(reserved) : 0;
    for (uint32_t i = skip; i < sets.Size(); ++i) schedule.m_aPlacementSets.PushBack(sets[i]);
}

int32_t ConfigureJobQueue() {
    SJqSchedule schedule;
    const SProcessorTopology* topology = GetProcessorTopology();
    BuildJobQueueSchedule(topology, platform::GetUsableProcessorCount(), schedule);
    const int32_t started = JqInit(schedule.m_Config);
    if (started > 0 && schedule.m_bPlaceWorkers && !schedule.m_aPlacementSets.IsEmpty()) {
        for (int32_t i = schedule.m_nFirstPlacedWorker; i < schedule.m_nEndPlacedWorker && i < started; ++i) {
            platform::Thread* thread = JqGetWorkerThread(i);
            if (thread != nullptr)
                platform::GetThreadPlacement()->SetThreadProcessorSets(
                    *thread, schedule.m_aPlacementSets.Data(), static_cast<int32_t>(schedule.m_aPlacementSets.Size()));
        }
    }
    return started;
}

void ReleaseProcessorTopology() { DeleteProcessorTopology(SetProcessorTopology(nullptr)); }

void ReleaseProcessorInfo() { DeleteObject(SetProcessorInfo(nullptr)); }
