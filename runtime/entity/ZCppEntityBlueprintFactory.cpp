#include "runtime/entity/ZCppEntityBlueprintFactory.h"

#include <cstring>
#include <new>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/entity/EntityActivationHooks.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceTable.h"

namespace {

uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

bool IsPointerKind(TypeID type) {
    return type != nullptr && (type->IsPointer() || type == TypeOf<void*>() || type == TypeOf<TStringLiteral>());
}

} // namespace

void StoreDefaultPropertyValue(void* storage, const SEntityPropertyRecord& property) {
    TypeID type = UnqualifiedType(property.m_pType);
    if (type == TypeOf<ZVariant>() || type == TypeOf<ZVariantRef>()) {
        // The value the variant holds is the one cleared.
        const ZVariantRef* held = static_cast<const ZVariantRef*>(storage);
        type = UnqualifiedType(held->m_TypeID);
        storage = held->m_pData;
        if (storage == nullptr || type == nullptr || type == TypeOf<void>()) return;
    }
    if (IsPointerKind(type)) {
        std::memset(storage, 0, sizeof(void*));
        return;
    }
    const ZTypeInfo* info = GetTypeInfo(type);
    const STypeOperations* operations = info != nullptr ? info->m_pOperations : nullptr;
    if (operations == nullptr || operations->m_pConstruct == nullptr) return;
    alignas(16) uint8_t inlineValue[64];
    void* value = info->m_nSize <= sizeof inlineValue && info->m_nAlignment <= 16
                      ? static_cast<void*>(inlineValue)
                      : MemAllocAligned(info->m_nSize, info->m_nAlignment < 16 ? 16 : info->m_nAlignment);
    operations->m_pConstruct(value);
    if (property.m_pSetter != nullptr) {
        property.m_pSetter(storage, value, property.m_nContext, true);
    } else if (operations->m_pAssign != nullptr) {
        operations->m_pAssign(storage, value);
    }
    if (operations->m_pDestruct != nullptr) operations->m_pDestruct(value);
    if (value != inlineValue) MemFree(value);
}

ZCppEntityBlueprintFactory::ZCppEntityBlueprintFactory(const ZRuntimeResourceID& resource, const ZTypeInfo* classType,
                                                       const SCppEntityBlueprint& record)
    : ZCppEntityBlueprintFactory(resource, classType, record.typeFlags, &record.subsets) {
    if (IsValid()) LayOutResourceProperties(classType->m_nSize, classType->m_nAlignment != 0 ? classType->m_nAlignment : 1);
}

ZCppEntityBlueprintFactory::ZCppEntityBlueprintFactory(const ZRuntimeResourceID& resource, const ZTypeInfo* classType,
                                                       uint32_t typeFlags, const TArray<SCppEntitySubsetInfo>* subsets)
    : m_pClassType(classType), m_nTypeFlags(typeFlags), m_bMayKeep((typeFlags & 0x1Cu) != 0) {
    m_ridResource = resource;
    if (!BuildNativeEntityType(classType, subsets, m_Type)) return;
    m_nReferenceOffset = m_Type.m_nReferenceOffset;
    const TypeID arguments = TypeOf<SEntityConstructionArgs>();
    m_nConstructorIndex = FindConstructor(classType, &arguments, 1);
}

void ZCppEntityBlueprintFactory::LayOutResourceProperties(uint32_t size, uint32_t alignment) {
    // Streamed resource properties: one record each behind the object.
    m_nStreamedCount = BuildResourcePropertyRecords(m_aProxies, m_Type.m_pType, m_nReferenceOffset, size, alignment);
    m_nRecordsOffset = int32_t(size - m_nStreamedCount * uint32_t(sizeof(SResourcePropertyRecord)));

    // Acquired resource properties: one holder each after the records; the entry keeps the
    // member's offset and points at a private copy of its record whose context word leads from the
    // member to the holder.
    ZEntityType& type = *m_Type.m_pType;
    uint32_t acquired = 0;
    if (type.m_pProperties != nullptr) {
        for (const SEntityPropertyEntry& entry : *type.m_pProperties) {
            acquired += (entry.m_nFlags & ENTRY_RESOURCE_REFERENCE) != 0 ? 1 : 0;
        }
    }
    if (acquired != 0) {
        size = RoundUp(size, 4);
        alignment = RoundUp(alignment, 4);
        m_nHoldersOffset = int32_t(size);
        m_aAcquiredRecords.Reserve(acquired, true);
        for (SEntityPropertyEntry& entry : *type.m_pProperties) {
            if ((entry.m_nFlags & ENTRY_RESOURCE_REFERENCE) == 0) continue;
            SEntityPropertyRecord copy = *entry.m_pProperty;
            const int64_t memberOffset = entry.m_nOffset + m_nReferenceOffset;
            copy.m_nContext = int64_t(size) - memberOffset;
            m_aAcquiredRecords.PushBack(copy);
            entry.m_pProperty = &m_aAcquiredRecords.Back();
            size += uint32_t(sizeof(SAcquiredResourceHolder));
        }
        if (type.m_pResourceProperties != nullptr) {
            // Rebuilt from the property table, whose entries now point at the copies.
            type.m_pResourceProperties->Reset();
            for (const SEntityPropertyEntry& entry : *type.m_pProperties) {
                if ((entry.m_nFlags & ENTRY_RESOURCE_REFERENCE) != 0) type.m_pResourceProperties->PushBack(entry);
            }
        }
    }
    m_nEntitySize = size;
    m_nEntityAlignment = alignment;
}

