#include "application/services/ProcessorRecords.h"

#include <atomic>
#include <cstring>
#include <new>

#include "application/services/ApplicationOptions.h"
#include "application/services/ProcessorInfo.h"
#include "platform/os/Processor.h"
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

SProcessorTopologyEntry EntryOf(const platform::LogicalProcessor& lp) {
    return {lp.m_nEfficiencyClass, platform::kProcessorSetIdBase + uint32_t(lp.m_nIndex), lp.m_nIndex,
            lp.m_nCoreIndex};
}

void SelectSets(platform::Thread& thread, const TArray<SProcessorTopologyEntry>& list) {
    if (list.IsEmpty()) return;
    uint32_t ids[platform::kMaxLogicalProcessors];
    int32_t count = 0;
    for (const SProcessorTopologyEntry& entry : list) {
        if (count == platform::kMaxLogicalProcessors) break;
        ids[count++] = entry.m_nProcessorSetId;
    }
    platform::GetThreadPlacement()->SetThreadProcessorSets(thread, ids, count);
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
    const platform::LogicalProcessor* byIndex[platform::kMaxLogicalProcessors] = {};
    for (int32_t i = 0; i < count; ++i) {
        const platform::LogicalProcessor& lp = processors[i];
        if (!lp.m_bUsable) continue;
        if (lp.m_nEfficiencyClass > 0) topology->m_bHybrid = true;
        if (lp.m_nIndex >= 0 && lp.m_nIndex < platform::kMaxLogicalProcessors) byIndex[lp.m_nIndex] = &lp;
    }
    for (int32_t i = 0; i < count; ++i) {
        const platform::LogicalProcessor& lp = processors[i];
        if (!lp.m_bUsable) continue;
        const SProcessorTopologyEntry entry = EntryOf(lp);
        topology->m_aAll.EmplaceBack(entry);
        bool firstOfCore = true;
        for (const SProcessorTopologyEntry& earlier : topology->m_aCores)
            firstOfCore = firstOfCore && earlier.m_nCoreIndex != lp.m_nCoreIndex;
        if (firstOfCore) topology->m_aCores.EmplaceBack(entry);
        if (!topology->m_bHybrid || lp.m_nEfficiencyClass > 0) topology->m_aPerformance.EmplaceBack(entry);
        else topology->m_aEfficiency.EmplaceBack(entry);
    }
    for (int32_t i = 0; i < cacheCount; ++i) {
        const platform::ProcessorCache& cache = caches[i];
        if (cache.m_eType == platform::ECacheType::Instruction) continue;
        if (cache.m_nFirstProcessor < 0 || cache.m_nFirstProcessor >= platform::kMaxLogicalProcessors) continue;
        const platform::LogicalProcessor* first = byIndex[cache.m_nFirstProcessor];
        if (first == nullptr) continue;
        TArray<SProcessorTopologyEntry>* list = cache.m_nLevel == 1   ? &topology->m_aCacheL1
                                                : cache.m_nLevel == 2 ? &topology->m_aCacheL2
                                                : cache.m_nLevel == 3 ? &topology->m_aCacheL3
                                                                      : nullptr;
        if (list != nullptr) list->EmplaceBack(EntryOf(*first));
    }
    return topology;
}

SProcessorTopology* BuildSystemProcessorTopology() {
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
    return topology;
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
        g_pProcessorTopology.store(BuildSystemProcessorTopology(), std::memory_order_release);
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

void ApplyThreadCpuSets(platform::Thread& thread, int32_t kind, bool flag) {
    if (!GetApplicationOptionBool("Scheduling_UseCPUSets"_zs, true)) return;
    const SProcessorTopology* topology = GetProcessorTopology();
    if (topology == nullptr) return;
    const uint32_t performance = topology->m_aPerformance.Size();
    if (kind == 2) {
        if (performance >= 6) SelectSets(thread, topology->m_aEfficiency);
    } else if (kind == 1) {
        if (performance > 5) SelectSets(thread, flag ? topology->m_aCores : topology->m_aPerformance);
    }
}
