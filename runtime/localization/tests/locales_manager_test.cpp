// Locales and the localization manager: codes and lists, the choice for a system locale, the
// voice and text languages with their announcements, and the region.
#include <gtest/gtest.h>

#include <vector>

#include "LocalizationTestSupport.h"
#include "runtime/localization/Locales.h"
#include "runtime/localization/ZLocalizationManager.h"

using namespace localization_test;

namespace {

std::vector<int32_t> ToVector(const TArray<int32_t>& list) { return std::vector<int32_t>(list.begin(), list.end()); }

TArray<int32_t> List(std::initializer_list<int32_t> values) {
    TArray<int32_t> out;
    for (const int32_t value : values) out.PushBack(value);
    return out;
}

SLocaleTag Tag(const char* name) {
    SLocaleTag tag;
    ParseLocaleTag(tag, name);
    return tag;
}

TEST(Locales, CodesAndTheirIndices) {
    EXPECT_STREQ(GetLocaleCode(0).CStr(), "en");
    EXPECT_STREQ(GetLocaleCode(11).CStr(), "tc");
    EXPECT_STREQ(GetLocaleCode(12).CStr(), "xx");
    EXPECT_STREQ(GetLocaleCode(99).CStr(), "xx");
    EXPECT_STREQ(GetLocaleCode(-1).CStr(), "xx");
    int32_t index = -1;
    EXPECT_TRUE(ParseLocaleCode("XX"_zs, index));
    EXPECT_EQ(index, 12);
    EXPECT_TRUE(ParseLocaleCode("Jp"_zs, index));
    EXPECT_EQ(index, 10);
    index = -1;
    EXPECT_FALSE(ParseLocaleCode("pt"_zs, index));
    EXPECT_FALSE(ParseLocaleCode("eng"_zs, index));
    EXPECT_EQ(index, -1);
}

TEST(Locales, ListsSkipEmptyPiecesAndMarkUnknownCodes) {
    EXPECT_EQ(ToVector(ParseLocaleList(" EN, fr ,,zz"_zs)), (std::vector<int32_t>{0, 1, 12}));
    EXPECT_EQ(ToVector(ParseLocaleList(ZString::FromCString(kSupportedLocales))),
              (std::vector<int32_t>{12, 0, 1, 2, 3, 4, 5, 9, 11, 10}));
    EXPECT_TRUE(ParseLocaleList(""_zs).IsEmpty());
    ZScopedTestApplication application;
    const TArray<int32_t> defaults = List({0, 3});
    EXPECT_EQ(ToVector(ReadLocaleListOption("AvailableLocales"_zs, defaults)), (std::vector<int32_t>{0, 3}));
    application.SetOption("AvailableLocales"_zs, "de,jp"_zs);
    EXPECT_EQ(ToVector(ReadLocaleListOption("AvailableLocales"_zs, defaults)), (std::vector<int32_t>{3, 10}));
    const TArray<ZString> codes = LocaleCodesFromIndices(List({12, 9, 77}));
    ASSERT_EQ(codes.Size(), 3u);
    EXPECT_STREQ(codes[0].CStr(), "xx");
    EXPECT_STREQ(codes[1].CStr(), "cn");
    EXPECT_STREQ(codes[2].CStr(), "xx");
}

TEST(Locales, SubstitutesAndTheChoiceForASystemLocale) {
    EXPECT_EQ(PickSubstituteLocale(4, List({0, 6})), 6);
    EXPECT_EQ(PickSubstituteLocale(11, List({9})), 9);
    EXPECT_EQ(PickSubstituteLocale(3, List({0, 1})), 0);
    EXPECT_EQ(PickSubstituteLocale(3, List({3})), 3);
    struct SCase {
        const char* m_szLocale;
        std::initializer_list<int32_t> m_Candidates;
        int32_t m_nExpected;
    } const cases[] = {
        {"es-MX", {0, 4}, 4},  {"es-ES", {0, 6}, 6}, {"es", {4, 6}, 4},     {"es-AR", {4, 6}, 6},
        {"zh-TW", {9, 11}, 11}, {"zh-Hans", {9, 11}, 9}, {"ZH-hant", {9, 11}, 11}, {"zh-SG", {9, 11}, 9},
        {"zh", {11}, 11},      {"zh-HK", {0}, 0},     {"pt-BR", {0}, 0},     {"pt-BR", {7}, 7},
        {"ja-JP", {10}, 10},   {"DE-at", {3}, 3},     {"sv-SE", {0, 3}, 0},  {"x", {1}, 0},
    };
    for (const SCase& c : cases) {
        TArray<int32_t> candidates;
        for (const int32_t value : c.m_Candidates) candidates.PushBack(value);
        EXPECT_EQ(PickLocaleForSystemLocale(Tag(c.m_szLocale), candidates), c.m_nExpected) << c.m_szLocale;
    }
}

class LocalizationManager : public testing::Test {
protected:
    void Count(ZLocalizationManager& manager) {
        manager.GetVoiceLocaleChangedEvent().AddListener(ZDelegate<void()>(this, &LocalizationManager::OnVoice));
        manager.GetTextLocaleChangedEvent().AddListener(ZDelegate<void()>(this, &LocalizationManager::OnText));
        manager.GetRegionChangedEvent().AddListener(ZDelegate<void()>(this, &LocalizationManager::OnRegion));
        manager.GetUsableVoiceLocalesChangedEvent().AddListener(ZDelegate<void()>(this, &LocalizationManager::OnUsable));
    }
    void OnVoice() { ++m_nVoice; }
    void OnText() { ++m_nText; }
    void OnRegion() { ++m_nRegion; }
    void OnUsable() { ++m_nUsable; }

