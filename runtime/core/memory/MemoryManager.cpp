#include "runtime/core/memory/MemoryManager.h"

#include "runtime/core/memory/NamedSingletons.h"
#include "runtime/core/memory/ZSystemAllocator.h"

const SAllocationTag g_ZeroAllocationTag = {0};

namespace memory_detail {

constinit std::atomic<SMemoryManager*> g_pCachedMemoryManager{nullptr};

SMemoryManager* LookUpMemoryManager() {
    return FindOrCreateNamedSingleton("okv_memorymanager", g_pCachedMemoryManager, [] {
        // Zero-initialised static storage, valid before any constructor runs.
        static SMemoryManager s_record;
        // Static initialisers may allocate before start-up fills the record: give them the
        // system allocator rather than a null one.
        if (s_record.m_pDefaultAllocator == nullptr) s_record.m_pDefaultAllocator = GetSystemAllocator();
        return &s_record;
    });
}

} // namespace memory_detail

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
