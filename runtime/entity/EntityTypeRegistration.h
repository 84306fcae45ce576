#pragma once
// Helpers for describing entity classes and interfaces to the type registry, so that the native
// blueprint factory can build their entity type records (properties, interfaces, input pins) and
// construct them in place.
//
// An entity class's description is a ZClassTypeInfo with:
//   - members: one STypeMember per reflected property, whose entity data points at the property's
//     SEntityPropertyRecord (type, setter context word = storage offset, flags, setter, getter);
//     the member's flag byte carries the low byte of the property flags, so that PROPERTY_PIN
//     (0x40) is found by ZTypeInfo::CollectFlaggedMembers;
//   - one constructor from SEntityConstructionArgs (the placement-construct entry);
//   - its direct bases, and its interface list: the class itself at offset 0, then every class
//     and interface that an entity reference may be asked for;
//   - its input pins (STypeHandler records whose handler bytes are an SEntityPinHandler);
//   - the destruct operation only (the virtual destructor, without freeing).
//
//   static constinit STypeNameBuffer s_DoorName("ZDoorEntity");
//   const SEntityPropertyRecord s_OpenRecord = EntityProperty<ZDoorEntity, &ZDoorEntity::m_bOpen>(PROPERTY_ENTITY);
//   ...
//   ZClassTypeInfo& info = DescribeEntityClass<ZDoorEntity>(s_DoorType, s_DoorName);
//
// A setter always writes the member before it runs the class's reaction, so the reaction sees the
// new value (NotifyingSetter).
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityType.h"

// ---- offsets ------------------------------------------------------------------------------------

// The byte offset of a member in its class (entity classes are not standard-layout, so offsetof
// does not apply; no object is made or read).
template <typename C, typename M>
int64_t MemberOffset(M C::*member) {
    alignas(C) static unsigned char s_aProbe[sizeof(C)];
    const C* object = reinterpret_cast<const C*>(s_aProbe);
    return reinterpret_cast<const unsigned char*>(&(object->*member)) - s_aProbe;
}

// The byte offset of a base class or interface B inside a C.
template <typename C, typename B>
int64_t BaseOffset() {
    static_assert(std::is_base_of_v<B, C>);
    alignas(C) static unsigned char s_aProbe[sizeof(C)];
    C* object = reinterpret_cast<C*>(s_aProbe);
    return reinterpret_cast<unsigned char*>(static_cast<B*>(object)) - s_aProbe;
}

// ---- property records -----------------------------------------------------------------------------

// A setter that stores the value into the member and then, when asked, runs the class's reaction.
// The object is the member's address minus the context word (the member's offset).
template <typename C, auto Member, auto Handler>
void NotifyingSetter(void* storage, const void* value, int64_t context, bool notify) {
    using M = std::remove_reference_t<decltype(std::declval<C&>().*Member)>;
    *static_cast<M*>(storage) = *static_cast<const M*>(value);
    if (notify) {
        C* object = reinterpret_cast<C*>(static_cast<char*>(storage) - context);
        (object->*Handler)();
    }
}

// A setter that only stores the value (for properties that must always be written through a
// setter but have no reaction).
template <typename C, auto Member>
void StoringSetter(void* storage, const void* value, int64_t, bool) {
    using M = std::remove_reference_t<decltype(std::declval<C&>().*Member)>;
    *static_cast<M*>(storage) = *static_cast<const M*>(value);
}

// The record of a stored member: its type, offset and flags; written by assignment, or by the
// setter when one is given and the writer asks for notification.
template <typename C, auto Member>
SEntityPropertyRecord EntityProperty(uint32_t flags, EntityPropertySetter setter = nullptr) {
    using M = std::remove_reference_t<decltype(std::declval<C&>().*Member)>;
    return SEntityPropertyRecord{TypeOf<M>(), MemberOffset(Member), flags, 0, setter, nullptr};
}

// The record of a stored member with a reaction (NotifyingSetter).
template <typename C, auto Member, auto Handler>
SEntityPropertyRecord NotifyingEntityProperty(uint32_t flags) {
    return EntityProperty<C, Member>(flags, &NotifyingSetter<C, Member, Handler>);
}

