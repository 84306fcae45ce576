// Localized texts: text ids, the cipher under the test key, the text-list block reader and its
// installer, text lines, the hook, lookups by key and the missing-text marker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LocalizationTestSupport.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/containers/THashMap.h"
#include "tools/localization/ZLocalizationDataWriter.h"

using namespace localization_test;

namespace {

// The 72-byte text list of the test key: "menu_start" twice (the later text wins), the id 0x0EE61630
// and an empty text under 0xC1B989AB.
constexpr const char* kMenuTextList =
    "04000000e16ee60210000000388adf157434d1230d2025133727f5e1003016e60e0800000092dbb38e52c4b49a00e16ee60208000000"
    "b6c26458cfd22d1f00ab89b9c10000000000";

std::string Hex(const ZString& bytes) {
    std::string out;
    char digits[3];
    for (uint32_t i = 0; i < bytes.Length(); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", uint8_t(bytes[i]));
        out += digits;
    }
    return out;
}

TEST(LocalizedText, TextIdsAreTheCrcOfTheUpperCasedKey) {
    EXPECT_EQ(HashLocalizationKey("ui_menu_start"_zs), 0xBC3160F4u);
    EXPECT_EQ(HashLocalizationKey("UI_Menu_Start"_zs), 0xBC3160F4u);
    EXPECT_EQ(HashLocalizationKey("EUI_TEXT_BINDING_MELEE_USE"_zs), 0xFAC3DC05u);
    EXPECT_EQ(HashLocalizationKey("menu_start"_zs), 0x02E66EE1u);
    EXPECT_NE(HashLocalizationKey("\xE9t\xE9"_zs), HashLocalizationKey("\xC9T\xC9"_zs)); // only ASCII letters fold
    EXPECT_NE(HashLocalizationKey(" menu_start"_zs), HashLocalizationKey("menu_start"_zs)); // no trimming
}

TEST(LocalizedText, TheTestKeyEnciphersWholeZeroPaddedBlocks) {
    ZScopedTextKey key;
    EXPECT_EQ(Hex(EncipherLocalizedText("Hello"_zs)), "acf47bea7a5aa287");
    struct SCase {
        const char* m_szPlain;
        uint32_t m_nPlainLength;
        const char* m_szRead;
    } const cases[] = {
        {"exactly8", 8, "exactly8"},                   // a full last block: every byte
        {"a", 1, "a"},                                 // padding is dropped
        {"with\0zero", 9, "with"},                     // a zero inside ends the text
        {"sixteen bytes!!!", 16, "sixteen bytes!!!"},
    };
    for (const SCase& c : cases) {
        const ZString stored = EncipherLocalizedText(ZString::FromBytes(c.m_szPlain, c.m_nPlainLength));
        EXPECT_EQ(stored.Length() % 8, 0u);
        EXPECT_STREQ(DecipherLocalizedText(stored).CStr(), c.m_szRead) << c.m_szRead;
    }
    // Bytes after the last whole block stay as stored.
    const ZString stored = EncipherLocalizedText("Hello"_zs) + "xyz";
    EXPECT_STREQ(DecipherLocalizedText(stored).CStr(), "Hello");
    const ZString partial = EncipherLocalizedText(ZString::FromBytes("12345678", 8)) + "abc";
    EXPECT_EQ(DecipherLocalizedText(partial).Length(), 11u);
    EXPECT_EQ(std::string(DecipherLocalizedText(partial).CStr() + 8), "abc");
    // Another key reads something else.
    SetLocalizedTextKey(g_LocalizedTextKey);
    EXPECT_STRNE(DecipherLocalizedText(EncipherLocalizedText("Hello"_zs, kTestKey)).CStr(), "Hello");
}

TEST(LocalizedText, TheReaderBuildsTheTableAndTheLaterEntryWins) {
    ZScopedTextKey key;
    const TArray<uint8_t> bytes = FromHex(kMenuTextList);
    ASSERT_EQ(bytes.Size(), 72u);
    ZTextList list;
    uint64_t consumed = 0;
    ASSERT_TRUE(ReadTextListBlock(bytes.Data(), bytes.Size(), list, &consumed));
    EXPECT_EQ(consumed, 72u);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.BucketCount(), 4u);
    ZString out = "unchanged"_zs;
    EXPECT_TRUE(TextListFindText(&list, 0x02E66EE1u, out));
    EXPECT_STREQ(out.CStr(), "Begin");
    EXPECT_TRUE(TextListFindText(&list, 0x0EE61630u, out));
    EXPECT_STREQ(out.CStr(), "Quit");
    EXPECT_FALSE(TextListFindText(&list, 0xC1B989ABu, out)); // an empty text
    EXPECT_TRUE(out.IsEmpty());
    out = "unchanged"_zs;
    EXPECT_FALSE(TextListFindText(&list, 0x12345678u, out));
    EXPECT_STREQ(out.CStr(), "unchanged");
    EXPECT_FALSE(TextListFindText(nullptr, 0x02E66EE1u, out));
}

