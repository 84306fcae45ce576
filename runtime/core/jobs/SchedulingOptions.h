#pragma once
// Scheduling options: how many job-queue workers run, which queues each serves in which order,
// which queue only workers may run and, on processors with two classes of cores, on which
// processors the workers may run. Read from the application's options and the processor
// topology at start-up.
//
// Options (booleans: "1"/"true"/"yes", "0"/"false"/"no"; integers: decimal):
//   "Scheduling_JQReserveMainAndRender" (false), "Scheduling_JQHybridAware" (true),
//   "Scheduling_JQExtraAudioThread" (false), "Scheduling_PreventOversubscription" (false),
//   "Scheduling_UseCPUSets" (true), "JQReservedThreads" (2; negative counts as 2),
//   "Scheduling_CPUSmtMode" (0), "Scheduling_CPUSetMode" (0).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/jobs/JobQueue.h"

struct SProcessorTopology;

// What ConfigureJobQueue decides, before it starts anything.
struct SJqSchedule {
    SJqConfig m_Config;
    int32_t m_nPerformanceWorkers;         // n: performance-type workers (6 on other processors)
    int32_t m_nEfficiencyWorkers;          // E: efficiency-type workers (hybrid processors)
    bool m_bPlaceWorkers;                  // hybrid processor and "Scheduling_UseCPUSets"
    int32_t m_nFirstPlacedWorker;          // workers [first, end) get m_aPlacementSets
    int32_t m_nEndPlacedWorker;
    TArray<uint32_t> m_aPlacementSets;     // processor set ids
};

// Builds the schedule from the options, a topology (may be null) and the number of processors
// the system reports for this process.
void BuildJobQueueSchedule(const SProcessorTopology* topology, int32_t processorCount, SJqSchedule& schedule);

// Builds the schedule from the published topology and the usable processor count, starts the
// job queue with it (JqInit) and places the workers. Returns the number of workers started.
int32_t ConfigureJobQueue();

// Destroy the published processor topology / processor information record and clear their
// pointers; each does nothing when its record is absent.
void ReleaseProcessorTopology();
void ReleaseProcessorInfo();
