#pragma once
// ZEntityRef: the untyped reference to an entity.
//
// An entity is known to the rest of the program by the address of one pointer-sized word inside
// it, its entity-type slot: the word that holds the pointer to the entity's ZEntityType record
// (ZEntityType.h). A ZEntityRef is that address; null is the empty reference. Every part of the
// entity (its interfaces, properties and pin handlers) lies at a signed byte distance from this
// address, which the type record lists, so one record serves every instance of a class. The
// object that owns the slot is the ZEntityImpl whose m_pEntityType member lies at the address:
// its vtable pointer is 8 bytes below, its slot index 8 bytes above and its state bits 12 above.
//
// Two references are equal when they name the same entity. A reference owns nothing and counts
// nothing: the entity may be destroyed while a reference to it is held (ZAutoNullEntityRef is
// the weak handle that notices).
//
// ZEntityID and ZEntityReference are the serialised names of an entity in templates.
#include <cstddef>
#include <cstdint>

#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/string/ZString.h"

class ZEntityType;
class ZEntityImpl;
class ZVariant;
class ZVariantRef;
struct SEntityPropertyEntry;
template <typename T>
class TArray;

class ZEntityRef {
public:
    constexpr ZEntityRef() = default;
    constexpr ZEntityRef(std::nullptr_t) {} // NOLINT: the null reference converts implicitly

    // The reference whose resolved slot word lies at the address.
    static ZEntityRef FromSlot(void* slot) {
        ZEntityRef ref;
        ref.m_pSlot = slot;
        return ref;
    }

    bool IsEmpty() const { return m_pSlot == nullptr; }
    explicit operator bool() const { return m_pSlot != nullptr; }

    // The address of the slot word.
    void* GetSlot() const { return m_pSlot; }
    // The address at a signed byte distance from the slot word (tables hold such distances).
    void* At(int64_t distance) const { return static_cast<char*>(m_pSlot) + distance; }
    // The reference at a signed byte distance (a logical parent, an owner, a sub-entity).
    ZEntityRef Offset(int64_t distance) const { return FromSlot(At(distance)); }
    // The signed byte distance from this reference to another.
    int64_t DistanceTo(const ZEntityRef& other) const {
        return static_cast<const char*>(other.m_pSlot) - static_cast<const char*>(m_pSlot);
    }

    // The entity's type record (the resolved slot word); the reference must not be empty.
    ZEntityType* GetEntityType() const { return *static_cast<ZEntityType**>(m_pSlot); }
    // The object that owns the slot word; the reference must not be empty.
    ZEntityImpl* GetEntityImpl() const;
    // The owner's lifecycle state bits (ZEntityImpl::EState); the reference must not be empty.
    uint32_t GetEntityState() const { return *reinterpret_cast<const uint32_t*>(static_cast<char*>(m_pSlot) + 12); }

    // The part of the entity that implements the type: the first pair of the type record's
    // interface table whose type id is exactly type gives reference + its distance. Null when the
    // record has no interface table or the table lacks the type (no alias or compatibility test).
    void* QueryInterface(TypeID type) const;
    // The same for a possibly empty reference (null for an empty one).
    static void* QueryInterfaceOrNull(const ZEntityRef& ref, TypeID type) {
        return ref.m_pSlot != nullptr ? ref.QueryInterface(type) : nullptr;
    }
    template <typename T>
    T* QueryInterface() const {
        return static_cast<T*>(QueryInterfaceOrNull(*this, TypeOf<T>()));
    }

    bool operator==(const ZEntityRef& other) const { return m_pSlot == other.m_pSlot; }
    bool operator!=(const ZEntityRef& other) const { return m_pSlot != other.m_pSlot; }
    // Orders by address, as unsigned 64-bit numbers.
    bool operator<(const ZEntityRef& other) const {
        return reinterpret_cast<uintptr_t>(m_pSlot) < reinterpret_cast<uintptr_t>(other.m_pSlot);
    }

    // ---- pins (EntityPins.cpp) --------------------------------------------------------------

