#pragma once
// The page allocator over the operating system's virtual memory, with the registry of which
// allocator owns which address range. N is the base-2 logarithm of the page size:
// ZPageAllocator_WindowsBase<16> (65536-byte pages) for normal running and
// ZPageAllocator_WindowsBase<12> (4096-byte pages) under the guard-page allocator.
//
// The owner table holds at most 256 ranges, sorted by base. FindOwner runs on every free of a
// block of unknown origin, from any thread, so it takes no lock: registrations (rare: heaps
// being built or torn down) publish the table through a sequence counter and readers retry when
// they saw a change in progress. Registrations themselves are serialised by the page
// allocator's lock.
#include <atomic>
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
    // False, with a debug-output line, when the table already holds its 256 ranges.
    bool RegisterOwner(void* base, size_t size, IAllocator* owner) override;
    void UnregisterOwner(void* base) override;
    IAllocator* FindOwner(const void* address) override;

    int32_t GetOwnerCount() const { return m_nOwnerCount.load(std::memory_order_relaxed); }
    // A copy of entry i (0 <= i < GetOwnerCount()), for diagnostics.
    SOwnerEntry GetOwnerEntry(int32_t i) const;

protected:
    // One table entry; each word is read without the lock, so each word is atomic.
    struct SAtomicEntry {
        std::atomic<uintptr_t> m_nBase{0};
        std::atomic<uint64_t> m_nSize{0};
        std::atomic<IAllocator*> m_pOwner{nullptr};
    };

    // Number of entries whose base is less than or equal to address (caller holds the lock or
    // validates the sequence).
    int32_t UpperBound(uintptr_t address, int32_t count) const;
    void CopyEntry(int32_t to, int32_t from);
    void BeginChange();
    void EndChange();

    SAtomicEntry m_aOwners[kMaxOwners];
    std::atomic<int32_t> m_nOwnerCount{0};
    std::atomic<uint32_t> m_nSequence{0}; // odd while the table is being changed
    platform::RecursiveMutex m_lock;
};

template <int N>
class ZPageAllocator_WindowsBase final : public ZPageAllocatorBase {
public:
    size_t GetPageSize() override { return size_t(1) << N; }
};

extern template class ZPageAllocator_WindowsBase<12>;
extern template class ZPageAllocator_WindowsBase<16>;
