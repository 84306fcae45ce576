#pragma once
// Replica factories: in the network mode a peer that learns of a replica it does not have makes
// a local object of the right class from nothing but the class name. The replica manager keeps
// one factory per class name (registered by the code that owns the replica class) and calls its
// Create.
#include <new>

#include "runtime/core/memory/MemoryManager.h"

// Exactly one virtual operation and no virtual destructor: factories are never destroyed
// through the interface.
class IReplicaFactory {
public:
    // A new replica object (the caller owns it), or null when memory runs out.
    virtual void* Create() = 0;
};

// Makes T with its default constructor in a block of the default allocator. No members of its
// own: an object is its virtual table only.
template <typename T>
class ZReplicaFactory final : public IReplicaFactory {
public:
    void* Create() override {
        void* block = MemAllocAligned(sizeof(T), alignof(T) < 16 ? 16 : alignof(T));
        if (block == nullptr) return nullptr;
        return new (block) T();
    }
};

// Allocates a factory for T from the default allocator (null when that fails); the registering
// code hands it to the replica manager under T's class name.
template <typename T>
IReplicaFactory* NewReplicaFactory() {
    void* block = MemAlloc(sizeof(ZReplicaFactory<T>));
    if (block == nullptr) return nullptr;
    return new (block) ZReplicaFactory<T>();
}
