#include "runtime/facefx/SFacialAnimRequest.h"

#include "runtime/facefx/ZActorInstanceEntity.h"

void SFacialAnimRequest::Update() {
    if (m_eState != STATE_WAITING_FOR_SET || !m_AnimSet.IsValid()) return;
    const float t = m_pTimeSource != nullptr ? m_pTimeSource->GetCurrentTime() : 0.0f;
    m_nHandle = m_pEntity != nullptr ? m_pEntity->PlayAnimationFromSet(m_AnimSet, m_sAnimationName, -t) : -1;
    if (m_nHandle == -1) {
        Cancel();
        return;
    }
    m_eState = STATE_PLAYING;
}

void SFacialAnimRequest::Cancel() {
    m_AnimSet.Release();
    if (m_nHandle != -1 && m_pEntity != nullptr) m_pEntity->StopPlay(m_nHandle);
    m_nHandle = -1;
    m_eState = STATE_IDLE;
}
