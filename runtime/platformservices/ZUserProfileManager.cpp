#include "runtime/platformservices/ZUserProfileManager.h"

#include <strings.h>

#include "platform/os/Locale.h"
#include "runtime/core/reflection/SLocaleTag.h"
#include "runtime/localization/ZLocalizationManager.h"

int32_t ZUserProfileManager::RegionOfLanguage(const std::string& languageTag) {
    SLocaleTag tag;
    ParseLocaleTag(tag, languageTag.c_str(), languageTag.size());
    return strcasecmp(tag.m_aRegion, "JP") == 0 ? 1 : 0;
}

void ZUserProfileManager::ReadProfile() { ReadProfileFromLanguage(platform::GetUserInterfaceLanguage()); }

void ZUserProfileManager::ReadProfileFromLanguage(const std::string& languageTag) {
    m_nRegion = RegionOfLanguage(languageTag);
    if (ZLocalizationManager* localization = GetLocalizationManager()) localization->SetRegion(m_nRegion);
}
