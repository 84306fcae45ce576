#pragma once
// A compact way to describe entity classes to the type registry, shared by the localization and game
// entity modules, which register many small classes: one builder call per property, pin, base and
// interface instead of hand-kept parallel tables. The builder keeps every record it makes for the
// life of the process (the registry and the blueprints point into them) and gives the class its
// interface table, which the class's own QueryInterface answers from (QueryDescribedInterface), so
// the two never disagree.
//
//   constinit STypeNameBuffer s_DoorName("ZDoorEntity");
//   ZClassTypeInfo s_DoorType;
//   TEntityClassBuilder<ZDoorEntity>(s_DoorType, s_DoorName)
//       .Base<ZEntityImpl>()
//       .Interfaces<ZDoorEntity, IEntity>()
//       .Property<&ZDoorEntity::m_bOpen>("m_bOpen")
//       .NotifyingProperty<&ZDoorEntity::m_fSpeed, &ZDoorEntity::OnSpeedChanged>("m_fSpeed")
//       .Pin("Open", MakePinHandler(&ZDoorEntity::OnOpen))
//       .Finish();
#include <cstdint>
#include <type_traits>
#include <vector>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/entity/EntityTypeRegistration.h"

// The interface table of a described class: (type, offset from the object's start) pairs ending with
// a null type; empty until the class is described.
template <typename C>
struct TDescribedInterfaces {
    static inline const SInterfaceTableEntry* s_pTable = nullptr;
};

// QueryInterface of a described class: the interfaces of its description's table, exactly.
template <typename C>
void* QueryDescribedInterface(C* object, TypeID type) {
    const SInterfaceTableEntry* table = TDescribedInterfaces<C>::s_pTable;
    return table != nullptr ? QueryInterfaceTable(object, table, type) : nullptr;
}

template <typename C>
class TEntityClassBuilder {
public:
    TEntityClassBuilder(ZClassTypeInfo& info, STypeNameBuffer& name) : m_Info(info), m_Name(name) {}

    // A stored member, written by assignment (or through setter when given).
    template <auto Member>
    TEntityClassBuilder& Property(const char* name, uint32_t flags = PROPERTY_ENTITY,
                                  EntityPropertySetter setter = nullptr) {
        return AddProperty(name, EntityProperty<C, Member>(flags, setter));
    }
    // A stored member whose change runs Handler (the member is written first).
    template <auto Member, auto Handler>
    TEntityClassBuilder& NotifyingProperty(const char* name, uint32_t flags = PROPERTY_ENTITY) {
        return AddProperty(name, NotifyingEntityProperty<C, Member, Handler>(flags));
    }
    // A property that lives in the object's state, read and written through the accessors (called
    // with the object's address).
    TEntityClassBuilder& Accessor(const char* name, TypeID type, uint32_t flags, EntityPropertySetter setter,
                                  EntityPropertyGetter getter) {
        return AddProperty(name, AccessorEntityProperty(type, flags, setter, getter));
    }
    // An input pin named by its id, or by its name (the id is the name's CRC-32).
    TEntityClassBuilder& Pin(uint32_t id, const SEntityPinHandler& handler) {
        m_aPins.push_back(MakeInputPinRecord(id, handler));
        return *this;
    }
    TEntityClassBuilder& Pin(const char* name, const SEntityPinHandler& handler) { return Pin(Crc32Of(name), handler); }
    template <typename B>
    TEntityClassBuilder& Base() {
        m_aBases.push_back(STypeBase{TypeOf<B>(), BaseOffset<C, B>()});
        return *this;
    }
    // The interface table, in order (each an interface or base of C, or C itself).
    template <typename... I>
    TEntityClassBuilder& Interfaces() {
        (m_aInterfaces.push_back(STypeBase{TypeOf<I>(), OffsetOf<I>()}), ...);
        return *this;
    }
    // No construct function: a base that is never made by itself.
    TEntityClassBuilder& Abstract() {
        m_bConstructible = false;
        return *this;
    }

    // Fills the description and the class's interface table.
    void Finish() {
        const SEntityPropertyRecord* records = Keep(m_aRecords);
        for (size_t i = 0; i < m_aMemberNames.size(); ++i) m_aMembers.push_back(MakeEntityMember(m_aMemberNames[i], records[i]));
        std::vector<STypeConstructor> constructors;
        if constexpr (!std::is_abstract_v<C>) {
            if (m_bConstructible) constructors.push_back(MakeEntityConstructor<C>());
        }
        std::vector<SInterfaceTableEntry> table;
        for (const STypeBase& entry : m_aInterfaces) table.push_back(SInterfaceTableEntry{entry.m_pType, entry.m_nOffset});
        table.push_back(SInterfaceTableEntry{nullptr, 0});
        SEntityClassTables tables;
        tables.m_pMembers = Keep(m_aMembers);
        tables.m_nMemberCount = uint16_t(m_aMembers.size());
        tables.m_pConstructors = Keep(constructors);
        tables.m_nConstructorCount = uint16_t(constructors.size());
        tables.m_pBases = Keep(m_aBases);
        tables.m_nBaseCount = uint16_t(m_aBases.size());
        tables.m_pInterfaces = Keep(m_aInterfaces);
        tables.m_nInterfaceCount = uint16_t(m_aInterfaces.size());
        tables.m_pHandlers = Keep(m_aPins);
        tables.m_nHandlerCount = uint16_t(m_aPins.size());
        DescribeEntityClass<C>(m_Info, m_Name, tables);
        TDescribedInterfaces<C>::s_pTable = Keep(table);
    }

private:
    template <typename I>
    static int64_t OffsetOf() {
        if constexpr (std::is_same_v<I, C>) {
            return 0;
        } else {
            return BaseOffset<C, I>();
        }
    }
    TEntityClassBuilder& AddProperty(const char* name, const SEntityPropertyRecord& record) {
        m_aMemberNames.push_back(name);
        m_aRecords.push_back(record);
        return *this;
    }
    // A copy that lives as long as the process (descriptions are never unregistered); null when empty.
    template <typename T>
    static const T* Keep(const std::vector<T>& items) {
        if (items.empty()) return nullptr;
        T* copy = new T[items.size()];
        for (size_t i = 0; i < items.size(); ++i) copy[i] = items[i];
        return copy;
    }
    template <typename T>
    static T* Keep(std::vector<T>& items) {
        return const_cast<T*>(Keep(static_cast<const std::vector<T>&>(items)));
    }

    ZClassTypeInfo& m_Info;
    STypeNameBuffer& m_Name;
    std::vector<const char*> m_aMemberNames;
    std::vector<SEntityPropertyRecord> m_aRecords;
    std::vector<STypeMember> m_aMembers;
    std::vector<STypeHandler> m_aPins;
    std::vector<STypeBase> m_aBases;
    std::vector<STypeBase> m_aInterfaces;
    bool m_bConstructible = true;
};
