#pragma once
// ZEntityType: the per-class record of an entity, and the records of its tables.
//
// The record holds the entity's reflected tables (properties, interfaces, exposed entities,
// subsets, input pins, output-pin connections), its logical-parent and owner distances, its id
// and its deletion event. Every table holds signed byte distances from the entity reference
// (ZEntityRef.h), so all entities of a blueprint share one record and its tables until an entity
// needs to change something: the entity then gets its own copy of the record
// (ZEntityImpl::GetOwnEntityType), which keeps borrowing the tables it has not changed, and its
// own copy of each table it changes (EnsureOwnTables). Nothing moves back from owned to shared.
//
// m_nFlags: bits 0-7, one per table, set = the table is borrowed (must not be changed or freed
// by this record); 0x100 the record belongs to its entity and is freed with it; 0x200 the entity
// was made by the entity manager; 0x400 the entity is the root of its scene.
//
// In every table searched by id, the entries of one id lie next to each other; lookups find the
// first and walk on while the id stays equal. Any table pointer may be null (no such table).
//
// Records are changed on the main thread only and are not locked.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntityRef.h"

// ---- reflected property records -------------------------------------------------------------

// A property setter: called with the property's storage (the member, or the object itself for a
// property that lives in the object's state), the new value, the record's setter context word
// (the member's storage offset in its class, from which the setter finds the object) and the
// notify flag. A setter writes the member before it runs the class's reaction to the change.
using EntityPropertySetter = void (*)(void* storage, const void* value, int64_t context, bool notify);
// A property getter: reads a property that lives in the object's state into value.
using EntityPropertyGetter = void (*)(const void* object, void* value);

// Flags of a reflected property (SEntityPropertyRecord::m_nFlags).
enum EEntityPropertyFlags : uint32_t {
    PROPERTY_ENTITY = 0x01,           // an entity property (the blueprint builds its entry)
    PROPERTY_ENTITY_ALT = 0x02,       // treated as PROPERTY_ENTITY
    PROPERTY_RESOURCE = 0x04,         // with a resource-reference value type: an acquired resource
    PROPERTY_ACCESSOR_ONLY = 0x10,    // written and read only through the setter and getter
    PROPERTY_PIN = 0x40,              // also an input pin of the same id that sets the property
    PROPERTY_REPLICATED = 0x80,       // collected by the network property replica
    PROPERTY_TRANSFORM = 0x100,       // carried, not read by the entity system
};

// The reflected record of one property, as a property entry points at it: the value type, the
// setter context word (the member's storage offset; 0 for an accessor-only property), the flags,
// the setter and the getter. 40 bytes, the layout the blueprint copies and extends.
struct SEntityPropertyRecord {
    TypeID m_pType;
    int64_t m_nContext;
    uint32_t m_nFlags;
    uint32_t m_nReserved;
    EntityPropertySetter m_pSetter;
    EntityPropertyGetter m_pGetter;
};
static_assert(sizeof(SEntityPropertyRecord) == 40);
static_assert(offsetof(SEntityPropertyRecord, m_nContext) == 8 && offsetof(SEntityPropertyRecord, m_nFlags) == 16 &&
              offsetof(SEntityPropertyRecord, m_pSetter) == 24 && offsetof(SEntityPropertyRecord, m_pGetter) == 32);

// Flags of a property entry (SEntityPropertyEntry::m_nFlags).
enum EEntityPropertyEntryFlags : uint32_t {
    ENTRY_ENTITY_REFERENCE = 0x1,   // the value is an entity reference or an array of them
    ENTRY_RESOURCE_REFERENCE = 0x2, // the value holds an acquired resource reference
    ENTRY_ENTITY_PROPERTY = 0x4,    // the property's record has flag 0x01 or 0x02
    ENTRY_ALIAS = 0x8,              // an alias entry added by a template
};

