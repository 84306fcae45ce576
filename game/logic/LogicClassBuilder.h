#pragma once
// TLogicClass<C>: fills the reflected description of a logic entity class (Part of the module's
// type registration): the construct callback, the property table with the setters, the base and
// interface tables and the input-pin table. The tables live in static storage of the class's own
// instance of the builder and are written once, when the module registers its types.
//
//   static constinit STypeNameBuffer s_Name("ZValueBoolBasic");
//   TLogicClass<ZValueBoolBasic>(s_Name)
//       .Implements<IBoolCondition>()
//       .Property<&ZValueBoolBasic::m_bAlwaysSignalOnSet>("m_bAlwaysSignalOnSet", 1)
//       .Property<&ZValueBoolBasic::m_bValue, &ZValueBoolBasic::OnValueSet>("m_bValue", 0x81)
//       .Pin("SetTrue", MakePinHandler(&ZValueBoolBasic::OnSetTrue))
//       .Done();
//
// Bases: ZEntityImpl at the start, then each implemented interface at its position. Interfaces:
// the class itself and IEntity at the start, then each implemented interface. Setters store the
// new value first and then run the class's reaction: without an argument, or, for references and
// arrays (PropertyWithOld), with the old value.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/EntityTypeRegistration.h"

template <typename C>
class TLogicClass {
public:
    static constexpr uint32_t kMaxMembers = 16;
    static constexpr uint32_t kMaxBases = 8;
    static constexpr uint32_t kMaxPins = 24;

    explicit TLogicClass(STypeNameBuffer& name) : m_pName(&name) {
        Tables& t = Get();
        t = Tables{};
        t.m_aBases[t.m_nBases++] = {TypeOf<ZEntityImpl>(), BaseOffset<C, ZEntityImpl>()};
        t.m_aInterfaces[t.m_nInterfaces++] = {TypeOf<C>(), 0};
        t.m_aInterfaces[t.m_nInterfaces++] = {TypeOf<IEntity>(), BaseOffset<C, IEntity>()};
    }

    // An interface (or class) the entity implements: a base and an interface entry at its place.
    template <typename I>
    TLogicClass& Implements() {
        Tables& t = Get();
        const int64_t offset = BaseOffset<C, I>();
        t.m_aBases[t.m_nBases++] = {TypeOf<I>(), offset};
        t.m_aInterfaces[t.m_nInterfaces++] = {TypeOf<I>(), offset};
        return *this;
    }

    // A property written by plain assignment.
    template <auto Member>
    TLogicClass& Property(const char* name, uint32_t flags) {
        return Add(name, EntityProperty<C, Member>(flags));
    }
    // A property whose setter stores the value and then calls the reaction (no argument).
    template <auto Member, auto Reaction>
    TLogicClass& Property(const char* name, uint32_t flags) {
        return Add(name, EntityProperty<C, Member>(flags, &ReactingSetter<Member, Reaction>));
    }
    // A property whose setter keeps the old value, stores the new one and calls the reaction with
    // the old value.
    template <auto Member, auto Reaction>
    TLogicClass& PropertyWithOld(const char* name, uint32_t flags) {
        return Add(name, EntityProperty<C, Member>(flags, &ReactingSetterWithOld<Member, Reaction>));
    }
    // A property written only through a setter that stores it (no reaction).
    template <auto Member>
    TLogicClass& StoredProperty(const char* name, uint32_t flags) {
        return Add(name, EntityProperty<C, Member>(flags, &StoringSetter<C, Member>));
    }

    TLogicClass& Pin(const char* name, const SEntityPinHandler& handler) { return Pin(Crc32Of(name), handler); }
    TLogicClass& Pin(uint32_t id, const SEntityPinHandler& handler) {
        Tables& t = Get();
        t.m_aPins[t.m_nPins++] = MakeInputPinRecord(id, handler);
        return *this;
    }

    // The class cannot be created from a template (no construct callback).
    TLogicClass& WithoutConstructor() {
        m_bConstructible = false;
        return *this;
    }

