#pragma once
// ZPhysicsObjectWeakRef: a reference to a physics object that does not keep it alive and reads
// null once the object is gone.
//
// The references to one object share a block (the object pointer and a count of references) that
// the object keeps (IPhysicsObject::GetWeakRefBlock). The block is made when the first reference
// is assigned, counted under the process-wide weak-reference lock, and freed once no reference
// counts it and its object is gone: at once, or, while the deferred-release list exists, later,
// when the physics backend flushes that list (so that a block whose last reference is dropped on
// a simulation thread is never freed under a reader there).
#include <atomic>
#include <cstdint>

class IPhysicsObject;

namespace platform {
class RecursiveMutex;
}

class ZPhysicsObjectWeakRef {
public:
    struct SharedRef {
        std::atomic<IPhysicsObject*> m_pObject;
        int32_t m_nCount;
        // Counts the block down (under the weak-reference lock) and frees it, directly or through
        // the deferred-release list, once it is unused and its object is gone.
        static void Release(SharedRef* block);
    };

    ZPhysicsObjectWeakRef() = default;
    explicit ZPhysicsObjectWeakRef(IPhysicsObject* object) { Assign(*this, object); }
    ZPhysicsObjectWeakRef(const ZPhysicsObjectWeakRef& other) { *this = other; }
    ZPhysicsObjectWeakRef(ZPhysicsObjectWeakRef&& other) noexcept : m_pBlock(other.m_pBlock) { other.m_pBlock = nullptr; }
    ~ZPhysicsObjectWeakRef() { Reset(); }

    // Copies the other reference: null when the other's object is gone.
    ZPhysicsObjectWeakRef& operator=(const ZPhysicsObjectWeakRef& other);
    ZPhysicsObjectWeakRef& operator=(ZPhysicsObjectWeakRef&& other) noexcept;
    // Points the reference at the object (null empties it), making the object's block when it has
    // none.
    static void Assign(ZPhysicsObjectWeakRef& reference, IPhysicsObject* object);
    void Reset();

    // The object, or null when none was assigned or it is gone.
    IPhysicsObject* Get() const {
        return m_pBlock != nullptr ? m_pBlock->m_pObject.load(std::memory_order_acquire) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ZPhysicsObjectWeakRef& other) const { return Get() == other.Get(); }
    SharedRef* GetBlock() const { return m_pBlock; }

    // Called by the object's destructor: the block no longer names the object, and goes when no
    // reference counts it.
    static void OnObjectDestroyed(SharedRef* block);

private:
    SharedRef* m_pBlock = nullptr;
};
static_assert(sizeof(ZPhysicsObjectWeakRef) == 8);

// The process-wide weak-reference lock.
platform::RecursiveMutex& GetPhysicsWeakRefLock();

// The deferred-release list: while it exists, unused blocks are queued on it instead of freed.
void CreateDeferredWeakRefReleaseList();
bool HasDeferredWeakRefReleaseList();
// Frees every queued block and removes the list (under the weak-reference lock).
void FlushDeferredWeakRefReleases();
