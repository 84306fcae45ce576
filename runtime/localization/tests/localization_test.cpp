// Localized texts: text ids, text-list lookups, the missing-text marker, lookups by key and through
// the global slot, and the localization manager's hand-over of the language list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/os/tests/TempFolder.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/localization/LocalizedText.h"
#include "runtime/localization/ZLocalizationManager.h"
#include "runtime/resource/IPackageManager.h"
#include "runtime/resource/ZPackageManagerBase.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

constexpr uint32_t kTextListType = MakeResourceType("TELI");

// Installs a text list from "key=text" lines (test data, not the "TELI" format).
class ZTestTextListInstaller : public TResourceInstallerBase<ZTestTextListInstaller> {
public:
    ZTestTextListInstaller() : TResourceInstallerBase(kTextListType) {}
    ~ZTestTextListInstaller() override { Unregister(); }
    bool Install(SResourcePending& pending) override {
        ZTextList* list = NewObject<ZTextList>();
        const ZResourceReader* reader = pending.m_pReader;
        const std::string text(reinterpret_cast<const char*>(reader->GetData()), reader->GetDataSize());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t equals = line.find('=');
            if (equals != std::string::npos) {
                const ZString key = ZString::FromCString(line.substr(0, equals).c_str());
                const ZString value = ZString::FromCString(line.substr(equals + 1).c_str());
                list->Insert(HashLocalizationKey(key), EncipherLocalizedText(value));
            }
            start = end + 1;
        }
        GetResourceTable()->SetInstalledObject(pending.GetIndex(), list);
        GetResourceTable()->SetState(pending.GetIndex(), RESOURCE_STATE_VALID);
        return true;
    }
    void ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) override {
        DeleteObject(static_cast<ZTextList*>(object));
    }
};

TEST(LocalizedText, KeysHashCaseBlindToTheirCrc) {
    EXPECT_EQ(HashLocalizationKey("UI_MENU_OK"_zs), Crc32("UI_MENU_OK", 10));
    EXPECT_EQ(HashLocalizationKey("ui_menu_ok"_zs), HashLocalizationKey("UI_MENU_OK"_zs));
    EXPECT_NE(HashLocalizationKey("\xE9t\xE9"_zs), HashLocalizationKey("\xC9T\xC9"_zs)); // only ASCII letters fold
}

TEST(LocalizedText, StoredTextsDecipherUpToTheirPadding) {
    for (const char* text : {"a", "exactly8", "sixteen bytes!!!", "with padding to the block"}) {
        const ZString stored = EncipherLocalizedText(ZString::FromCString(text));
        EXPECT_EQ(stored.Length() % 8, 0u);
        EXPECT_STREQ(DecipherLocalizedText(stored).CStr(), text);
    }
}

TEST(LocalizedText, LookupsByIdInATextList) {
    ZTextList list;
    list.Insert(7, EncipherLocalizedText("seven"_zs));
    list.Insert(0x80818283u, EncipherLocalizedText("high bytes"_zs));
    list.Insert(9, ZString());
    list.Insert(7, EncipherLocalizedText("seven again"_zs)); // the later entry wins
    ZString out = "unchanged"_zs;
    EXPECT_TRUE(TextListFindText(&list, 7, out));
    EXPECT_STREQ(out.CStr(), "seven again");
    EXPECT_TRUE(TextListFindText(&list, 0x80818283u, out));
    EXPECT_STREQ(out.CStr(), "high bytes");
    out = "unchanged"_zs;
    EXPECT_FALSE(TextListFindText(&list, 8, out));
    EXPECT_STREQ(out.CStr(), "unchanged");
    EXPECT_FALSE(TextListFindText(&list, 9, out)); // an empty text
    EXPECT_TRUE(out.IsEmpty());
    out = "unchanged"_zs;
    EXPECT_FALSE(TextListFindText(nullptr, 7, out));
    ZTextList empty;
    EXPECT_FALSE(TextListFindText(&empty, 7, out));
    EXPECT_STREQ(out.CStr(), "unchanged");
}

TEST(LocalizedText, MissingTextMarkerFollowsTheOption) {
    ZScopedTestApplication application;
    ZString out;
    MakeMissingTextMarker(0xABCDu, "FOO"_zs, out);
    EXPECT_STREQ(out.CStr(), "['FOO']");
    MakeMissingTextMarker(0xABCDu, ZString(), out);
    EXPECT_STREQ(out.CStr(), "['abcd']");
    application.SetOption("DisableOnScreenLocalizerIDErrors"_zs, "yes"_zs);
    MakeMissingTextMarker(0xABCDu, "FOO"_zs, out);
    EXPECT_STREQ(out.CStr(), "FOO");
    MakeMissingTextMarker(0xABCDu, ZString(), out);
    EXPECT_STREQ(out.CStr(), "*");
}

