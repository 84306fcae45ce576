#include "system/memory/ZAllocatorDL.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/ZSystemAllocator.h"

namespace {

bool MoreCoreHook(void* context, intptr_t increment, uint8_t** previousEnd) {
    void* end = nullptr;
    const bool ok = static_cast<ZAllocatorDL*>(context)->MoreCore(increment, &end);
    *previousEnd = static_cast<uint8_t*>(end);
    return ok;
}

void FreeRangeHook(void* context, void* address, size_t size) {
    static_cast<ZAllocatorDL*>(context)->OnFreeRange(address, size);
}

} // namespace

ZAllocatorDL::~ZAllocatorDL() { DestroyHeap(); }

int32_t ZAllocatorDL::Release() {
    DeleteObject(this);
    return 0;
}

void ZAllocatorDL::OnFreeRange(void*, size_t) {}

size_t ZAllocatorDL::GetFirstCommitSize() const {
    const size_t need = ZChunkHeap::GetBookkeepingSize() + 4 * ZChunkHeap::kMinChunk;
    return (need + m_nPageSize - 1) & ~(m_nPageSize - 1);
}

bool ZAllocatorDL::CreateHeap(void* base, bool withFreeRangeHook, size_t* committed) {
    const size_t size = GetFirstCommitSize();
    if (!m_pPageAllocator->Commit(base, size, m_nCommitFlags)) return false;
    SChunkHeapHooks hooks{&MoreCoreHook, withFreeRangeHook ? &FreeRangeHook : nullptr, this};
    m_pHeap = ZChunkHeap::Create(base, size, m_nPageSize, hooks);
    if (m_pHeap == nullptr) {
        m_pPageAllocator->Decommit(base, size);
        return false;
    }
    m_nHeapSerial = m_pHeap->GetSerial();
    *committed = size;
    return true;
}

void ZAllocatorDL::DestroyHeap() {
    if (m_pHeap == nullptr) return;
    m_nHeapSerial = ZChunkHeap::kNoSerial;
    SetRanges(nullptr, 0, false);
    m_pHeap->Destroy();
    m_pHeap = nullptr;
}

uint64_t ZAllocatorDL::GetAllocationCount() const { return m_pHeap != nullptr ? m_pHeap->GetAllocationCount() : 0; }
uint64_t ZAllocatorDL::GetFreeCount() const { return m_pHeap != nullptr ? m_pHeap->GetFreeCount() : 0; }

// The usual allocation and free are served by the calling thread's cache, inline; everything
// else goes through the out-of-line rest.
void* ZAllocatorDL::Allocate(size_t size, const SAllocationTag*, uint64_t) {
    if (void* block = ZChunkHeap::AllocateCached(m_nHeapSerial, size)) return block;
    return AllocateUncached(size);
}

void* ZAllocatorDL::AllocateUncached(size_t size) {
    void* block = m_pHeap != nullptr ? m_pHeap->AllocateSlow(size) : nullptr;
    if (block == nullptr) OnOutOfMemory(size);
    return block;
}

void* ZAllocatorDL::AllocateAligned(size_t size, size_t alignment, const SAllocationTag*, uint64_t) {
    void* block = m_pHeap != nullptr ? m_pHeap->AllocateAligned(size, alignment) : nullptr;
    if (block == nullptr) OnOutOfMemory(size);
    return block;
}

IAllocator* ZAllocatorDL::FindForeignOwner(const void* block) {
    SMemoryManager* record = GetMemoryManager();
    IAllocator* owner = record->m_pPageAllocator != nullptr ? record->m_pPageAllocator->FindOwner(block) : nullptr;
    if (owner == nullptr && m_pPageAllocator != nullptr && m_pPageAllocator != record->m_pPageAllocator)
        owner = m_pPageAllocator->FindOwner(block);
    return owner != nullptr && owner != this ? owner : GetUnownedBlockAllocator();
}

IAllocator* ZAllocatorDL::GetUnownedBlockAllocator() const {
    return m_pUnownedBlockAllocator != nullptr ? m_pUnownedBlockAllocator : GetSystemAllocator();
}

void ZAllocatorDL::Free(void* block) {
    // Null is never in the first range: it goes the long way and is ignored there.
    if (reinterpret_cast<uintptr_t>(block) - m_nFirstRangeBase < m_nFirstRangeSize) {
        if (!ZChunkHeap::FreeCached(m_nHeapSerial, block)) m_pHeap->FreeSlow(block);
        return;
    }
    FreeOutsideFirstRange(block);
}

void ZAllocatorDL::FreeOutsideFirstRange(void* block) {
    if (block == nullptr) return;
    if (m_bMoreRanges && OwnsAddress(block)) m_pHeap->Free(block);
    else FindForeignOwner(block)->Free(block);
}

size_t ZAllocatorDL::GetSize(void* block) {
    if (block == nullptr) return 0;
    if (InOwnRanges(block)) return ZChunkHeap::UsableSize(block);
    return FindForeignOwner(block)->GetSize(block);
}

void* ZAllocatorDL::Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) {
    return ReallocateAligned(block, size, 16, tag, flags);
}

void* ZAllocatorDL::ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                                      uint64_t flags) {
    if (block == nullptr) return AllocateAligned(size, alignment, tag, flags);
    if (InOwnRanges(block)) {
        void* fresh = m_pHeap->ReallocateAligned(block, size, alignment);
        if (fresh == nullptr) OnOutOfMemory(size);
        return fresh;
    }
    // A block of another allocator moves into this heap.
    IAllocator* owner = FindForeignOwner(block);
    const size_t old = owner->GetSize(block);
    void* fresh = AllocateAligned(size, alignment, tag, flags);
    memcpy(fresh, block, old < size ? old : size);
    owner->Free(block);
    return fresh;
}

size_t ZAllocatorDL::GetCommittedSize() { return m_pHeap != nullptr ? m_pHeap->GetFootprint() : 0; }

size_t ZAllocatorDL::GetUsedSize() {
    const int64_t used = m_pHeap != nullptr ? m_pHeap->GetUsedBytes() : 0;
    return used > 0 ? size_t(used) : 0;
}
