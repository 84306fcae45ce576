#pragma once
// A pool of equal-sized blocks that threads take and return without locks.
//
// The pool reserves its whole address range once, through the memory manager's second page
// allocator, and commits it a growth step at a time, so block addresses never move and pool
// memory stays readable until Reset. Free blocks form a singly linked list threaded through the
// blocks' first 4 bytes; the list head is one 64-bit word changed only by compare-and-swap: the
// low half is the first free block's index (in 4-byte units from the base, all ones for none), the
// high half a tag that grows with every successful change, so that a swap fails whenever the head
// changed in between, even when the same block index came back.
//
// A pool that has used up its reservation returns null from Allocate; callers then take the
// block from the default allocator, and LockFreePool::Free sends such blocks back to it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/memory/IAllocator.h"

// An address range reserved once and committed on demand.
struct VirtualRange {
    uint8_t* m_pBase;
    uint32_t m_nNeeded;        // bytes that must be committed
    uint32_t m_nCommitted;     // bytes committed (a multiple of the granularity)
    uint32_t m_nReserved;      // bytes reserved
    uint32_t m_nPageAllocator; // 0 = the memory manager's second page allocator, else the first

    IPageAllocator* GetPageAllocator() const;
    // Commits or decommits whole granules so that committed = needed rounded up to the granularity.
    // False when a commit fails; committed then covers what succeeded.
    bool CommitToNeeded();
};
static_assert(offsetof(VirtualRange, m_pBase) == 0);
static_assert(offsetof(VirtualRange, m_nNeeded) == 8);
static_assert(offsetof(VirtualRange, m_nCommitted) == 12);
static_assert(offsetof(VirtualRange, m_nReserved) == 16);
static_assert(offsetof(VirtualRange, m_nPageAllocator) == 20);
static_assert(sizeof(VirtualRange) == 24);

class LockFreePool {
public:
    static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

    LockFreePool();
    // The reservation is given back by Reset, not here: static pools outlive the page allocator
    // that start-up keeps on its own stack frame.
    ~LockFreePool() = default;
    LockFreePool(const LockFreePool&) = delete;
    LockFreePool& operator=(const LockFreePool&) = delete;

    // Rounds the block size up to a multiple of 4, limits the growth step to the maximum and
    // reserves round-up(block size x maximum, granularity) bytes; nothing is committed yet.
    // False (with a debug-output message) when the sizes are zero or too large, the pool is
    // already initialised, no page allocator is installed or the reservation fails.
    bool Init(uint32_t blockSize, uint32_t maxBlocks, uint32_t growthStep);

    // A block, or null when the pool cannot grow any further (its reservation is used up, a
    // commit failed, or the pool was never initialised).
    void* Allocate();

    // Returns a block of this pool to its free list; any other non-null block goes to MemFreeAny.
    void Free(void* block);

    // True when block lies inside the pool's reservation.
    bool Owns(const void* block) const {
        const uint8_t* p = static_cast<const uint8_t*>(block);
        return p >= m_pBase && p < m_pBase + m_range.m_nReserved;
    }

    // Empties the pool, decommits and releases its range and clears every size. Must not run
    // while other threads use the pool.
    void Reset();

    // The block numbers on the free list, in list order, as a new array from the default
    // allocator (the caller frees it with MemFree), or null when the list is empty.
    uint32_t* ListFreeBlocks(uint32_t* count);

    uint8_t* GetBase() const { return m_pBase; }
    uint32_t GetBlockSize() const { return m_nBlockSize; }
    uint32_t GetMaxBlocks() const { return m_nMaxBlocks; }
    uint32_t GetGrowthStep() const { return m_nGrowthStep; }
    uint32_t GetHandedOutBytes() const { return m_nHandedOut; }
    const VirtualRange& GetRange() const { return m_range; }

private:
    // Adds up to a growth step of blocks to the free list; under m_lock. False when none fit.
    bool Grow();

    std::atomic<uint64_t> m_nHead;
    uint8_t* m_pBase;
    uint32_t m_nBlockSize;
    uint32_t m_nMaxBlocks;
    uint32_t m_nGrowthStep;
    uint32_t m_nBlockUnits; // block size in 4-byte units
    uint32_t m_nHandedOut;  // bytes handed to the free list so far
    VirtualRange m_range;
    platform::RecursiveMutex m_lock;
    bool m_bReportedFull;
};
