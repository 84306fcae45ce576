#pragma once
// The allocator over the C library's heap. It is the memory manager's default allocator from the
// first allocation of the process until start-up installs the engine's own heaps, and stays the
// allocator of the blocks it handed out. A request it cannot meet writes the out-of-memory text
// to the debug output and stops the program.
#include "runtime/core/memory/ZAllocatorBase.h"

// A static object: the base's Release (nothing to delete) fits it.
class ZSystemAllocator final : public ZAllocatorBase {
public:
    size_t GetDefaultAlignment() override { return 16; }
    bool IsThreadSafe() override { return true; }
    void* Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) override;
    void* AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) override;
    void Free(void* block) override;
    size_t GetSize(void* block) override;
    void* Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) override;
    void* ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                            uint64_t flags) override;
    void Maintain() override {}
    size_t GetCommittedSize() override;
    size_t GetUsedSize() override;
};

// The process's one system allocator (a static object, valid before main).
ZSystemAllocator* GetSystemAllocator();

// Writes "OUT OF MEMORY!\n trying to allocate %ld bytes\n" to the debug output and stops.
[[noreturn]] void StopOnOutOfMemory(size_t size);
