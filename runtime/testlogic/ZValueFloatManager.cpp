#include "runtime/testlogic/ZValueFloatManager.h"

void ZValueFloatManager::AddListener(const ZEntityRef& value, const TEntityRef<IValueFloatListener>& listener) {
    if (value.IsEmpty() || listener.GetEntityRef().IsEmpty()) return;
    const uint64_t key = KeyOf(value);
    ListenerArray* listeners = &m_Listeners[key];
    for (const TEntityRef<IValueFloatListener>& known : *listeners) {
        if (known.GetEntityRef() == listener.GetEntityRef()) return;
    }
    listeners->PushBack(listener);
}

void ZValueFloatManager::RemoveListener(const ZEntityRef& value, const ZEntityRef& listener) {
    const uint64_t key = KeyOf(value);
    ListenerArray* listeners = m_Listeners.FindValue(key);
    if (listeners == nullptr) return;
    for (uint32_t i = 0; i < listeners->Size(); ++i) {
        if ((*listeners)[i].GetEntityRef() != listener) continue;
        listeners->EraseAt(&(*listeners)[i]);
        // Keep the notifications of this value consistent.
        for (SNotification* n = m_pNotifying; n != nullptr; n = n->m_pOuter) {
            if (n->m_nKey != key) continue;
            if (int32_t(i) <= n->m_nCursor) {
                --n->m_nCursor;
            } else if (int32_t(i) < n->m_nCursor + n->m_nRemaining) {
                --n->m_nRemaining;
            }
        }
        if (listeners->IsEmpty()) m_Listeners.Erase(key);
        return;
    }
}

void ZValueFloatManager::RemoveValue(const ZEntityRef& value) {
    const uint64_t key = KeyOf(value);
    if (!m_Listeners.Contains(key)) return;
    m_Listeners.Erase(key);
    for (SNotification* n = m_pNotifying; n != nullptr; n = n->m_pOuter) {
        if (n->m_nKey == key) n->m_nRemaining = 0;
    }
}

void ZValueFloatManager::NotifyValueChanged(const TEntityRef<IValueFloat>& value) {
    const uint64_t key = KeyOf(value.GetEntityRef());
    const ListenerArray* listeners = m_Listeners.FindValue(key);
    if (listeners == nullptr) return;
    SNotification notification{key, 0, int32_t(listeners->Size()), m_pNotifying};
    m_pNotifying = &notification;
    while (notification.m_nRemaining > 0) {
        // Look the array up again: a listener may have changed the map.
        listeners = m_Listeners.FindValue(key);
        if (listeners == nullptr || notification.m_nCursor < 0 ||
            uint32_t(notification.m_nCursor) >= listeners->Size()) {
            break;
        }
        const TEntityRef<IValueFloatListener> listener = (*listeners)[uint32_t(notification.m_nCursor)];
        if (listener) listener->OnValueChanged(value);
        ++notification.m_nCursor;
        --notification.m_nRemaining;
    }
    m_pNotifying = notification.m_pOuter;
}

const ZValueFloatManager::ListenerArray* ZValueFloatManager::GetListeners(const ZEntityRef& value) const {
    return m_Listeners.FindValue(KeyOf(value));
}
