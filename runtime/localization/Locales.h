#pragma once
// Locales: the locale indices with their two-letter codes, the engine region, the parsing of locale
// lists from application options, and the choice of a locale for the operating system's user
// language.
//
// Index and code: 0 "en", 1 "fr", 2 "it", 3 "de", 4 "es", 5 "ru", 6 "mx", 7 "br", 8 "pl", 9 "cn",
// 10 "jp", 11 "tc"; 12 stands for "xx" (no particular language): no enumerator of ELocale, but a
// valid member of locale lists. Every other index has the code "xx" too.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/SLocaleTag.h"
#include "runtime/core/string/ZString.h"

enum ELocale : int32_t {
    eLocale_en = 0,
    eLocale_fr = 1,
    eLocale_it = 2,
    eLocale_de = 3,
    eLocale_es = 4,
    eLocale_ru = 5,
    eLocale_mx = 6,
    eLocale_br = 7,
    eLocale_pl = 8,
    eLocale_cn = 9,
    eLocale_jp = 10,
    eLocale_tc = 11,
};
inline constexpr int32_t kLocaleCount = 12;
// The index of "xx".
inline constexpr int32_t kLocaleNone = 12;

// The engine region: 0 the default region, 1 Japan, 2 Asia ("en", "jp" and "asia" where other parts
// write them as codes).
enum ERegionId : int32_t {
    eRegion_Default = 0,
    eRegion_Japan = 1,
    eRegion_Asia = 2,
};

// The supported locales, in this order: "xx,en,fr,it,de,es,ru,cn,tc,jp". Their codes are the resource
// manager's language list, and the all-languages localization resource stores one text block per
// entry.
inline constexpr const char* kSupportedLocales = "xx,en,fr,it,de,es,ru,cn,tc,jp";
inline constexpr uint32_t kSupportedLocaleCount = 10;

// The code of an index (a literal): "xx" for 12 and for every unknown index.
ZString GetLocaleCode(int32_t index);
// Compares the code with "en" ... "tc" and "xx" (12) without regard to case; false for anything
// else (out unchanged).
bool ParseLocaleCode(const ZString& code, int32_t& out);
// Splits at ",", skips empty pieces, trims and lower-cases each piece and parses it; a piece that is
// no known code becomes 12.
TArray<int32_t> ParseLocaleList(const ZString& text);
// The application option's text parsed by ParseLocaleList; a copy of defaults when the option is
// empty or absent.
TArray<int32_t> ReadLocaleListOption(const ZString& name, const TArray<int32_t>& defaults);
// GetLocaleCode of each index, in order.
TArray<ZString> LocaleCodesFromIndices(const TArray<int32_t>& indices);

// index when it is a candidate; else its neighbour when that is one (4 "es" and 6 "mx" stand for
// each other, as do 9 "cn" and 11 "tc"); else 0.
int32_t PickSubstituteLocale(int32_t index, const TArray<int32_t>& candidates);
// The locale for a system locale (a parsed name such as "zh-Hans"): language "en", "fr", "it", "de",
// "ru", "pl", "pt", "ja" give 0, 1, 2, 3, 5, 8, 7, 10 through PickSubstituteLocale; "es" prefers 4
// then 6 for the region "ES" or none, else 6 then 4; "zh" prefers 9 then 11 for "zh-Hans" and the
// regions "CN", "SG" or none, else 11 then 9 (0 when neither is a candidate); any other language 0.
// Letter case is ignored.
int32_t PickLocaleForSystemLocale(const SLocaleTag& locale, const TArray<int32_t>& candidates);

// The voice and the text language the resource manager holds, parsed; 0 when the code is no known
// code (or there is no resource manager).
int32_t GetActiveVoiceLocaleIndex();
int32_t GetActiveLocaleIndex();
