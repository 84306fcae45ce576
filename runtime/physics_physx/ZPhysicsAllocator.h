#pragma once
// ZPhysicsAllocator: the allocator callback given to the physics kit's foundation. The kit's
// memory lives in two heaps of its own, "PhysX_small" for blocks below 16 KiB and "PhysX_large"
// for the others, each reserving 256 MiB of address space, so that the kit neither fragments nor
// competes with the engine's default heap. While the memory manager runs on its guard-page
// allocator, the default allocator serves the kit instead. Every block is 16-byte aligned; a
// failed allocation ends the process (exit code -1): the kit never sees one.
#include <cstddef>
#include <cstdint>

#include "platform/physics/PhysicsFoundation.h"

class IAllocator;

class ZPhysicsAllocator final : public platform::PhysicsAllocatorCallback {
public:
    ZPhysicsAllocator();
    ~ZPhysicsAllocator() override;
    ZPhysicsAllocator(const ZPhysicsAllocator&) = delete;
    ZPhysicsAllocator& operator=(const ZPhysicsAllocator&) = delete;

    void* allocate(size_t size, const char* typeName, const char* fileName, int line) override;
    void deallocate(void* block) override;
    bool ReservedQuery() { return false; }

    // The allocator the kit's memory comes from.
    IAllocator* GetAllocator() const { return m_pAllocator; }
    // The segment (0 small, 1 large) that holds a block of this allocator's heaps.
    uint32_t FindSegment(const void* block) const;
    bool UsesOwnHeaps() const { return m_bOwnHeaps; }

    static constexpr uint64_t kSegmentReserve = 256ull << 20;
    static constexpr uint64_t kLargestSmallBlock = 0x3FFF;

private:
    IAllocator* m_pAllocator = nullptr;
    bool m_bOwnHeaps = false;
};
