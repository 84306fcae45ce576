#include "runtime/resource/ZResourcePtr.h"

#include "runtime/resource/ZResourceManager.h"

ZResourcePtr::ZResourcePtr(const ZResourcePtr& other) : m_nIndex(other.m_nIndex) {
    if (m_nIndex >= 0) GetResourceTable()->AddReference(m_nIndex);
}

ZResourcePtr& ZResourcePtr::operator=(const ZResourcePtr& other) {
    if (m_nIndex == other.m_nIndex) return *this;
    if (other.m_nIndex >= 0) GetResourceTable()->AddReference(other.m_nIndex);
    const int32_t old = m_nIndex;
    m_nIndex = other.m_nIndex;
    if (old >= 0) GetResourceTable()->ReleaseReference(old);
    return *this;
}

void ZResourcePtr::MoveAssign(ZResourcePtr& other) {
    if (m_nIndex == other.m_nIndex) return;
    const int32_t old = m_nIndex;
    m_nIndex = std::exchange(other.m_nIndex, -1);
    if (old >= 0) GetResourceTable()->ReleaseReference(old);
}

ZResourcePtr ZResourcePtr::FromIndex(int32_t index) {
    if (index < 0) return ZResourcePtr();
    GetResourceTable()->AddReference(index);
    return AdoptIndex(index);
}

void ZResourcePtr::Release() {
    if (m_nIndex < 0) return;
    GetResourceTable()->ReleaseReference(m_nIndex);
    m_nIndex = -1;
}

void ZResourcePtr::Reset() {
    const int32_t old = std::exchange(m_nIndex, -1);
    if (old >= 0) GetResourceTable()->ReleaseReference(old);
}

SResourceTableEntry* ZResourcePtr::GetEntry() const {
    return m_nIndex >= 0 ? &GetResourceTable()->GetEntry(m_nIndex) : nullptr;
}

void* ZResourcePtr::GetRawPointer() const {
    const SResourceTableEntry* entry = GetEntry();
    if (entry == nullptr || entry->GetState() != RESOURCE_STATE_VALID) return nullptr;
    return entry->GetInstalledObject();
}

EResourceState ZResourcePtr::GetState() const {
    const SResourceTableEntry* entry = GetEntry();
    return entry != nullptr ? entry->GetState() : RESOURCE_STATE_UNKNOWN;
}

ZRuntimeResourceID ZResourcePtr::GetRuntimeResourceID() const {
    const SResourceTableEntry* entry = GetEntry();
    return entry != nullptr ? entry->m_ID : ZRuntimeResourceID::Invalid();
}

uint32_t ZResourcePtr::GetResourceType() const {
    const SResourceTableEntry* entry = GetEntry();
    return entry != nullptr ? entry->m_nType : 0;
}

bool ZResourcePtr::GetNewestReplacement(ZResourcePtr& out) const {
    if (m_nIndex < 0) return false;
    ZResourceTable* table = GetResourceTable();
    if (table->GetEntry(m_nIndex).GetReplacement() < 0) return false;
    const int32_t newest = table->FollowReplacementChain(m_nIndex);
    if (newest == m_nIndex) return false;
    out = FromIndex(newest);
    return true;
}

bool ZResourcePtr::FollowReplacement() {
    ZResourcePtr newest;
    if (!GetNewestReplacement(newest) || !newest.IsValid()) return false;
    MoveAssign(newest);
    return true;
}

ZResourcePtr ZResourcePtr::FromRuntimeResourceID(const ZRuntimeResourceID& id) {
    ZResourceManager* manager = GetResourceManager();
    if (manager == nullptr) return ZResourcePtr();
    return manager->GetResourcePtrFromRuntimeResourceID(id, 0);
}
