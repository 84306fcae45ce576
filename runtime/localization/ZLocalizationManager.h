#pragma once
// ZLocalizationManager: the two languages in force (the voice language, which recorded speech and
// language packages are used, and the text language, which text lists are installed), the lists of
// locales that may be chosen for each, and the engine region; it tells listeners when any of them
// changes. The active choices themselves are held by the resource manager (its package and text
// languages, positions in the language list this manager gives it: the codes of the supported
// locales, Locales.h).
//
// Construction (by the localization module; also by tests): gives the resource manager the language
// list (which creates the package manager); reads "AvailableLocales" and "AvailableTextLocales"
// (default: the supported locales); computes the usable voice locales (without "jp" unless the
// region is Japan); picks the voice locale of "DefaultActiveLocale" when it is usable and its
// packages are present, else "en"; and the text locale of "DefaultActiveTextLocale" when available,
// else "en". It also registers its global text-list slot (group "runtime.localization", slot 0),
// which GetGlobalTextListText reads.
//
// Language changes are announced by the frame update (the module registers it at priority 19,
// always): a change made during a frame is raised once, on the next update, however often the
// language was set. Region changes are raised at once.
//
// Threads: everything runs on the main thread except text lookups. The text-language switch holds
// the lock exclusively while the resource manager reloads the localization resources; lookups that
// walk every registered localization resource hold it shared, so they never see a list replaced.
#include <cstdint>
#include <shared_mutex>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/resource/ZResourcePtr.h"

class ZLocalizationManager final : public TProcessComponent<ZLocalizationManager> {
public:
    static constexpr const char* kGlobalSlotGroup = "runtime.localization";

    ZLocalizationManager();
    ~ZLocalizationManager() override;

    // ---- voice ----
    // Whether v may be the voice language: usable, and "en" or "xx", or no language package of its
    // code missing.
    bool IsVoiceLocaleInstalled(int32_t locale);
    // False when v is active already or not supported and usable; otherwise gives its code to the
    // resource manager as the voice language and marks the change for the next frame update.
    bool SetActiveVoiceLocale(int32_t locale);

    // ---- text ----
    // "DefaultActiveTextLocale" when it parses and is available, else 0.
    int32_t GetDefaultActiveTextLocale() const;
    // Under the lock: when v is supported and available, gives its code to the resource manager as
    // the text language (which reloads every registered localization resource when it changed) and
    // marks the change; else false.
    bool SetActiveTextLocale(int32_t locale);

    // ---- region ----
    // A new region is stored and announced; the usable voice locales follow (announced when they
    // changed).
    void SetRegion(int32_t region);
    int32_t GetRegion() const { return m_eRegion; }
    // The usable voice locales from the available ones ("jp" only in region 1); whether they changed.
    bool RecomputeUsableVoiceLocales();

    // The frame update: raises the voice, then the text change event, once each for what was set
    // since the last update.
    void FrameUpdate(const SGameUpdateEvent& event);

    // ---- lists and events ----
    const TArray<int32_t>& GetSupportedLocales() const { return m_aSupported; }
    const TArray<int32_t>& GetAvailableVoiceLocales() const { return m_aAvailableVoice; }
    const TArray<int32_t>& GetUsableVoiceLocales() const { return m_aUsableVoice; }
    const TArray<int32_t>& GetAvailableTextLocales() const { return m_aAvailableText; }
    ZEvent<void()>& GetVoiceLocaleChangedEvent() { return m_VoiceLocaleChanged; }
    ZEvent<void()>& GetTextLocaleChangedEvent() { return m_TextLocaleChanged; }
    ZEvent<void()>& GetRegionChangedEvent() { return m_RegionChanged; }
    ZEvent<void()>& GetUsableVoiceLocalesChangedEvent() { return m_UsableVoiceLocalesChanged; }
    bool IsVoiceChangePending() const { return m_bVoiceChanged; }
    bool IsTextChangePending() const { return m_bTextChanged; }

    // The text-language lock (shared for lookups over every localization resource).
    std::shared_mutex& GetLock() { return m_Lock; }

    ZResourcePtr& GetGlobalTextListSlot() { return m_GlobalTextList; }

private:
    TArray<int32_t> m_aSupported;
    TArray<int32_t> m_aAvailableVoice;
    TArray<int32_t> m_aUsableVoice;
    TArray<int32_t> m_aAvailableText;
    ZEvent<void()> m_VoiceLocaleChanged;
    ZEvent<void()> m_TextLocaleChanged;
    ZEvent<void()> m_RegionChanged;
    ZEvent<void()> m_UsableVoiceLocalesChanged;
    std::shared_mutex m_Lock;
    bool m_bVoiceChanged = false;
    bool m_bTextChanged = false;
    int32_t m_eRegion = 0;
    ZResourcePtr m_GlobalTextList;
};

// The process's localization manager, or null.
ZLocalizationManager* GetLocalizationManager();
