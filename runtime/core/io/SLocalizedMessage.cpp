#include "runtime/core/io/SLocalizedMessage.h"

#include <cstring>
#include <string>

#include "platform/os/Locale.h"
#include "platform/os/Utf.h"
#include "platform/window/MessageBox.h"
#include "runtime/core/string/AsciiCase.h"

namespace {

struct SLanguage {
    const char* code; // ISO 639 code, lower case
    uint32_t id;      // primary language id
};

// The primary languages of the system's language ids that a tag can name.
constexpr SLanguage kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14},
    {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B},
    {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23},
    {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"vi", 0x2A},
};

size_t Utf16Length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

} // namespace

void SLocalizedMessage::Clear() {
    m_pDefault = m_pFrench = m_pGerman = m_pItalian = m_pSpanish = nullptr;
    m_pJapanese = m_pPolish = m_pRussian = m_pTurkish = nullptr;
}

uint32_t GetPrimaryLanguageId(const char* languageTag) {
    if (languageTag == nullptr) return 0;
    char code[4] = {};
    size_t n = 0;
    for (; languageTag[n] != '\0' && languageTag[n] != '-' && languageTag[n] != '_'; ++n) {
        if (n == 3) return 0;
        code[n] = FoldAsciiCase(languageTag[n]);
    }
    for (const SLanguage& language : kLanguages) {
        if (strcmp(language.code, code) == 0) return language.id;
    }
    return 0;
}

const char16_t* SelectLocalizedText(const SLocalizedMessage& message, uint32_t primaryLanguage) {
    const char16_t* text = nullptr;
    switch (primaryLanguage & 0x3FF) {
    case 0x0C: text = message.m_pFrench; break;
    case 0x07: text = message.m_pGerman; break;
    case 0x10: text = message.m_pItalian; break;
    case 0x0A: text = message.m_pSpanish; break;
    case 0x11: text = message.m_pJapanese; break;
    case 0x15: text = message.m_pPolish; break;
    case 0x19: text = message.m_pRussian; break;
    case 0x1F: text = message.m_pTurkish; break;
    default: break;
    }
    return text != nullptr ? text : message.m_pDefault;
}

void ShowLocalizedError(const SLocalizedMessage& message) {
    const std::string language = platform::GetUserInterfaceLanguage();
    const char16_t* text = SelectLocalizedText(message, GetPrimaryLanguageId(language.c_str()));
    const std::string utf8 = text != nullptr ? platform::Utf16ToUtf8(std::u16string_view(text, Utf16Length(text)))
                                             : std::string();
    platform::ShowMessageBox(kLocalizedErrorCaption, utf8.c_str(), platform::EMessageBoxIcon::Error);
}
