#include "application/services/ProcessorRecords.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <new>

#include "application/services/ApplicationOptions.h"
#include "application/services/ProcessorInfo.h"
#include "platform/os/Processor.h"
#include "platform/os/ProcessorSet.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

std::atomic<SProcessorInfo*> g_pProcessorInfo{nullptr};
std::atomic<SProcessorTopology*> g_pProcessorTopology{nullptr};
int32_t g_nUsers = 0; // guarded by RecordsLock()

platform::RecursiveMutex& RecordsLock() {
    alignas(platform::RecursiveMutex) static unsigned char s_storage[sizeof(platform::RecursiveMutex)];
    static platform::RecursiveMutex* s_lock = new (s_storage) platform::RecursiveMutex();
    return *s_lock;
}

SCpuSetEntry EntryOf(const platform::LogicalProcessor& lp) {
    return {lp.m_nEfficiencyClass, platform::kProcessorSetIdBase + uint32_t(lp.m_nIndex), lp.m_nIndex,
            lp.m_nCoreIndex};
}

// An empty list clears the thread's selection. A null thread is the calling thread.
void SelectSets(platform::Thread* thread, const TArray<SCpuSetEntry>& list) {
    uint32_t ids[platform::kMaxLogicalProcessors];
    int32_t count = 0;
    for (const SCpuSetEntry& entry : list) {
        if (count == platform::kMaxLogicalProcessors) break;
        ids[count++] = entry.m_nProcessorSetId;
    }
    if (thread != nullptr) platform::GetThreadPlacement()->SetThreadProcessorSets(*thread, ids, count);
    else platform::GetThreadPlacement()->SetCurrentThreadProcessorSets(ids, count);
}

void ApplyCpuSets(platform::Thread* thread, int32_t mode, bool onePerCore) {
    if (!GetApplicationOptionBool("Scheduling_UseCPUSets"_zs, true)) return;
    const SProcessorTopology* topology = GetProcessorTopology();
    // Machines with fewer than 6 performance processors keep the scheduler's free choice.
    if (topology == nullptr || topology->m_aPerformance.Size() < 6) return;
    if (mode == 1) SelectSets(thread, onePerCore ? topology->m_aCores : topology->m_aPerformance);
    else if (mode == 2) SelectSets(thread, topology->m_aEfficiency);
}

int32_t Mode(const ZString& option) {
    const int32_t value = GetApplicationOptionInt(option, 0);
    return value == 1 || value == 2 ? value : 0;
}

} // namespace

SProcessorTopology* BuildProcessorTopology(const platform::LogicalProcessor* processors, int32_t count,
                                           const platform::ProcessorCache* caches, int32_t cacheCount) {
    SProcessorTopology* topology = NewObject<SProcessorTopology>();
    if (topology == nullptr) return nullptr;
    topology->m_bHybrid = false;
    for (int32_t i = 0; i < count; ++i) {
        const platform::LogicalProcessor& lp = processors[i];
        if (lp.m_bUsable && lp.m_nEfficiencyClass > 0) topology->m_bHybrid = true;
    }
    for (int32_t i = 0; i < count; ++i) {
        const platform::LogicalProcessor& lp = processors[i];
        if (!lp.m_bUsable) continue;
        const SCpuSetEntry entry = EntryOf(lp);
        topology->m_aAll.EmplaceBack(entry);
        bool firstOfCore = true;
        for (const SCpuSetEntry& earlier : topology->m_aCores)
            firstOfCore = firstOfCore && earlier.m_nCoreIndex != lp.m_nCoreIndex;
        if (firstOfCore) topology->m_aCores.EmplaceBack(entry);
        if (!topology->m_bHybrid || lp.m_nEfficiencyClass > 0) topology->m_aPerformance.EmplaceBack(entry);
        else topology->m_aEfficiency.EmplaceBack(entry);
    }
    for (int32_t i = 0; i < cacheCount; ++i) {
        const platform::ProcessorCache& cache = caches[i];
        TArray<SCacheEntry>* list = cache.m_nLevel == 1   ? &topology->m_aCacheL1
                                    : cache.m_nLevel == 2 ? &topology->m_aCacheL2
                                    : cache.m_nLevel == 3 ? &topology->m_aCacheL3
                                                          : nullptr;
        if (list == nullptr) continue;
        const int32_t type = cache.m_eType == platform::ECacheType::Data          ? 1
                             : cache.m_eType == platform::ECacheType::Instruction ? 2
                                                                                  : 3;
        const uint64_t size = cache.m_nSizeBytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : cache.m_nSizeBytes;
        list->EmplaceBack(SCacheEntry{cache.m_nProcessorMask, type, static_cast<uint32_t>(size)});
    }
    return topology;
}