// The record of a property that lives in the object's state: read and written only through the
// setter (called with the object's address) and getter; PROPERTY_ACCESSOR_ONLY is added.
inline SEntityPropertyRecord AccessorEntityProperty(TypeID type, uint32_t flags, EntityPropertySetter setter,
                                                    EntityPropertyGetter getter) {
    return SEntityPropertyRecord{type, 0, flags | PROPERTY_ACCESSOR_ONLY, 0, setter, getter};
}

// The member record of a property.
inline STypeMember MakeEntityMember(const char* name, const SEntityPropertyRecord& record) {
    STypeMember member{name, Crc32Of(name), record.m_pType, record.m_nContext, uint8_t(record.m_nFlags & 0xFF), {},
                       &record};
    return member;
}

// The property record of a member (its entity data), or null for a member without one.
inline const SEntityPropertyRecord* GetEntityPropertyRecord(const STypeMember& member) {
    return static_cast<const SEntityPropertyRecord*>(member.m_pEntityData);
}

// ---- classes --------------------------------------------------------------------------------------

// The placement-construct entry of an entity class: constructs a C in the memory from the
// construction arguments.
template <typename C>
VANTOR_CONSTRUCTOR_FUNCTION void ConstructEntityInPlace(void* memory, const void* arguments) {
    ::new (memory) C(*static_cast<const SEntityConstructionArgs*>(arguments));
}
template <typename C>
STypeConstructor MakeEntityConstructor() {
    return MakeTypeConstructorByReference<SEntityConstructionArgs>(&ConstructEntityInPlace<C>);
}

// The tables of an entity class's description (all but the name may be empty).
struct SEntityClassTables {
    const STypeMember* m_pMembers = nullptr;
    uint16_t m_nMemberCount = 0;
    const STypeConstructor* m_pConstructors = nullptr;
    uint16_t m_nConstructorCount = 0;
    const STypeBase* m_pBases = nullptr;
    uint16_t m_nBaseCount = 0;
    const STypeBase* m_pInterfaces = nullptr;
    uint16_t m_nInterfaceCount = 0;
    const STypeHandler* m_pHandlers = nullptr;
    uint16_t m_nHandlerCount = 0;
};

// Fills a class description: size and alignment of C, the class flag, the destruct operation (the
// virtual destructor, no freeing) and the tables.
template <typename C, CTypeNameBuffer TBuffer>
void DescribeEntityClass(ZClassTypeInfo& info, TBuffer& name, const SEntityClassTables& tables,
                         uint16_t size = uint16_t(sizeof(C)), uint16_t alignment = uint16_t(alignof(C))) {
    static_cast<ZTypeInfo&>(info) =
        ZTypeInfo{&TInterfaceTypeOperations<C>::s_Operations, size, alignment, TYPEINFO_CLASS, name.m_szName,
                  TypeOf<C>(), nullptr, nullptr};
    info.m_nMemberCount = tables.m_nMemberCount;
    info.m_pMembers = tables.m_pMembers;
    info.m_nConstructorCount = tables.m_nConstructorCount;
    info.m_pConstructors = tables.m_pConstructors;
    info.m_nBaseCount = tables.m_nBaseCount;
    info.m_pBases = tables.m_pBases;
    info.m_nInterfaceCount = tables.m_nInterfaceCount;
    info.m_pInterfaces = tables.m_pInterfaces;
    info.m_nHandlerCount = tables.m_nHandlerCount;
    info.m_pHandlers = tables.m_pHandlers;
}

// An interface: size 8, alignment 0, the class flag, destruct only, its bases.
template <typename I, CTypeNameBuffer TBuffer>
void DescribeEntityInterface(ZClassTypeInfo& info, TBuffer& name, const STypeBase* bases = nullptr,
                             uint16_t baseCount = 0) {
    SEntityClassTables tables;
    tables.m_pBases = bases;
    tables.m_nBaseCount = baseCount;
    DescribeEntityClass<I>(info, name, tables, 8, 0);
}
