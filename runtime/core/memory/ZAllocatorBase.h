#pragma once
// The component part every allocator shares. Allocators are not reference counted and are not
// typed objects: AddRef answers -1, the typed self carries no type, and they answer no interface.
// Release answers 0 and deletes nothing, which suits the allocators that are static objects or
// live on a frame; an allocator made with NewObject overrides it to delete itself.
#include "runtime/core/memory/IAllocator.h"

class ZAllocatorBase : public IAllocator {
public:
    ZVariantRef GetTypedSelf() override { return {nullptr, this}; }
    int32_t AddRef() override { return ReturnMinusOne(); }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }
};