// One property of an entity: its record, the distance from the entity reference to its storage,
// its id (CRC-32 of the member name), the entry flags, the extra data of an extended native
// property (0 otherwise) and the index, among the entity objects of one build, of the object that
// holds it (0 for native blueprints).
struct SEntityPropertyEntry {
    const SEntityPropertyRecord* m_pProperty = nullptr;
    int64_t m_nOffset = 0;
    uint32_t m_nPropertyID = 0;
    uint32_t m_nFlags = 0;
    uint64_t m_nExtraData = 0;
    int32_t m_nEntityIndex = 0;
};
static_assert(sizeof(SEntityPropertyEntry) == 40);
static_assert(offsetof(SEntityPropertyEntry, m_nOffset) == 8 && offsetof(SEntityPropertyEntry, m_nPropertyID) == 16 &&
              offsetof(SEntityPropertyEntry, m_nFlags) == 20 && offsetof(SEntityPropertyEntry, m_nExtraData) == 24 &&
              offsetof(SEntityPropertyEntry, m_nEntityIndex) == 32);

// ---- pins -------------------------------------------------------------------------------------

// The member function of a pin handler: the function's address (or one plus its virtual-table
// offset) and the this-adjustment, the two halves of a member-function pointer.
struct SEntityPinMethod {
    uintptr_t m_nFunction = 0;
    int32_t m_nAdjustment = 0;
    uint32_t m_nReserved = 0;

    bool operator==(const SEntityPinMethod& other) const {
        return m_nFunction == other.m_nFunction && (m_nFunction == 0 || m_nAdjustment == other.m_nAdjustment);
    }
};
static_assert(sizeof(SEntityPinMethod) == 16);

// The call function of a pin handler: receives a copy of the member-function data, the target
// address (entity reference + entry distance), the argument and the handler's extra word.
using EntityPinCallFunction = void (*)(SEntityPinMethod method, void* target, const ZVariantRef* argument,
                                       uint32_t extra);

// A pin handler, shared by all entities of a class (EntityPinHandlers.h makes them).
struct SEntityPinHandler {
    EntityPinCallFunction m_pCall = nullptr;
    SEntityPinMethod m_Method;
    uint32_t m_nExtra = 0;
    uint32_t m_nReserved = 0;

    void Call(void* target, const ZVariantRef* argument) const { m_pCall(m_Method, target, argument, m_nExtra); }
};
static_assert(sizeof(SEntityPinHandler) == 32);
static_assert(offsetof(SEntityPinHandler, m_Method) == 8 && offsetof(SEntityPinHandler, m_nExtra) == 24);

// An input-pin handler of an entity (distance from the reference to the object whose handler is
// called) or an output-pin connection (distance from the signalling entity's reference to that
// object in the target entity; the constant value, when its type is not void, replaces the
// signal's argument).
struct SEntityPinEntry {
    int64_t m_nOffset = 0;
    const SEntityPinHandler* m_pHandler = nullptr;
    ZVariant m_ConstantValue;
    uint32_t m_nPinID = 0;
};
static_assert(sizeof(SEntityPinEntry) == 40);
static_assert(offsetof(SEntityPinEntry, m_pHandler) == 8 && offsetof(SEntityPinEntry, m_ConstantValue) == 16 &&
              offsetof(SEntityPinEntry, m_nPinID) == 32);

// ---- the other tables -------------------------------------------------------------------------

// An interface of the entity and the distance from the reference to the part that implements it.
struct SEntityInterfaceEntry {
    TypeID m_pType = nullptr;
    int64_t m_nOffset = 0;
};
static_assert(sizeof(SEntityInterfaceEntry) == 16);

// A named entity (or array of entities) that a composite exposes.
struct SEntityExposedEntry {
    ZString m_sName;
    bool m_bIsArray = false;
    TArray<int64_t> m_aTargets; // distances of the exposed entities
};
static_assert(sizeof(SEntityExposedEntry) == 48);

struct SEntitySubsetEntry;

// A member of a subset that is itself a subset of a sub-entity.
struct SEntityNestedSubset {
    int64_t m_nOffset = 0;
    const SEntitySubsetEntry* m_pSubset = nullptr;
};

// Flags of a subset entry.
enum EEntitySubsetFlags : uint32_t {
    SUBSET_INCLUDES_SELF = 0x1,    // the entity that holds the subset is itself a member
    SUBSET_JOINS_AS_ITSELF = 0x4,  // joins an enclosing subset as itself, not expanded
};

