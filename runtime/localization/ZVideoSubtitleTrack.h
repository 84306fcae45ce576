#pragma once
// ZVideoSubtitleTrack: the subtitles of a localized video (SLocalizedVideoData) for video pages and
// the loading-screen video: the markup of the text language parsed into lines, the line shown and
// when it may next change. A line goes 0.15 s before the next one shows; a new line may change
// after 0.05 s.
#include "runtime/core/string/ZString.h"
#include "runtime/localization/SLocalizedVideoData.h"
#include "runtime/localization/SSubtitleLines.h"
#include "runtime/resource/ZResourcePtr.h"

class ZVideoSubtitleTrack {
public:
    // Takes the resource and loads the lines of the text language (none when the resource is not
    // installed or has no markup for the language); the shown text and speaker are emptied.
    void SetVideo(const ZResourcePtr& video);
    // Drops the resource, the lines, the text and the speaker.
    void Clear();
    // Whether the shown text must change at time t (never before the next change time).
    bool HasChanged(float t);
    // At time t: the shown line goes (and the next may show 0.15 s later), or the line of t shows.
    void Update(float t);

    const ZString& GetText() const { return m_sText; }
    const ZString& GetSpeaker() const { return m_sSpeaker; }
    float GetNextChangeTime() const { return m_fNextChangeTime; }
    const SSubtitleLines& GetLines() const { return m_Lines; }

private:
    void Load();

    TResourcePtr<SLocalizedVideoData> m_pVideo;
    SSubtitleLines m_Lines;
    ZString m_sText;
    ZString m_sSpeaker;
    float m_fNextChangeTime = 0.0f;
};
