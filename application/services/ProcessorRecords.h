#pragma once
// The processor records the application acquires at start-up: the processor information record
// (ProcessorInfo.h) and the processor topology, held in process-wide pointers with a count of
// users; and the thread placement and scheduling modes read from them and from the options.
#include <cstdint>

#include "runtime/core/containers/TArray.h"

struct SProcessorInfo;

namespace platform {
class Thread;
struct LogicalProcessor;
struct ProcessorCache;
} // namespace platform

// One logical processor in the topology's lists.
struct SProcessorTopologyEntry {
    int32_t m_nEfficiencyClass;  // 0 on processors with one core type; else higher means faster
    uint32_t m_nProcessorSetId;  // the set that selects this processor alone
    int32_t m_nLogicalIndex;
    int32_t m_nCoreIndex;
};
static_assert(sizeof(SProcessorTopologyEntry) == 16);

struct SProcessorTopology {
    bool m_bHybrid;                                 // some core has an efficiency class above 0
    TArray<SProcessorTopologyEntry> m_aAll;         // every usable logical processor, in set order
    TArray<SProcessorTopologyEntry> m_aCores;       // the first logical processor of each core
    TArray<SProcessorTopologyEntry> m_aPerformance; // class above 0 on a hybrid processor, else all
    TArray<SProcessorTopologyEntry> m_aEfficiency;  // class 0 on a hybrid processor, else empty
    TArray<SProcessorTopologyEntry> m_aCacheL1;     // first processor of each data or unified cache
    TArray<SProcessorTopologyEntry> m_aCacheL2;
    TArray<SProcessorTopologyEntry> m_aCacheL3;
};

// Counts one more user of the processor records. The first user allocates and detects the
// processor information record, builds the topology from the system's description and
// publishes both; later users only count up.
void AcquireProcessorRecords();

// Counts one user less; true when that was the last one (the caller then releases the records
// with ReleaseProcessorTopology and ReleaseProcessorInfo of the scheduling options).
bool DropProcessorRecordsUser();

// The published records, or null.
SProcessorInfo* GetProcessorInfo();
SProcessorTopology* GetProcessorTopology();

// Replace the published records (tests inject a topology; the release functions clear them).
// Return the previous record, which the caller now owns.
SProcessorInfo* SetProcessorInfo(SProcessorInfo* info);
SProcessorTopology* SetProcessorTopology(SProcessorTopology* topology);

// Builds a topology (from the default allocator) out of a description of logical processors
// and caches; only the usable processors enter it. Null when allocation fails.
SProcessorTopology* BuildProcessorTopology(const platform::LogicalProcessor* processors, int32_t count,
                                           const platform::ProcessorCache* caches, int32_t cacheCount);

// Builds the topology of this machine, or null when the system does not describe it.
SProcessorTopology* BuildSystemProcessorTopology();

// Destroys a topology made by BuildProcessorTopology (null is ignored).
void DeleteProcessorTopology(SProcessorTopology* topology);

// The integer options "Scheduling_CPUSmtMode" and "Scheduling_CPUSetMode" (default 0); any
// value other than 1 and 2 gives 0.
int32_t GetCpuSmtMode();
int32_t GetCpuSetMode();

// Thread placement by kind, when the option "Scheduling_UseCPUSets" (default true) holds and a
// topology is published: kind 2 puts the thread on the efficiency processors when the
// performance list has at least 6 entries; kind 1, when it has more than 5, on the per-core list
// (flag true) or on the performance processors (flag false). Other kinds do nothing.
void ApplyThreadCpuSets(platform::Thread& thread, int32_t kind, bool flag);
