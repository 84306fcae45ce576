#include "platform/os/Processor.h"

#include "platform/os/ProcessorSet.h"
#include "platform/os/Thread.h"

#include <cpuid.h>
#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <cstdarg>
#include <span>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

// ---- CPUID -------------------------------------------------------------------------------------

namespace {

CpuidSource g_cpuidSource = nullptr;
void* g_cpuidContext = nullptr;

} // namespace

CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) {
    if (g_cpuidSource != nullptr) return g_cpuidSource(leaf, subleaf, g_cpuidContext);
    CpuidRegisters r{};
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

void SetCpuidSource(CpuidSource source, void* context) {
    g_cpuidSource = source;
    g_cpuidContext = context;
}

// ---- Small file helpers ------------------------------------------------------------------------

namespace {

// Reads a small text file into buffer (zero-terminated). False when it can't be read.
bool ReadText(const char* path, char* buffer, size_t size) {
    if (size == 0) return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size_t used = 0;
    while (used + 1 < size) {
        ssize_t n = read(fd, buffer + used, size - 1 - used);
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    close(fd);
    buffer[used] = '\0';
    return true;
}

bool ReadInt64(const char* path, int64_t& value) {
    char text[64];
    if (!ReadText(path, text, sizeof(text))) return false;
    char* end = nullptr;
    long long v = strtoll(text, &end, 10);
    if (end == text) return false;
    value = v;
    return true;
}

// Calls visit(cpu) for every processor of a list such as "0-3,8,10-11".
template <typename Visit>
bool ForEachInCpuList(const char* text, Visit&& visit) {
    const char* p = text;
    bool any = false;
    while (*p != '\0') {
        while (*p == ' ' || *p == ',' || *p == '\n' || *p == '\t') ++p;
        if (*p == '\0') break;
        char* end = nullptr;
        long first = strtol(p, &end, 10);
        if (end == p || first < 0) return any;
        long last = first;
        p = end;
        if (*p == '-') {
            ++p;
            last = strtol(p, &end, 10);
            if (end == p || last < first) return any;
            p = end;
        }
        for (long cpu = first; cpu <= last && cpu < kMaxLogicalProcessors; ++cpu) {
            visit(static_cast<int32_t>(cpu));
            any = true;
        }
    }
    return any;
}

struct PathBuilder {
    char m_aText[512];
    const char* Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        vsnprintf(m_aText, sizeof(m_aText), format, args);
        va_end(args);
        return m_aText;
    }
};

const char* RootOr(const char* sysRoot) { return sysRoot != nullptr ? sysRoot : "/sys"; }

struct CpuBits {
    uint64_t m_aWords[kMaxLogicalProcessors / 64] = {};
    void Set(int32_t cpu) { m_aWords[cpu >> 6] |= uint64_t(1) << (cpu & 63); }
    bool Has(int32_t cpu) const { return (m_aWords[cpu >> 6] >> (cpu & 63)) & 1; }
};

bool ReadCpuList(const char* path, CpuBits& bits) {
    char text[4096];
    if (!ReadText(path, text, sizeof(text))) return false;
    ForEachInCpuList(text, [&](int32_t cpu) { bits.Set(cpu); });
    return true;
}

void GetAffinity(CpuBits& bits) {
    std::vector<uint32_t> processors;
    if (!GetAvailableProcessors(&processors) || processors.empty()) {
        for (int32_t cpu = 0; cpu < kMaxLogicalProcessors; ++cpu) bits.Set(cpu);
        return;
    }
    for (uint32_t cpu : processors)
        if (cpu < static_cast<uint32_t>(kMaxLogicalProcessors)) bits.Set(static_cast<int32_t>(cpu));
}

// Parses sizes such as "32K", "1024K", "32M".
uint64_t ParseCacheSize(const char* text) {
    char* end = nullptr;
    unsigned long long value = strtoull(text, &end, 10);
    if (end == text) return 0;
    switch (*end) {
    case 'K': case 'k': return value << 10;
    case 'M': case 'm': return value << 20;
    case 'G': case 'g': return value << 30;
    default: return value;
    }
}

} // namespace

// ---- Processor description ---------------------------------------------------------------------

int32_t GetLogicalProcessors(LogicalProcessor* out, int32_t capacity, const char* sysRoot) {
    const char* root = RootOr(sysRoot);
    PathBuilder path;
    CpuBits online;
    if (!ReadCpuList(path.Format("%s/devices/system/cpu/online", root), online)) return -1;

    // Core types: the hybrid driver lists its performance ("cpu_core") and efficiency
    // ("cpu_atom") processors; otherwise distinct per-processor capacities rank the cores.
    CpuBits performance, efficiency;
    const bool hasCoreTypes = ReadCpuList(path.Format("%s/devices/cpu_core/cpus", root), performance) &&
                              ReadCpuList(path.Format("%s/devices/cpu_atom/cpus", root), efficiency);

    CpuBits usable;
    if (sysRoot == nullptr) {
        GetAffinity(usable);
    } else {
        // A fake tree may give the usable processors; without that file all count as usable.
        if (!ReadCpuList(path.Format("%s/affinity", root), usable))
            for (int32_t cpu = 0; cpu < kMaxLogicalProcessors; ++cpu) usable.Set(cpu);
    }

    static_assert(kMaxLogicalProcessors <= 4096);
    int16_t coreOfFirstSibling[kMaxLogicalProcessors];
    for (int16_t& c : coreOfFirstSibling) c = -1;
    int32_t capacities[kMaxLogicalProcessors];
    int32_t distinctCapacities[8];
    int32_t distinctCount = 0;
    bool capacitiesKnown = !hasCoreTypes;

    int32_t count = 0;
    int32_t cores = 0;
    for (int32_t cpu = 0; cpu < kMaxLogicalProcessors; ++cpu) {
        if (!online.Has(cpu)) continue;
        LogicalProcessor lp{};
        lp.m_nIndex = cpu;
        lp.m_bUsable = usable.Has(cpu);

        char text[4096];
        int32_t firstSibling = cpu;
        if (ReadText(path.Format("%s/devices/system/cpu/cpu%d/topology/core_cpus_list", root, cpu), text,
                     sizeof(text)) ||
            ReadText(path.Format("%s/devices/system/cpu/cpu%d/topology/thread_siblings_list", root, cpu), text,
                     sizeof(text))) {
            int32_t lowest = kMaxLogicalProcessors;
            ForEachInCpuList(text, [&](int32_t c) { lowest = c < lowest ? c : lowest; });
            if (lowest < kMaxLogicalProcessors) firstSibling = lowest;
        }
        if (coreOfFirstSibling[firstSibling] < 0) coreOfFirstSibling[firstSibling] = static_cast<int16_t>(cores++);
        lp.m_nCoreIndex = coreOfFirstSibling[firstSibling];

        int64_t package = 0;
        ReadInt64(path.Format("%s/devices/system/cpu/cpu%d/topology/physical_package_id", root, cpu), package);
        lp.m_nPackage = static_cast<int32_t>(package);

        if (hasCoreTypes) {
            lp.m_nEfficiencyClass = performance.Has(cpu) ? 1 : 0;
        } else if (capacitiesKnown) {
            int64_t capacity64 = 0;
            if (ReadInt64(path.Format("%s/devices/system/cpu/cpu%d/cpu_capacity", root, cpu), capacity64)) {
                capacities[count < kMaxLogicalProcessors ? count : 0] = static_cast<int32_t>(capacity64);
                bool seen = false;
                for (int32_t i = 0; i < distinctCount; ++i) seen = seen || distinctCapacities[i] == capacity64;
                if (!seen) {
                    if (distinctCount < 8) distinctCapacities[distinctCount++] = static_cast<int32_t>(capacity64);
                    else capacitiesKnown = false;
                }
            } else {
                capacitiesKnown = false;
            }
        }
        if (count < capacity) out[count] = lp;
        ++count;
    }

    // Ranks of the capacities give the classes when there is more than one.
    if (!hasCoreTypes && capacitiesKnown && distinctCount > 1) {
        for (int32_t i = 0; i < count && i < capacity; ++i) {
            int32_t rank = 0;
            for (int32_t d = 0; d < distinctCount; ++d)
                if (distinctCapacities[d] < capacities[i]) ++rank;
            out[i].m_nEfficiencyClass = rank;
        }
    }
    return count;
}

int32_t GetProcessorCaches(ProcessorCache* out, int32_t capacity, const char* sysRoot) {
    const char* root = RootOr(sysRoot);
    PathBuilder path;
    CpuBits online;
    if (!ReadCpuList(path.Format("%s/devices/system/cpu/online", root), online)) return -1;

    // A cache is listed once, at the lowest processor that shares it; one pass per level keeps
    // the result ordered by level, then by first processor.
    int32_t count = 0;
    for (int32_t level = 1; level <= 4; ++level) {
        for (int32_t cpu = 0; cpu < kMaxLogicalProcessors; ++cpu) {
            if (!online.Has(cpu)) continue;
            for (int32_t index = 0; index < 16; ++index) {
                int64_t cacheLevel = 0;
                if (!ReadInt64(path.Format("%s/devices/system/cpu/cpu%d/cache/index%d/level", root, cpu, index),
                               cacheLevel))
                    break;
                if (cacheLevel != level) continue;
                char text[4096];
                int32_t first = cpu;
                int32_t sharing = 1;
                uint64_t mask = cpu < 64 ? uint64_t(1) << cpu : 0;
                if (ReadText(path.Format("%s/devices/system/cpu/cpu%d/cache/index%d/shared_cpu_list", root, cpu,
                                         index),
                             text, sizeof(text))) {
                    int32_t lowest = kMaxLogicalProcessors;
                    int32_t n = 0;
                    uint64_t shared = 0;
                    ForEachInCpuList(text, [&](int32_t c) {
                        lowest = c < lowest ? c : lowest;
                        if (c < 64) shared |= uint64_t(1) << c;
                        ++n;
                    });
                    if (n > 0) mask = shared;
                    if (n > 0) {
                        first = lowest;
                        sharing = n;
                    }
                }
                if (first != cpu) continue;

                ProcessorCache cache{};
                cache.m_nLevel = level;
                cache.m_eType = ECacheType::Unified;
                if (ReadText(path.Format("%s/devices/system/cpu/cpu%d/cache/index%d/type", root, cpu, index), text,
                             sizeof(text))) {
                    if (strncmp(text, "Data", 4) == 0) cache.m_eType = ECacheType::Data;
                    else if (strncmp(text, "Instruction", 11) == 0) cache.m_eType = ECacheType::Instruction;
                }
                if (ReadText(path.Format("%s/devices/system/cpu/cpu%d/cache/index%d/size", root, cpu, index), text,
                             sizeof(text)))
                    cache.m_nSizeBytes = ParseCacheSize(text);
                cache.m_nFirstProcessor = first;
                cache.m_nProcessorCount = sharing;
                cache.m_nProcessorMask = mask;
                if (count < capacity) out[count] = cache;
                ++count;
            }
        }
    }
    return count;
}

namespace {

// Calls visit(node) for every NUMA node in increasing number; false when none is described.
template <typename Visit>
bool ForEachNumaNode(const char* sysRoot, Visit&& visit) {
    PathBuilder path;
    char text[4096];
    if (!ReadText(path.Format("%s/devices/system/node/online", RootOr(sysRoot)), text, sizeof(text)) &&
        !ReadText(path.Format("%s/devices/system/node/possible", RootOr(sysRoot)), text, sizeof(text)))
        return false;
    return ForEachInCpuList(text, visit); // node lists have the processor lists' form
}

} // namespace

int32_t GetNumaNodeCount(const char* sysRoot) {
    int32_t count = 0;
    if (!ForEachNumaNode(sysRoot, [&](int32_t) { ++count; })) return -1;
    return count;
}

int32_t GetNumaNodeProcessors(int32_t ordinal, uint32_t* out, int32_t capacity, const char* sysRoot) {
    int32_t node = -1;
    int32_t seen = 0;
    ForEachNumaNode(sysRoot, [&](int32_t n) {
        if (seen++ == ordinal) node = n;
    });
    if (ordinal < 0 || node < 0) return -1;
    PathBuilder path;
    char text[4096];
    if (!ReadText(path.Format("%s/devices/system/node/node%d/cpulist", RootOr(sysRoot), node), text, sizeof(text)))
        return -1;
    int32_t count = 0;
    ForEachInCpuList(text, [&](int32_t cpu) {
        if (count < capacity && out != nullptr) out[count] = static_cast<uint32_t>(cpu);
        ++count;
    });
    return count;
}

int32_t GetCgroupProcessorLimit(const char* selfCgroupFile, const char* cgroupRoot) {
    const char* cgroupFile = selfCgroupFile != nullptr ? selfCgroupFile : "/proc/self/cgroup";
    const char* mount = cgroupRoot != nullptr ? cgroupRoot : "/sys/fs/cgroup";
    char text[4096];
    if (!ReadText(cgroupFile, text, sizeof(text))) return -1;

    int32_t best = -1;
    auto consider = [&](int64_t quota, int64_t period) {
        if (quota <= 0 || period <= 0) return;
        int64_t cpus = (quota + period - 1) / period;
        if (cpus < 1) cpus = 1;
        if (best < 0 || cpus < best) best = static_cast<int32_t>(cpus > 1 << 20 ? 1 << 20 : cpus);
    };

    PathBuilder path;
    // Lines are "id:controllers:path". "0::path" is the unified hierarchy; a line whose
    // controllers include "cpu" is the older per-controller one.
    char* line = text;
    while (line != nullptr && *line != '\0') {
        char* next = strchr(line, '\n');
        if (next != nullptr) *next++ = '\0';
        char* firstColon = strchr(line, ':');
        char* secondColon = firstColon != nullptr ? strchr(firstColon + 1, ':') : nullptr;
        if (secondColon != nullptr) {
            *secondColon = '\0';
            const char* controllers = firstColon + 1;
            char cgroupPath[1024];
            snprintf(cgroupPath, sizeof(cgroupPath), "%s", secondColon + 1);
            bool unified = controllers[0] == '\0';
            bool cpuController = false;
            const char* c = controllers;
            while (*c != '\0') {
                const char* end = strchr(c, ',');
                size_t len = end != nullptr ? static_cast<size_t>(end - c) : strlen(c);
                if (len == 3 && strncmp(c, "cpu", 3) == 0) cpuController = true;
                if (end == nullptr) break;
                c = end + 1;
            }
            // Walk from the group up to the root: every level's limit applies.
            for (;;) {
                const char* sub = strcmp(cgroupPath, "/") == 0 ? "" : cgroupPath;
                if (unified) {
                    char limit[128];
                    if (ReadText(path.Format("%s%s/cpu.max", mount, sub), limit, sizeof(limit)) &&
                        strncmp(limit, "max", 3) != 0) {
                        char* end = nullptr;
                        long long quota = strtoll(limit, &end, 10);
                        long long period = end != limit ? strtoll(end, nullptr, 10) : 0;
                        consider(quota, period);
                    }
                } else if (cpuController) {
                    int64_t quota = -1, period = 0;
                    const char* dirs[] = {"cpu,cpuacct", "cpu", "cpuacct,cpu"};
                    for (const char* dir : dirs) {
                        if (ReadInt64(path.Format("%s/%s%s/cpu.cfs_quota_us", mount, dir, sub), quota) &&
                            ReadInt64(path.Format("%s/%s%s/cpu.cfs_period_us", mount, dir, sub), period)) {
                            consider(quota, period);
                            break;
                        }
                    }
                }
                char* slash = strrchr(cgroupPath, '/');
                if (slash == nullptr || (slash == cgroupPath && cgroupPath[1] == '\0')) break;
                if (slash == cgroupPath) slash[1] = '\0';
                else *slash = '\0';
            }
        }
        line = next;
    }
    return best;
}

int32_t GetUsableProcessorCount() {
    int32_t count = static_cast<int32_t>(GetAvailableProcessorCount());
    int32_t limit = GetCgroupProcessorLimit();
    if (limit > 0 && limit < count) count = limit;
    return count < 1 ? 1 : count;
}

uint64_t GetPhysicalMemoryBytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

bool GetNominalProcessorFrequencyMHz(uint32_t& mhz, const char* sysRoot, const char* cpuinfoFile) {
    PathBuilder path;
    int64_t khz = 0;
    if (ReadInt64(path.Format("%s/devices/system/cpu/cpu0/cpufreq/base_frequency", RootOr(sysRoot)), khz) &&
        khz > 0) {
        mhz = static_cast<uint32_t>(khz / 1000);
        return true;
    }
    // The clock measured at boot, as the first processor's "cpu MHz" line gives it.
    char text[8192];
    if (!ReadText(cpuinfoFile != nullptr ? cpuinfoFile : "/proc/cpuinfo", text, sizeof(text))) return false;
    const char* line = strstr(text, "cpu MHz");
    if (line == nullptr) return false;
    const char* colon = strchr(line, ':');
    if (colon == nullptr) return false;
    double value = strtod(colon + 1, nullptr);
    if (value <= 0.0) return false;
    mhz = static_cast<uint32_t>(value + 0.5);
    return true;
}

// ---- Thread placement --------------------------------------------------------------------------

namespace {

// The process's default processors: those it was started with, until SetProcessProcessorSets
// chooses others. Read while the program loads, before any thread restricts itself.
struct ProcessDefaultProcessors {
    ProcessDefaultProcessors() { GetAvailableProcessors(&m_aProcessors); }
    std::vector<uint32_t> m_aProcessors; // empty when unknown
};
ProcessDefaultProcessors g_processDefault;
std::mutex g_processDefaultLock; // guards g_processDefault after start-up

// Sets the affinity of every thread of the process; false when one of them refused (a thread
// that ended meanwhile does not count).
bool SetAffinityOfThreads(std::span<const uint32_t> processors) {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return SetThreadAffinityById(0, processors);
    bool ok = true;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const uint32_t tid = static_cast<uint32_t>(strtoul(entry->d_name, nullptr, 10));
        bool ended = false;
        if (!SetThreadAffinityById(tid, processors, &ended) && !ended) ok = false;
    }
    closedir(tasks);
    return ok;
}

size_t ProcessorsOfSets(const uint32_t* setIds, int32_t count, uint32_t* processors) {
    size_t used = 0;
    for (int32_t i = 0; i < count && used < kMaxLogicalProcessors; ++i) {
        if (setIds[i] < kProcessorSetIdBase) continue;
        processors[used++] = setIds[i] - kProcessorSetIdBase;
    }
    return used;
}

// The processors a selection of sets names; an empty selection names the process's default
// processors. False when that leaves none.
bool SelectedProcessors(const uint32_t* setIds, int32_t count, std::vector<uint32_t>& processors) {
    if (count == 0) {
        std::lock_guard<std::mutex> guard(g_processDefaultLock);
        processors = g_processDefault.m_aProcessors;
    } else if (count > 0 && setIds != nullptr) {
        processors.resize(static_cast<size_t>(count < kMaxLogicalProcessors ? count : kMaxLogicalProcessors));
        processors.resize(ProcessorsOfSets(setIds, count, processors.data()));
    }
    return !processors.empty();
}

class SystemThreadPlacement final : public IThreadPlacement {
public:
    bool SetThreadProcessorSets(Thread& thread, const uint32_t* setIds, int32_t count) override {
        std::vector<uint32_t> processors;
        return SelectedProcessors(setIds, count, processors) && thread.SetAffinity(processors);
    }

    bool SetCurrentThreadProcessorSets(const uint32_t* setIds, int32_t count) override {
        std::vector<uint32_t> processors;
        return SelectedProcessors(setIds, count, processors) && SetCurrentThreadAffinity(processors);
    }

    bool SetProcessProcessorSets(const uint32_t* setIds, int32_t count) override {
        uint32_t processors[kMaxLogicalProcessors];
        const size_t used = ProcessorsOfSets(setIds, count, processors);
        if (used == 0) return false;
        const std::span<const uint32_t> list(processors, used);
        // Every thread that exists now; threads started later inherit the affinity of the thread
        // that starts them, which is one of these.
        bool ok = SetAffinityOfThreads(list);
        if (ok) {
            std::lock_guard<std::mutex> guard(g_processDefaultLock);
            g_processDefault.m_aProcessors.assign(processors, processors + used);
        }
        return ok;
    }

    bool SetThreadPowerThrottling(Thread&, bool) override { return false; }
};

SystemThreadPlacement g_systemPlacement;
std::atomic<IThreadPlacement*> g_placement{nullptr};

} // namespace

IThreadPlacement* GetThreadPlacement() {
    IThreadPlacement* placement = g_placement.load(std::memory_order_acquire);
    return placement != nullptr ? placement : &g_systemPlacement;
}

IThreadPlacement* SetThreadPlacement(IThreadPlacement* placement) {
    IThreadPlacement* previous = g_placement.exchange(placement, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &g_systemPlacement;
}

} // namespace platform
