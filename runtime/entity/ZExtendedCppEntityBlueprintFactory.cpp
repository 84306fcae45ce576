#include "runtime/entity/ZExtendedCppEntityBlueprintFactory.h"

#include <cstring>

#include "platform/os/DebugOutput.h"
#include "platform/os/RecursiveMutex.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/ZEntityImpl.h"

namespace {

// ---- the registry ---------------------------------------------------------------------------------

platform::RecursiveMutex& RegistryLock() {
    static platform::RecursiveMutex s_Lock;
    return s_Lock;
}

TArray<ZExtendedCppEntityBlueprintFactory*>& RegistrySlots() {
    static TArray<ZExtendedCppEntityBlueprintFactory*> s_aSlots;
    return s_aSlots;
}

// ---- setters ------------------------------------------------------------------------------------

// After a store: the entity that owns the property hears of the change. The factory's own entry
// gives the distance from the entity to the storage (an alias entry of a template leads to the
// same storage).
void NotifyChanged(void* storage, int64_t context) {
    ZExtendedCppEntityBlueprintFactory* factory = ZExtendedPropertyRegistry::Find(int32_t(uint64_t(context) >> 16));
    if (factory == nullptr) return;
    const uint32_t index = uint32_t(context) & 0xFFFFu;
    const TArray<SEntityPropertyEntry>& entries = factory->GetExtendedEntries();
    if (index >= entries.Size()) return;
    const SEntityPropertyEntry& entry = entries[index];
    const ZEntityRef entity = ZEntityRef::FromSlot(static_cast<char*>(storage) - entry.m_nOffset);
    static_cast<IEntity*>(entity.GetEntityImpl())->OnPropertyChanged(entry.m_nPropertyID);
}

template <typename T>
void CopySetter(void* storage, const void* value, int64_t context, bool) {
    std::memcpy(storage, value, sizeof(T));
    NotifyChanged(storage, context);
}

void ResourcePtrSetter(void* storage, const void* value, int64_t context, bool) {
    *static_cast<ZResourcePtr*>(storage) = *static_cast<const ZResourcePtr*>(value);
    NotifyChanged(storage, context);
}

void StringSetter(void* storage, const void* value, int64_t context, bool) {
    *static_cast<ZString*>(storage) = *static_cast<const ZString*>(value);
    NotifyChanged(storage, context);
}

void VariantSetter(void* storage, const void* value, int64_t context, bool) {
    auto* target = static_cast<ZVariant*>(storage);
    const auto* source = static_cast<const ZVariant*>(value);
    if (target != source) {
        const ZTypeInfo* info = GetTypeInfo(target->GetTypeID());
        if (target->GetTypeID() == source->GetTypeID() && target->GetData() != nullptr && info != nullptr &&
            info->m_pOperations != nullptr && info->m_pOperations->m_pAssign != nullptr) {
            info->m_pOperations->m_pAssign(target->GetData(), source->GetData());
        } else {
            target->Assign(source->GetTypeID(), source->GetData());
        }
    }
    NotifyChanged(storage, context);
}

EntityPropertySetter SetterOf(EExtendedPropertyType type) {
    switch (type) {
    case EPT_RESOURCEPTR: return &ResourcePtrSetter;
    case EPT_INT32: return &CopySetter<int32_t>;
    case EPT_UINT32: return &CopySetter<uint32_t>;
    case EPT_FLOAT32: return &CopySetter<float>;
    case EPT_STRING: return &StringSetter;
    case EPT_BOOL: return &CopySetter<bool>;
    case EPT_ENTITYREF: return &CopySetter<ZEntityRef>;
    case EPT_VARIANT: return &VariantSetter;
    }
    return nullptr;
}

uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// A value of the storage type default-constructed in raw storage (zero bytes for a type without
// the operation).
void ConstructStorage(void* storage, const ZTypeInfo* info) {
    if (info->m_pOperations != nullptr && info->m_pOperations->m_pConstruct != nullptr) {
        info->m_pOperations->m_pConstruct(storage);
    } else {
        std::memset(storage, 0, info->m_nSize);
    }
}

void DestroyStorage(void* storage, const ZTypeInfo* info) {
    if (info->m_pOperations != nullptr && info->m_pOperations->m_pDestruct != nullptr) info->m_pOperations->m_pDestruct(storage);
}

} // namespace

