#include "runtime/core/memory/MemoryManager.h"

#include "runtime/core/memory/NamedSingletons.h"
#include "runtime/core/memory/ZSystemAllocator.h"

const SAllocationTag g_ZeroAllocationTag = {0};

namespace memory_detail {

constinit std::atomic<SMemoryManager*> g_pCachedMemoryManager{nullptr};

SMemoryManager* LookUpMemoryManager() {
    // Zero-initialised static storage, valid before any constructor runs.
    static SMemoryManager s_record;
    SMemoryManager* record;
    {
        platform::ScopedLock<platform::RecursiveMutex> guard(GetNamedSingletonLock());
        record = static_cast<SMemoryManager*>(FindNamedSingleton("okv_memorymanager"));
        if (record == nullptr) {
            record = &s_record;
            // Static initialisers may allocate before start-up fills the record: give them the
            // system allocator rather than a null one.
            if (record->m_pDefaultAllocator == nullptr) record->m_pDefaultAllocator = GetSystemAllocator();
            RegisterNamedSingleton("okv_memorymanager", record);
        }
    }
    g_pCachedMemoryManager.store(record, std::memory_order_release);
    return record;
}

} // namespace memory_detail

void MemFree(void* block) {
    if (block == nullptr) return;
    GetDefaultAllocator()->Free(block);
}

void MemFreeAny(void* block) {
    SMemoryManager* record = GetMemoryManager();
    if (record->m_pPageAllocator != nullptr) {
        if (IAllocator* owner = record->m_pPageAllocator->FindOwner(block)) {
            owner->Free(block);
            return;
        }
    }
    record->m_pDefaultAllocator->Free(block);
}

void MemFreeAnyChecked(void* block) {
    if (block == nullptr) return;
    MemFreeAny(block);
}