TEST(LocalizedText, IdsLandInTheBucketOfTheSignExtendedByteHash) {
    // FNV-1a over the four bytes, lowest first, each sign-extended: an id with bytes of 0x80 and
    // above is found only through that rule.
    ZTextListWriter writer(kTestKey);
    const uint32_t ids[] = {0x80818283u, 0xFFFFFFFFu, 0x00000080u, 7u, 0x7F7F7F7Fu};
    for (const uint32_t id : ids) writer.AddId(id, "x"_zs);
    const TArray<uint8_t> bytes = writer.Write();
    ZTextList list;
    ASSERT_TRUE(ReadTextListBlock(bytes.Data(), bytes.Size(), list));
    ZScopedTextKey key;
    for (const uint32_t id : ids) {
        uint32_t h = 0x811C9DC5u;
        for (int i = 0; i < 4; ++i) h = (h ^ uint32_t(int32_t(int8_t(uint8_t(id >> (8 * i)))))) * 0x01000193u;
        EXPECT_EQ(list.BucketOf(id), h % list.BucketCount()) << std::hex << id;
        ZString out;
        EXPECT_TRUE(TextListFindText(&list, id, out)) << std::hex << id;
    }
}

TEST(LocalizedText, AnEmptyBlockHasNoBucketsAndFindsNothing) {
    const TArray<uint8_t> bytes = ZTextListWriter().Write();
    ZTextList list;
    ASSERT_TRUE(ReadTextListBlock(bytes.Data(), bytes.Size(), list));
    EXPECT_EQ(list.BucketCount(), 0u);
    ZString out = "unchanged"_zs;
    EXPECT_FALSE(TextListFindText(&list, 0, out));
    EXPECT_STREQ(out.CStr(), "unchanged");
}

// Counts, lengths and the end of the bytes bound every read: a block that does not fit them is
// refused as a whole.
TEST(LocalizedText, BlocksWhoseCountsOrLengthsDoNotFitAreRefused) {
    const TArray<uint8_t> good = FromHex(kMenuTextList);
    struct SCase {
        const char* m_szName;
        TArray<uint8_t> m_aBytes;
    };
    auto with = [&](uint32_t at, uint32_t value) { return WithWord(good, at, value); };
    auto cut = [&](uint32_t size) { return CutTo(good, size); };
    const SCase cases[] = {
        {"no count", cut(3)},
        {"a count the bytes cannot hold", with(0, 0xFFFFFFFFu)},
        {"one entry more than there are", with(0, 5)},
        {"a length past the end", with(8, 0x7FFFFFF0u)},
        {"a length that wraps the cursor", with(8, 0xFFFFFFFFu)},
        {"a text cut short", cut(60)},
        {"an entry header cut short", cut(29)},
    };
    for (const SCase& c : cases) {
        ZTextList list;
        EXPECT_FALSE(ReadTextListBlock(c.m_aBytes.Data(), c.m_aBytes.Size(), list)) << c.m_szName;
        EXPECT_EQ(list.Count(), 0u) << c.m_szName;
    }
    // The skipped byte after the last entry is never read: a block without it still reads.
    ZTextList list;
    EXPECT_TRUE(ReadTextListBlock(good.Data(), 71, list));
}

TEST(LocalizedText, TheHookRewritesFoundTextsAndReportsItsResult) {
    ZScopedTextKey key;
    ZTextList list;
    list.Insert(7, EncipherLocalizedText("seven"_zs));
    ZString out;
    int32_t result = -1;
    EXPECT_TRUE(TextListFindTextWithHookResult(&list, 7, out, result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsLocalizedTextHookInstalled());

    static int32_t s_nCalls;
    s_nCalls = 0;
    InstallLocalizedTextHook(LocalizedTextHook([](ZString& text) -> int32_t {
        ++s_nCalls;
        text = text.ToUpper();
        return 42;
    }));
    EXPECT_TRUE(TextListFindTextWithHookResult(&list, 7, out, result));
    EXPECT_STREQ(out.CStr(), "SEVEN");
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(TextListFindText(&list, 7, out));
    EXPECT_EQ(s_nCalls, 2);
    EXPECT_FALSE(TextListFindTextWithHookResult(&list, 8, out, result)); // nothing found: no call
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s_nCalls, 2);
    RemoveLocalizedTextHook();
    EXPECT_TRUE(TextListFindText(&list, 7, out));
    EXPECT_STREQ(out.CStr(), "seven");
}

TEST(LocalizedText, MissingTextMarkerFollowsTheOption) {
    ZScopedTestApplication application;
    ZString out;
    MakeMissingTextMarker(0xDEADBEEFu, ZString(), out);
    EXPECT_STREQ(out.CStr(), "['deadbeef']");
    MakeMissingTextMarker(0xABCDu, "FOO"_zs, out);
    EXPECT_STREQ(out.CStr(), "['FOO']");
    application.SetOption("DisableOnScreenLocalizerIDErrors"_zs, "YES"_zs);
    MakeMissingTextMarker(0xABCDu, "FOO"_zs, out);
    EXPECT_STREQ(out.CStr(), "FOO");
    MakeMissingTextMarker(0xABCDu, ZString(), out);
    EXPECT_STREQ(out.CStr(), "*");
    application.SetOption("DisableOnScreenLocalizerIDErrors"_zs, "maybe"_zs); // anything else: off
    MakeMissingTextMarker(0xABCDu, ZString(), out);
    EXPECT_STREQ(out.CStr(), "['abcd']");
}