ZCppEntityBlueprintFactory::~ZCppEntityBlueprintFactory() {
    m_Type.Reset();
    m_aAcquiredRecords.Clear();
    m_aProxies.Clear();
}

IEntity* ZCppEntityBlueprintFactory::EntityOf(const ZEntityRef& entity) const {
    return static_cast<IEntity*>(ImplOf(entity));
}

SResourcePropertyRecord* ZCppEntityBlueprintFactory::GetResourceRecords(const ZEntityRef& entity) const {
    return reinterpret_cast<SResourcePropertyRecord*>(ObjectOf(entity) + m_nRecordsOffset);
}

bool ZCppEntityBlueprintFactory::IsOwnAcquiredRecord(const SEntityPropertyRecord* property) const {
    return !m_aAcquiredRecords.IsEmpty() && property >= m_aAcquiredRecords.Begin() && property < m_aAcquiredRecords.End();
}

SAcquiredResourceHolder* ZCppEntityBlueprintFactory::FindHolder(const ZEntityRef& entity,
                                                                const SEntityPropertyEntry& entry) const {
    if (!IsOwnAcquiredRecord(entry.m_pProperty)) return nullptr;
    return reinterpret_cast<SAcquiredResourceHolder*>(static_cast<char*>(entity.At(entry.m_nOffset)) +
                                                      entry.m_pProperty->m_nContext);
}

// ---- construction ---------------------------------------------------------------------------------

ZEntityRef ZCppEntityBlueprintFactory::CreateEntity(void* memory, ZEntityType* type, const SExternalSceneMap*,
                                                    uint8_t* keepStatus) {
    if (keepStatus != nullptr && *keepStatus != 0) return ZEntityRef::FromSlot(static_cast<char*>(memory) + m_nReferenceOffset);
    if (memory == nullptr || m_nConstructorIndex < 0 || !IsValid()) return ZEntityRef();
    const SEntityConstructionArgs arguments = SEntityConstructionArgs::ForType(type != nullptr ? type : m_Type.m_pType);
    ZConstructorTypeConverter constructor(m_pClassType->AsClass(), m_nConstructorIndex);
    constructor.Convert(memory, ZVariantRef(arguments));

    char* object = static_cast<char*>(memory);
    auto* records = reinterpret_cast<SResourcePropertyRecord*>(object + m_nRecordsOffset);
    for (uint32_t i = 0; i < m_nStreamedCount; ++i) records[i].Reset(&m_aProxies[i]);
    auto* holders = reinterpret_cast<SAcquiredResourceHolder*>(object + m_nHoldersOffset);
    for (uint32_t i = 0; i < m_aAcquiredRecords.Size(); ++i) {
        holders[i].m_nState = 0;
        std::memset(holders[i].m_aPadding, 0, sizeof holders[i].m_aPadding);
        ::new (holders[i].m_aValue) ZRuntimeResourceID(ZRuntimeResourceID::Invalid());
    }
    return ZEntityRef::FromSlot(object + m_nReferenceOffset);
}

void ZCppEntityBlueprintFactory::DestroyEntity(const ZEntityRef& entity, const SExternalSceneMap*, uint8_t* keepStatus) {
    if ((keepStatus != nullptr && *keepStatus != 0) || entity.IsEmpty()) return;
    SResourcePropertyRecord* records = GetResourceRecords(entity);
    for (uint32_t i = 0; i < m_nStreamedCount; ++i) records[i].CancelRequest();
    const STypeOperations* operations = m_pClassType->m_pOperations;
    if (operations != nullptr && operations->m_pDestruct != nullptr) operations->m_pDestruct(ObjectOf(entity));
    for (uint32_t i = 0; i < m_nStreamedCount; ++i) records[i].m_pResource.Release();
    auto* holders = reinterpret_cast<SAcquiredResourceHolder*>(ObjectOf(entity) + m_nHoldersOffset);
    for (uint32_t i = 0; i < m_aAcquiredRecords.Size(); ++i) {
        if (holders[i].m_nState == 1) {
            holders[i].GetPointer()->Release();
            holders[i].m_nState = 0;
        }
    }
}

