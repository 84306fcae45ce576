#include "platform/os/Locale.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr const char* kDefaultLanguage = "en-US";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// "C", "POSIX" and their codeset forms such as "C.UTF-8".
bool IsPortableLocale(const char* name) {
    const size_t base = strcspn(name, ".@");
    return (base == 1 && name[0] == 'C') || (base == 5 && strncmp(name, "POSIX", 5) == 0);
}

bool TagFromRange(const char* begin, size_t length, std::string* tag) {
    const std::string name(begin, length);
    return LocaleNameToLanguageTag(name.c_str(), tag);
}

} // namespace

bool LocaleNameToLanguageTag(const char* localeName, std::string* tag) {
    if (localeName == nullptr || tag == nullptr || IsPortableLocale(localeName)) return false;
    const char* modifier = strchr(localeName, '@');
    const size_t baseLength = strcspn(localeName, ".@");

    size_t i = 0;
    std::string result;
    while (i < baseLength && IsAsciiLetter(localeName[i])) result += ToLower(localeName[i++]);
    if (result.size() < 2 || result.size() > 3) return false;

    std::string region;
    if (i < baseLength) {
        if (localeName[i] != '_' && localeName[i] != '-') return false;
        ++i;
        const size_t start = i;
        while (i < baseLength && (IsAsciiLetter(localeName[i]) || IsAsciiDigit(localeName[i]))) {
            region += ToUpper(localeName[i++]);
        }
        const size_t length = i - start;
        const bool letters = length == 2 && IsAsciiLetter(localeName[start]) &&
                             IsAsciiLetter(localeName[start + 1]);
        const bool digits = length == 3 && IsAsciiDigit(localeName[start]) &&
                            IsAsciiDigit(localeName[start + 1]) && IsAsciiDigit(localeName[start + 2]);
        if (i != baseLength || !(letters || digits)) return false;
    }

    if (modifier != nullptr) {
        if (strcmp(modifier + 1, "latin") == 0) result += "-Latn";
        else if (strcmp(modifier + 1, "cyrillic") == 0) result += "-Cyrl";
    }
    if (!region.empty()) result += "-" + region;
    *tag = result;
    return true;
}

std::string GetUserInterfaceLanguageFrom(const char* lcAll, const char* lcMessages,
                                         const char* lang, const char* language) {
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : IsSet(lang) ? lang : nullptr;
    if (locale == nullptr || IsPortableLocale(locale)) return kDefaultLanguage;
    std::string tag;
    if (IsSet(language)) {
        const char* entry = language;
        while (true) {
            const size_t length = strcspn(entry, ":");
            if (length > 0 && TagFromRange(entry, length, &tag)) return tag;
            if (entry[length] == '\0') break;
            entry += length + 1;
        }
    }
    if (LocaleNameToLanguageTag(locale, &tag)) return tag;
    return kDefaultLanguage;
}

std::string GetUserInterfaceLanguage() {
    return GetUserInterfaceLanguageFrom(getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG"),
                                        getenv("LANGUAGE"));
}

} // namespace platform
