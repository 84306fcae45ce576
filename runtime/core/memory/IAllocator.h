#pragma once
// The allocator and page-allocator interfaces every allocation site goes through.
#include <cstddef>
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"

class IAllocator;

// Every allocation operation takes a pointer to a small record whose first field is a 16-bit tag
// number; the allocators read nothing else of it. The whole program passes a zeroed record.
struct SAllocationTag {
    uint16_t m_nTag;
};

// The zeroed tag ("UNKNOWN") that every caller passes.
extern const SAllocationTag g_ZeroAllocationTag;

class IAllocator : public IComponentInterface {
public:
    virtual size_t GetDefaultAlignment() = 0;
    virtual bool IsThreadSafe() = 0;
    // A block of at least size bytes aligned to the default alignment, or null.
    virtual void* Allocate(size_t size, const SAllocationTag* tag, uint64_t flags) = 0;
    virtual void* AllocateAligned(size_t size, size_t alignment, const SAllocationTag* tag, uint64_t flags) = 0;
    // A null block is ignored.
    virtual void Free(void* block) = 0;
    virtual size_t GetSize(void* block) = 0;
    virtual void* Reallocate(void* block, size_t size, const SAllocationTag* tag, uint64_t flags) = 0;
    virtual void* ReallocateAligned(void* block, size_t size, size_t alignment, const SAllocationTag* tag,
                                    uint64_t flags) = 0;
    virtual void Maintain() = 0;
    virtual size_t GetCommittedSize() = 0;
    virtual size_t GetUsedSize() = 0;
};

// Address-space reservation and the registry of which allocator owns which range.
class IPageAllocator {
public:
    virtual ~IPageAllocator() = default;
    virtual size_t GetPageSize() = 0;
    virtual void* Reserve(size_t size, uint32_t flags) = 0;
    virtual bool Release(void* base) = 0;
    virtual bool Commit(void* address, size_t size, uint32_t flags) = 0;
    virtual bool Decommit(void* address, size_t size) = 0;
    // Records that [base, base + size) belongs to owner; false when the registry is full.
    virtual bool RegisterOwner(void* base, size_t size, IAllocator* owner) = 0;
    virtual void UnregisterOwner(void* base) = 0;
    // The owner of the range that holds address, or null.
    virtual IAllocator* FindOwner(const void* address) = 0;
};
