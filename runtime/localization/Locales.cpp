#include "runtime/localization/Locales.h"

#include <strings.h>

#include "application/services/ApplicationOptions.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

constinit const ZString kCodes[kLocaleCount] = {"en"_zs, "fr"_zs, "it"_zs, "de"_zs, "es"_zs, "ru"_zs,
                                                "mx"_zs, "br"_zs, "pl"_zs, "cn"_zs, "jp"_zs, "tc"_zs};

bool Contains(const TArray<int32_t>& candidates, int32_t index) {
    for (const int32_t candidate : candidates) {
        if (candidate == index) return true;
    }
    return false;
}

// The first of the two that is a candidate, else 0.
int32_t Prefer(int32_t first, int32_t second, const TArray<int32_t>& candidates) {
    if (Contains(candidates, first)) return first;
    if (Contains(candidates, second)) return second;
    return 0;
}

bool Is(const char* text, const char* expected) { return strcasecmp(text, expected) == 0; }

int32_t ParseHeldCode(const ZString& code) {
    int32_t index = 0;
    return ParseLocaleCode(code, index) ? index : 0;
}

} // namespace

ZString GetLocaleCode(int32_t index) {
    if (index >= 0 && index < kLocaleCount) return kCodes[index];
    return "xx"_zs;
}

bool ParseLocaleCode(const ZString& code, int32_t& out) {
    if (code.Length() != 2) return false;
    for (int32_t i = 0; i < kLocaleCount; ++i) {
        if (strncasecmp(code.CStr(), kCodes[i].CStr(), 2) == 0) {
            out = i;
            return true;
        }
    }
    if (strncasecmp(code.CStr(), "xx", 2) == 0) {
        out = kLocaleNone;
        return true;
    }
    return false;
}

TArray<int32_t> ParseLocaleList(const ZString& text) {
    TArray<int32_t> out;
    for (const ZString& piece : text.Split(',')) {
        if (piece.IsEmpty()) continue;
        int32_t index = kLocaleNone;
        if (!ParseLocaleCode(piece.Trim().ToLower(), index)) index = kLocaleNone;
        out.PushBack(index);
    }
    return out;
}

TArray<int32_t> ReadLocaleListOption(const ZString& name, const TArray<int32_t>& defaults) {
    const ZString text = GetApplicationOption(name);
    if (text.IsEmpty()) return defaults;
    return ParseLocaleList(text);
}

TArray<ZString> LocaleCodesFromIndices(const TArray<int32_t>& indices) {
    TArray<ZString> codes;
    codes.Reserve(indices.Size());
    for (const int32_t index : indices) codes.PushBack(GetLocaleCode(index));
    return codes;
}

int32_t PickSubstituteLocale(int32_t index, const TArray<int32_t>& candidates) {
    if (Contains(candidates, index)) return index;
    int32_t neighbour = -1;
    switch (index) {
    case eLocale_es: neighbour = eLocale_mx; break;
    case eLocale_mx: neighbour = eLocale_es; break;
    case eLocale_cn: neighbour = eLocale_tc; break;
    case eLocale_tc: neighbour = eLocale_cn; break;
    default: break;
    }
    return neighbour >= 0 && Contains(candidates, neighbour) ? neighbour : 0;
}

int32_t PickLocaleForSystemLocale(const SLocaleTag& locale, const TArray<int32_t>& candidates) {
    static constexpr struct {
        const char* m_szLanguage;
        int32_t m_nIndex;
    } kLanguages[] = {{"en", eLocale_en}, {"fr", eLocale_fr}, {"it", eLocale_it}, {"de", eLocale_de},
                      {"ru", eLocale_ru}, {"pl", eLocale_pl}, {"pt", eLocale_br}, {"ja", eLocale_jp}};
    const char* language = locale.m_aLanguage;
    const char* region = locale.m_aRegion;
    for (const auto& entry : kLanguages) {
        if (Is(language, entry.m_szLanguage)) return PickSubstituteLocale(entry.m_nIndex, candidates);
    }
    if (Is(language, "es")) {
        if (region[0] == '\0' || Is(region, "ES")) return Prefer(eLocale_es, eLocale_mx, candidates);
        return Prefer(eLocale_mx, eLocale_es, candidates);
    }
    if (Is(language, "zh")) {
        if (Is(region, "Hans") || Is(region, "CN") || Is(region, "SG") || region[0] == '\0') {
            return Prefer(eLocale_cn, eLocale_tc, candidates);
        }
        return Prefer(eLocale_tc, eLocale_cn, candidates);
    }
    return 0;
}

int32_t GetActiveVoiceLocaleIndex() {
    ZResourceManager* manager = GetResourceManager();
    return manager != nullptr ? ParseHeldCode(manager->GetPackageLanguage()) : 0;
}

int32_t GetActiveLocaleIndex() {
    ZResourceManager* manager = GetResourceManager();
    return manager != nullptr ? ParseHeldCode(manager->GetTextLanguage()) : 0;
}