TEST(LocalizedText, WideTextsForTheUiKit) {
    EXPECT_EQ(Utf8ToWide("K\xC3\xA4se \xE2\x82\xAC"_zs), std::u16string(u"K\u00e4se \u20ac"));
    EXPECT_EQ(Utf8ToWide("\xFF"_zs), std::u16string(u"\uFFFD"));
}

// ---- installers ------------------------------------------------------------------------------------

using TextListInstallers = LocalizationResources;

TEST_F(TextListInstallers, TheMenuTextListInstallsAndAnswersKeys) {
    Add("assembly:/localization/menu.textlist", kTextListResourceType, FromHex(kMenuTextList));
    const ZResourcePtr list = Load("assembly:/localization/menu.textlist");
    ASSERT_EQ(list.GetState(), RESOURCE_STATE_VALID);
    ZString out;
    EXPECT_TRUE(GetTextListEntry(list, " menu_start "_zs, out));
    EXPECT_STREQ(out.CStr(), "Begin");
    EXPECT_TRUE(GetTextListEntry(list, "MENU_START"_zs, out));
    EXPECT_STREQ(out.CStr(), "Begin");
    EXPECT_TRUE(GetTextListEntry(list, " \t "_zs, out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(GetTextListEntry(list, " UI_NONE "_zs, out));
    EXPECT_STREQ(out.CStr(), "UI_NONE");
    EXPECT_FALSE(GetTextListEntry(ZResourcePtr(), " [KEY] "_zs, out));
    EXPECT_STREQ(out.CStr(), "<font color=\"#ffffff\">KEY</font>");
}

TEST_F(TextListInstallers, BracketsOfFoundTextsBecomeFontTags) {
    ZTextListWriter writer(kTestKey);
    writer.Add("UI_TAGGED"_zs, "a [red] word"_zs).Add("UI_CLOSING"_zs, "only ] closes"_zs);
    Add("assembly:/tagged.textlist", kTextListResourceType, writer.Write());
    const ZResourcePtr list = Load("assembly:/tagged.textlist");
    ZString out;
    EXPECT_TRUE(GetTextListEntry(list, "UI_TAGGED"_zs, out));
    EXPECT_STREQ(out.CStr(), "a <font color=\"#ffffff\">red</font> word");
    EXPECT_TRUE(GetTextListEntry(list, "UI_CLOSING"_zs, out));
    EXPECT_STREQ(out.CStr(), "only ] closes"); // no "[": unchanged
}

TEST_F(TextListInstallers, DamagedTextListsFailTheirInstall) {
    TArray<uint8_t> damaged = FromHex(kMenuTextList);
    damaged.Resize(40);
    Add("assembly:/damaged.textlist", kTextListResourceType, damaged);
    const ZResourcePtr list = Load("assembly:/damaged.textlist");
    EXPECT_EQ(list.GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(list.GetEntry()->GetInstalledObject(), nullptr);
}

TEST_F(TextListInstallers, ATextLineReadsItsTextFromTheListItHolds) {
    Add("assembly:/menu.textlist", kTextListResourceType, FromHex(kMenuTextList));
    Add("assembly:/start.textline", kTextLineResourceType, WriteTextLineData(0x02E66EE1u),
        {{IdOf("assembly:/menu.textlist"), kInstallDependency}});
    Add("assembly:/missing.textline", kTextLineResourceType, WriteTextLineData(0x11111111u),
        {{IdOf("assembly:/menu.textlist"), kInstallDependency}});
    Add("assembly:/short.textline", kTextLineResourceType, FromHex("e16e"));
    TResourcePtr<STextLine> line = Load("assembly:/start.textline");
    ASSERT_EQ(line.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(line->m_nTextId, 0x02E66EE1u);
    ZString out = "unchanged"_zs;
    EXPECT_STREQ(line->GetText(out).CStr(), "Begin");
    // The line holds its list: the list stays while the line does.
    const ZResourcePtr list = line->m_pTextList;
    EXPECT_EQ(list.GetState(), RESOURCE_STATE_VALID);
    EXPECT_GE(list.GetEntry()->GetRefCount(), 2);

    TResourcePtr<STextLine> missing = Load("assembly:/missing.textline");
    ASSERT_EQ(missing.GetState(), RESOURCE_STATE_VALID);
    EXPECT_TRUE(missing->GetText(out).IsEmpty());
    EXPECT_EQ(Load("assembly:/short.textline").GetState(), RESOURCE_STATE_FAILED);
}

} // namespace