    ZClassTypeInfo* Done() {
        Tables& t = Get();
        SEntityClassTables tables;
        tables.m_pMembers = t.m_aMembers;
        tables.m_nMemberCount = t.m_nMembers;
        if (m_bConstructible) {
            t.m_aConstructors[0] = MakeEntityConstructor<C>();
            tables.m_pConstructors = t.m_aConstructors;
            tables.m_nConstructorCount = 1;
        }
        tables.m_pBases = t.m_aBases;
        tables.m_nBaseCount = t.m_nBases;
        tables.m_pInterfaces = t.m_aInterfaces;
        tables.m_nInterfaceCount = t.m_nInterfaces;
        tables.m_pHandlers = t.m_nPins != 0 ? t.m_aPins : nullptr;
        tables.m_nHandlerCount = t.m_nPins;
        DescribeEntityClass<C>(t.m_Info, *m_pName, tables);
        return &t.m_Info;
    }

private:
    struct Tables {
        SEntityPropertyRecord m_aRecords[kMaxMembers];
        STypeMember m_aMembers[kMaxMembers];
        STypeBase m_aBases[kMaxBases];
        STypeBase m_aInterfaces[kMaxBases];
        STypeHandler m_aPins[kMaxPins];
        STypeConstructor m_aConstructors[1];
        ZClassTypeInfo m_Info;
        uint16_t m_nMembers = 0, m_nBases = 0, m_nInterfaces = 0, m_nPins = 0;
    };
    static Tables& Get() {
        static Tables s_Tables;
        return s_Tables;
    }

    template <auto Member, auto Reaction>
    static void ReactingSetter(void* storage, const void* value, int64_t context, bool notify) {
        using M = std::remove_reference_t<decltype(std::declval<C&>().*Member)>;
        *static_cast<M*>(storage) = *static_cast<const M*>(value);
        if (notify) (reinterpret_cast<C*>(static_cast<char*>(storage) - context)->*Reaction)();
    }
    template <auto Member, auto Reaction>
    static void ReactingSetterWithOld(void* storage, const void* value, int64_t context, bool notify) {
        using M = std::remove_reference_t<decltype(std::declval<C&>().*Member)>;
        M old = *static_cast<M*>(storage);
        *static_cast<M*>(storage) = *static_cast<const M*>(value);
        if (notify) (reinterpret_cast<C*>(static_cast<char*>(storage) - context)->*Reaction)(old);
    }

    TLogicClass& Add(const char* name, const SEntityPropertyRecord& record) {
        Tables& t = Get();
        t.m_aRecords[t.m_nMembers] = record;
        t.m_aMembers[t.m_nMembers] = MakeEntityMember(name, t.m_aRecords[t.m_nMembers]);
        ++t.m_nMembers;
        return *this;
    }

    STypeNameBuffer* m_pName;
    bool m_bConstructible = true;
};

// The operations of TArray<T> without comparisons (element types need none).
template <typename T>
inline constexpr STypeOperations kLogicArrayOperations = {
    &TTypeOperations<TArray<T>>::Construct, &TTypeOperations<TArray<T>>::CopyConstruct,
    &TTypeOperations<TArray<T>>::Destruct,  &TTypeOperations<TArray<T>>::Assign,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// The description of TArray<T> (one per element type, filled on first use).
template <typename T>
ZArrayTypeInfo* GetLogicArrayType() {
    static constinit TTemplateTypeNameBuffer<1> s_Name("TArray", TypeOf<T>());
    static ZArrayTypeInfo s_Info = MakeArrayTypeInfo<T>(s_Name, &kLogicArrayOperations<T>);
    return &s_Info;
}

// A record's operations without comparisons (save records are never compared).
template <typename T>
constexpr STypeOperations kLogicRecordOperations = [] {
    STypeOperations table = TTypeOperations<T>::s_Table;
    table.m_pEquals = nullptr;
    table.m_pLess = nullptr;
    return table;
}();
