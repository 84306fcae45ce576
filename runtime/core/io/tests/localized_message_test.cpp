// The localised fatal message box: the text follows the player's interface language, falls back
// to the default text, and reaches the platform's message box with the caption "VANTOR 3".
#include <gtest/gtest.h>

#include "platform/os/tests/EnvironmentGuard.h"
#include "platform/window/MessageBoxCapture.h"
#include "runtime/core/io/SLocalizedMessage.h"

namespace {

SLocalizedMessage Message() {
    SLocalizedMessage m;
    m.Clear();
    m.m_pDefault = u"Your system is unsupported.";
    m.m_pFrench = u"Votre système n'est pas pris en charge.";
    m.m_pGerman = u"Ihr System wird nicht unterstützt.";
    m.m_pItalian = u"Il tuo sistema non è supportato.";
    m.m_pSpanish = u"Tu sistema no es compatible.";
    m.m_pJapanese = u"お使いのシステムはサポートされていません。";
    m.m_pPolish = u"Twój system nie jest obsługiwany.";
    m.m_pRussian = u"Ваша система не поддерживается.";
    return m;
}

TEST(LocalizedMessage, ClearNullsEveryText) {
    SLocalizedMessage m = Message();
    m.Clear();
    const char16_t* const* texts = &m.m_pDefault;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(texts[i], nullptr) << i;
}

TEST(LocalizedMessage, PrimaryLanguageIdsOfLanguageTags) {
    struct SCase {
        const char* tag;
        uint32_t id;
    } cases[] = {
        {"de-DE", 0x07}, {"de", 0x07}, {"FR-ca", 0x0C}, {"it_IT", 0x10}, {"es-419", 0x0A}, {"ja-JP", 0x11},
        {"pl-PL", 0x15}, {"ru-RU", 0x19}, {"tr-TR", 0x1F}, {"en-US", 0x09}, {"pt-BR", 0x16},
        {"", 0},         {"xx-YY", 0},    {"deu", 0},      {"german", 0},
    };
    for (const SCase& c : cases) EXPECT_EQ(GetPrimaryLanguageId(c.tag), c.id) << c.tag;
    EXPECT_EQ(GetPrimaryLanguageId(nullptr), 0u);
}

TEST(LocalizedMessage, TheLanguagesTextOrElseTheDefault) {
    const SLocalizedMessage m = Message();
    EXPECT_EQ(SelectLocalizedText(m, 0x0407), m.m_pGerman); // German (Germany): the primary language counts
    EXPECT_EQ(SelectLocalizedText(m, 0x0416), m.m_pDefault); // Brazilian Portuguese
    EXPECT_EQ(SelectLocalizedText(m, 0x1F), m.m_pDefault);   // Turkish has no text of its own
    EXPECT_EQ(SelectLocalizedText(m, 0x19), m.m_pRussian);
    SLocalizedMessage noFrench = m;
    noFrench.m_pFrench = nullptr;
    EXPECT_EQ(SelectLocalizedText(noFrench, 0x0C), m.m_pDefault);
}

class ShowLocalizedErrorTest : public testing::Test {
protected:
    void SetLanguage(const char* locale) {
        platform_test::EnvironmentGuard::Set("LC_ALL", locale);
        platform_test::EnvironmentGuard::Set("LANGUAGE", nullptr);
    }
    platform_test::EnvironmentGuard m_Environment{"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    platform::MessageBoxCapture m_Capture;
};

TEST_F(ShowLocalizedErrorTest, ShowsThePlayersLanguageInAnErrorBox) {
    struct SCase {
        const char* locale;
        const char* text;
    } cases[] = {
        {"de_DE.UTF-8", "Ihr System wird nicht unterstützt."},
        {"pt_BR.UTF-8", "Your system is unsupported."},
        {"ja_JP.UTF-8", "お使いのシステムはサポートされていません。"},
        {"C", "Your system is unsupported."},
    };
    for (const SCase& c : cases) {
        SetLanguage(c.locale);
        ShowLocalizedError(Message());
    }
    const auto boxes = m_Capture.Boxes();
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].m_sCaption, "VANTOR 3");
        EXPECT_EQ(boxes[i].m_sText, cases[i].text) << cases[i].locale;
        EXPECT_EQ(boxes[i].m_eIcon, platform::EMessageBoxIcon::Error);
    }
}

TEST_F(ShowLocalizedErrorTest, ANullDefaultTextShowsAnEmptyBox) {
    SetLanguage("fr_FR.UTF-8");
    SLocalizedMessage m;
    m.Clear();
    ShowLocalizedError(m);
    ASSERT_EQ(m_Capture.Boxes().size(), 1u);
    EXPECT_EQ(m_Capture.Boxes()[0].m_sText, "");
}

} // namespace