// A named subset of entities: member distances and nested subsets.
struct SEntitySubsetEntry {
    ZString m_sName;
    uint32_t m_nFlags = 0;
    TArray<int64_t> m_aMembers;
    TArray<SEntityNestedSubset> m_aNested;
};
static_assert(sizeof(SEntitySubsetEntry) == 72);

// A listener of an entity's destruction; receives the dying entity's reference.
using EntityDeletionDelegate = ZDelegate<void(const ZEntityRef*)>;
using EntityDeletionEvent = ZEvent<void(const ZEntityRef*)>;

// ---- the record -------------------------------------------------------------------------------

class alignas(8) ZEntityType {
public:
    enum EFlags : uint16_t {
        SHARED_PROPERTIES = 0x01,
        SHARED_INTERFACES = 0x02,
        SHARED_EXPOSED_ENTITIES = 0x04,
        SHARED_SUBSETS = 0x08,
        SHARED_INPUT_PINS = 0x10,
        SHARED_OUTPUT_PIN_CONNECTIONS = 0x20,
        SHARED_ENTITY_REF_PROPERTIES = 0x40,
        SHARED_RESOURCE_PROPERTIES = 0x80,
        SHARED_ALL_TABLES = 0xFF,
        OWNED_BY_ENTITY = 0x100,
        MADE_BY_ENTITY_MANAGER = 0x200,
        SCENE_ROOT = 0x400,
    };
    // The id of a record that names no entity.
    static constexpr uint64_t kNoEntityId = 0x00000000FFFFFFFFull;

    // Flags 0, no tables, no offsets, no id, no deletion event.
    ZEntityType() = default;
    // Frees each table whose shared bit is clear, then the deletion event.
    ~ZEntityType();
    ZEntityType(const ZEntityType&) = delete;
    ZEntityType& operator=(const ZEntityType&) = delete;

    // A new empty record from the default allocator; Delete destroys and frees one.
    static ZEntityType* New();
    static void Delete(ZEntityType* record);

    // Makes this (empty) record a copy of source that borrows all its tables: the eight table
    // pointers and the three offsets and id are copied, the deletion event is not; the flags
    // become 0x1FF in mode 1 (owned by its entity) and 0xFF otherwise, plus 0x200 and 0x400 as
    // the source has them.
    void Clone(int32_t mode, const ZEntityType& source);

    // Makes the tables named by the mask (the shared bits above) this record's own, in the order
    // 0x01, 0x40, 0x80, 0x02, 0x04, 0x08, 0x10, 0x20: a missing table becomes an empty owned
    // one, a borrowed table an owned element-wise copy; an owned table stays as it is.
    void EnsureOwnTables(uint32_t mask);

    bool IsOwnedByEntity() const { return (m_nFlags & OWNED_BY_ENTITY) != 0; }
    bool IsShared(uint32_t table) const { return (m_nFlags & table) != 0; }

    // ---- lookups (the first entry of the id, or null; the table may be missing) ----------------

    SEntityPropertyEntry* FindProperty(uint32_t id) const;
    SEntityPinEntry* FindInputPin(uint32_t id) const;
    SEntityPinEntry* FindOutputPinConnections(uint32_t id) const;
    bool HasOutputPinConnections(uint32_t id) const { return FindOutputPinConnections(id) != nullptr; }
    const SEntityInterfaceEntry* FindInterface(TypeID type) const;
    SEntityExposedEntry* FindExposedEntity(const ZString& name) const;
    SEntitySubsetEntry* FindSubset(const ZString& name) const;

    // ---- properties (EntityProperties.cpp) ---------------------------------------------------

    // Writes the value into one property entry of the entity: through the setter when notify is
    // set and the property has one, or when the property is accessor-only; else by assignment.
    // A value of another type is converted by the type registry's converter. False, with nothing
    // written, for a ZVariant property or a value without converter.
    static bool SetPropertyEntry(const ZEntityRef& ref, const SEntityPropertyEntry& entry, const ZVariantRef* value,
                                 bool notify);
    // Adds the entry to the (owned) property table: before the first entry of its id when append
    // is false and the id is there, else at the end; with entry flag 0x1 also to the entity-ref
    // table, with 0x2 also to the resource table.
    void AddProperty(const SEntityPropertyEntry& entry, bool append);