    ZApplicationWithPackages m_Application;
    ZTestResourceSystem m_Resources;
    int m_nVoice = 0, m_nText = 0, m_nRegion = 0, m_nUsable = 0;
};

TEST_F(LocalizationManager, StartsWithTheSupportedListsAndHandsTheCodesToTheResourceManager) {
    ZLocalizationManager manager;
    EXPECT_EQ(GetLocalizationManager(), &manager);
    const TArray<ZString>& languages = m_Resources.Manager().GetLanguages();
    ASSERT_EQ(languages.Size(), 10u);
    EXPECT_STREQ(languages[0].CStr(), "xx");
    EXPECT_STREQ(languages[9].CStr(), "jp");
    EXPECT_NE(m_Resources.Manager().GetPackageManager(), nullptr);
    // Without "jp" in region 0; the active languages are "en".
    EXPECT_EQ(ToVector(manager.GetUsableVoiceLocales()), (std::vector<int32_t>{12, 0, 1, 2, 3, 4, 5, 9, 11}));
    EXPECT_EQ(GetActiveVoiceLocaleIndex(), 0);
    EXPECT_EQ(GetActiveLocaleIndex(), 0);
    EXPECT_STREQ(m_Resources.Manager().GetTextLanguage().CStr(), "en");
    EXPECT_NE(m_Resources.Manager().GetGlobalResourceSlot("runtime.localization"_zs, 0), nullptr);
}

TEST_F(LocalizationManager, TheDefaultOptionsChooseTheStartLanguages) {
    m_Application.SetOption("AvailableLocales"_zs, "en,fr,de,jp"_zs);
    m_Application.SetOption("AvailableTextLocales"_zs, "en,fr"_zs);
    m_Application.SetOption("DefaultActiveLocale"_zs, "fr"_zs);
    m_Application.SetOption("DefaultActiveTextLocale"_zs, "FR"_zs);
    {
        ZLocalizationManager manager;
        EXPECT_EQ(GetActiveVoiceLocaleIndex(), 1);
        EXPECT_EQ(GetActiveLocaleIndex(), 1);
        EXPECT_TRUE(manager.IsVoiceChangePending());
        EXPECT_TRUE(manager.IsTextChangePending());
        EXPECT_EQ(manager.GetDefaultActiveTextLocale(), 1);
    }
    // Defaults that cannot be had fall back to "en": "de" lacks its language packages, "jp" is not
    // usable in region 0, "de" is no text language here.
    for (const ZString& voice : {"de"_zs, "jp"_zs}) {
        m_Application.SetOption("DefaultActiveLocale"_zs, voice);
        m_Application.SetOption("DefaultActiveTextLocale"_zs, "de"_zs);
        m_Resources.Manager().SetPackageLanguage("en"_zs);
        m_Resources.Manager().SetTextLanguage("en"_zs);
        ZLocalizationManager manager;
        EXPECT_EQ(GetActiveVoiceLocaleIndex(), 0) << voice.CStr();
        EXPECT_EQ(GetActiveLocaleIndex(), 0);
        EXPECT_EQ(manager.GetDefaultActiveTextLocale(), 0);
    }
}

TEST_F(LocalizationManager, JapaneseVoiceNeedsTheJapanRegion) {
    m_Application.SetOption("AvailableLocales"_zs, "en,jp"_zs);
    ZLocalizationManager manager;
    Count(manager);
    EXPECT_FALSE(manager.SetActiveVoiceLocale(10));
    manager.SetRegion(0); // the current region: nothing
    EXPECT_EQ(m_nRegion, 0);
    manager.SetRegion(1);
    EXPECT_EQ(m_nRegion, 1);
    EXPECT_EQ(m_nUsable, 1);
    EXPECT_TRUE(manager.SetActiveVoiceLocale(10));
    EXPECT_EQ(GetActiveVoiceLocaleIndex(), 10);
    EXPECT_FALSE(manager.SetActiveVoiceLocale(10)); // active already
    EXPECT_FALSE(manager.SetActiveVoiceLocale(7));  // not supported
    // Region 2 leaves "jp" out again.
    manager.SetRegion(2);
    EXPECT_EQ(m_nRegion, 2);
    EXPECT_EQ(m_nUsable, 2);
    EXPECT_FALSE(manager.IsVoiceLocaleInstalled(10));
    EXPECT_TRUE(manager.IsVoiceLocaleInstalled(0));
}

TEST_F(LocalizationManager, LanguageChangesAreAnnouncedOnceOnTheNextFrame) {
    ZLocalizationManager manager;
    manager.FrameUpdate(SGameUpdateEvent());
    Count(manager);
    EXPECT_TRUE(manager.SetActiveTextLocale(3));
    EXPECT_TRUE(manager.SetActiveTextLocale(1));
    EXPECT_FALSE(manager.SetActiveTextLocale(6)); // "mx" is not supported
    EXPECT_TRUE(manager.SetActiveVoiceLocale(2));
    EXPECT_EQ(m_nText, 0);
    EXPECT_EQ(m_nVoice, 0);
    manager.FrameUpdate(SGameUpdateEvent());
    EXPECT_EQ(m_nText, 1);
    EXPECT_EQ(m_nVoice, 1);
    EXPECT_EQ(GetActiveLocaleIndex(), 1);
    EXPECT_EQ(GetActiveVoiceLocaleIndex(), 2);
    manager.FrameUpdate(SGameUpdateEvent());
    EXPECT_EQ(m_nText, 1);
    EXPECT_FALSE(manager.SetActiveVoiceLocale(2)); // the active one: false, nothing raised
    manager.FrameUpdate(SGameUpdateEvent());
    EXPECT_EQ(m_nVoice, 1);
}

TEST_F(LocalizationManager, AVoiceLanguageWithoutItsPackagesIsNotInstalled) {
    ZLocalizationManager manager;
    // The package definition names the language "fr" alone: every other language but "en" and "xx"
    // lacks its packages.
    EXPECT_TRUE(manager.IsVoiceLocaleInstalled(0));
    EXPECT_TRUE(manager.IsVoiceLocaleInstalled(12));
    EXPECT_TRUE(manager.IsVoiceLocaleInstalled(1));
    EXPECT_FALSE(manager.IsVoiceLocaleInstalled(3));
}

} // namespace