// ---- lifecycle passes -----------------------------------------------------------------------------

void ZCppEntityBlueprintFactory::InitEntity(const ZEntityRef& entity, const SExternalSceneMap*, uint8_t* keepStatus) {
    if ((keepStatus != nullptr && *keepStatus != 0) || entity.IsEmpty()) return;
    SResourcePropertyRecord* records = GetResourceRecords(entity);
    for (uint32_t i = 0; i < m_nStreamedCount; ++i) ApplyResourceProperty(&records[i]);
    IEntity* object = EntityOf(entity);
    const int32_t priority = object->GetActivationPriority();
    if (priority != -1) RegisterEntityForActivation(object, priority);
    ClearBaseHookCalled();
    object->Init();
    ImplOf(entity)->SetEntityStateBits(ZEntityImpl::STATE_INITIALIZED);
    for (uint32_t i = 0; i < m_nStreamedCount; ++i) records[i].Request();
}

void ZCppEntityBlueprintFactory::PostInitEntity(const ZEntityRef& entity, uint8_t* keepStatus) {
    if ((keepStatus != nullptr && *keepStatus != 0) || entity.IsEmpty()) return;
    // The record's distances count from the entity's resolved reference: an aspect of an aspect
    // entity shares the record of the whole, whose reference is the first aspect's.
    const ZEntityRef owner = ImplOf(entity)->GetEntityRefDirect();
    const ZEntityType* type = owner.GetEntityType();
    if (!m_aAcquiredRecords.IsEmpty() && type != nullptr && type->m_pResourceProperties != nullptr) {
        ZResourceManager* manager = GetResourceManager();
        for (const SEntityPropertyEntry& entry : *type->m_pResourceProperties) {
            if ((entry.m_nFlags & ENTRY_ALIAS) != 0) continue;
            SAcquiredResourceHolder* holder = FindHolder(owner, entry);
            if (holder == nullptr) continue;
            const ZRuntimeResourceID id =
                holder->m_nState == 0 ? *holder->GetId() : holder->GetPointer()->GetRuntimeResourceID();
            ZResourcePtr resource;
            if (manager != nullptr) manager->GetResource(resource, id);
            if (holder->m_nState == 1) holder->GetPointer()->Release();
            ::new (holder->m_aValue) ZResourcePtr(resource);
            holder->m_nState = 1;
            auto* member = static_cast<ZResourcePtr*>(owner.At(entry.m_nOffset));
            if (member->GetIndex() != resource.GetIndex()) {
                if (entry.m_pProperty->m_pSetter != nullptr) {
                    entry.m_pProperty->m_pSetter(member, &resource, entry.m_pProperty->m_nContext, true);
                } else {
                    *member = resource;
                }
            }
        }
    }
    ClearBaseHookCalled();
    EntityOf(entity)->PostInit();
    ImplOf(entity)->SetEntityStateBits(ZEntityImpl::STATE_POST_INITIALIZED);
}

bool ZCppEntityBlueprintFactory::DeinitEntity(const ZEntityRef& entity, uint8_t* keepStatus, void*) {
    if (entity.IsEmpty()) return false;
    IEntity* object = EntityOf(entity);
    if (keepStatus != nullptr) {
        if (m_bMayKeep && ((m_nTypeFlags & ECPPTYPE_ASK_KEEP_ON_DEINIT) == 0 || object->DeferDeinit())) {
            *keepStatus = 1;
            return true;
        }
        *keepStatus = 0;
    }
    const int32_t priority = object->GetActivationPriority();
    if (priority != -1) UnregisterEntityFromActivation(object, priority);
    ClearBaseHookCalled();
    object->Deinit();
    ImplOf(entity)->SetEntityStateBits(ZEntityImpl::STATE_DEINITIALIZED);
    ReleaseHolders(entity);
    return false;
}

