// The user profile's region: Japan when the user interface language's territory is JP.
#include <gtest/gtest.h>

#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/localization/ZLocalizationManager.h"
#include "runtime/platformservices/ZUserProfileManager.h"

namespace {

TEST(UserProfile, TheRegionFollowsTheTerritoryOfTheLanguage) {
    EXPECT_EQ(ZUserProfileManager::RegionOfLanguage("ja-JP"), 1);
    EXPECT_EQ(ZUserProfileManager::RegionOfLanguage("en_jp"), 1);
    EXPECT_EQ(ZUserProfileManager::RegionOfLanguage("ja"), 0);
    EXPECT_EQ(ZUserProfileManager::RegionOfLanguage("en-US"), 0);
    EXPECT_EQ(ZUserProfileManager::RegionOfLanguage(""), 0);

    ZScopedTestApplication application; // options for the manager; no resource manager here
    ZLocalizationManager localization;
    ZUserProfileManager profile;
    profile.ReadProfileFromLanguage("ja-JP");
    EXPECT_EQ(profile.GetRegion(), 1);
    EXPECT_EQ(localization.GetRegion(), 1);
    profile.ReadProfileFromLanguage("de-DE");
    EXPECT_EQ(localization.GetRegion(), 0);
}

} // namespace
