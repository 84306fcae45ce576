#pragma once
// Small helpers shared by the stream, reader and writer classes of System.IO.
#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "runtime/core/memory/MemoryManager.h"

// Constructs a T in a block of the default allocator; null (nothing constructed) when the
// allocation fails.
template <typename T, typename... Args>
T* NewStreamObject(Args&&... args) {
    void* block = MemAllocAligned(sizeof(T), alignof(T) < 16 ? 16 : alignof(T));
    if (block == nullptr) return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

// The shared body of Release for reference-counted streams: drops one reference and deletes the
// object (DeleteObject) when it was the last. Answers the remaining count.
template <typename T>
int32_t ReleaseCounted(T* object, std::atomic<int32_t>& count) {
    const int32_t before = count.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
        DeleteObject(object);
        return 0;
    }
    return before - 1;
}

inline int32_t AddRefCounted(std::atomic<int32_t>& count) {
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}
