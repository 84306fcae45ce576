#pragma once
// The memory manager record in the named slot "okv_memorymanager", and the allocation and free
// helpers every module uses. Callers keep no pointer to the record from start-up: each site goes
// through the cached lookup, so the first user anywhere in the process creates the record.
//
// Until start-up installs the engine's own allocators the record's default allocator is the
// system allocator (ZSystemAllocator), so no allocation ever goes through a null allocator.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/core/memory/IAllocator.h"

// Members in the record's fixed order; the zero-initialised static record is valid before any
// constructor runs. The two trailing words are unused here and stay zero.
struct SMemoryManager {
    IPageAllocator* m_pPageAllocator;       // owner lookup: every free of an unknown block asks it
    IPageAllocator* m_pSecondPageAllocator; // the one pools and heaps reserve from
    IAllocator* m_pDefaultAllocator;
    void (*m_pOutOfMemoryHook)();           // set by the engine boot; called by out-of-memory reports
    bool m_bGuardMode;                      // the guard-page allocator is the default allocator
    uint32_t m_nReserved32;
    uint64_t m_nReserved64;
};
static_assert(offsetof(SMemoryManager, m_pPageAllocator) == 0 && offsetof(SMemoryManager, m_pSecondPageAllocator) == 8 &&
                  offsetof(SMemoryManager, m_pDefaultAllocator) == 16 &&
                  offsetof(SMemoryManager, m_pOutOfMemoryHook) == 24 && offsetof(SMemoryManager, m_bGuardMode) == 32 &&
                  offsetof(SMemoryManager, m_nReserved32) == 36 && offsetof(SMemoryManager, m_nReserved64) == 40 &&
                  sizeof(SMemoryManager) == 48,
              "three allocators, a pointer-sized member, the flag byte, a 32-bit and a 64-bit member");

namespace memory_detail {
extern std::atomic<SMemoryManager*> g_pCachedMemoryManager;
SMemoryManager* LookUpMemoryManager();
} // namespace memory_detail

// The record, created and registered on first use.
inline SMemoryManager* GetMemoryManager() {
    SMemoryManager* record = memory_detail::g_pCachedMemoryManager.load(std::memory_order_acquire);
    return record != nullptr ? record : memory_detail::LookUpMemoryManager();
}

inline IAllocator* GetDefaultAllocator() { return GetMemoryManager()->m_pDefaultAllocator; }

// The first page allocator (the owner registry) when first is true, else the second.
inline IPageAllocator* GetPageAllocator(bool first) {
    SMemoryManager* record = GetMemoryManager();
    return first ? record->m_pPageAllocator : record->m_pSecondPageAllocator;
}

// Allocation through the default allocator with the zero tag and no flags.
inline void* MemAlloc(size_t size) {
    return GetDefaultAllocator()->Allocate(size, &g_ZeroAllocationTag, 0);
}
inline void* MemAllocAligned(size_t size, size_t alignment) {
    return GetDefaultAllocator()->AllocateAligned(size, alignment, &g_ZeroAllocationTag, 0);
}

// Frees through the default allocator; null does nothing. Inline like MemAlloc, so that a free
// costs the one call through the allocator interface.
inline void MemFree(void* block) {
    if (block == nullptr) return;
    GetDefaultAllocator()->Free(block);
}
// Frees through the allocator that owns the address, else the default allocator. Non-null blocks.
void MemFreeAny(void* block);
// As MemFreeAny, but null does nothing.
void MemFreeAnyChecked(void* block);

// Constructs a T in a block of the default allocator.
template <typename T, typename... Args>
T* NewObject(Args&&... args) {
    void* block = MemAllocAligned(sizeof(T), alignof(T) < 16 ? 16 : alignof(T));
    return new (block) T(std::forward<Args>(args)...);
}

// Runs the object's virtual destructor without freeing, then frees the complete object through
// the allocator that owns its address. Works through any base of a polymorphic object; null does
// nothing. Also serves objects whose destructor is not their first virtual operation.
template <typename T>
void DeleteObject(T* object) {
    if (object == nullptr) return;
    if constexpr (std::is_polymorphic_v<T>) {
        void* complete = dynamic_cast<void*>(object);
        object->~T();
        MemFreeAny(complete);
    } else {
        object->~T();
        MemFreeAny(object);
    }
}

template <typename T>
void DeletePolymorphic(T* object) {
    DeleteObject(object);
}
