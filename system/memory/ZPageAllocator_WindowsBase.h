#pragma once
// The page allocator over the operating system's virtual memory, with the registry of which
// allocator owns which address range. N is the base-2 logarithm of the page size:
// ZPageAllocator_WindowsBase<16> (65536-byte pages) for normal running and
// ZPageAllocator_WindowsBase<12> (4096-byte pages) under the guard-page allocator.
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/memory/IAllocator.h"

class ZPageAllocatorBase : public IPageAllocator {
public:
    static constexpr int32_t kMaxOwners = 256;

    struct SOwnerEntry {
        void* m_pBase;
        uint64_t m_nSize;
        IAllocator* m_pOwner;
    };

    void* Reserve(size_t size, uint32_t flags) override;
    bool Release(void* base) override;
    bool Commit(void* address, size_t size, uint32_t flags) override;
    bool Decommit(void* address, size_t size) override;
    bool RegisterOwner(void* base, size_t size, IAllocator* owner) override;
    void UnregisterOwner(void* base) override;
    IAllocator* FindOwner(const void* address) override;

    int32_t GetOwnerCount() const { return m_nOwnerCount; }

protected:
    // Number of entries whose base is less than or equal to address.
    int32_t UpperBound(uintptr_t address) const;

    SOwnerEntry m_aOwners[kMaxOwners] = {};
    int32_t m_nOwnerCount = 0;
    platform::RecursiveMutex m_lock;
};

template <int N>
class ZPageAllocator_WindowsBase final : public ZPageAllocatorBase {
public:
    size_t GetPageSize() override { return size_t(1) << N; }
};

extern template class ZPageAllocator_WindowsBase<12>;
extern template class ZPageAllocator_WindowsBase<16>;
