#include "game/input/ZGameInputManager.h"

#include "game/input/ZVRInput.h"
#include "runtime/render/ZRenderVRDeviceBase.h"

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZGameInputManager::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZGameInputManager::~ZGameInputManager() {
    // Never leave the VR device calling a client that goes away.
    if (m_pVRInput != nullptr && m_pVRInput->IsTracking()) OnGameLoopStop();
}

ZVariantRef ZGameInputManager::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZGameInputManager::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

void ZGameInputManager::OnGameLoopStart() {
    if (m_pVRInput == nullptr) return;
    m_pVRInput->SetTracking(true);
    if (ZRenderVRDeviceBase* device = GetRenderVRDevice()) device->AddTrackingClient(m_pVRInput);
}

void ZGameInputManager::OnGameLoopStop() {
    if (m_pVRInput == nullptr) return;
    m_pVRInput->SetTracking(false);
    if (ZRenderVRDeviceBase* device = GetRenderVRDevice()) device->RemoveTrackingClient(m_pVRInput);
}
