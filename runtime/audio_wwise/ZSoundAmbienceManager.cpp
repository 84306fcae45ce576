#include "runtime/audio_wwise/ZSoundAmbienceManager.h"

void ZSoundAmbienceManager::RegisterAmbience(const TEntityRef<ISoundAmbienceElement>& element) {
    if (element.GetRawPointer() != nullptr && !m_aElements.Contains(element)) m_aElements.PushBack(element);
}

void ZSoundAmbienceManager::UnregisterAmbience(const TEntityRef<ISoundAmbienceElement>& element) {
    m_aElements.Remove(element);
    if (m_rActive == element) m_rActive = TEntityRef<ISoundAmbienceElement>();
    if (m_rPending == element) {
        m_rPending = TEntityRef<ISoundAmbienceElement>();
        m_bPending = false;
    }
}

void ZSoundAmbienceManager::SetActiveAmbience(const TEntityRef<ISoundAmbienceElement>& element, bool immediate) {
    if (!m_bRunning) {
        m_rPending = element;
        m_bPendingImmediate = immediate;
        m_bPending = true;
        return;
    }
    Apply(element, immediate);
}

void ZSoundAmbienceManager::Apply(const TEntityRef<ISoundAmbienceElement>& element, bool immediate) {
    if (m_rActive == element) return;
    if (ISoundAmbienceElement* previous = m_rActive.GetRawPointer()) previous->Deactivate(immediate);
    m_rActive = element;
    if (ISoundAmbienceElement* next = m_rActive.GetRawPointer()) next->Activate(immediate);
}

void ZSoundAmbienceManager::StopAllAmbiences() {
    for (const TEntityRef<ISoundAmbienceElement>& element : m_aElements) {
        if (ISoundAmbienceElement* ambience = element.GetRawPointer()) ambience->Deactivate(true);
    }
    m_rActive = TEntityRef<ISoundAmbienceElement>();
}

void ZSoundAmbienceManager::Update() {
    m_bRunning = true;
    if (!m_bPending) return;
    m_bPending = false;
    const TEntityRef<ISoundAmbienceElement> pending = m_rPending;
    m_rPending = TEntityRef<ISoundAmbienceElement>();
    Apply(pending, m_bPendingImmediate);
}

ZEntityRef& LastPassedSoundGate() {
    static ZEntityRef s_Gate;
    return s_Gate;
}
