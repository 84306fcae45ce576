#pragma once
// SLocalizedVideoData: the installed object of a localized video resource ("RTLV"): one video per
// voice language and one subtitle markup per text language. A registered type (the resource is its
// BIN1 image, the video ids stored as references resolved through the resource's reference list).
//
// Every string of AudioLanguages, SubtitleLanguages and SubtitleMarkupsPerLanguage is stored
// enciphered like a text of a text list; the installer deciphers them in place, so an installed
// object holds readable codes and markup.
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZRuntimeResourceID.h"

struct SLocalizedVideoData {
    TArray<ZString> AudioLanguages;                       // voice language codes that have a video
    TArray<ZRuntimeResourceID> VideoRidsPerAudioLanguage; // the video of each entry of AudioLanguages
    TArray<ZString> SubtitleLanguages;                    // text language codes that have subtitles
    TArray<ZString> SubtitleMarkupsPerLanguage;           // the markup of each entry of SubtitleLanguages

    // The video at the position of code in AudioLanguages; the one of "en" when code is absent; the
    // invalid id when "en" is absent too (or the position has no video).
    ZRuntimeResourceID GetVideoForAudioLanguage(const ZString& code) const;
    // The subtitle markup of a text language code; the empty text when it has none.
    ZString GetSubtitleMarkupForLanguage(const ZString& code) const;

    bool operator==(const SLocalizedVideoData& other) const;
};

// The video for the active voice language (GetActiveVoiceLocaleIndex).
ZRuntimeResourceID GetVideoForActiveAudioLanguage(const SLocalizedVideoData& data);

// Registers SLocalizedVideoData and TArray<ZRuntimeResourceID> with the type registry (once).
void RegisterLocalizedVideoDataTypes();