    // ---- subsets (EntityPins.cpp) ------------------------------------------------------------

    // The subset entry of the name, added (owning the subset table) with the flags and no members
    // when there is none.
    SEntitySubsetEntry* AddSubset(const ZString& name, uint32_t flags);
    // Records a member entity (its record, and the distance from the entity that owns the
    // destination to it) in the destination subset; the member's record must hold a subset of
    // the destination's name.
    static void AddSubsetMember(SEntitySubsetEntry* destination, const ZEntityType* member, int64_t distance);

    // The extra word of the input pin's forwarding handler on the entity object itself, or -1.
    int32_t GetInputPinProxyIndex(uint32_t id) const;

    // ---- fields, in this order ---------------------------------------------------------------

    uint16_t m_nFlags = 0;
    TArray<SEntityPropertyEntry>* m_pProperties = nullptr;
    TArray<SEntityPropertyEntry>* m_pEntityRefProperties = nullptr;
    TArray<SEntityPropertyEntry>* m_pResourceProperties = nullptr;
    TArray<SEntityInterfaceEntry>* m_pInterfaces = nullptr;
    TArray<SEntityExposedEntry>* m_pExposedEntities = nullptr;
    TArray<SEntitySubsetEntry>* m_pSubsets = nullptr;
    TArray<SEntityPinEntry>* m_pInputPins = nullptr;
    TArray<SEntityPinEntry>* m_pOutputPinConnections = nullptr;
    int64_t m_nLogicalParentOffset = 0;
    int64_t m_nOwnerOffset = 0;
    uint64_t m_nEntityId = kNoEntityId;
    EntityDeletionEvent* m_pDeletionEvent = nullptr;
};
static_assert(sizeof(ZEntityType) == 104 && alignof(ZEntityType) == 8);
static_assert(offsetof(ZEntityType, m_pProperties) == 8 && offsetof(ZEntityType, m_pEntityRefProperties) == 16 &&
              offsetof(ZEntityType, m_pResourceProperties) == 24 && offsetof(ZEntityType, m_pInterfaces) == 32 &&
              offsetof(ZEntityType, m_pExposedEntities) == 40 && offsetof(ZEntityType, m_pSubsets) == 48 &&
              offsetof(ZEntityType, m_pInputPins) == 56 && offsetof(ZEntityType, m_pOutputPinConnections) == 64 &&
              offsetof(ZEntityType, m_nLogicalParentOffset) == 72 && offsetof(ZEntityType, m_nOwnerOffset) == 80 &&
              offsetof(ZEntityType, m_nEntityId) == 88 && offsetof(ZEntityType, m_pDeletionEvent) == 96);

// The entry flags of a property entry: its own flags, plus 0x4 when its record has flag 0x01 or
// 0x02 (and then 0x1 when the value is a ZEntityRef, an entity-reference type or an array of
// either), plus 0x2 when its record has flag 0x04 and the value type is a resource-reference type.
uint32_t ComputePropertyEntryFlags(const SEntityPropertyEntry& entry);

// Adds a pin entry (an input pin or an output-pin connection) to a table before the first entry
// of its pin id, or at the end when there is none, so that entries of one id stay together.
void InsertPinEntry(TArray<SEntityPinEntry>& table, SEntityPinEntry&& entry);

// Trims a table's storage to exactly its length (nothing for a missing table).
template <typename T>
void TrimTable(TArray<T>* table) {
    if (table != nullptr) table->Reserve(table->Size(), true);
}

// Appends base, then base + each member distance of the subset, then recursively the members of
// each nested subset; base itself only when skipSelf is false and the subset includes its holder.
void CollectSubsetEntities(const ZEntityRef& base, const SEntitySubsetEntry& subset, bool skipSelf,
                           TArray<ZEntityRef>& out);

// Type conversions of property setting and the factories. Into fills raw storage (copy-construct
// for the same type, else the registry's converter); Replace overwrites a live value (assign for
// the same type, else destroy and convert). False when the value can't be converted; nothing is
// written then.
bool ConvertVariantInto(void* destination, TypeID destinationType, const ZVariantRef* source);
bool ConvertVariantReplace(void* destination, TypeID destinationType, const ZVariantRef* source);
