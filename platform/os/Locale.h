#pragma once
// The user's interface language, as a language tag ("en-US", "de-DE", "pt-BR", "fr").
//
// Read from the locale environment the way message catalogues are chosen: the locale of the
// messages category is the first non-empty of LC_ALL, LC_MESSAGES and LANG. When that is unset,
// "C" or "POSIX", the language is "en-US" (and LANGUAGE is ignored, as it is for messages).
// Otherwise the first usable entry of the colon-separated LANGUAGE list wins, then the locale.
#include <string>

namespace platform {

// The language tag of the current environment.
std::string GetUserInterfaceLanguage();

// The same decision from given values of LC_ALL, LC_MESSAGES, LANG and LANGUAGE (null or empty
// for an unset variable).
std::string GetUserInterfaceLanguageFrom(const char* lcAll, const char* lcMessages,
                                         const char* lang, const char* language);

// Turns a locale name (language[_territory][.codeset][@modifier], for example "de_DE.UTF-8")
// into a language tag ("de-DE"). The modifiers "latin" and "cyrillic" become the script subtags
// "Latn" and "Cyrl". False for "C", "POSIX" and names that do not start with a 2- or 3-letter
// language code.
bool LocaleNameToLanguageTag(const char* localeName, std::string* tag);

} // namespace platform
