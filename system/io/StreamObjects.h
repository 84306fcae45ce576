#pragma once
// Small helpers shared by the stream, reader and writer classes of System.IO; their reference
// counting is the shared CountedAddRef and CountedRelease (ReferenceCounting.h).
#include <cstdint>
#include <new>
#include <utility>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/ReferenceCounting.h"

// Constructs a T in a block of the default allocator; null (nothing constructed) when the
// allocation fails.
template <typename T, typename... Args>
T* NewStreamObject(Args&&... args) {
    void* block = MemAllocAligned(sizeof(T), alignof(T) < 16 ? 16 : alignof(T));
    if (block == nullptr) return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}
