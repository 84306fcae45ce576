#include "runtime/physics_physx/ZPhysicsAllocator.h"

#include <cstdlib>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "system/memory/ZAllocator_Segmented.h"

namespace {
const SSegmentDescriptor kSegments[2] = {
    {"PhysX_small", ZPhysicsAllocator::kSegmentReserve, 0, ZPhysicsAllocator::kLargestSmallBlock},
    {"PhysX_large", ZPhysicsAllocator::kSegmentReserve, ZPhysicsAllocator::kLargestSmallBlock + 1, 4294967295ull},
};
} // namespace

ZPhysicsAllocator::ZPhysicsAllocator() {
    SMemoryManager* manager = GetMemoryManager();
    if (manager->m_bGuardMode) {
        m_pAllocator = manager->m_pDefaultAllocator;
        return;
    }
    auto* segmented = NewObject<ZAllocator_Segmented>(GetPageAllocator(true), kSegments, 2);
    if (segmented == nullptr || !segmented->IsInitialized()) {
        DebugPrintf("ZPhysicsAllocator: the physics heaps could not be reserved; the default allocator serves\n");
        DeleteObject(segmented);
        m_pAllocator = manager->m_pDefaultAllocator;
        return;
    }
    m_pAllocator = segmented;
    m_bOwnHeaps = true;
}

ZPhysicsAllocator::~ZPhysicsAllocator() {
    if (m_bOwnHeaps) DeleteObject(static_cast<ZAllocator_Segmented*>(m_pAllocator));
}

void* ZPhysicsAllocator::allocate(size_t size, const char*, const char*, int) {
    void* block = m_pAllocator->AllocateAligned(size, 16, &g_ZeroAllocationTag, 0);
    if (block == nullptr) {
        DebugPrintf("ZPhysicsAllocator: out of memory for %zu bytes\n", size);
        std::exit(-1);
    }
    return block;
}

void ZPhysicsAllocator::deallocate(void* block) {
    if (block != nullptr) m_pAllocator->Free(block);
}

uint32_t ZPhysicsAllocator::FindSegment(const void* block) const {
    return m_bOwnHeaps ? static_cast<ZAllocator_Segmented*>(m_pAllocator)->FindSegment(block) : 0;
}
