#include "game/input/ZGameInputManager.h"

#include "game/input/ZVRInput.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/render/ZRenderVRDeviceBase.h"

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZGameInputManager::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZGameInputManager::~ZGameInputManager() {
    UnsubscribeFromGameLoop();
    // Never leave the VR device calling a client that goes away.
    if (m_pVRInput != nullptr && m_pVRInput->IsTracking()) OnGameLoopStop();
}

void ZGameInputManager::SubscribeToGameLoop(ZGameLoopManager* loop) {
    if (loop == nullptr || m_pGameLoop != nullptr) return;
    m_pGameLoop = loop;
    loop->AddEventListener("Start"_zs, GameLoopEventDelegate(this, &ZGameInputManager::OnStartEvent),
                           kGameLoopEventOrder);
    loop->AddEventListener("Stop"_zs, GameLoopEventDelegate(this, &ZGameInputManager::OnStopEvent), kGameLoopEventOrder);
    RegisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZGameInputManager::OnFrameUpdate),
                        kFrameUpdatePriority, eUpdateMode_Always);
}

void ZGameInputManager::UnsubscribeFromGameLoop() {
    ZGameLoopManager* loop = m_pGameLoop;
    m_pGameLoop = nullptr;
    // A game loop manager that went first took its listeners with it.
    if (loop == nullptr || loop != ZGameLoopManager::GetInstance()) return;
    loop->RemoveEventListener("Start"_zs, GameLoopEventDelegate(this, &ZGameInputManager::OnStartEvent));
    loop->RemoveEventListener("Stop"_zs, GameLoopEventDelegate(this, &ZGameInputManager::OnStopEvent));
    UnregisterFrameUpdate(loop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZGameInputManager::OnFrameUpdate),
                          kFrameUpdatePriority, eUpdateMode_Always);
}

void ZGameInputManager::OnStartEvent(const ZString&, const ZVariantRef&) { OnGameLoopStart(); }

void ZGameInputManager::OnStopEvent(const ZString&, const ZVariantRef&) { OnGameLoopStop(); }

void ZGameInputManager::OnFrameUpdate(const SGameUpdateEvent&) {}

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
