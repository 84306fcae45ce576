#pragma once
// Reference-counted objects: the interface of objects that count their owners, and the base
// class that counts atomically and deletes the object when the last owner lets go.
#include <atomic>
#include <cstdint>

#include "runtime/core/module/ReferenceCounting.h"
#include "runtime/core/reflection/TypeID.h"

class ISharedPointerTarget {
public:
    virtual ~ISharedPointerTarget() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual int32_t GetRefCount() const = 0;

    // The interface's type identity (TypeOf), as QueryInterface is asked for it.
    static TypeID StaticTypeID() { return TypeOf<ISharedPointerTarget>(); }
};

class ZSharedPointerTarget : public ISharedPointerTarget {
public:
    void AddRef() override { CountedAddRef(m_nRefCount); }
    // The thread that drops the count from 1 deletes the object through the memory manager.
    void Release() override { CountedRelease(this, m_nRefCount); }
    int32_t GetRefCount() const override { return m_nRefCount.load(std::memory_order_acquire); }

protected:
    std::atomic<int32_t> m_nRefCount{0};
};
