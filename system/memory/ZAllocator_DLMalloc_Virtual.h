#pragma once
// A heap over one reserved address range that commits pages as it grows and prints a detailed
// report when it runs out. The segmented allocator builds its heaps from it.
#include "system/memory/ZAllocatorDL.h"

class ZAllocator_DLMalloc_Virtual final : public ZAllocatorDL {
public:
    // A heap that is not set up yet: Initialize it before use.
    ZAllocator_DLMalloc_Virtual() = default;
    // Reserves reserveSize bytes (rounded up to whole pages), registers the range as this heap's
    // and builds the heap in its first page. IsInitialized() tells whether that worked.
    ZAllocator_DLMalloc_Virtual(IPageAllocator* pageAllocator, size_t reserveSize);
    // Releases the range and removes it from the owner table.
    ~ZAllocator_DLMalloc_Virtual() override;

    // As the constructor. False (and nothing kept) when the reservation, its registration or
    // the first commit fails, or when the heap is set up already.
    bool Initialize(IPageAllocator* pageAllocator, size_t reserveSize);

    // Prints the out-of-memory report to the debug output, calls the memory manager's
    // out-of-memory hook when set, and ends the program.
    [[noreturn]] void OnOutOfMemory(size_t size) override;
    bool MoreCore(intptr_t increment, void** previousEnd) override;
    bool OwnsAddress(const void* address) const override;

    uint8_t* GetRangeStart() const { return m_pStart; }
    uint8_t* GetCommittedEnd() const { return m_pEnd; }
    size_t GetReservedSize() const { return m_nReservedSize; }

private:
    uint8_t* m_pStart = nullptr;
    uint8_t* m_pEnd = nullptr; // end of the committed part
    size_t m_nReservedSize = 0;
};
