#include "runtime/morpheme/ZChildNetworkEntity.h"

#include "runtime/morpheme/ZVariationResourceEntity.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

constexpr uint32_t kVariationPropertyID = 0xBDBA6981; // m_pVariationResourceEntity

const TResourcePtr<SNetworkResource>& EmptyPointer() {
    static const TResourcePtr<SNetworkResource> s_Empty;
    return s_Empty;
}

} // namespace

ZChildNetworkEntity::~ZChildNetworkEntity() {
    m_pVariationResourceEntity = ZEntityRef();
    m_RuntimeNetworkResourcePreloaded.Release();
}

void* ZChildNetworkEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZChildNetworkEntity>()) return this;
    if (type == IChildNetworkEntity::StaticTypeID()) return static_cast<IChildNetworkEntity*>(this);
    return ZEntityImpl::QueryInterface(type);
}

ZMorphemeNetworkInstance* ZChildNetworkEntity::CreateNetworkInstance(IVariationInstance* defaultVariation) {
    if (GetNetworkResource() == nullptr) return nullptr;
    SNetworkInstanceDesc desc;
    desc.m_NetworkResource = m_RuntimeNetworkResourcePreloaded;
    IVariationInstance* variation = defaultVariation;
    if (m_pVariationResourceEntity) {
        TEntityRef<IVariationResourceEntity> entity(m_pVariationResourceEntity);
        if (entity && entity->GetVariation() != nullptr) variation = entity->GetVariation();
    }
    desc.m_pProvider = variation;
    return ZMorphemeNetworkInstance::Create(desc);
}

SNetworkResource* ZChildNetworkEntity::GetNetworkResource() {
    return m_RuntimeNetworkResourcePreloaded.GetState() == RESOURCE_STATE_VALID ? m_RuntimeNetworkResourcePreloaded.GetRawPointer()
                                                                                 : nullptr;
}

const TResourcePtr<SNetworkResource>& ZChildNetworkEntity::GetNetworkResourcePtr() {
    return GetNetworkResource() != nullptr ? m_RuntimeNetworkResourcePreloaded : EmptyPointer();
}

ZString ZChildNetworkEntity::GetNetworkResourceName() {
    if (GetNetworkResource() == nullptr) return ZString();
    const ZString path = m_RuntimeNetworkResourcePreloaded.GetRuntimeResourceID().ToString();
    // The path text the resource system keeps; ids without one print as "|hex|".
    return path.StartsWith("|") ? ZString() : path;
}

ZRuntimeResourceID ZChildNetworkEntity::GetNetworkResourceID() {
    SNetworkResource* resource = GetNetworkResource();
    return resource != nullptr ? resource->m_RuntimeID : m_RuntimeNetworkResourceID;
}

void ZChildNetworkEntity::SetVariationResourceEntity(ZEntityRef entity) {
    const ZVariantRef value(entity);
    if (!GetEntityRefDirect().SetProperty(kVariationPropertyID, &value, true)) m_pVariationResourceEntity = entity;
}

bool ZChildNetworkEntity::IsNetworkResourceLoaded() { return GetNetworkResource() != nullptr; }

bool ZChildNetworkEntity::LoadNetworkResource() {
    if (GetNetworkResource() != nullptr || !m_RuntimeNetworkResourceID.IsValid()) {
        return !m_RuntimeNetworkResourcePreloaded.IsNull() && m_RuntimeNetworkResourcePreloaded.GetState() == RESOURCE_STATE_VALID;
    }
    if (ZResourceManager* manager = GetResourceManager()) {
        ZResourcePtr pointer = manager->GetResourcePtrFromRuntimeResourceID(m_RuntimeNetworkResourceID);
        m_RuntimeNetworkResourcePreloaded.MoveAssign(pointer);
    }
    return false;
}

void ZChildNetworkEntity::UnloadNetworkResource() {
    if (m_RuntimeNetworkResourceID.IsValid()) m_RuntimeNetworkResourcePreloaded.Release();
}

// ---- selector ----------------------------------------------------------------------------------

void* ZChildNetworkSelectorEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZChildNetworkSelectorEntity>()) return this;
    if (type == IChildNetworkEntity::StaticTypeID()) return static_cast<IChildNetworkEntity*>(this);
    return ZEntityImpl::QueryInterface(type);
}

int32_t ZChildNetworkSelectorEntity::GetSelectedIndex() {
    if (!m_rSelectedIndex || m_aChildNetworks.IsEmpty()) return -1;
    int32_t v = m_rSelectedIndex->GetValue();
    const int32_t last = int32_t(m_aChildNetworks.Size()) - 1;
    if (v > last) v = last;
    if (v < 0) v = 0;
    return v;
}

IChildNetworkEntity* ZChildNetworkSelectorEntity::Selected() {
    const int32_t index = GetSelectedIndex();
    if (index < 0) return nullptr;
    ZChildNetworkEntity* child = m_aChildNetworks[uint32_t(index)].GetRawPointer();
    return child != nullptr ? static_cast<IChildNetworkEntity*>(child) : nullptr;
}

ZMorphemeNetworkInstance* ZChildNetworkSelectorEntity::CreateNetworkInstance(IVariationInstance* defaultVariation) {
    IChildNetworkEntity* child = Selected();
    return child != nullptr ? child->CreateNetworkInstance(defaultVariation) : nullptr;
}
SNetworkResource* ZChildNetworkSelectorEntity::GetNetworkResource() {
    IChildNetworkEntity* child = Selected();
    return child != nullptr ? child->GetNetworkResource() : nullptr;
}
const TResourcePtr<SNetworkResource>& ZChildNetworkSelectorEntity::GetNetworkResourcePtr() {
    static const TResourcePtr<SNetworkResource> s_Empty;
    IChildNetworkEntity* child = Selected();
    return child != nullptr ? child->GetNetworkResourcePtr() : s_Empty;
}
ZString ZChildNetworkSelectorEntity::GetNetworkResourceName() {
    IChildNetworkEntity* child = Selected();
    return child != nullptr ? child->GetNetworkResourceName() : ZString();
}
ZRuntimeResourceID ZChildNetworkSelectorEntity::GetNetworkResourceID() {
    IChildNetworkEntity* child = Selected();
    return child != nullptr ? child->GetNetworkResourceID() : ZRuntimeResourceID::FromUInt64(~0ull);
}
ZEntityRef ZChildNetworkSelectorEntity::GetVariationResourceEntity() {
    IChildNetworkEntity* child = Selected();
    return child != nullptr ? child->GetVariationResourceEntity() : ZEntityRef();
}
bool ZChildNetworkSelectorEntity::IsNetworkResourceLoaded() {
    IChildNetworkEntity* child = Selected();
    return child != nullptr && child->IsNetworkResourceLoaded();
}
bool ZChildNetworkSelectorEntity::LoadNetworkResource() {
    IChildNetworkEntity* child = Selected();
    return child != nullptr && child->LoadNetworkResource();
}
void ZChildNetworkSelectorEntity::UnloadNetworkResource() {
    if (IChildNetworkEntity* child = Selected()) child->UnloadNetworkResource();
}