// ---- ZExtendedPropertyRegistry --------------------------------------------------------------------

int32_t ZExtendedPropertyRegistry::Register(ZExtendedCppEntityBlueprintFactory* factory) {
    platform::ScopedLock<platform::RecursiveMutex> guard(RegistryLock());
    TArray<ZExtendedCppEntityBlueprintFactory*>& slots = RegistrySlots();
    if (slots.Size() < kCapacity) {
        slots.PushBack(factory);
        return int32_t(slots.Size() - 1);
    }
    // The 16-bit index space is used up: a slot freed by a destroyed factory is taken again.
    for (uint32_t i = 0; i < slots.Size(); ++i) {
        if (slots[i] == nullptr) {
            slots[i] = factory;
            return int32_t(i);
        }
    }
    return -1;
}

void ZExtendedPropertyRegistry::Unregister(int32_t index) {
    platform::ScopedLock<platform::RecursiveMutex> guard(RegistryLock());
    TArray<ZExtendedCppEntityBlueprintFactory*>& slots = RegistrySlots();
    if (index >= 0 && uint32_t(index) < slots.Size()) slots[uint32_t(index)] = nullptr;
}

ZExtendedCppEntityBlueprintFactory* ZExtendedPropertyRegistry::Find(int32_t index) {
    platform::ScopedLock<platform::RecursiveMutex> guard(RegistryLock());
    TArray<ZExtendedCppEntityBlueprintFactory*>& slots = RegistrySlots();
    return index >= 0 && uint32_t(index) < slots.Size() ? slots[uint32_t(index)] : nullptr;
}

uint32_t ZExtendedPropertyRegistry::GetSlotCount() {
    platform::ScopedLock<platform::RecursiveMutex> guard(RegistryLock());
    return RegistrySlots().Size();
}

// ---- the factory ----------------------------------------------------------------------------------

TypeID ZExtendedCppEntityBlueprintFactory::GetStorageType(EExtendedPropertyType type) {
    switch (type) {
    case EPT_RESOURCEPTR: return TypeOf<ZResourcePtr>();
    case EPT_INT32: return TypeOf<int32_t>();
    case EPT_UINT32: return TypeOf<uint32_t>();
    case EPT_FLOAT32: return TypeOf<float>();
    case EPT_STRING: return TypeOf<ZString>();
    case EPT_BOOL: return TypeOf<bool>();
    case EPT_ENTITYREF: return TypeOf<ZEntityRef>();
    case EPT_VARIANT: return TypeOf<ZVariant>();
    }
    return nullptr;
}