SProcessorTopology* BuildProcessorTopology() {
    constexpr int32_t kMax = platform::kMaxLogicalProcessors;
    constexpr int32_t kMaxCaches = 4 * platform::kMaxLogicalProcessors;
    auto* processors = static_cast<platform::LogicalProcessor*>(MemAlloc(sizeof(platform::LogicalProcessor) * kMax));
    auto* caches = static_cast<platform::ProcessorCache*>(MemAlloc(sizeof(platform::ProcessorCache) * kMaxCaches));
    SProcessorTopology* topology = nullptr;
    if (processors != nullptr && caches != nullptr) {
        int32_t count = platform::GetLogicalProcessors(processors, kMax);
        int32_t cacheCount = platform::GetProcessorCaches(caches, kMaxCaches);
        if (count > 0) {
            topology = BuildProcessorTopology(processors, count < kMax ? count : kMax, caches,
                                              cacheCount < 0 ? 0 : (cacheCount < kMaxCaches ? cacheCount : kMaxCaches));
        }
    }
    MemFree(caches);
    MemFree(processors);
    if (topology != nullptr && GetCpuSmtMode() == 2) {
        // One logical processor per core becomes the process's default.
        TArray<uint32_t> ids;
        for (const SCpuSetEntry& core : topology->m_aCores) ids.PushBack(core.m_nProcessorSetId);
        if (!ids.IsEmpty()) platform::GetThreadPlacement()->SetProcessProcessorSets(ids.Data(), int32_t(ids.Size()));
    }
    return topology;
}

void ApplyNumaAffinity(const char* sysRoot) {
    const ZString text = GetApplicationOption("NumaNumaIei"_zs);
    const int32_t node = text.IsEmpty() ? 0 : atoi(text.CStr());
    if (node == -1) return;
    const int32_t nodes = platform::GetNumaNodeCount(sysRoot);
    if (node < 0 || node >= nodes) return; // no such node: the processors stay as they are

    auto* processors = static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t) * platform::kMaxLogicalProcessors));
    if (processors == nullptr) return;
    int32_t count = platform::GetNumaNodeProcessors(node, processors, platform::kMaxLogicalProcessors, sysRoot);
    if (count > platform::kMaxLogicalProcessors) count = platform::kMaxLogicalProcessors;
    // On this machine only the node's processors the process may use count.
    std::vector<uint32_t> available;
    const bool filter = sysRoot == nullptr && platform::GetAvailableProcessors(&available);
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (filter && !std::binary_search(available.begin(), available.end(), processors[i])) continue;
        processors[used++] = platform::kProcessorSetIdBase + processors[i];
    }
    if (used > 0) platform::GetThreadPlacement()->SetProcessProcessorSets(processors, used);
    MemFree(processors);
}

void DeleteProcessorTopology(SProcessorTopology* topology) { DeleteObject(topology); }

void AcquireProcessorRecords() {
    platform::ScopedLock<platform::RecursiveMutex> guard(RecordsLock());
    if (g_nUsers++ > 0) return;
    if (g_pProcessorInfo.load(std::memory_order_acquire) == nullptr) {
        SProcessorInfo* info = NewObject<SProcessorInfo>();
        if (info != nullptr) {
            DetectProcessor(*info);
            g_pProcessorInfo.store(info, std::memory_order_release);
        }
    }
    if (g_pProcessorTopology.load(std::memory_order_acquire) == nullptr)
        g_pProcessorTopology.store(BuildProcessorTopology(), std::memory_order_release);
}

bool DropProcessorRecordsUser() {
    platform::ScopedLock<platform::RecursiveMutex> guard(RecordsLock());
    if (g_nUsers == 0) return false;
    return --g_nUsers == 0;
}

SProcessorInfo* GetProcessorInfo() { return g_pProcessorInfo.load(std::memory_order_acquire); }
SProcessorTopology* GetProcessorTopology() { return g_pProcessorTopology.load(std::memory_order_acquire); }

SProcessorInfo* SetProcessorInfo(SProcessorInfo* info) {
    return g_pProcessorInfo.exchange(info, std::memory_order_acq_rel);
}

SProcessorTopology* SetProcessorTopology(SProcessorTopology* topology) {
    return g_pProcessorTopology.exchange(topology, std::memory_order_acq_rel);
}

int32_t GetCpuSmtMode() { return Mode("Scheduling_CPUSmtMode"_zs); }
int32_t GetCpuSetMode() { return Mode("Scheduling_CPUSetMode"_zs); }

void ApplyThreadCpuSets(platform::Thread& thread, int32_t mode, bool onePerCore) {
    ApplyCpuSets(&thread, mode, onePerCore);
}

void ApplyCurrentThreadCpuSets(int32_t mode, bool onePerCore) { ApplyCpuSets(nullptr, mode, onePerCore); }
