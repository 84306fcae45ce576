#pragma once
// The processor records the application acquires at start-up and the placement of threads on
// them: the processor information record (ProcessorInfo.h) and the processor topology, held in
// process-wide pointers with a count of users; the NUMA option applied once at start-up; the
// scheduling modes read from the options; and the binding of one thread.
//
// Processor sets are single logical processors (platform/os/Processor.h: set id
// kProcessorSetIdBase + n is processor n).
//
// Options:
//   "NumaNumaIei"            NUMA node the process is restricted to (absent or 0: the first
//                            node; -1: no restriction; a node that does not exist: none)
//   "Scheduling_CPUSetMode"  1: threads on performance processors; 2: on efficiency processors
//   "Scheduling_CPUSmtMode"  2: the process's default processors are one per physical core
//   "Scheduling_UseCPUSets"  false turns every thread binding of ApplyThreadCpuSets off
#include <cstdint>

#include "runtime/core/containers/TArray.h"

struct SProcessorInfo;

namespace platform {
class Thread;
struct LogicalProcessor;
struct ProcessorCache;
} // namespace platform

// One logical processor in the topology's lists.
struct SCpuSetEntry {
    int32_t m_nEfficiencyClass;  // 0 on processors with one core type; else higher means faster
    uint32_t m_nProcessorSetId;  // the set that selects this processor alone
    int32_t m_nLogicalIndex;
    int32_t m_nCoreIndex;
};
static_assert(sizeof(SCpuSetEntry) == 16);

// One cache of the processors.
struct SCacheEntry {
    uint64_t m_nProcessorMask; // bit n: processor n (below 64) shares the cache
    int32_t m_nType;           // 1 data, 2 instruction, 3 unified, 4 trace
    uint32_t m_nSize;          // bytes
};
static_assert(sizeof(SCacheEntry) == 16);

struct SProcessorTopology {
    int32_t m_nReserved = 0;
    bool m_bHybrid = false;                   // some core has an efficiency class above 0
    TArray<SCpuSetEntry> m_aAll;              // every usable logical processor, in set order
    TArray<SCpuSetEntry> m_aCores;            // the first logical processor of each core
    TArray<SCpuSetEntry> m_aPerformance;      // class above 0 on a hybrid processor, else all
    TArray<SCpuSetEntry> m_aEfficiency;       // class 0 on a hybrid processor, else empty
    TArray<SCacheEntry> m_aCacheL1;           // every cache of the level, by first processor
    TArray<SCacheEntry> m_aCacheL2;
    TArray<SCacheEntry> m_aCacheL3;
};

// Restricts the process to the NUMA node chosen by "NumaNumaIei" (see above). Nothing changes
// when the option is -1, when the node does not exist, when the system does not describe its
// nodes, or when none of the node's processors is available to the process. `sysRoot` names a
// folder laid out like /sys (tests; the real one when null), whose nodes are then taken as they
// are.
void ApplyNumaAffinity(const char* sysRoot = nullptr);

// Counts one more user of the processor records. The first user creates and fills the processor
// information record and builds the topology (BuildProcessorTopology) and publishes both; later
// users only count up.
void AcquireProcessorRecords();
// The same call under the name the application's start-up uses.
inline void InitProcessorInfo() { AcquireProcessorRecords(); }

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

// Builds the topology of this machine, or null when the system does not describe it. With
// "Scheduling_CPUSmtMode" 2 the physical cores' processors become the process's default
// processors.
SProcessorTopology* BuildProcessorTopology();

// Destroys a topology made by BuildProcessorTopology (null is ignored).
void DeleteProcessorTopology(SProcessorTopology* topology);

// The integer options "Scheduling_CPUSmtMode" and "Scheduling_CPUSetMode" (default 0); any
// value other than 1 and 2 gives 0.
int32_t GetCpuSmtMode();
int32_t GetCpuSetMode();

// Binds a thread by mode, when the option "Scheduling_UseCPUSets" (default true) holds and a
// topology with at least 6 performance processors is published: mode 1 selects the physical
// cores (onePerCore) or the performance processors; mode 2 the efficiency processors, and an
// empty efficiency list clears the thread's selection. Mode 0 and other values do nothing.
void ApplyThreadCpuSets(platform::Thread& thread, int32_t mode, bool onePerCore);
// As ApplyThreadCpuSets, for the calling thread (the main thread).
void ApplyCurrentThreadCpuSets(int32_t mode, bool onePerCore);
