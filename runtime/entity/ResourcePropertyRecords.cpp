#include "runtime/entity/ResourcePropertyRecords.h"

#include <cstring>

#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/entity/EntityTypeFlags.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

bool IsStreamedEntry(const SEntityPropertyEntry& entry) {
    if ((entry.m_nFlags & ENTRY_ENTITY_PROPERTY) == 0 || entry.m_pProperty == nullptr) return false;
    const ZTypeInfo* info = GetTypeInfo(UnqualifiedType(entry.m_pProperty->m_pType));
    return info != nullptr && (info->m_nFlags & TYPEINFO_RESOURCE_REFERENCE) != 0;
}

uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// The installed state of the record's entry: installed and holding an object.
bool IsInstalledWithObject(const ZResourcePtr& pointer) {
    const SResourceTableEntry* entry = pointer.GetEntry();
    return entry != nullptr && entry->GetState() == RESOURCE_STATE_VALID && entry->GetInstalledObject() != nullptr;
}

} // namespace

// ---- the record ---------------------------------------------------------------------------------

void SResourcePropertyRecord::Reset(const SResourcePropertyProxy* proxy) {
    m_pProxy = proxy;
    ::new (&m_pResource) ZResourcePtr();
    m_bRequested = 0;
    m_bAssigned = 0;
    std::memset(m_aPadding, 0, sizeof m_aPadding);
}

ZResourcePtr* SResourcePropertyRecord::GetMember() const {
    const char* pointer = reinterpret_cast<const char*>(&m_pResource);
    return reinterpret_cast<ZResourcePtr*>(const_cast<char*>(pointer) + m_pProxy->m_nMemberDistance);
}

void SResourcePropertyRecord::OnInstalled(const ZRuntimeResourceID*) { OnResourcePropertyInstalled(this); }

ZDelegate<void(const ZRuntimeResourceID*)> SResourcePropertyRecord::GetInstalledListener() {
    return ZDelegate<void(const ZRuntimeResourceID*)>(this, &SResourcePropertyRecord::OnInstalled);
}

void SResourcePropertyRecord::Request() {
    if (m_bRequested != 0) return;
    m_bRequested = 1;
    ZResourceManager* manager = GetResourceManager();
    if (!m_pResource.IsNull() && manager != nullptr) {
        manager->AddResourceCallback(m_pResource.GetRuntimeResourceID(), GetInstalledListener());
    }
}

void SResourcePropertyRecord::CancelRequest() {
    if (m_bRequested == 0) return;
    m_bRequested = 0;
    ZResourceManager* manager = GetResourceManager();
    if (!m_pResource.IsNull() && manager != nullptr) {
        manager->RemoveResourceCallback(m_pResource.GetRuntimeResourceID(), GetInstalledListener());
    }
}

// ---- laying the records out -----------------------------------------------------------------------

uint32_t BuildResourcePropertyRecords(TArray<SResourcePropertyProxy>& proxies, ZEntityType* type, int64_t baseOffset,
                                      uint32_t& instanceSize, uint32_t& alignment) {
    if (type == nullptr || type->m_pProperties == nullptr || type->m_pProperties->IsEmpty()) return 0;
    alignment = RoundUp(alignment != 0 ? alignment : 1, 8);
    instanceSize = RoundUp(instanceSize, 8);
    uint32_t count = 0;
    for (const SEntityPropertyEntry& entry : *type->m_pProperties) count += IsStreamedEntry(entry) ? 1 : 0;
    proxies.Reserve(count, true);
    for (SEntityPropertyEntry& entry : *type->m_pProperties) {
        if (!IsStreamedEntry(entry)) continue;
        const int64_t record = instanceSize;
        instanceSize += uint32_t(sizeof(SResourcePropertyRecord));
        const SEntityPropertyRecord* own = entry.m_pProperty;
        SResourcePropertyProxy proxy;
        proxy.m_pType = own->m_pType;
        proxy.m_nContext = own->m_nContext;
        proxy.m_nFlags = own->m_nFlags;
        proxy.m_nReserved = 0;
        proxy.m_pSetter = &SetResourceRecord;
        proxy.m_pGetter = nullptr;
        proxy.m_pOwnProperty = own;
        proxy.m_nMemberDistance = entry.m_nOffset + baseOffset - (record + 8);
        proxies.PushBack(proxy);
        entry.m_pProperty = &proxies.Back();
        entry.m_nOffset = record + 8 - baseOffset;
    }
    return count;
}

