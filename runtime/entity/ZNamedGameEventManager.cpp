#include "runtime/entity/ZNamedGameEventManager.h"

#include "runtime/entity/IEntity.h"

bool ZNamedGameEventManager::AddListener(ENamedGameEvents event, IEntity* entity) {
    if (!IsValid(event) || entity == nullptr) return false;
    m_aListeners[event].Insert(entity);
    return true;
}

void ZNamedGameEventManager::RemoveListener(ENamedGameEvents event, IEntity* entity) {
    if (IsValid(event)) m_aListeners[event].Remove(entity);
}

void ZNamedGameEventManager::RaiseEvent(ENamedGameEvents event) {
    m_bRaising = true;
    if (IsValid(event)) {
        TIndexedSet<IEntity*>& listeners = m_aListeners[event];
        const uint32_t count = listeners.Size();
        for (uint32_t i = 0; i < count && i < listeners.Size(); ++i) listeners[i]->OnNamedGameEvent(uint32_t(event));
    }
    m_bRaising = false;
}

uint32_t ZNamedGameEventManager::GetListenerCount(ENamedGameEvents event) const {
    return IsValid(event) ? m_aListeners[event].Size() : 0;
}