    // Calls every connection of the output pin, in table order (the newest connection of a pin
    // first), with the connection's constant value when it has one, else with the argument. Not
    // subject to the pin signalling switch. Connections made or removed by a handler while the
    // pin is being signalled do not disturb the walk: connections added are not called in this
    // signal, connections removed before their turn are skipped.
    void SignalOutputPin(uint32_t id, const ZVariantRef* argument) const;
    // Calls the entity's own handlers of the input pin, in table order, with the argument; false
    // when the entity has no input pin of that id.
    bool SignalInputPin(uint32_t id, const ZVariantRef* argument) const;

    // Connects the output pin of the entity whose record is source to every handler of the input
    // pin of the entity at the given distance (whose record is target): each new connection goes
    // before the first existing connection of the output pin, or at the end when there is none.
    // The source record must be owned by its entity (ZEntityImpl::GetOwnEntityType); its
    // connection table is made its own. False, with nothing changed, when the target has no such
    // input pin.
    static bool ConnectPins(int64_t distance, ZEntityType* source, uint32_t outputID, ZEntityType* target,
                            uint32_t inputID, const ZVariant& constant);
    // The same with the ids made from the names (CRC-32).
    static bool ConnectPinsByName(int64_t distance, ZEntityType* source, const ZString& outputName,
                                  ZEntityType* target, const ZString& inputName, const ZVariant& constant);
    // Removes, for each handler of the target's input pin, the first matching connection of the
    // output pin. Only on an owned record whose connection table is its own; false otherwise and
    // when nothing was removed.
    static bool DisconnectPins(int64_t distance, ZEntityType* source, uint32_t outputID, ZEntityType* target,
                               uint32_t inputID);

    // ---- properties (EntityProperties.cpp) -----------------------------------------------------

    // Writes the value into every property entry of the id (ZEntityType::SetPropertyEntry);
    // false when the entity has no property of that id or no entry could take the value.
    bool SetProperty(uint32_t id, const ZVariantRef* value, bool notify) const;
    // The same by name (CRC-32 of the name), with notification.
    bool SetPropertyByName(const ZString& name, const ZVariantRef* value) const;

    // Appends to destination every entry of source whose property record is replicated.
    static void CopyReplicatedProperties(const TArray<SEntityPropertyEntry>& source,
                                         TArray<SEntityPropertyEntry>& destination);

    // ---- structure -----------------------------------------------------------------------

    // Makes the entity's record its own and stores the distance to the logical parent (0 for
    // none) in it.
    static void SetLogicalParent(const ZEntityRef& entity, const ZEntityRef& logicalParent);

    // "nullptr" for the empty reference, the empty string otherwise (entity names are not kept).
    static ZString GetDebugName(const ZEntityRef& ref);
    ZString GetDebugString() const { return GetDebugName(*this); }

    static TypeID StaticTypeID() { return TypeOf<ZEntityRef>(); }

private:
    void* m_pSlot = nullptr;
};
static_assert(sizeof(ZEntityRef) == 8);

// The FNV-1a path hash of an entity and its chain of owners (ZEntityType::m_nOwnerOffset): for
// each entity from the given one up to the last owner, h = FNV-1a over the 8 bytes of its id,
// then hash = FNV-1a over the 4 bytes of the previous hash followed by the 4 bytes of h (bytes
// low first, each sign-extended before the XOR). 0 for an empty reference.
uint32_t ComputeEntityPathHash(const ZEntityRef& ref);

// The serialised id of an entity within its template.
class ZEntityID {
public:
    ZEntityID() = default;
    explicit ZEntityID(const ZString& text) : m_sStr(text) {}
    bool operator==(const ZEntityID& other) const { return m_sStr == other.m_sStr; }
    bool operator<(const ZEntityID& other) const { return m_sStr < other.m_sStr; }

    ZString m_sStr;
};
static_assert(sizeof(ZEntityID) == 16);

// The serialised name of an entity: its id and the exposed entity of it that is meant.
class ZEntityReference {
public:
    ZEntityReference() = default;
    explicit ZEntityReference(const ZEntityID& id) : m_EntityID(id) {}
    // Both strings equal (length and characters).
    bool operator==(const ZEntityReference& other) const;
    // By the id's characters (unsigned bytes), then by the exposed entity's.
    bool operator<(const ZEntityReference& other) const;
    // "[id]", or "[id/exposed]" when the exposed-entity name is not empty.
    ZString ToString() const;

    ZEntityID m_EntityID;
    ZString m_sExposedEntity;
};
static_assert(sizeof(ZEntityReference) == 32);
