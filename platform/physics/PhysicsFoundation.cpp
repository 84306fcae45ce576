#include "platform/physics/PhysicsFoundation.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "LinearMath/btAlignedAllocator.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {

namespace {

std::atomic<PhysicsFoundation*> s_pFoundation{nullptr};

// Aligned blocks for the rigid-body library: a block of the foundation's allocator with room for
// the alignment and, in the word before the aligned address, the block's own address.
void* AlignedAllocHook(size_t size, int alignment) {
    const size_t align = alignment > 16 ? size_t(alignment) : 16;
    auto* block = static_cast<char*>(physics_detail::Allocate(size + align, "rigid-body library", __FILE__, __LINE__));
    if (block == nullptr) return nullptr;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + align - 1) & ~(uintptr_t(align) - 1);
    reinterpret_cast<void**>(aligned)[-1] = block;
    return reinterpret_cast<void*>(aligned);
}

void AlignedFreeHook(void* block) {
    if (block != nullptr) physics_detail::Deallocate(static_cast<void**>(block)[-1]);
}

void* AllocHook(size_t size) { return physics_detail::Allocate(size, "rigid-body library", __FILE__, __LINE__); }
void FreeHook(void* block) { physics_detail::Deallocate(block); }

} // namespace

void PhysicsFoundation::release() {
    PhysicsFoundation* expected = this;
    if (!s_pFoundation.compare_exchange_strong(expected, nullptr)) return;
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    btAlignedAllocSetCustom(nullptr, nullptr);
    PhysicsAllocatorCallback& allocator = *m_pAllocator;
    this->~PhysicsFoundation();
    allocator.deallocate(this);
}

PhysicsFoundation* CreatePhysicsFoundation(uint32_t version, PhysicsAllocatorCallback& allocator,
                                           PhysicsErrorCallback& errorCallback) {
    if (version != kFoundationVersion) {
        errorCallback.reportError(ErrorCode::eINVALID_PARAMETER, "foundation version mismatch", __FILE__, __LINE__);
        return nullptr;
    }
    if (s_pFoundation.load() != nullptr) {
        errorCallback.reportError(ErrorCode::eINVALID_OPERATION, "a physics foundation exists already", __FILE__, __LINE__);
        return nullptr;
    }
    void* block = allocator.allocate(sizeof(PhysicsFoundation), "PhysicsFoundation", __FILE__, __LINE__);
    if (block == nullptr) {
        errorCallback.reportError(ErrorCode::eOUT_OF_MEMORY, "no memory for the physics foundation", __FILE__, __LINE__);
        return nullptr;
    }
    auto* foundation = new (block) PhysicsFoundation(allocator, errorCallback);
    PhysicsFoundation* expected = nullptr;
    if (!s_pFoundation.compare_exchange_strong(expected, foundation)) {
        foundation->~PhysicsFoundation();
        allocator.deallocate(block);
        errorCallback.reportError(ErrorCode::eINVALID_OPERATION, "a physics foundation exists already", __FILE__, __LINE__);
        return nullptr;
    }
    btAlignedAllocSetCustom(AllocHook, FreeHook);
    btAlignedAllocSetCustomAligned(AlignedAllocHook, AlignedFreeHook);
    return foundation;
}

PhysicsFoundation* GetPhysicsFoundation() { return s_pFoundation.load(std::memory_order_acquire); }

namespace physics_detail {

void ReportError(uint32_t code, const char* fileName, int line, const char* format, ...) {
    PhysicsFoundation* foundation = GetPhysicsFoundation();
    if (foundation == nullptr) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    foundation->getErrorCallback().reportError(code, text, fileName, line);
}

void* Allocate(size_t size, const char* typeName, const char* fileName, int line) {
    PhysicsFoundation* foundation = GetPhysicsFoundation();
    if (foundation == nullptr) return nullptr;
    void* block = foundation->getAllocatorCallback().allocate(size == 0 ? 16 : size, typeName, fileName, line);
    if (block == nullptr) ReportError(ErrorCode::eOUT_OF_MEMORY, fileName, line, "allocation of %zu bytes failed", size);
    return block;
}

void Deallocate(void* block) {
    if (block == nullptr) return;
    PhysicsFoundation* foundation = GetPhysicsFoundation();
    if (foundation == nullptr) return;
    foundation->getAllocatorCallback().deallocate(block);
}

} // namespace physics_detail

} // namespace platform
