// Key names and characters by key code: from a scripted keyboard layout, without a layout, and
// from the English table.
#include <gtest/gtest.h>

#include "platform/window/KeyboardLayout.h"
#include "runtime/input/ZScancodeNameProvider.h"

namespace {

class ZScopedLayout {
public:
    ZScopedLayout() : m_pPrevious(platform::InstallScriptedKeyboardLayout(&m_Layout)) {}
    ~ZScopedLayout() { platform::InstallScriptedKeyboardLayout(m_pPrevious); }
    platform::ScriptedKeyboardLayout& Layout() { return m_Layout; }

private:
    platform::ScriptedKeyboardLayout m_Layout;
    platform::ScriptedKeyboardLayout* m_pPrevious;
};

std::u16string SystemName(const SScancodeNameEntry& entry) { return std::u16string(entry.m_szSystemKeyName); }

TEST(ScancodeNames, NothingBeforeAFill) {
    ZScancodeNameProvider provider;
    EXPECT_FALSE(provider.IsBuilt());
    EXPECT_EQ(provider.GetCharacterText(0x1E), ZString());
    provider.BuildEnglish();
    EXPECT_EQ(provider.GetCharacterText(0x1E), "&#65;"_zs);
    EXPECT_EQ(provider.GetCharacterText(-1), ZString());
    EXPECT_EQ(provider.GetCharacterText(256), ZString());
}

TEST(ScancodeNames, AGermanLayout) {
    ZScopedLayout scoped;
    platform::ScriptedKeyboardLayout& layout = scoped.Layout();
    layout.SetKey(0x15, "Z", U'z');
    layout.SetKey(0x2C, "Y", U'y');
    layout.SetKey(0x1A, "\xC3\x9C", U'\u00FC');  // Ü
    layout.SetKey(0x29, "ZIRKUMFLEX", 0);          // a dead key: no character, a long name
    layout.SetKey(0x0D, "\xC2\xB4", 0);            // a dead key named by its one character
    layout.SetKey(0x39, "LEERTASTE", U' ');
    layout.SetKey(0x3A, "FESTSTELL", 0);
    layout.SetKey(0x1C, " \t", U'\r');             // a name of blanks only
    ZScancodeNameProvider provider;
    provider.BuildFromLayout();
    ASSERT_TRUE(provider.IsBuilt());
    EXPECT_EQ(provider.GetEntry(0x15).m_nCharacterCode, 'Z');
    EXPECT_EQ(provider.GetEntry(0x15).m_sDisplayName, "Z"_zs);
    EXPECT_EQ(provider.GetEntry(0x2C).m_nCharacterCode, 'Y');
    EXPECT_EQ(provider.GetEntry(0x1A).m_nCharacterCode, 220);
    EXPECT_EQ(provider.GetCharacterText(0x1A), "&#220;"_zs);
    EXPECT_EQ(provider.GetEntry(0x1A).m_sDisplayName, "&#220;"_zs);
    EXPECT_EQ(provider.GetEntry(0x29).m_nCharacterCode, 0);
    EXPECT_EQ(provider.GetEntry(0x29).m_sDisplayName, "Zirkumflex"_zs);
    EXPECT_EQ(provider.GetEntry(0x0D).m_nCharacterCode, 0xB4);
    EXPECT_EQ(provider.GetEntry(0x39).m_nCharacterCode, 0);  // the space is dropped
    EXPECT_EQ(provider.GetEntry(0x39).m_sDisplayName, "Leertaste"_zs);
    EXPECT_EQ(provider.GetEntry(0x3A).m_sDisplayName, "Feststell"_zs);
    EXPECT_EQ(SystemName(provider.GetEntry(0x3A)), u"FESTSTELL");
    // Keys the layout does not name take the English name, without a system name.
    EXPECT_EQ(provider.GetEntry(0x1C).m_sDisplayName, "Enter"_zs);
    EXPECT_TRUE(SystemName(provider.GetEntry(0x1C)).empty());
    EXPECT_EQ(provider.GetEntry(0x1C).m_nCharacterCode, 0);
    EXPECT_EQ(provider.GetEntry(0x45).m_sDisplayName, "Num Lock"_zs);
    EXPECT_EQ(provider.GetEntry(0xC5).m_sDisplayName, "Pause"_zs);
}

TEST(ScancodeNames, TitleCaseOfLettersBeyondAscii) {
    ZScopedLayout scoped;
    scoped.Layout().SetKey(0x2B, "\xC3\x84RGER-TASTE", 0);            // ÄRGER-TASTE
    scoped.Layout().SetKey(0x10, "\xD0\x99", U'\u0439');               // Й, й
    ZScancodeNameProvider provider;
    provider.BuildFromLayout();
    EXPECT_EQ(provider.GetEntry(0x2B).m_sDisplayName, "&#196;rger-Taste"_zs);
    EXPECT_EQ(provider.GetEntry(0x10).m_nCharacterCode, 0x419);
    EXPECT_EQ(provider.GetEntry(0x10).m_sDisplayName, "&#1049;"_zs);
}

TEST(ScancodeNames, WithoutALayoutTheEnglishTableIsUsed) {
    ASSERT_FALSE(platform::HasKeyboardLayout());  // tests run on the null window back end
    ZScancodeNameProvider provider;
    provider.BuildFromLayout();
    ASSERT_TRUE(provider.IsBuilt());
    EXPECT_EQ(provider.GetEntry(0x10).m_sDisplayName, "Q"_zs);
    EXPECT_EQ(provider.GetEntry(0x10).m_nCharacterCode, 'Q');
    EXPECT_EQ(provider.GetCharacterText(0x10), "&#81;"_zs);
}

TEST(ScancodeNames, TheEnglishTable) {
    ZScancodeNameProvider provider;
    provider.BuildEnglish();
    struct SCase {
        int32_t m_nCode;
        const char* m_pName;
        int32_t m_nCharacter;
    };
    const SCase cases[] = {
        {0x01, "Esc", 0},          {0x02, "1", '1'},          {0x0B, "0", '0'},        {0x0C, "-", '-'},
        {0x1E, "A", 'A'},          {0x28, "'", '\''},         {0x2B, "\\", '\\'},      {0x37, "Num *", '*'},
        {0x39, "Space", 0},        {0x45, "Num Lock", 0},     {0xC5, "Pause", 0},      {0x47, "Num 7", '7'},
        {0x53, "Num Del", '.'},    {0x56, "\\", '\\'},        {0x7F, "F16", 0},        {0x9C, "Num Enter", 0},
        {0xB5, "Num /", '/'},      {0xC6, "Break", 0},        {0xDD, "Application", 0}, {0x82, "1", 0},
        {0x90, "q", 0},            {0xB4, ".", 0},            {0x81, "\x1b", 0},       {0x8E, "\b", 0},
        {0x8F, "\t", 0},           {0xB9, " ", 0},            {0xFC, "\t", 0},         {0xAA, "", 0},
        {0xB6, "", 0},             {0x00, "", 0},             {0x55, "", 0},           {0xFF, "", 0},
    };
    for (const SCase& c : cases) {
        const SScancodeNameEntry& entry = provider.GetEntry(c.m_nCode);
        EXPECT_EQ(entry.m_sDisplayName, ZString::FromCString(c.m_pName)) << std::hex << c.m_nCode;
        EXPECT_EQ(entry.m_nCharacterCode, c.m_nCharacter) << std::hex << c.m_nCode;
        EXPECT_TRUE(SystemName(entry).empty());
    }
}

} // namespace
