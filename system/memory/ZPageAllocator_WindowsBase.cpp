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

int32_t ZPageAllocatorBase::UpperBound(uintptr_t address) const {
    int32_t lo = 0, hi = m_nOwnerCount;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (reinterpret_cast<uintptr_t>(m_aOwners[mid].m_pBase) <= address) lo = mid + 1; else hi = mid;
    }
    return lo;
}

bool ZPageAllocatorBase::RegisterOwner(void* base, size_t size, IAllocator* owner) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    if (m_nOwnerCount >= kMaxOwners) {
        platform::DebugOutputF("RegisterOwner: owner table full (%d ranges), range at %p not registered\n",
                               kMaxOwners, base);
        return false;
    }
    const int32_t at = UpperBound(reinterpret_cast<uintptr_t>(base));
    for (int32_t i = m_nOwnerCount; i > at; --i) m_aOwners[i] = m_aOwners[i - 1];
    m_aOwners[at] = {base, size, owner};
    ++m_nOwnerCount;
    return true;
}

void ZPageAllocatorBase::UnregisterOwner(void* base) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    const int32_t at = UpperBound(reinterpret_cast<uintptr_t>(base));
    if (at == 0) return; // no range starts at or below base
    for (int32_t i = at - 1; i + 1 < m_nOwnerCount; ++i) m_aOwners[i] = m_aOwners[i + 1];
    --m_nOwnerCount;
}

IAllocator* ZPageAllocatorBase::FindOwner(const void* address) {
    platform::ScopedLock<platform::RecursiveMutex> guard(m_lock);
    if (m_nOwnerCount == 0) return nullptr;
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    const int32_t at = UpperBound(a);
    if (at == 0) return nullptr;
    const SOwnerEntry& e = m_aOwners[at - 1];
    return a < reinterpret_cast<uintptr_t>(e.m_pBase) + e.m_nSize ? e.m_pOwner : nullptr;
}