// ---- handing resources over -----------------------------------------------------------------------

bool CanHandOutResource(const SResourcePropertyRecord& record) {
    if (record.m_pResource.IsNull()) return true;
    // The installers of this system all want their resources installed before a reference is
    // handed out; a resource whose installer is missing is held back as well.
    return record.m_pResource.GetState() == RESOURCE_STATE_VALID;
}

void AcquireResourceProperty(SResourcePropertyRecord* record) {
    if (record == nullptr || record->IsAssigned() || !CanHandOutResource(*record)) return;
    // One more reference for the hand-over; dropped when value goes.
    const ZResourcePtr value = IsInstalledWithObject(record->m_pResource) ? record->m_pResource : ZResourcePtr();
    const SEntityPropertyRecord* own = record->m_pProxy->m_pOwnProperty;
    ZResourcePtr* member = record->GetMember();
    if (own->m_pSetter != nullptr) {
        own->m_pSetter(member, &value, own->m_nContext, true);
    } else if (member->GetIndex() != value.GetIndex()) {
        *member = value;
    }
    record->m_bAssigned = 1;
}

void ApplyResourceProperty(SResourcePropertyRecord* record) {
    if (record == nullptr || record->IsAssigned() || !CanHandOutResource(*record)) return;
    const SEntityPropertyRecord* own = record->m_pProxy->m_pOwnProperty;
    ZResourcePtr* member = record->GetMember();
    const bool installed = IsInstalledWithObject(record->m_pResource);
    if (own->m_pSetter != nullptr && (own->m_nFlags & PROPERTY_ACCESSOR_ONLY) != 0) {
        const ZResourcePtr none;
        own->m_pSetter(member, installed ? &record->m_pResource : &none, own->m_nContext, true);
    } else if (installed) {
        *member = record->m_pResource;
    } else {
        member->Reset();
    }
    record->m_bAssigned = 1;
}

void OnResourcePropertyInstalled(SResourcePropertyRecord* record) {
    if (record == nullptr) return;
    ZResourcePtr newest;
    if (ZResourcePtr::FindNewestReplacement(record->m_pResource, newest) && newest != record->m_pResource) {
        record->m_pResource = std::move(newest);
        record->m_bAssigned = 0;
    }
    if (record->IsRequested()) AcquireResourceProperty(record);
}

void SetResourceRecord(void* storage, const void* value, int64_t, bool) {
    auto* record = reinterpret_cast<SResourcePropertyRecord*>(static_cast<char*>(storage) -
                                                              offsetof(SResourcePropertyRecord, m_pResource));
    const ZResourcePtr& pointer = *static_cast<const ZResourcePtr*>(value);
    if (pointer.GetIndex() == record->m_pResource.GetIndex()) return;
    ZResourceManager* manager = GetResourceManager();
    if (record->IsRequested() && !record->m_pResource.IsNull() && manager != nullptr) {
        manager->RemoveResourceCallback(record->m_pResource.GetRuntimeResourceID(), record->GetInstalledListener());
    }
    record->m_pResource = pointer;
    record->m_bAssigned = 0;
    if (record->IsRequested()) {
        if (!record->m_pResource.IsNull() && manager != nullptr) {
            manager->AddResourceCallback(record->m_pResource.GetRuntimeResourceID(), record->GetInstalledListener());
        }
        AcquireResourceProperty(record);
    }
}
