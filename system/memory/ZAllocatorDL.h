#pragma once
// The base of the engine's heap allocators: an allocator over one ZChunkHeap that lives in
// address ranges its subclass reserves and registers with the page allocator's owner table.
//
// A block that is not in the heap's own ranges is not the heap's: the memory manager's default
// allocator is asked to free blocks that static initialisers took from the system allocator
// before start-up installed the heaps, and blocks of other heaps reach it through MemFree. Free,
// GetSize and the reallocations hand such a block to the allocator that owns its address (found
// in the owner table), else to the system allocator.
//
// A request the heap cannot meet calls OnOutOfMemory, which reports and ends the program: no
// allocation operation returns null.
#include <cstddef>
#include <cstdint>

#include "runtime/core/memory/ZAllocatorBase.h"
#include "system/memory/ZChunkHeap.h"

class ZAllocatorDL : public ZAllocatorBase {
public:
    ZAllocatorDL() = default;
    ZAllocatorDL(const ZAllocatorDL&) = delete;
    ZAllocatorDL& operator=(const ZAllocatorDL&) = delete;
    // The subclass's destructor gives its ranges back; this one only detaches the heap.
    ~ZAllocatorDL() override;

    int32_t Release() override; // deletes the object with DeleteObject

    size_t GetDefaultAlignment() override { return 16; }
    bool IsThreadSafe() override { return true; }
    void* Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) override;
    void* AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) override;
    void Free(void* block) override;
    // Usable bytes, from the chunk's head word: a 1-byte block answers 24.
    size_t GetSize(void* block) override;
    void* Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) override;
    void* ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                            uint64_t flags) override;
    void Maintain() override {}
    size_t GetCommittedSize() override;
    size_t GetUsedSize() override;

    // Reports a request that failed and ends the program.
    [[noreturn]] virtual void OnOutOfMemory(size_t size) = 0;
    // The heap's hook for address space: see SChunkHeapHooks.
    virtual bool MoreCore(intptr_t increment, void** previousEnd) = 0;
    // Told about each range of free memory the heap forms; empty here, and not even called
    // unless a subclass asks for it when it creates the heap.
    virtual void OnFreeRange(void* address, size_t size);
    // True when the address lies in one of the heap's reserved ranges.
    virtual bool OwnsAddress(const void* address) const = 0;

    bool IsInitialized() const { return m_pHeap != nullptr; }
    ZChunkHeap* GetHeap() const { return m_pHeap; }
    IPageAllocator* GetPageAllocator() const { return m_pPageAllocator; }
    uint64_t GetAllocationCount() const;
    uint64_t GetFreeCount() const;

    // The allocator that takes blocks no registered allocator owns: the system allocator unless
    // set otherwise (null restores it).
    void SetUnownedBlockAllocator(IAllocator* allocator) { m_pUnownedBlockAllocator = allocator; }
    IAllocator* GetUnownedBlockAllocator() const;

protected:
    // Commits the first pages of [base, ...) and builds the heap there. False when the commit
    // fails. withFreeRangeHook: the subclass overrides OnFreeRange and wants it called.
    bool CreateHeap(void* base, bool withFreeRangeHook, size_t* committed);
    void DestroyHeap();
    // The bytes the first commit takes: the heap's bookkeeping and some room, in whole pages.
    size_t GetFirstCommitSize() const;

    // Whether a block is the heap's. The first range, where the heap starts and which serves it
    // until it is full, is checked inline; only an address outside it costs the virtual call,
    // and only when there are more ranges.
    bool InOwnRanges(const void* address) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(address);
        if (a - m_nFirstRangeBase < m_nFirstRangeSize) return true;
        return m_bMoreRanges && OwnsAddress(address);
    }
    void SetRanges(const void* firstBase, size_t firstSize, bool more) {
        m_nFirstRangeBase = reinterpret_cast<uintptr_t>(firstBase);
        m_nFirstRangeSize = firstSize;
        m_bMoreRanges = more;
    }

    ZChunkHeap* m_pHeap = nullptr;
    IPageAllocator* m_pPageAllocator = nullptr;
    uint64_t m_nPageSize = 0;
    uint32_t m_nCommitFlags = 0;

private:
    // What Allocate and Free do when the thread cache can't serve them.
    // Out of line, so that the inline fast paths need no stack frame.
    [[gnu::noinline]] void* AllocateUncached(size_t size);
    [[gnu::noinline]] void FreeOutsideFirstRange(void* block);
    IAllocator* FindForeignOwner(const void* block);

    // Read by every Allocate and Free, so kept together: the heap's serial (which finds this
    // thread's cache of it; kNoSerial while there is no heap) and the first range.
    uint64_t m_nHeapSerial = ZChunkHeap::kNoSerial;
    uintptr_t m_nFirstRangeBase = 0;
    uintptr_t m_nFirstRangeSize = 0;
    bool m_bMoreRanges = false;
    IAllocator* m_pUnownedBlockAllocator = nullptr;
};
