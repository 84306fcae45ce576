#pragma once
// An allocator that routes requests by size to up to four heaps of their own, each over its own
// reserved range (the physics backend builds one for itself). A size that no segment covers is
// served by the memory manager's default allocator instead.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual.h"

struct SSegmentDescriptor {
    const char* m_pName;
    uint64_t m_nReserveSize;
    uint64_t m_nSmallestRequest; // inclusive
    uint64_t m_nLargestRequest;  // inclusive
};
static_assert(sizeof(SSegmentDescriptor) == 32);

class ZAllocator_Segmented final : public ZAllocatorBase {
public:
    static constexpr uint32_t kMaxSegments = 4;

    // Builds heap i over the page allocator with descriptor i's reserve size. Descriptors past
    // the fourth are ignored (with a debug-output line); IsInitialized tells whether every heap
    // could be built.
    ZAllocator_Segmented(IPageAllocator* pageAllocator, const SSegmentDescriptor* descriptors, uint32_t count);
    ZAllocator_Segmented(IPageAllocator* pageAllocator, const TArray<SSegmentDescriptor>& descriptors)
        : ZAllocator_Segmented(pageAllocator, descriptors.Data(), descriptors.Size()) {}
    ~ZAllocator_Segmented() override = default;

    int32_t Release() override; // deletes the object with DeleteObject

    size_t GetDefaultAlignment() override;
    bool IsThreadSafe() override;
    void* Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) override;
    void* AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) override;
    void Free(void* block) override;
    size_t GetSize(void* block) override;
    void* Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) override;
    void* ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                            uint64_t flags) override;
    void Maintain() override;
    size_t GetCommittedSize() override;
    size_t GetUsedSize() override;

    bool IsInitialized() const { return m_bInitialized; }
    uint32_t GetSegmentCount() const { return m_nSegmentCount; }
    const SSegmentDescriptor& GetDescriptor(uint32_t i) const { return m_aDescriptors[i]; }
    ZAllocator_DLMalloc_Virtual& GetHeap(uint32_t i) { return m_aHeaps[i]; }
    // Index of the heap whose range holds the block; 0 when none does.
    uint32_t FindSegment(const void* block) const;

private:
    // The heap that serves a size, or null when no segment covers it.
    ZAllocator_DLMalloc_Virtual* HeapForSize(size_t size);
    // The heap whose range holds the block, or null.
    ZAllocator_DLMalloc_Virtual* OwningHeap(const void* block);
    // The allocator for sizes no segment covers.
    IAllocator* Fallback();
    void* MoveBlock(void* block, size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags);

    uint32_t m_nSegmentCount = 0;
    SSegmentDescriptor m_aDescriptors[kMaxSegments] = {};
    ZAllocator_DLMalloc_Virtual m_aHeaps[kMaxSegments];
    bool m_bInitialized = false;
};
