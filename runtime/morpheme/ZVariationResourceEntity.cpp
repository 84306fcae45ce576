#include "runtime/morpheme/ZVariationResourceEntity.h"

#include "runtime/entity/EntityTypeRegistration.h"

ZVariationResourceEntity::~ZVariationResourceEntity() {
    m_VariationResourceID.Release();
    m_ChangedEvent.Invoke(GetEntityRefDirect());
    m_ChangedEvent.RemoveAllListeners();
}

void* ZVariationResourceEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZVariationResourceEntity>()) return this;
    if (type == IVariationResourceEntity::StaticTypeID()) return static_cast<IVariationResourceEntity*>(this);
    return ZEntityImpl::QueryInterface(type);
}

void ZVariationResourceEntity::Init() {
    MarkBaseHookCalled();
    m_ChangedEvent.Invoke(GetEntityRefDirect());
}

bool ZVariationResourceEntity::IsResourceReady() { return m_VariationResourceID.GetState() == RESOURCE_STATE_VALID; }

IVariationInstance* ZVariationResourceEntity::GetVariation() {
    return m_VariationResourceID.GetState() == RESOURCE_STATE_VALID ? m_VariationResourceID.GetRawPointer() : nullptr;
}

void ZVariationResourceEntity::OnVariationResourceChanged() { m_ChangedEvent.Invoke(GetEntityRefDirect()); }

ZVariationListEntity::~ZVariationListEntity() {
    if (m_bListening) {
        for (TEntityRef<IVariationResourceEntity>& entry : m_VariationList) {
            if (entry) entry->GetChangedEvent().RemoveListener(ZDelegate<void(const ZEntityRef&)>(this, &ZVariationListEntity::OnEntryChanged));
        }
    }
    m_ChangedEvent.Invoke(GetEntityRefDirect());
    m_ChangedEvent.RemoveAllListeners();
    m_VariationList.Clear();
}

void* ZVariationListEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZVariationListEntity>()) return this;
    if (type == IVariationResourceEntity::StaticTypeID()) return static_cast<IVariationResourceEntity*>(this);
    return ZEntityImpl::QueryInterface(type);
}

void ZVariationListEntity::ClampIndex() {
    // Compared as unsigned with n - 1: a negative index and one past the end become the last
    // entry; with an empty list (n - 1 all ones) the index stays.
    const uint32_t last = m_VariationList.Size() - 1;
    if (uint32_t(m_nCurVariationIndex) > last) m_nCurVariationIndex = int32_t(last);
}

void ZVariationListEntity::Init() {
    MarkBaseHookCalled();
    for (TEntityRef<IVariationResourceEntity>& entry : m_VariationList) {
        if (entry) entry->GetChangedEvent().AddListener(ZDelegate<void(const ZEntityRef&)>(this, &ZVariationListEntity::OnEntryChanged));
    }
    m_bListening = true;
    ClampIndex();
}

void ZVariationListEntity::OnEntryChanged(const ZEntityRef&) { m_ChangedEvent.Invoke(GetEntityRefDirect()); }

void ZVariationListEntity::OnCurrentIndexChanged() {
    ClampIndex();
    m_ChangedEvent.Invoke(GetEntityRefDirect());
}

bool ZVariationListEntity::IsResourceReady() {
    for (TEntityRef<IVariationResourceEntity>& entry : m_VariationList) {
        // An entry that is no variation entity has nothing to wait for.
        if (entry && !entry->IsResourceReady()) return false;
    }
    return true;
}

IVariationInstance* ZVariationListEntity::GetVariation() {
    if (m_VariationList.IsEmpty() || uint32_t(m_nCurVariationIndex) >= m_VariationList.Size()) return nullptr;
    TEntityRef<IVariationResourceEntity>& entry = m_VariationList[uint32_t(m_nCurVariationIndex)];
    return entry ? entry->GetVariation() : nullptr;
}
