#include "runtime/core/memory/ZSystemAllocator.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/DebugOutput.h"

namespace {

size_t NormaliseAlignment(size_t alignment) {
    if (alignment < 16) return 16;
    if ((alignment & (alignment - 1)) != 0) {
        size_t p = 16;
        while (p < alignment) p <<= 1;
        return p;
    }
    return alignment;
}

void* AllocateOrStop(size_t size, size_t alignment) {
    void* block = nullptr;
    if (posix_memalign(&block, NormaliseAlignment(alignment), size == 0 ? 1 : size) != 0 || block == nullptr)
        StopOnOutOfMemory(size);
    return block;
}

} // namespace

[[noreturn]] void StopOnOutOfMemory(size_t size) {
    char text[96];
    snprintf(text, sizeof text, "OUT OF MEMORY!\n trying to allocate %ld bytes\n", static_cast<long>(size));
    platform::FatalExit(text);
}

ZSystemAllocator* GetSystemAllocator() {
    static ZSystemAllocator s_allocator;
    return &s_allocator;
}

void* ZSystemAllocator::Allocate(size_t size, const SAllocationTag*, uint64_t) {
    return AllocateOrStop(size, 16);
}

void* ZSystemAllocator::AllocateAligned(size_t size, size_t alignment, const SAllocationTag*, uint64_t) {
    return AllocateOrStop(size, alignment);
}

void ZSystemAllocator::Free(void* block) {
    if (block == nullptr) return;
    free(block);
}

size_t ZSystemAllocator::GetSize(void* block) { return block == nullptr ? 0 : malloc_usable_size(block); }

void* ZSystemAllocator::Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) {
    return ReallocateAligned(block, size, 16, tag, flags);
}

void* ZSystemAllocator::ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag*,
                                          uint64_t) {
    void* fresh = AllocateOrStop(size, alignment);
    if (block != nullptr) {
        const size_t old = malloc_usable_size(block);
        memcpy(fresh, block, old < size ? old : size);
        Free(block);
    }
    return fresh;
}

// The C heap keeps its own statistics; reading them costs a walk of its arenas, which is fine for
// the rare statistics print and keeps every allocation free of shared counters.
size_t ZSystemAllocator::GetCommittedSize() {
    const struct mallinfo2 info = mallinfo2();
    return info.arena + info.hblkhd;
}
size_t ZSystemAllocator::GetUsedSize() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
