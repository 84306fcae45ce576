#pragma once
// The fatal error box of start-up failures that happen before the localisation system exists (an
// unsupported system, a graphics device that cannot be created). The caller fills a record with
// one text per supported language and shows it; the box is modal and picks the text of the
// player's interface language. The caller then ends the program.
#include <cstdint>

struct SLocalizedMessage {
    // Zero-terminated UTF-16 texts (static: the record does not own them); null means the
    // language has no text of its own.
    const char16_t* m_pDefault;  // English, for every language without a text
    const char16_t* m_pFrench;   // primary language 0x0C
    const char16_t* m_pGerman;   // 0x07
    const char16_t* m_pItalian;  // 0x10
    const char16_t* m_pSpanish;  // 0x0A
    const char16_t* m_pJapanese; // 0x11
    const char16_t* m_pPolish;   // 0x15
    const char16_t* m_pRussian;  // 0x19
    const char16_t* m_pTurkish;  // 0x1F

    // Sets all nine texts to null.
    void Clear();
};
static_assert(sizeof(SLocalizedMessage) == 72, "nine text pointers");

// The caption of the box.
inline constexpr const char* kLocalizedErrorCaption = "VANTOR 3";

// The primary language id (the low ten bits of a language id) of a language tag such as "de-DE"
// or "pt-BR": 0x07 German, 0x0A Spanish, 0x0C French, 0x10 Italian, 0x11 Japanese, 0x15 Polish,
// 0x19 Russian, 0x1F Turkish, 0x09 English, 0x16 Portuguese ...; 0 for a tag it does not know.
uint32_t GetPrimaryLanguageId(const char* languageTag);

// The record's text for a primary language id: the language's own entry, or the default text when
// the language has none (or is not in the record).
const char16_t* SelectLocalizedText(const SLocalizedMessage& message, uint32_t primaryLanguage);

// Shows the text for the player's interface language (platform/os/Locale.h) in an error box with
// the caption "VANTOR 3" and a single OK button, and returns when the player has closed it. A null
// default text shows an empty box.
void ShowLocalizedError(const SLocalizedMessage& message);
