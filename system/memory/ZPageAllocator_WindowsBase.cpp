#include "system/memory/ZPageAllocator_WindowsBase.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/VirtualMemory.h"

template class ZPageAllocator_WindowsBase<12>;
template class ZPageAllocator_WindowsBase<16>;

void* ZPageAllocatorBase::Reserve(size_t size, uint32_t) {
    const size_t page = GetPageSize();
    const size_t rounded = (size + page - 1) & ~(page - 1);
    if (size == 0 || rounded < size) return nullptr;
    return platform::ReserveAddressSpace(rounded, page);
}

bool ZPageAllocatorBase::Release(void* base) { return platform::ReleaseAddressSpace(base); }

bool ZPageAllocatorBase::Commit(void* address, size_t size, uint32_t) {
    return platform::CommitPages(address, size);
}

bool ZPageAllocatorBase::Decommit(void* address, size_t size) { return platform::DecommitPages(address, size); }

int32_t ZPageAllocatorBase::UpperBound(uintptr_t address, int32_t count) const {
    int32_t lo = 0, hi = count;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (m_aOwners[mid].m_nBase.load(std::memory_order_relaxed) <= address) lo = mid + 1; else hi = mid;
    }
    return lo;
}

void ZPageAllocatorBase::CopyEntry(int32_t to, int32_t from) {
    m_aOwners[to].m_nBase.store(m_aOwners[from].m_nBase.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_aOwners[to].m_nSize.store(m_aOwners[from].m_nSize.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_aOwners[to].m_pOwner.store(m_aOwners[from].m_pOwner.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void ZPageAllocatorBase::BeginChange() {
    m_nSequence.store(m_nSequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void ZPageAllocatorBase::EndChange() {
    m_nSequence.store(m_nSequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool ZPageAllocatorBase::RegisterOwner(void* base, size_t size, IAllocator* owner) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    const int32_t count = m_nOwnerCount.load(std::memory_order_relaxed);
    if (count >= kMaxOwners) {
        platform::DebugOutputF("RegisterOwner: owner table full (%d ranges), range at %p not registered\n",
                               kMaxOwners, base);
        return false;
    }
    const int32_t at = UpperBound(reinterpret_cast<uintptr_t>(base), count);
    BeginChange();
    for (int32_t i = count; i > at; --i) CopyEntry(i, i - 1);
    m_aOwners[at].m_nBase.store(reinterpret_cast<uintptr_t>(base), std::memory_order_relaxed);
    m_aOwners[at].m_nSize.store(size, std::memory_order_relaxed);
    m_aOwners[at].m_pOwner.store(owner, std::memory_order_relaxed);
    m_nOwnerCount.store(count + 1, std::memory_order_relaxed);
    EndChange();
    return true;
}

void ZPageAllocatorBase::UnregisterOwner(void* base) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    const int32_t count = m_nOwnerCount.load(std::memory_order_relaxed);
    const int32_t at = UpperBound(reinterpret_cast<uintptr_t>(base), count);
    if (at == 0) return; // no range starts at or below base
    BeginChange();
    for (int32_t i = at - 1; i + 1 < count; ++i) CopyEntry(i, i + 1);
    m_nOwnerCount.store(count - 1, std::memory_order_relaxed);
    EndChange();
}

IAllocator* ZPageAllocatorBase::FindOwner(const void* address) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    for (;;) {
        const uint32_t before = m_nSequence.load(std::memory_order_acquire);
        if ((before & 1) != 0) continue; // a change is being written
        const int32_t count = m_nOwnerCount.load(std::memory_order_relaxed);
        IAllocator* result = nullptr;
        if (count > 0) {
            const int32_t at = UpperBound(a, count);
            if (at > 0) {
                const SAtomicEntry& e = m_aOwners[at - 1];
                const uintptr_t base = e.m_nBase.load(std::memory_order_relaxed);
                const uint64_t size = e.m_nSize.load(std::memory_order_relaxed);
                IAllocator* owner = e.m_pOwner.load(std::memory_order_relaxed);
                if (a - base < size) result = owner;
            }
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_nSequence.load(std::memory_order_relaxed) == before) return result;
    }
}

ZPageAllocatorBase::SOwnerEntry ZPageAllocatorBase::GetOwnerEntry(int32_t i) const {
    return {reinterpret_cast<void*>(m_aOwners[i].m_nBase.load(std::memory_order_relaxed)),
            m_aOwners[i].m_nSize.load(std::memory_order_relaxed),
            m_aOwners[i].m_pOwner.load(std::memory_order_relaxed)};
}
