#include "runtime/entity/ZBoolConditionManager.h"

ZBoolConditionManager::~ZBoolConditionManager() {
    if (m_bListensToGameLoop) {
        if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) {
            loop->RemoveEventListener("Start"_zs,
                                      GameLoopEventDelegate(this, &ZBoolConditionManager::OnGameLoopStart));
            loop->RemoveEventListener("Stop"_zs, GameLoopEventDelegate(this, &ZBoolConditionManager::OnGameLoopStop));
        }
    }
    Clear();
}

void ZBoolConditionManager::RegisterWithGameLoop(ZGameLoopManager& loop) {
    loop.AddEventListener("Start"_zs, GameLoopEventDelegate(this, &ZBoolConditionManager::OnGameLoopStart), 104);
    loop.AddEventListener("Stop"_zs, GameLoopEventDelegate(this, &ZBoolConditionManager::OnGameLoopStop), 104);
    m_bListensToGameLoop = true;
}

void ZBoolConditionManager::OnGameLoopStart(const ZString&, const ZVariantRef&) {}

void ZBoolConditionManager::OnGameLoopStop(const ZString&, const ZVariantRef&) { Clear(); }

void ZBoolConditionManager::AddListener(const TEntityRef<IBoolCondition>& condition,
                                        const TEntityRef<IBoolConditionListener>& listener) {
    ListenerArray& listeners = m_Listeners[condition.GetRawPointer()];
    if (!listeners.Contains(listener)) listeners.PushBack(listener);
}

void ZBoolConditionManager::RemoveListener(const TEntityRef<IBoolCondition>& condition,
                                           const TEntityRef<IBoolConditionListener>& listener) {
    ListenerArray* listeners = m_Listeners.FindValue(condition.GetRawPointer());
    if (listeners == nullptr) return;
    TEntityRef<IBoolConditionListener>* found = listeners->Find(listener);
    if (found == listeners->End()) return;
    TEntityRef<IBoolConditionListener>* last = listeners->End() - 1;
    if (found != last) *found = *last;
    listeners->PopBack();
    if (listeners->IsEmpty()) m_Listeners.Erase(condition.GetRawPointer());
}

void ZBoolConditionManager::NotifyListeners(const TEntityRef<IBoolCondition>& condition, bool value) {
    ListenerArray* listeners = m_Listeners.FindValue(condition.GetRawPointer());
    if (listeners == nullptr) return;
    for (uint32_t i = 0; i < listeners->Size(); ++i) {
        IBoolConditionListener* listener = (*listeners)[i].GetRawPointer();
        if (listener != nullptr) listener->OnConditionChanged(condition, value);
    }
}

void ZBoolConditionManager::Clear() { m_Listeners = THashMap<IBoolCondition*, ListenerArray, SPointerHash>(); }

const ZBoolConditionManager::ListenerArray* ZBoolConditionManager::GetListeners(
    const TEntityRef<IBoolCondition>& condition) const {
    return m_Listeners.FindValue(condition.GetRawPointer());
}
