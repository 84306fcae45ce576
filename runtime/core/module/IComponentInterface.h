#pragma once
// The root interface of components, modules and entities. Its five operations, in slot order:
// destructor, typed self, add reference, release, query interface.
//
// Singly owned components share two bodies: AddRef answers -1 (ReturnMinusOne) and Release
// deletes the object. Their QueryInterface walks a static table of (type id, offset) pairs that
// ends with a null type id (QueryInterfaceTable). IComponentInterface itself is in no such table:
// callers that want the plain component do not ask.
#include <cstdint>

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

    // The class's type identity (TypeOf).
    static TypeID StaticTypeID() { return TypeOf<IComponentInterface>(); }
};

// The add-reference body of singly owned components.
inline int32_t ReturnMinusOne() { return -1; }

// One entry of a query-interface table: the interface's type id and the byte offset of that part
// from the object's address.
struct SInterfaceTableEntry {
    TypeID m_Type;
    intptr_t m_nOffset;
};

// The object's address plus the offset of the first entry whose type id is the requested one
// (type ids compare by identity), else null. The table ends with a null type id.
inline void* QueryInterfaceTable(void* object, const SInterfaceTableEntry* table, TypeID type) {
    if (type == nullptr) return nullptr;
    for (; table->m_Type != nullptr; ++table) {
        if (table->m_Type == type) return static_cast<char*>(object) + table->m_nOffset;
    }
    return nullptr;
}