TEST(LocalizedText, KeysAndGlobalSlotsReadInstalledTextLists) {
    ZScopedTestApplication application;
    ZTestResourceSystem resources;
    ZTestTextListInstaller installer;
    const char texts[] = "UI_PRESENCE_IN_MENU=In the menus\nUI_TAGGED=a [red] word\n";
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID("assembly:/localization/menu.textlist"_zs);
    resources.Source().AddResource(id, kTextListType, texts, sizeof texts - 1);
    ZResourcePtr list = resources.Manager().LoadResourceBlocking(id);
    ASSERT_EQ(list.GetState(), RESOURCE_STATE_VALID);

    ZString out;
    EXPECT_TRUE(GetTextListEntry(list, "  ui_presence_in_menu \t"_zs, out));
    EXPECT_STREQ(out.CStr(), "In the menus");
    EXPECT_TRUE(GetTextListEntry(list, "UI_TAGGED"_zs, out));
    EXPECT_STREQ(out.CStr(), "a <font color=\"#ffffff\">red</font> word");
    EXPECT_TRUE(GetTextListEntry(list, "   "_zs, out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(GetTextListEntry(list, " UI_NONE "_zs, out));
    EXPECT_STREQ(out.CStr(), "UI_NONE");
    EXPECT_FALSE(GetTextListEntry(ZResourcePtr(), " [KEY] "_zs, out));
    EXPECT_STREQ(out.CStr(), "<font color=\"#ffffff\">KEY</font>");

    // The global slot: empty gives the empty text and touches no entry.
    ZResourcePtr slot;
    EXPECT_TRUE(GetGlobalTextListText(slot, "UI_PRESENCE_IN_MENU"_zs).IsEmpty());
    slot = list;
    EXPECT_STREQ(GetGlobalTextListText(slot, "ui_presence_in_menu"_zs).CStr(), "In the menus");
    EXPECT_STREQ(GetGlobalTextListText(slot, "UI_MISSING"_zs).CStr(), "['UI_MISSING']");
    EXPECT_EQ(list.GetEntry()->GetRefCount(), 2);
}

TEST(LocalizationManager, HandsTheLanguagesToTheResourceManagerWhichMakesThePackageManager) {
    platform_test::TempFolder folder;
    ZScopedTestApplication application;
    application.SetOption("PROJECT_PATH"_zs, ZString::FromCString((folder.Path() + "/").c_str()));
    application.SetOption("RUNTIME_PATH"_zs, "."_zs);
    FILE* file = std::fopen((folder / "packagedefinition.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("@chunk\nassembly:/a.entity\n@lang fr\n", file);
    std::fclose(file);
    ZTestResourceSystem resources;
    TArray<ZString> languages;
    languages.PushBack("en"_zs);
    languages.PushBack("fr"_zs);
    {
        ZLocalizationManager localization(languages);
        EXPECT_EQ(GetLocalizationManager(), &localization);
        ASSERT_EQ(resources.Manager().GetLanguages().Size(), 2u);
        auto* packages = static_cast<ZPackageManagerBase*>(GetPackageManager());
        ASSERT_NE(packages, nullptr);
        ASSERT_EQ(packages->GetLanguageRecords().Size(), 1u);
        EXPECT_EQ(packages->GetLanguageRecords()[0]->m_nIndex, 1);
        localization.SetActiveLanguage("fr"_zs);
        EXPECT_EQ(resources.Manager().GetPackageLanguageIndex(), 1u);
        EXPECT_STREQ(resources.Manager().GetTextLanguage().CStr(), "fr");
        // The manager's slot is the global one.
        EXPECT_NE(resources.Manager().GetGlobalResourceSlot("runtime.localization"_zs, 0), nullptr);
        EXPECT_TRUE(GetGlobalTextListText("ANY"_zs).IsEmpty());
    }
    EXPECT_EQ(GetLocalizationManager(), nullptr);
    EXPECT_EQ(resources.Manager().GetGlobalResourceSlot("runtime.localization"_zs, 0), nullptr);
}

} // namespace
