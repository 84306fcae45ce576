#include "game/main/actor/ZActorManager.h"

#include "runtime/morpheme/ZMorphemeMediator.h"

namespace {

constexpr float kSecondsPerTick = 1.0f / float(int64_t(1) << 20);

const ZString& StartEventName() {
    static const ZString s_Name = ZString::FromLiteral("Start");
    return s_Name;
}

} // namespace

ZActorManager::~ZActorManager() { UnregisterUpdates(); }

ZMorphemeMediator* ZActorManager::GetMediator() const {
    return m_pMediator != nullptr ? m_pMediator : ZMorphemeMediator::GetInstance();
}

void ZActorManager::RegisterUpdates(ZGameLoopManager& loop) {
    UnregisterUpdates();
    m_pLoop = &loop;
    RegisterFrameUpdate(loop.GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZActorManager::FrameUpdate), kUpdatePriority,
                        eUpdateMode_WhilePlaying);
    loop.AddEventListener(StartEventName(), GameLoopEventDelegate(this, &ZActorManager::OnLoopEvent), kUpdatePriority);
}

void ZActorManager::UnregisterUpdates() {
    if (m_pLoop == nullptr) return;
    UnregisterFrameUpdate(m_pLoop->GetFrameUpdateRegistry(), FrameUpdateDelegate(this, &ZActorManager::FrameUpdate), kUpdatePriority,
                          eUpdateMode_WhilePlaying);
    m_pLoop->RemoveEventListener(StartEventName(), GameLoopEventDelegate(this, &ZActorManager::OnLoopEvent));
    m_pLoop = nullptr;
}

void ZActorManager::FrameUpdate(const SGameUpdateEvent& event) {
    ZMorphemeMediator* mediator = GetMediator();
    if (mediator == nullptr) return;
    mediator->Lock();
    mediator->Update(false, float(event.m_nGameTimeDelta) * kSecondsPerTick);
    mediator->Unlock();
}

void ZActorManager::OnSceneStart() {
    ZMorphemeMediator* mediator = GetMediator();
    if (mediator == nullptr) return;
    mediator->WaitForAllUpdates();
    mediator->Lock();
    mediator->Update(false, 0.0f);
    mediator->Unlock();
}

void ZActorManager::OnLoopEvent(const ZString&, const ZVariantRef&) { OnSceneStart(); }
