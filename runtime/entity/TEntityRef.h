#pragma once
// TEntityRef<T>: an entity reference together with the pointer to the entity's T part.
//
// T is an interface or an entity class; both are found the same way, through the interface table
// of the entity's type record (ZEntityRef::QueryInterface): the first pair whose type id is
// exactly T's gives the reference plus its distance. The pointer is found once, when the typed
// reference is made from a ZEntityRef, and copied as it is with the reference. A valid reference
// with a null interface pointer is a normal state: the entity is not a T. Like ZEntityRef, a
// TEntityRef owns nothing and counts nothing.
//
// Reflected TEntityRef<T> types (flags 0x5, 16 bytes) are described by EntityRefTypes.h, whose
// constructors let the type registry turn a ZEntityRef value into a TEntityRef<T>.
#include <cstddef>

#include "runtime/entity/ZEntityRef.h"
#include "runtime/entity/ZEntitySlotTable.h"

template <typename T>
class TEntityRef {
public:
    TEntityRef() = default;
    TEntityRef(std::nullptr_t) {} // NOLINT: the null reference converts implicitly
    // The reference and its T part (null when the reference is null or the entity is not a T).
    TEntityRef(const ZEntityRef& ref) : m_ref(ref), m_pInterfaceRef(ref.QueryInterface<T>()) {} // NOLINT

    // From a weak entity handle: the null reference for an empty handle, else the entity the slot
    // holds (which may be null) and its T part.
    static TEntityRef FromRefPointer(const ZAutoNullEntityRef& handle) { return TEntityRef(handle.GetEntityRef()); }
    static TEntityRef FromRefPointer(const SEntitySlot* const& slot) {
        return slot != nullptr ? TEntityRef(slot->GetEntity()) : TEntityRef();
    }

    // Overwrites the reference and then the interface pointer (found again for the new entity).
    TEntityRef& operator=(const ZEntityRef& ref) {
        m_ref = ref;
        m_pInterfaceRef = ref.QueryInterface<T>();
        return *this;
    }

    const ZEntityRef& GetEntityRef() const { return m_ref; }
    T* GetRawPointer() const { return m_pInterfaceRef; }
    T* operator->() const { return m_pInterfaceRef; }
    explicit operator bool() const { return m_pInterfaceRef != nullptr; }

    // By the entity references only.
    bool operator==(const TEntityRef& other) const { return m_ref == other.m_ref; }
    bool operator!=(const TEntityRef& other) const { return m_ref != other.m_ref; }
    bool operator<(const TEntityRef& other) const { return m_ref < other.m_ref; }

    ZEntityRef m_ref;
    T* m_pInterfaceRef = nullptr;
};
