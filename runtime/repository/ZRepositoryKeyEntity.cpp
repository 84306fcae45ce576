#include "runtime/repository/ZRepositoryKeyEntity.h"

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/repository/RepositoryTypes.h"

namespace {

constexpr uint32_t kRepositoryIdProperty = Crc32Of("m_RepositoryId");
constexpr uint32_t kIdProperty = Crc32Of("m_sId");
constexpr uint32_t kSetRepositoryID = Crc32Of("SetRepositoryID");
constexpr uint32_t kGetRepositoryID = Crc32Of("GetRepositoryID");
constexpr uint32_t kRepositoryID = Crc32Of("RepositoryID");
static_assert(kRepositoryIdProperty == 0x06640B3Eu && kIdProperty == 0x093DDC11u && kSetRepositoryID == 0xC36835FDu &&
              kGetRepositoryID == 0x0D76CFD1u && kRepositoryID == 0x82B98968u);

const SInterfaceTableEntry s_aKeyInterfaces[] = {
    {TypeOf<ZRepositoryKeyEntity>(), 0}, {TypeOf<ZEntityImpl>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
const SInterfaceTableEntry s_aItemInterfaces[] = {
    {TypeOf<ZRepositoryItemEntity>(), 0}, {TypeOf<ZEntityImpl>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};

constinit STypeNameBuffer s_KeyName("ZRepositoryKeyEntity");
constinit STypeNameBuffer s_ItemName("ZRepositoryItemEntity");
ZClassTypeInfo s_KeyType, s_ItemType;

// The change callback of m_RepositoryId: stores the 16 bytes, then raises the change event (also
// when the id did not change).
void SetRepositoryId(void* storage, const void* value, int64_t context, bool notify) {
    *static_cast<ZRepositoryID*>(storage) = *static_cast<const ZRepositoryID*>(value);
    if (notify) reinterpret_cast<ZRepositoryKeyEntity*>(static_cast<char*>(storage) - context)->OnRepositoryIdChanged();
}

void Describe() {
    static const SEntityPropertyRecord s_KeyRecord =
        EntityProperty<ZRepositoryKeyEntity, &ZRepositoryKeyEntity::m_RepositoryId>(PROPERTY_ENTITY, &SetRepositoryId);
    static STypeMember s_aKeyMembers[] = {MakeEntityMember("m_RepositoryId", s_KeyRecord)};
    static const STypeConstructor s_aKeyConstructors[] = {MakeEntityConstructor<ZRepositoryKeyEntity>()};
    static const STypeBase s_aKeyBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aKeyTypeInterfaces[] = {{TypeOf<ZRepositoryKeyEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    DescribeEntityClass<ZRepositoryKeyEntity>(
        s_KeyType, s_KeyName, {s_aKeyMembers, 1, s_aKeyConstructors, 1, s_aKeyBases, 1, s_aKeyTypeInterfaces, 2, nullptr, 0});

    static const SEntityPropertyRecord s_ItemRecord =
        EntityProperty<ZRepositoryItemEntity, &ZRepositoryItemEntity::m_sId>(PROPERTY_ENTITY);
    static STypeMember s_aItemMembers[] = {MakeEntityMember("m_sId", s_ItemRecord)};
    static const STypeConstructor s_aItemConstructors[] = {MakeEntityConstructor<ZRepositoryItemEntity>()};
    static const STypeBase s_aItemBases[] = {{TypeOf<ZEntityImpl>(), 0}};
    static const STypeBase s_aItemTypeInterfaces[] = {{TypeOf<ZRepositoryItemEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeHandler s_aItemPins[] = {
        MakeInputPinRecord(kSetRepositoryID, MakePinHandler(&ZRepositoryItemEntity::OnSetRepositoryIDPin)),
        MakeInputPinRecord(kGetRepositoryID, MakePinHandler(&ZRepositoryItemEntity::OnGetRepositoryIDPin)),
    };
    DescribeEntityClass<ZRepositoryItemEntity>(
        s_ItemType, s_ItemName,
        {s_aItemMembers, 1, s_aItemConstructors, 1, s_aItemBases, 1, s_aItemTypeInterfaces, 2, s_aItemPins, 2});
}

} // namespace

ZVariantRef ZRepositoryKeyEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZRepositoryKeyEntity>(), this); }

void* ZRepositoryKeyEntity::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aKeyInterfaces, type); }

void ZRepositoryKeyEntity::OnRepositoryIdChanged() {
    const TEntityRef<ZRepositoryKeyEntity> self(GetEntityRef());
    m_RepositoryIdChanged.Invoke(self);
}

ZVariantRef ZRepositoryItemEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZRepositoryItemEntity>(), this); }

void* ZRepositoryItemEntity::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aItemInterfaces, type); }

void ZRepositoryItemEntity::OnGetRepositoryIDPin() {
    const ZVariantRef argument(TypeOf<ZRepositoryID>(), &m_sId);
    SignalOutputPin(kRepositoryID, &argument);
}

void RegisterRepositoryEntityTypes() {
    static const bool s_bDescribed = (Describe(), true);
    (void)s_bDescribed;
    RegisterEntityModuleTypes();
    RegisterRepositoryTypes();
    RegisterTypesOnce({&s_ItemType, &s_KeyType});
}
