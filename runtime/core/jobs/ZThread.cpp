#include "runtime/core/jobs/ZThread.h"

#include <atomic>
#include <cstring>
#include <new>

#include "application/services/ApplicationOptions.h"
#include "application/services/ProcessorRecords.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Event.h"
#include "platform/os/Processor.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/NamedSingletons.h"

namespace {

// 40 bytes from the default allocator: the entry and the user data. The new thread frees it.
struct SThreadStartRecord {
    ZThreadEntry m_Entry;
    void* m_pUserData;
};
static_assert(sizeof(SThreadStartRecord) == 40);

std::atomic<bool> g_bPriorityFailureReported{false};

} // namespace

void ZThread::Start(SThreadDescription& description, void* userData) {
    auto* record = static_cast<SThreadStartRecord*>(MemAlloc(sizeof(SThreadStartRecord)));
    if (record == nullptr) platform::FatalExit("ZThread::Start: no memory for the thread's start record\n");
    new (record) SThreadStartRecord{description.m_Entry, userData};

    const size_t stackSize = description.m_nStackSize > 0 ? size_t(description.m_nStackSize) : 0;
    if (!description.m_Thread.Start(&ThreadTrampoline, record, stackSize, description.m_sName.CStr())) {
        platform::DebugOutputF("ZThread::Start: the thread \"%s\" could not be created\n", description.m_sName.CStr());
        platform::FatalExit("ZThread::Start: thread creation failed\n");
    }

    if (description.m_nPriority != 0) {
        const auto priority = static_cast<platform::ThreadPriority>(description.m_nPriority);
        if (!description.m_Thread.SetPriority(priority) &&
            !g_bPriorityFailureReported.exchange(true, std::memory_order_relaxed)) {
            platform::DebugOutputF(
                "note: threads run at normal priority; raising a thread's priority needs privileges this user "
                "does not have (priority %d was refused for \"%s\")\n",
                description.m_nPriority, description.m_sName.CStr());
        }
    }

    const SProcessorTopology* topology = GetProcessorTopology();
    if (topology != nullptr && topology->m_bHybrid && description.m_nThreadClass != 2) {
        const int32_t mode = GetApplicationOptionInt("Scheduling_QosMode"_zs, 0);
        if (mode == 1 || mode == 2) platform::GetThreadPlacement()->SetThreadPowerThrottling(description.m_Thread, true);
        if (mode == 1) ApplyThreadCpuSets(description.m_Thread, 2, false);
    }
}

uint32_t ThreadTrampoline(void* startRecord) {
    auto* record = static_cast<SThreadStartRecord*>(startRecord);
    const uint32_t exitCode = record->m_Entry(record->m_pUserData);
    MemFreeAnyChecked(record);

    SThreadNameMap* map = GetThreadNameMap();
    platform::ScopedLock<platform::RecursiveMutex> guard(map->m_Lock);
    map->m_Names.Erase(platform::GetCurrentThreadId());
    return exitCode;
}

SThreadNameMap* GetThreadNameMap() {
    static std::atomic<SThreadNameMap*> s_cached{nullptr};
    SThreadNameMap* map = s_cached.load(std::memory_order_acquire);
    if (map != nullptr) return map;
    return FindOrCreateNamedSingleton("ZThread::m_ThreadNameMap", s_cached, [] {
        // Static storage, never destroyed: threads may end while the process exits.
        alignas(SThreadNameMap) static unsigned char s_storage[sizeof(SThreadNameMap)];
        return new (s_storage) SThreadNameMap();
    });
}

void SetThreadNameInMap(const ZString& name) {
    SThreadNameMap* map = GetThreadNameMap();
    platform::ScopedLock<platform::RecursiveMutex> guard(map->m_Lock);
    map->m_Names[platform::GetCurrentThreadId()] = name;
}

ZString GetThreadNameFromMap(uint32_t threadId) {
    SThreadNameMap* map = GetThreadNameMap();
    platform::ScopedLock<platform::RecursiveMutex> guard(map->m_Lock);
    const ZString* name = map->m_Names.FindValue(threadId);
    return name != nullptr ? *name : ZString();
}

int32_t WaitForHandle(platform::Event* event) {
    if (event == nullptr) return 3;
    event->Wait();
    return 1;
}

void LeaveLock(platform::RecursiveMutex& lock) { lock.Unlock(); }
