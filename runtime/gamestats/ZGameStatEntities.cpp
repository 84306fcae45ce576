#include "runtime/gamestats/ZGameStatEntities.h"

#include <mutex>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/gamestats/ZGameStats.h"

namespace {

const SInterfaceTableEntry s_aGetterInterfaces[] = {
    {TypeOf<ZGameStatGetterEntity>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
const SInterfaceTableEntry s_aSetterInterfaces[] = {
    {TypeOf<ZGameStatSetterEntity>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};

template <typename T>
bool SignalIf(ZGameStatGetterEntity& entity, const ZVariant& value, const char* pin) {
    const T* typed = value.GetValue<T>();
    if (typed == nullptr) return false;
    const T copy = *typed;
    const ZVariantRef argument(copy);
    entity.SignalOutputPin(Crc32Of(pin), &argument);
    return true;
}

constinit STypeNameBuffer s_GetterName("ZGameStatGetterEntity");
constinit STypeNameBuffer s_SetterName("ZGameStatSetterEntity");
ZClassTypeInfo s_GetterType, s_SetterType;

void Describe() {
    static const STypeBase s_aBase[] = {{TypeOf<ZEntityImpl>(), 0}};

    static const SEntityPropertyRecord s_aGetterRecords[] = {
        EntityProperty<ZGameStatGetterEntity, &ZGameStatGetterEntity::m_sNamespace>(PROPERTY_ENTITY),
        EntityProperty<ZGameStatGetterEntity, &ZGameStatGetterEntity::m_sKey>(PROPERTY_ENTITY),
    };
    static STypeMember s_aGetterMembers[] = {MakeEntityMember("m_sNamespace", s_aGetterRecords[0]),
                                             MakeEntityMember("m_sKey", s_aGetterRecords[1])};
    static const STypeConstructor s_aGetterConstructors[] = {MakeEntityConstructor<ZGameStatGetterEntity>()};
    static const STypeBase s_aGetterInterfaces[] = {{TypeOf<ZGameStatGetterEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeHandler s_aGetterPins[] = {MakeInputPinRecord(Crc32Of("Get"), MakePinHandler(&ZGameStatGetterEntity::OnGet))};
    DescribeEntityClass<ZGameStatGetterEntity>(s_GetterType, s_GetterName,
                                               {s_aGetterMembers, 2, s_aGetterConstructors, 1, s_aBase, 1,
                                                s_aGetterInterfaces, 2, s_aGetterPins, 1});

    static const SEntityPropertyRecord s_aSetterRecords[] = {
        EntityProperty<ZGameStatSetterEntity, &ZGameStatSetterEntity::m_sNamespace>(PROPERTY_ENTITY),
        EntityProperty<ZGameStatSetterEntity, &ZGameStatSetterEntity::m_sKey>(PROPERTY_ENTITY),
        EntityProperty<ZGameStatSetterEntity, &ZGameStatSetterEntity::m_bIncrement>(PROPERTY_ENTITY),
    };
    static STypeMember s_aSetterMembers[] = {MakeEntityMember("m_sNamespace", s_aSetterRecords[0]),
                                             MakeEntityMember("m_sKey", s_aSetterRecords[1]),
                                             MakeEntityMember("m_bIncrement", s_aSetterRecords[2])};
    static const STypeConstructor s_aSetterConstructors[] = {MakeEntityConstructor<ZGameStatSetterEntity>()};
    static const STypeBase s_aSetterInterfaces[] = {{TypeOf<ZGameStatSetterEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeHandler s_aSetterPins[] = {
        MakeInputPinRecord(Crc32Of("Int32"), MakePinHandler(&ZGameStatSetterEntity::OnInt32)),
        MakeInputPinRecord(Crc32Of("UInt32"), MakePinHandler(&ZGameStatSetterEntity::OnUInt32)),
        MakeInputPinRecord(Crc32Of("Int64"), MakePinHandler(&ZGameStatSetterEntity::OnInt64)),
        MakeInputPinRecord(Crc32Of("UInt64"), MakePinHandler(&ZGameStatSetterEntity::OnUInt64)),
        MakeInputPinRecord(Crc32Of("Float32"), MakePinHandler(&ZGameStatSetterEntity::OnFloat32)),
        MakeInputPinRecord(Crc32Of("Bool"), MakePinHandler(&ZGameStatSetterEntity::OnBool)),
    };
    DescribeEntityClass<ZGameStatSetterEntity>(s_SetterType, s_SetterName,
                                               {s_aSetterMembers, 3, s_aSetterConstructors, 1, s_aBase, 1,
                                                s_aSetterInterfaces, 2, s_aSetterPins, 6});
}

} // namespace

void* ZGameStatGetterEntity::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aGetterInterfaces, type); }

void ZGameStatGetterEntity::OnGet() {
    ZGameStats* stats = GetGameStats();
    if (m_sKey.IsEmpty() || stats == nullptr) return;
    const ZVariant value = stats->GetValue(m_sNamespace, m_sKey);
    SignalIf<int32_t>(*this, value, "Int32");
    SignalIf<uint32_t>(*this, value, "UInt32");
    SignalIf<int64_t>(*this, value, "Int64");
    SignalIf<uint64_t>(*this, value, "UInt64");
    SignalIf<float>(*this, value, "Float32");
    SignalIf<bool>(*this, value, "Bool");
}

void* ZGameStatSetterEntity::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aSetterInterfaces, type); }

void ZGameStatSetterEntity::OnInt32(int32_t value) {
    if (IGameStats* stats = m_sKey.IsEmpty() ? nullptr : GetGameStats()) {
        m_bIncrement ? stats->AddInt32(m_sNamespace, m_sKey, value) : stats->SetInt32(m_sNamespace, m_sKey, value);
    }
}
void ZGameStatSetterEntity::OnUInt32(uint32_t value) {
    if (IGameStats* stats = m_sKey.IsEmpty() ? nullptr : GetGameStats()) {
        m_bIncrement ? stats->AddUInt32(m_sNamespace, m_sKey, value) : stats->SetUInt32(m_sNamespace, m_sKey, value);
    }
}
void ZGameStatSetterEntity::OnInt64(int64_t value) {
    if (IGameStats* stats = m_sKey.IsEmpty() ? nullptr : GetGameStats()) {
        m_bIncrement ? stats->AddInt64(m_sNamespace, m_sKey, value) : stats->SetInt64(m_sNamespace, m_sKey, value);
    }
}
void ZGameStatSetterEntity::OnUInt64(uint64_t value) {
    if (IGameStats* stats = m_sKey.IsEmpty() ? nullptr : GetGameStats()) {
        m_bIncrement ? stats->AddUInt64(m_sNamespace, m_sKey, value) : stats->SetUInt64(m_sNamespace, m_sKey, value);
    }
}
void ZGameStatSetterEntity::OnFloat32(float value) {
    if (IGameStats* stats = m_sKey.IsEmpty() ? nullptr : GetGameStats()) {
        m_bIncrement ? stats->AddFloat32(m_sNamespace, m_sKey, value) : stats->SetFloat32(m_sNamespace, m_sKey, value);
    }
}
void ZGameStatSetterEntity::OnBool(bool value) {
    if (IGameStats* stats = m_sKey.IsEmpty() ? nullptr : GetGameStats()) stats->SetBool(m_sNamespace, m_sKey, value);
}

void RegisterGameStatsTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        Describe();
        RegisterEntityModuleTypes();
        RegisterTypesOnce({&s_GetterType, &s_SetterType});
    });
}
