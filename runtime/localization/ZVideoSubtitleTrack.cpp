// Moving line lists inlines TArray's inline-storage relocation, a path that arrays of elements
// larger than the inline storage never take; g++ warns about its bounds all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "runtime/localization/ZVideoSubtitleTrack.h"

#include "runtime/localization/Locales.h"

void ZVideoSubtitleTrack::SetVideo(const ZResourcePtr& video) {
    m_pVideo = video;
    m_fNextChangeTime = 0.0f;
    Load();
}

void ZVideoSubtitleTrack::Load() {
    const SLocalizedVideoData* data = m_pVideo.GetRawPointer();
    if (data != nullptr) {
        m_Lines = ParseSubtitleMarkup(data->GetSubtitleMarkupForLanguage(GetLocaleCode(GetActiveLocaleIndex())));
        m_sText = ZString();
        m_sSpeaker = ZString();
    }
}

void ZVideoSubtitleTrack::Clear() {
    m_pVideo.Release();
    m_fNextChangeTime = 0.0f;
    m_Lines = SSubtitleLines();
    m_sText = ZString();
    m_sSpeaker = ZString();
}

bool ZVideoSubtitleTrack::HasChanged(float t) {
    if (t < m_fNextChangeTime) return false;
    return m_Lines.LineAt(t).m_sText != m_sText;
}

void ZVideoSubtitleTrack::Update(float t) {
    const SSubtitleLine line = m_Lines.LineAt(t);
    if (line.m_sText == m_sText) return;
    if (!m_sText.IsEmpty()) {
        m_sText = ZString();
        m_sSpeaker = ZString();
        m_fNextChangeTime = t + 0.15f;
    } else {
        m_sText = line.m_sText;
        m_sSpeaker = line.m_sSpeaker;
        m_fNextChangeTime = t + 0.05f;
    }
}
