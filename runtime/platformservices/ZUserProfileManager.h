#pragma once
// ZUserProfileManager: the user's profile as the platform services read it. So far what localization
// needs of it: when the profile is read, it sets the localization manager's engine region from the
// user's nation, 1 (Japan) when the territory of the operating system's user interface language is
// "JP", else 0.
#include <cstdint>
#include <string>

class ZUserProfileManager {
public:
    // Reads the profile: the region from the current user interface language.
    void ReadProfile();
    // The same from a given language tag ("ja-JP", "en-US").
    void ReadProfileFromLanguage(const std::string& languageTag);
    int32_t GetRegion() const { return m_nRegion; }

    // The region of a language tag's territory: 1 for "JP" (in any letter case), else 0.
    static int32_t RegionOfLanguage(const std::string& languageTag);

private:
    int32_t m_nRegion = 0;
};
