#pragma once
// The processor as the operating system describes it: identification by the CPUID instruction,
// the logical processors with their physical cores, core types and caches, the installed memory,
// the number of processors this process may use, and thread placement on processor sets.
//
// Processor sets are the engine's names for single logical processors: set id
// kProcessorSetIdBase + n is logical processor n. Selecting sets for a thread restricts it to
// those processors (its affinity mask).
//
// Two test doubles are chosen at run time: a CPUID source (scripted identification) and a thread
// placement object (records placement instead of applying it). The processor description can be
// read from any directory laid out like /sys, so tests give it a fake tree.
#include <cstddef>
#include <cstdint>

namespace platform {

// ---- CPUID -------------------------------------------------------------------------------------

struct CpuidRegisters {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
};

// Runs CPUID with the leaf in EAX and the sub-leaf in ECX (through the installed source).
CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf = 0);

using CpuidSource = CpuidRegisters (*)(uint32_t leaf, uint32_t subleaf, void* context);
// Installs a scripted CPUID source; null restores the instruction. Not thread-safe: tests set it
// before the code under test runs.
void SetCpuidSource(CpuidSource source, void* context);

// ---- Processor description ---------------------------------------------------------------------

constexpr uint32_t kProcessorSetIdBase = 0x100;
// Logical processors the description handles (the kernel's own affinity-mask limit).
constexpr int32_t kMaxLogicalProcessors = 1024;

struct LogicalProcessor {
    int32_t m_nIndex;           // the processor's number (cpuN)
    int32_t m_nCoreIndex;       // dense index of its physical core, in order of first appearance
    int32_t m_nPackage;         // physical package (socket) id
    int32_t m_nEfficiencyClass; // 0 on processors with one core type; else higher means faster
    bool m_bUsable;             // in this process's affinity mask
};

enum class ECacheType : int32_t { Unified = 0, Data = 1, Instruction = 2 };

struct ProcessorCache {
    int32_t m_nLevel;           // 1, 2, 3 ...
    ECacheType m_eType;
    uint64_t m_nSizeBytes;
    int32_t m_nFirstProcessor;  // lowest logical processor that shares the cache
    int32_t m_nProcessorCount;  // logical processors that share it
    uint64_t m_nProcessorMask;  // bit n: processor n (below 64) shares it
};

// The directory laid out like /sys that descriptions are read from ("/sys" when null).
// Reads the online logical processors in increasing order. Fills at most `capacity` entries and
// returns the number found, or -1 when the description can't be read.
int32_t GetLogicalProcessors(LogicalProcessor* out, int32_t capacity, const char* sysRoot = nullptr);

// Reads every distinct cache of the online processors, ordered by level, then by first processor.
// Fills at most `capacity` entries and returns the number found, or -1 on failure.
int32_t GetProcessorCaches(ProcessorCache* out, int32_t capacity, const char* sysRoot = nullptr);

// NUMA nodes, in increasing node number. The number of nodes, or -1 when the system does not
// describe them.
int32_t GetNumaNodeCount(const char* sysRoot = nullptr);
// The processors of the node at `ordinal` (0 for the lowest-numbered node) in increasing order.
// Fills at most `capacity` entries and returns the number found; -1 when there is no such node.
int32_t GetNumaNodeProcessors(int32_t ordinal, uint32_t* out, int32_t capacity, const char* sysRoot = nullptr);

// The number of logical processors this process may use: its affinity mask
// (GetAvailableProcessorCount, ProcessorSet.h), lowered to the CPU quota of its control group
// (rounded up) when one is set, so that it is right inside containers. At least 1.
int32_t GetUsableProcessorCount();

// The CPU quota of a control group in whole processors (rounded up), or -1 when none is set.
// `selfCgroupFile` is a file laid out like /proc/self/cgroup and `cgroupRoot` the mount point
// of the control-group file systems (the real ones when null). Every ancestor's limit counts.
int32_t GetCgroupProcessorLimit(const char* selfCgroupFile = nullptr, const char* cgroupRoot = nullptr);

// Installed physical memory in bytes (0 when unknown).
uint64_t GetPhysicalMemoryBytes();

// The nominal (base) frequency of processor 0 in MHz: the base frequency the frequency driver
// reports, else the clock the kernel measured at boot. False when neither is known.
bool GetNominalProcessorFrequencyMHz(uint32_t& mhz, const char* sysRoot = nullptr,
                                     const char* cpuinfoFile = nullptr);

// ---- Thread placement --------------------------------------------------------------------------

class Thread;

class IThreadPlacement {
public:
    // Restricts the thread to the given processor sets (kProcessorSetIdBase + processor index).
    // An empty list (count 0) clears the thread's selection: it may run on the process's default
    // processors again. False when a non-empty list names no processor or the system refused.
    virtual bool SetThreadProcessorSets(Thread& thread, const uint32_t* setIds, int32_t count) = 0;
    // As SetThreadProcessorSets, for the calling thread (threads this layer did not start, such
    // as the main thread).
    virtual bool SetCurrentThreadProcessorSets(const uint32_t* setIds, int32_t count) = 0;
    // Makes the given sets the process's default processors: every thread of the process, and
    // every thread it starts later, runs on them. False when the list names no processor or the
    // system refused.
    virtual bool SetProcessProcessorSets(const uint32_t* setIds, int32_t count) = 0;
    // Puts the thread into (or out of) the power-saving execution mode. False when unsupported;
    // the system's placement has no such mode on this kernel and always answers false.
    virtual bool SetThreadPowerThrottling(Thread& thread, bool enabled) = 0;

protected:
    ~IThreadPlacement() = default;
};

// The placement in use: the system's, unless a test installed its own.
IThreadPlacement* GetThreadPlacement();
// Installs a placement object (null restores the system's). Returns the previous one.
IThreadPlacement* SetThreadPlacement(IThreadPlacement* placement);

} // namespace platform
