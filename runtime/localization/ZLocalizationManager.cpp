#include "runtime/localization/ZLocalizationManager.h"

#include <mutex>

#include "application/services/ApplicationOptions.h"
#include "runtime/localization/Locales.h"
#include "runtime/resource/IPackageManager.h"
#include "runtime/resource/ZResourceManager.h"

namespace {

bool Contains(const TArray<int32_t>& list, int32_t value) {
    for (const int32_t element : list) {
        if (element == value) return true;
    }
    return false;
}

} // namespace

ZLocalizationManager* GetLocalizationManager() { return ZLocalizationManager::GetInstance(); }

ZLocalizationManager::ZLocalizationManager() {
    m_aSupported = ParseLocaleList(ZString::FromCString(kSupportedLocales));
    ZResourceManager* resources = GetResourceManager();
    if (resources != nullptr) {
        resources->SetLanguages(LocaleCodesFromIndices(m_aSupported));
        TArray<ZResourcePtr*> slots;
        slots.PushBack(&m_GlobalTextList);
        resources->RegisterGlobalResourceSlots(ZString::FromCString(kGlobalSlotGroup), slots);
    }
    m_aAvailableVoice = ReadLocaleListOption("AvailableLocales"_zs, m_aSupported);
    RecomputeUsableVoiceLocales();
    m_aAvailableText = ReadLocaleListOption("AvailableTextLocales"_zs, m_aSupported);

    const ZString voice = GetApplicationOption("DefaultActiveLocale"_zs);
    int32_t locale = 0;
    if (!voice.IsEmpty() && ParseLocaleCode(voice, locale) && IsVoiceLocaleInstalled(locale)) {
        SetActiveVoiceLocale(locale);
    } else {
        SetActiveVoiceLocale(0);
    }
    SetActiveTextLocale(GetDefaultActiveTextLocale());
}

ZLocalizationManager::~ZLocalizationManager() {
    if (ZResourceManager* resources = GetResourceManager()) {
        resources->RegisterGlobalResourceSlots(ZString::FromCString(kGlobalSlotGroup), TArray<ZResourcePtr*>());
    }
    m_GlobalTextList.Release();
}

bool ZLocalizationManager::IsVoiceLocaleInstalled(int32_t locale) {
    if (!Contains(m_aUsableVoice, locale)) return false;
    if (locale == eLocale_en || locale == kLocaleNone) return true;
    IPackageManager* packages = GetPackageManager();
    if (packages == nullptr) return true;
    TArray<ZString> codes;
    codes.PushBack(GetLocaleCode(locale));
    TArray<SPackageState> missing;
    packages->ReportLanguageStates(codes, missing);
    return missing.IsEmpty();
}

bool ZLocalizationManager::SetActiveVoiceLocale(int32_t locale) {
    if (locale == GetActiveVoiceLocaleIndex()) return false;
    if (!Contains(m_aSupported, locale) || !Contains(m_aUsableVoice, locale)) return false;
    if (ZResourceManager* resources = GetResourceManager()) resources->SetPackageLanguage(GetLocaleCode(locale));
    m_bVoiceChanged = true;
    return true;
}

int32_t ZLocalizationManager::GetDefaultActiveTextLocale() const {
    int32_t locale = 0;
    if (ParseLocaleCode(GetApplicationOption("DefaultActiveTextLocale"_zs), locale) && Contains(m_aAvailableText, locale)) {
        return locale;
    }
    return 0;
}

bool ZLocalizationManager::SetActiveTextLocale(int32_t locale) {
    std::unique_lock<std::shared_mutex> guard(m_Lock);
    if (!Contains(m_aSupported, locale) || !Contains(m_aAvailableText, locale)) return false;
    if (ZResourceManager* resources = GetResourceManager()) resources->SetTextLanguage(GetLocaleCode(locale));
    m_bTextChanged = true;
    return true;
}

bool ZLocalizationManager::RecomputeUsableVoiceLocales() {
    const TArray<int32_t> previous = m_aUsableVoice;
    m_aUsableVoice.Clear();
    for (const int32_t locale : m_aAvailableVoice) {
        if (locale == eLocale_jp && m_eRegion != eRegion_Japan) continue;
        m_aUsableVoice.PushBack(locale);
    }
    if (previous.Size() != m_aUsableVoice.Size()) return true;
    for (uint32_t i = 0; i < previous.Size(); ++i) {
        if (previous[i] != m_aUsableVoice[i]) return true;
    }
    return false;
}

void ZLocalizationManager::SetRegion(int32_t region) {
    if (region == m_eRegion) return;
    m_eRegion = region;
    m_RegionChanged.Invoke();
    if (RecomputeUsableVoiceLocales()) m_UsableVoiceLocalesChanged.Invoke();
}

void ZLocalizationManager::FrameUpdate(const SGameUpdateEvent&) {
    if (m_bVoiceChanged) {
        m_bVoiceChanged = false;
        m_VoiceLocaleChanged.Invoke();
    }
    if (m_bTextChanged) {
        m_bTextChanged = false;
        m_TextLocaleChanged.Invoke();
    }
}