void ZCppEntityBlueprintFactory::ReleaseHolders(const ZEntityRef& entity) {
    const ZEntityRef owner = ImplOf(entity)->GetEntityRefDirect();
    const ZEntityType* type = owner.GetEntityType();
    if (m_aAcquiredRecords.IsEmpty() || type == nullptr || type->m_pResourceProperties == nullptr) return;
    for (const SEntityPropertyEntry& entry : *type->m_pResourceProperties) {
        if ((entry.m_nFlags & ENTRY_ALIAS) != 0) continue;
        SAcquiredResourceHolder* holder = FindHolder(owner, entry);
        if (holder == nullptr) continue;
        if (holder->m_nState == 1) {
            ZResourcePtr* held = holder->GetPointer();
            const ZRuntimeResourceID id = held->IsNull() ? ZRuntimeResourceID::Invalid() : held->GetRuntimeResourceID();
            held->Release();
            ::new (holder->m_aValue) ZRuntimeResourceID(id);
            holder->m_nState = 0;
        }
        auto* member = static_cast<ZResourcePtr*>(owner.At(entry.m_nOffset));
        if (member->IsNull()) continue;
        if (entry.m_pProperty->m_pSetter != nullptr) {
            const ZResourcePtr none;
            entry.m_pProperty->m_pSetter(member, &none, entry.m_pProperty->m_nContext, true);
        } else {
            member->Release();
        }
    }
}

void ZCppEntityBlueprintFactory::ClearEntityReferences(const ZEntityRef& entity, void*, bool skip) {
    if (skip || entity.IsEmpty()) return;
    const ZEntityRef owner = ImplOf(entity)->GetEntityRefDirect();
    const ZEntityType* type = owner.GetEntityType();
    if (type == nullptr || type->m_pEntityRefProperties == nullptr) return;
    for (const SEntityPropertyEntry& entry : *type->m_pEntityRefProperties) {
        if (entry.m_pProperty != nullptr) StoreDefaultPropertyValue(owner.At(entry.m_nOffset), *entry.m_pProperty);
    }
}

void ZCppEntityBlueprintFactory::ResetEntity(const ZEntityRef& entity, uint8_t* keepStatus, void*) {
    if (keepStatus != nullptr && *keepStatus != 0 && (m_nTypeFlags & ECPPTYPE_KEEP_WITHOUT_RESET) == 0) {
        EntityOf(entity)->Reset();
    }
}

void ZCppEntityBlueprintFactory::SetEntityStarted(const ZEntityRef& entity, bool start, void*) {
    if (entity.IsEmpty()) return;
    ZEntityImpl* impl = ImplOf(entity);
    const bool started = impl->HasEntityState(ZEntityImpl::STATE_STARTED);
    if (start && !started) {
        EntityOf(entity)->Start();
        impl->SetEntityStateBits(ZEntityImpl::STATE_STARTED);
    } else if (!start && started) {
        EntityOf(entity)->Stop();
        impl->ClearEntityStateBits(ZEntityImpl::STATE_STARTED);
    }
}

// ---- streamed resources ---------------------------------------------------------------------------

void ZCppEntityBlueprintFactory::CancelDroppableRequests(const ZEntityRef& entity) {
    if (entity.IsEmpty()) return;
    SResourcePropertyRecord* records = GetResourceRecords(entity);
    for (uint32_t i = 0; i < m_nStreamedCount; ++i) {
        if ((records[i].m_pProxy->m_nFlags & PROPERTY_ENTITY_ALT) != 0) records[i].CancelRequest();
    }
}

bool ZCppEntityBlueprintFactory::AreEntityResourcesReady(const ZEntityRef& entity) {
    if (m_nStreamedCount == 0 || entity.IsEmpty()) return true;
    SResourcePropertyRecord* records = GetResourceRecords(entity);
    ZResourceManager* manager = GetResourceManager();
    ZResourceTable* table = GetResourceTable();
    for (uint32_t i = 0; i < m_nStreamedCount; ++i) {
        SResourcePropertyRecord& record = records[i];
        if (!record.m_pResource.IsNull() && manager != nullptr && table != nullptr) {
            platform::ScopedLock<platform::RecursiveMutex> guard(manager->GetLock());
            if (!manager->IsNotLoading() && !table->IsInstalledWithDependencies(record.m_pResource.GetIndex())) {
                return false;
            }
        }
        if (!record.IsAssigned()) AcquireResourceProperty(&record);
    }
    return true;
}

void ZCppEntityBlueprintFactory::NotifyResourcesReady(const ZEntityRef& entity, void*, void*) {
    if (!entity.IsEmpty()) EntityOf(entity)->OnResourcesReady();
}

void ZCppEntityBlueprintFactory::CollectStatistics(SEntityStatistics& statistics, const ZRuntimeResourceID* owner) {
    const TypeID type = m_pClassType != nullptr ? m_pClassType->m_pTypeID : nullptr;
    ++statistics.m_Counts[type];
    if (!statistics.m_bDetailed) return;
    const ZRuntimeResourceID id = owner != nullptr ? *owner : ZRuntimeResourceID::Invalid();
    TArray<SEntityStatisticsOwner>& owners = statistics.m_Owners[type];
    for (SEntityStatisticsOwner& pair : owners) {
        if (pair.m_Owner == id) {
            ++pair.m_nCount;
            return;
        }
    }
    owners.PushBack({id, 1});
}
