#include "runtime/morpheme/ZMorphemeMediator.h"

#include <algorithm>
#include <cstring>

#include "platform/anim/AnimMemory.h"
#include "platform/anim/AnimTransformBuffer.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/morpheme/ZMorphemeNetworkInstance.h"
#include "system/morpheme/MorphemeNodeTypeRegistry.h"

namespace {

std::atomic<ZMorphemeMediator*> g_pMediator{nullptr};

void* HookAllocate(size_t size, void*) { return MemAllocAligned(size == 0 ? 16 : size, 16); }
void* HookAllocateAligned(size_t size, size_t alignment, void*) {
    return MemAllocAligned(size == 0 ? alignment : size, alignment < 16 ? 16 : alignment);
}
void HookFree(void* block, void*) { MemFreeAny(block); }
void HookCopy(void* destination, const void* source, size_t size, void*) { std::memmove(destination, source, size); }

// Runtime messages are turned into a line and dropped: they are not shown or written.
void HookLog(const char* message, void*) {
    ZString line = ZString::FromCString(message);
    if (line.IsEmpty() || line[line.Length() - 1] != '\n') line = line.AppendChar('\n');
}

} // namespace

ZMorphemeMediator::ZMorphemeMediator() {
    m_aFreeSlots.Reserve(kSlotCount, true);
    const platform::AnimMemoryHooks hooks{&HookAllocate, &HookAllocateAligned, &HookFree, &HookCopy, nullptr};
    platform::AnimSetMemoryHooks(&hooks);
    platform::AnimSetLogHook(&HookLog, nullptr);
    RegisterMorphemeNodeTypes();
    m_aInstances.Resize(kSlotCount);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        m_aInstances[uint32_t(i)] = nullptr;
        m_aFreeSlots.PushBack(i);
    }
    ZMorphemeMediator* expected = nullptr;
    g_pMediator.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

ZMorphemeMediator::~ZMorphemeMediator() {
    JqWaitJob(m_nJobGroup.load(std::memory_order_acquire));
    ZMorphemeMediator* expected = this;
    g_pMediator.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    platform::AnimReleaseBufferPools();
    platform::AnimSetLogHook(nullptr, nullptr);
}

ZMorphemeMediator* ZMorphemeMediator::GetInstance() { return g_pMediator.load(std::memory_order_acquire); }

ZVariantRef ZMorphemeMediator::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZMorphemeMediator::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry kTable[] = {{StaticTypeID(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, kTable, type);
}

int32_t ZMorphemeMediator::AllocateSlot(ZMorphemeNetworkInstance* instance) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_Lock);
    if (m_aFreeSlots.IsEmpty()) return -1;
    const int32_t slot = m_aFreeSlots.Back();
    m_aFreeSlots.PopBack();
    m_aInstances[uint32_t(slot)] = instance;
    m_CreatedEvent.Invoke(slot);
    return slot;
}

ZMorphemeNetworkInstance* ZMorphemeMediator::FreeSlot(int32_t slot) {
    platform::ScopedLock<platform::RecursiveMutex> lock(m_Lock);
    if (slot < 0 || slot >= kSlotCount || m_aInstances[uint32_t(slot)] == nullptr) return nullptr;
    m_DestroyedEvent.Invoke(slot);
    ZMorphemeNetworkInstance* instance = m_aInstances[uint32_t(slot)];
    m_aInstances[uint32_t(slot)] = nullptr;
    m_aFreeSlots.PushBack(slot);
    return instance;
}

ZMorphemeNetworkInstance* ZMorphemeMediator::GetInstance(int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    platform::ScopedLock<platform::RecursiveMutex> lock(m_Lock);
    ZMorphemeNetworkInstance* instance = m_aInstances[uint32_t(slot)];
    if (instance != nullptr) {
        while (instance->m_bUpdateInFlight.load(std::memory_order_acquire)) {
        }
    }
    return instance;
}

void ZMorphemeMediator::WaitForAllUpdates() {
    JqWaitJob(m_nJobGroup.load(std::memory_order_acquire));
    platform::ScopedLock<platform::RecursiveMutex> lock(m_Lock);
    for (ZMorphemeNetworkInstance* instance : m_aInstances) {
        if (instance == nullptr) continue;
        while (instance->m_bUpdateInFlight.load(std::memory_order_acquire)) {
        }
    }
}

uint64_t ZMorphemeMediator::GetUpdateGroupJob(uint8_t group) const {
    return group < 2 ? m_aGroupJobs[group].load(std::memory_order_acquire) : 0;
}

void ZMorphemeMediator::RunRecords(uint32_t first, uint32_t begin, uint32_t end) {
    for (uint32_t i = begin; i < end; ++i) {
        const SUpdateRecord& record = m_aUpdateRecords[first + i];
        ZMorphemeNetworkInstance* instance = record.m_pInstance;
        m_nStarted.fetch_add(1, std::memory_order_relaxed);
        if (instance->m_bUpdateEnabled.load(std::memory_order_acquire)) {
            instance->LockSpin();
            instance->Update(record.m_fTimeStep, false, record.m_nFlag != 0);
            instance->m_bUpdateInFlight.store(false, std::memory_order_release);
            instance->UnlockSpin();
        } else {
            if (instance->m_pNetwork != nullptr) instance->m_pNetwork->FreeEventBuffer();
            instance->m_bUpdateInFlight.store(false, std::memory_order_release);
        }
        m_nFinished.fetch_add(1, std::memory_order_relaxed);
    }
}

void ZMorphemeMediator::Update(bool, float timeStep) {
    JqWaitJob(m_nJobGroup.load(std::memory_order_acquire));
    platform::ScopedLock<platform::RecursiveMutex> lock(m_Lock);
    const uint32_t n = uint32_t(kSlotCount) - m_aFreeSlots.Size();
    m_aUpdateRecords.Resize(n);
    uint32_t count = 0, groupCounts[2] = {0, 0};
    for (ZMorphemeNetworkInstance* instance : m_aInstances) {
        if (instance == nullptr || count == n) continue;
        instance->LockSpin();
        instance->m_bUpdateInFlight.store(true, std::memory_order_release);
        instance->UnlockSpin();
        instance->PublishOverrides();
        const uint8_t group = instance->m_nUpdateGroup == 0 ? 0 : 1;
        m_aUpdateRecords[count++] = SUpdateRecord{instance, timeStep, 0, group};
        ++groupCounts[group];
    }
    std::stable_sort(m_aUpdateRecords.Data(), m_aUpdateRecords.Data() + count,
                     [](const SUpdateRecord& a, const SUpdateRecord& b) { return a.m_nGroup < b.m_nGroup; });
    const uint64_t group = JqBeginJobGroup(kJobQueue);
    uint32_t first = 0;
    for (uint32_t g = 0; g < 2; ++g) {
        const uint32_t m = groupCounts[g];
        uint64_t handle = 0;
        if (m > 0) {
            ZMorphemeMediator* self = this;
            const uint32_t start = first;
            handle = JqAdd([self, start](uint32_t begin, uint32_t end) { self->RunRecords(start, begin, end); }, kJobQueue,
                           int32_t(m / 4 + 1), int32_t(m));
        }
        m_aGroupJobs[g].store(handle, std::memory_order_release);
        first += m;
    }
    JqEndJobGroup();
    m_nJobGroup.store(group, std::memory_order_release);
}