ZExtendedCppEntityBlueprintFactory::ZExtendedCppEntityBlueprintFactory(const ZCppEntityBlueprintFactory& base,
                                                                       const SExtendedCppEntityBlueprint& record)
    : ZCppEntityBlueprintFactory(base.GetResourceID(), base.GetClassType(), base.GetCppTypeFlags(), nullptr) {
    if (!ZCppEntityBlueprintFactory::IsValid()) return;
    // Every storage type must be known before anything is laid out.
    for (const SExtendedCppEntityProperty& property : record.properties) {
        const TypeID type = GetStorageType(property.propertyType);
        if (type == nullptr || GetTypeInfo(type) == nullptr) {
            platform::DebugOutputF("ECPB resource %s: property type %d is not a storage type\n",
                                   GetResourceID().ToString().CStr(), int32_t(property.propertyType));
            return;
        }
    }
    m_nRegistryIndex = ZExtendedPropertyRegistry::Register(this);
    if (m_nRegistryIndex < 0) {
        platform::DebugOutputF("ECPB resource %s: all %u extended blueprint slots are in use\n",
                               GetResourceID().ToString().CStr(), ZExtendedPropertyRegistry::kCapacity);
        return;
    }

    const ZTypeInfo* classType = GetClassType();
    uint32_t size = classType->m_nSize;
    uint32_t alignment = classType->m_nAlignment != 0 ? classType->m_nAlignment : 1;
    const uint32_t count = record.properties.Size();
    if (count != 0) {
        ZEntityType* type = GetEntityType();
        type->EnsureOwnTables(ZEntityType::SHARED_PROPERTIES);
        // Both arrays exactly once: entries point at the records, which therefore never move.
        m_aRecords.Reserve(count, true);
        m_aEntries.Reserve(count, true);
        for (uint32_t i = 0; i < count; ++i) {
            const SExtendedCppEntityProperty& property = record.properties[i];
            const ZTypeInfo* info = GetTypeInfo(GetStorageType(property.propertyType));
            const uint32_t typeAlignment = info->m_nAlignment != 0 ? info->m_nAlignment : 1;
            alignment = alignment > typeAlignment ? alignment : typeAlignment;
            const uint32_t storage = RoundUp(size, typeAlignment);

            SEntityPropertyRecord propertyRecord{};
            propertyRecord.m_pType = info->m_pTypeID;
            propertyRecord.m_nContext = int64_t(i | (uint32_t(m_nRegistryIndex) << 16));
            propertyRecord.m_nFlags = property.rtEditable ? uint32_t(PROPERTY_ENTITY) : 0u;
            propertyRecord.m_pSetter = SetterOf(property.propertyType);
            m_aRecords.PushBack(propertyRecord);

            SEntityPropertyEntry entry;
            entry.m_pProperty = &m_aRecords.Back();
            entry.m_nOffset = int64_t(storage) - m_nReferenceOffset;
            entry.m_nPropertyID = Crc32(property.propertyName.CStr(), property.propertyName.Length());
            entry.m_nExtraData = property.extraData;
            entry.m_nFlags = ComputePropertyEntryFlags(entry);
            m_aEntries.PushBack(entry);
            type->AddProperty(entry, false);
            size = storage + info->m_nSize;
        }
    }
    LayOutResourceProperties(size, alignment);
}

ZExtendedCppEntityBlueprintFactory::~ZExtendedCppEntityBlueprintFactory() {
    if (m_nRegistryIndex >= 0) ZExtendedPropertyRegistry::Unregister(m_nRegistryIndex);
    m_nRegistryIndex = -1;
    m_aEntries.Clear();
    m_aRecords.Clear();
}

ZEntityRef ZExtendedCppEntityBlueprintFactory::CreateEntity(void* memory, ZEntityType* type,
                                                            const SExternalSceneMap* externalScenes,
                                                            uint8_t* keepStatus) {
    if (keepStatus != nullptr && *keepStatus != 0) return ZEntityRef::FromSlot(static_cast<char*>(memory) + m_nReferenceOffset);
    const ZEntityRef entity = ZCppEntityBlueprintFactory::CreateEntity(memory, type, externalScenes, keepStatus);
    if (entity.IsEmpty()) return entity;
    for (const SEntityPropertyEntry& entry : m_aEntries) {
        ConstructStorage(entity.At(entry.m_nOffset), GetTypeInfo(entry.m_pProperty->m_pType));
    }
    return entity;
}

void ZExtendedCppEntityBlueprintFactory::DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                                       uint8_t* keepStatus) {
    if ((keepStatus != nullptr && *keepStatus != 0) || entity.IsEmpty()) return;
    for (const SEntityPropertyEntry& entry : m_aEntries) {
        DestroyStorage(entity.At(entry.m_nOffset), GetTypeInfo(entry.m_pProperty->m_pType));
    }
    ZCppEntityBlueprintFactory::DestroyEntity(entity, externalScenes, keepStatus);
}
