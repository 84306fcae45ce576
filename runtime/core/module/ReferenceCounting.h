#pragma once
// The shared bodies of AddRef and Release for reference-counted components (streams and the
// like) that keep their count in a std::atomic<int32_t> member and are made with NewObject:
//
//   int32_t ZMyStream::AddRef() { return CountedAddRef(m_nRefCount); }
//   int32_t ZMyStream::Release() { return CountedRelease(this, m_nRefCount); }
//   void* ZMyStream::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }
//
// Header only, so any library may use it without linking this module.
#include <atomic>
#include <cstdint>

#include "runtime/core/memory/MemoryManager.h"

// Adds one reference; answers the new count.
inline int32_t CountedAddRef(std::atomic<int32_t>& count) { return count.fetch_add(1, std::memory_order_relaxed) + 1; }

// Drops one reference and deletes the object (DeleteObject, through its virtual destructor) when
// it was the last. Answers the remaining count.
template <typename T>
int32_t CountedRelease(T* object, std::atomic<int32_t>& count) {
    const int32_t before = count.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
        DeleteObject(object);
        return 0;
    }
    return before - 1;
}
