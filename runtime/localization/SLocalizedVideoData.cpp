#include "runtime/localization/SLocalizedVideoData.h"

#include <mutex>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/localization/Locales.h"
#include "runtime/resource/ResourceTypes.h"

namespace {

int32_t PositionOf(const TArray<ZString>& codes, const ZString& code) {
    for (uint32_t i = 0; i < codes.Size(); ++i) {
        if (codes[i] == code) return int32_t(i);
    }
    return -1;
}

constinit TTemplateTypeNameBuffer<1> s_IdArrayName("TArray", TypeOf<ZRuntimeResourceID>());
ZArrayTypeInfo s_IdArrayType = MakeArrayTypeInfo<ZRuntimeResourceID>(s_IdArrayName);

constinit STypeNameBuffer s_VideoDataName("SLocalizedVideoData");
constinit STypeMember s_aVideoDataMembers[] = {
    VANTOR_TYPE_MEMBER(SLocalizedVideoData, AudioLanguages),
    VANTOR_TYPE_MEMBER(SLocalizedVideoData, VideoRidsPerAudioLanguage),
    VANTOR_TYPE_MEMBER(SLocalizedVideoData, SubtitleLanguages),
    VANTOR_TYPE_MEMBER(SLocalizedVideoData, SubtitleMarkupsPerLanguage),
};
ZClassTypeInfo s_VideoDataType = MakeClassTypeInfo<SLocalizedVideoData>(s_VideoDataName, s_aVideoDataMembers);

} // namespace

ZRuntimeResourceID SLocalizedVideoData::GetVideoForAudioLanguage(const ZString& code) const {
    int32_t position = PositionOf(AudioLanguages, code);
    if (position < 0) position = PositionOf(AudioLanguages, "en"_zs);
    // A stored array of videos shorter than the codes has no video for the later codes.
    if (position < 0 || uint32_t(position) >= VideoRidsPerAudioLanguage.Size()) return ZRuntimeResourceID::Invalid();
    return VideoRidsPerAudioLanguage[uint32_t(position)];
}

ZString SLocalizedVideoData::GetSubtitleMarkupForLanguage(const ZString& code) const {
    const int32_t position = PositionOf(SubtitleLanguages, code);
    if (position < 0 || uint32_t(position) >= SubtitleMarkupsPerLanguage.Size()) return ZString();
    return SubtitleMarkupsPerLanguage[uint32_t(position)];
}

bool SLocalizedVideoData::operator==(const SLocalizedVideoData& other) const {
    return AudioLanguages == other.AudioLanguages && VideoRidsPerAudioLanguage == other.VideoRidsPerAudioLanguage &&
           SubtitleLanguages == other.SubtitleLanguages && SubtitleMarkupsPerLanguage == other.SubtitleMarkupsPerLanguage;
}

ZRuntimeResourceID GetVideoForActiveAudioLanguage(const SLocalizedVideoData& data) {
    return data.GetVideoForAudioLanguage(GetLocaleCode(GetActiveVoiceLocaleIndex()));
}

void RegisterLocalizedVideoDataTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        RegisterResourceTypes();
        RegisterTypesOnce({&s_IdArrayType, &s_VideoDataType});
    });
}
