#include "system/memory/ZAllocator_Segmented.h"

#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/ZSystemAllocator.h"

ZAllocator_Segmented::ZAllocator_Segmented(IPageAllocator* pageAllocator, const SSegmentDescriptor* descriptors,
                                           uint32_t count) {
    if (count > kMaxSegments) {
        platform::DebugOutputF("ZAllocator_Segmented: %u segments given, only the first %u are used\n", count,
                               kMaxSegments);
        count = kMaxSegments;
    }
    m_bInitialized = count > 0;
    for (uint32_t i = 0; i < count; ++i) {
        m_aDescriptors[i] = descriptors[i];
        if (!m_aHeaps[i].Initialize(pageAllocator, descriptors[i].m_nReserveSize)) m_bInitialized = false;
    }
    m_nSegmentCount = count;
}

int32_t ZAllocator_Segmented::Release() {
    DeleteObject(this);
    return 0;
}

size_t ZAllocator_Segmented::GetDefaultAlignment() { return m_aHeaps[0].GetDefaultAlignment(); }
bool ZAllocator_Segmented::IsThreadSafe() { return m_aHeaps[0].IsThreadSafe(); }

ZAllocator_DLMalloc_Virtual* ZAllocator_Segmented::HeapForSize(size_t size) {
    for (uint32_t i = 0; i < m_nSegmentCount; ++i)
        if (m_aDescriptors[i].m_nSmallestRequest <= size && size <= m_aDescriptors[i].m_nLargestRequest)
            return &m_aHeaps[i];
    return nullptr;
}

ZAllocator_DLMalloc_Virtual* ZAllocator_Segmented::OwningHeap(const void* block) {
    for (uint32_t i = 0; i < m_nSegmentCount; ++i)
        if (m_aHeaps[i].IsInitialized() && m_aHeaps[i].OwnsAddress(block)) return &m_aHeaps[i];
    return nullptr;
}

uint32_t ZAllocator_Segmented::FindSegment(const void* block) const {
    for (uint32_t i = 0; i < m_nSegmentCount; ++i)
        if (m_aHeaps[i].IsInitialized() && m_aHeaps[i].OwnsAddress(block)) return i;
    return 0;
}

IAllocator* ZAllocator_Segmented::Fallback() {
    IAllocator* fallback = GetDefaultAllocator();
    return fallback != nullptr && fallback != this ? fallback : GetSystemAllocator();
}

void* ZAllocator_Segmented::Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) {
    if (ZAllocator_DLMalloc_Virtual* heap = HeapForSize(size)) return heap->Allocate(size, tag, flags);
    return Fallback()->Allocate(size, tag, flags);
}

void* ZAllocator_Segmented::AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag,
                                            uint64_t flags) {
    if (ZAllocator_DLMalloc_Virtual* heap = HeapForSize(size)) return heap->AllocateAligned(size, alignment, tag, flags);
    return Fallback()->AllocateAligned(size, alignment, tag, flags);
}

void ZAllocator_Segmented::Free(void* block) {
    if (block == nullptr) return;
    if (ZAllocator_DLMalloc_Virtual* heap = OwningHeap(block)) {
        heap->Free(block);
        return;
    }
    // A block of the fallback: its owner, else the default allocator, takes it back.
    SMemoryManager* record = GetMemoryManager();
    IAllocator* owner = record->m_pPageAllocator != nullptr ? record->m_pPageAllocator->FindOwner(block) : nullptr;
    (owner != nullptr && owner != this ? owner : Fallback())->Free(block);
}

size_t ZAllocator_Segmented::GetSize(void* block) {
    if (block == nullptr) return 0;
    if (ZAllocator_DLMalloc_Virtual* heap = OwningHeap(block)) return heap->GetSize(block);
    SMemoryManager* record = GetMemoryManager();
    IAllocator* owner = record->m_pPageAllocator != nullptr ? record->m_pPageAllocator->FindOwner(block) : nullptr;
    return (owner != nullptr && owner != this ? owner : Fallback())->GetSize(block);
}

void* ZAllocator_Segmented::MoveBlock(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                                      uint64_t flags) {
    void* fresh = AllocateAligned(size, alignment, tag, flags);
    if (fresh == nullptr) return nullptr;
    const size_t old = GetSize(block);
    memcpy(fresh, block, old < size ? old : size);
    Free(block);
    return fresh;
}

void* ZAllocator_Segmented::Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) {
    return ReallocateAligned(block, size, 16, tag, flags);
}

void* ZAllocator_Segmented::ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                                              uint64_t flags) {
    if (size == 0) {
        Free(block);
        return nullptr;
    }
    if (block == nullptr) return AllocateAligned(size, alignment, tag, flags);
    if (ZAllocator_DLMalloc_Virtual* heap = OwningHeap(block)) {
        const SSegmentDescriptor& d = m_aDescriptors[heap - m_aHeaps];
        if (d.m_nSmallestRequest <= size && size <= d.m_nLargestRequest)
            return heap->ReallocateAligned(block, size, alignment, tag, flags);
    }
    return MoveBlock(block, size, alignment, tag, flags);
}

void ZAllocator_Segmented::Maintain() {
    for (uint32_t i = 0; i < m_nSegmentCount; ++i) m_aHeaps[i].Maintain();
}

size_t ZAllocator_Segmented::GetCommittedSize() {
    size_t sum = 0;
    for (uint32_t i = 0; i < m_nSegmentCount; ++i) sum += m_aHeaps[i].GetCommittedSize();
    return sum;
}

size_t ZAllocator_Segmented::GetUsedSize() {
    size_t sum = 0;
    for (uint32_t i = 0; i < m_nSegmentCount; ++i) sum += m_aHeaps[i].GetUsedSize();
    return sum;
}
