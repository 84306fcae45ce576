#pragma once
// The root interface of components, modules and entities. Its five operations, in slot order:
// destructor, typed self, add reference, release, query interface.
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZVariantRef.h"

class IComponentInterface {
public:
    virtual ~IComponentInterface() = default;
    // The type id of the object's class and the object itself.
    virtual ZVariantRef GetTypedSelf() = 0;
    // Adds a reference; the new count, or -1 for objects that are not reference counted.
    virtual int32_t AddRef() = 0;
    // Drops a reference; singly owned objects delete themselves and answer 0.
    virtual int32_t Release() = 0;
    // The object seen as the requested interface, or null.
    virtual void* QueryInterface(TypeID type) = 0;
};
