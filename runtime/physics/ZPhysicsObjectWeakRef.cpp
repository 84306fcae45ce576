#include "runtime/physics/ZPhysicsObjectWeakRef.h"

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics_physx/IPhysicsObject.h"

namespace {

struct SDeferredList {
    TArray<ZPhysicsObjectWeakRef::SharedRef*> m_aBlocks;
};

SDeferredList* s_pDeferred = nullptr; // guarded by the weak-reference lock

// Frees an unused block whose object is gone (lock held).
void FreeBlock(ZPhysicsObjectWeakRef::SharedRef* block) {
    if (s_pDeferred != nullptr) {
        s_pDeferred->m_aBlocks.PushBack(block);
        return;
    }
    block->~SharedRef();
    MemFree(block);
}

} // namespace

platform::RecursiveMutex& GetPhysicsWeakRefLock() {
    static platform::RecursiveMutex lock;
    return lock;
}

void ZPhysicsObjectWeakRef::SharedRef::Release(SharedRef* block) {
    if (block == nullptr) return;
    platform::RecursiveMutex& lock = GetPhysicsWeakRefLock();
    lock.Lock();
    if (--block->m_nCount <= 0 && block->m_pObject.load(std::memory_order_relaxed) == nullptr) FreeBlock(block);
    lock.Unlock();
}

void ZPhysicsObjectWeakRef::OnObjectDestroyed(SharedRef* block) {
    if (block == nullptr) return;
    platform::RecursiveMutex& lock = GetPhysicsWeakRefLock();
    lock.Lock();
    block->m_pObject.store(nullptr, std::memory_order_release);
    if (block->m_nCount <= 0) FreeBlock(block);
    lock.Unlock();
}

void ZPhysicsObjectWeakRef::Assign(ZPhysicsObjectWeakRef& reference, IPhysicsObject* object) {
    SharedRef* block = nullptr;
    if (object != nullptr) {
        platform::RecursiveMutex& lock = GetPhysicsWeakRefLock();
        lock.Lock();
        block = static_cast<SharedRef*>(object->GetWeakRefBlock());
        if (block == nullptr) {
            void* memory = MemAlloc(sizeof(SharedRef));
            if (memory != nullptr) {
                block = new (memory) SharedRef{{object}, 0};
                object->SetWeakRefBlock(block);
            }
        }
        if (block != nullptr) ++block->m_nCount;
        lock.Unlock();
    }
    SharedRef* old = reference.m_pBlock;
    reference.m_pBlock = block;
    SharedRef::Release(old);
}

ZPhysicsObjectWeakRef& ZPhysicsObjectWeakRef::operator=(const ZPhysicsObjectWeakRef& other) {
    if (this == &other) return *this;
    SharedRef* block = nullptr;
    if (other.m_pBlock != nullptr) {
        platform::RecursiveMutex& lock = GetPhysicsWeakRefLock();
        lock.Lock();
        if (other.m_pBlock->m_pObject.load(std::memory_order_relaxed) != nullptr) {
            block = other.m_pBlock;
            ++block->m_nCount;
        }
        lock.Unlock();
    }
    SharedRef* old = m_pBlock;
    m_pBlock = block;
    SharedRef::Release(old);
    return *this;
}

ZPhysicsObjectWeakRef& ZPhysicsObjectWeakRef::operator=(ZPhysicsObjectWeakRef&& other) noexcept {
    if (this == &other) return *this;
    SharedRef* old = m_pBlock;
    m_pBlock = other.m_pBlock;
    other.m_pBlock = nullptr;
    SharedRef::Release(old);
    return *this;
}

void ZPhysicsObjectWeakRef::Reset() {
    SharedRef* old = m_pBlock;
    m_pBlock = nullptr;
    SharedRef::Release(old);
}

void CreateDeferredWeakRefReleaseList() {
    platform::RecursiveMutex& lock = GetPhysicsWeakRefLock();
    lock.Lock();
    if (s_pDeferred == nullptr) s_pDeferred = NewObject<SDeferredList>();
    lock.Unlock();
}

bool HasDeferredWeakRefReleaseList() {
    platform::RecursiveMutex& lock = GetPhysicsWeakRefLock();
    lock.Lock();
    const bool exists = s_pDeferred != nullptr;
    lock.Unlock();
    return exists;
}

void FlushDeferredWeakRefReleases() {
    platform::RecursiveMutex& lock = GetPhysicsWeakRefLock();
    lock.Lock();
    SDeferredList* list = s_pDeferred;
    s_pDeferred = nullptr;
    if (list != nullptr) {
        for (ZPhysicsObjectWeakRef::SharedRef* block : list->m_aBlocks) {
            block->~SharedRef();
            MemFree(block);
        }
        DeleteObject(list);
    }
    lock.Unlock();
}
