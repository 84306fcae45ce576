#pragma once
// ZLocalizationManager: the least of the localization manager that the resource system needs. When
// it is constructed it hands the resource manager the list of available language codes
// (ZResourceManager::SetLanguages, which creates the package manager) and registers its global text
// list slot (group "runtime.localization", slot 0) that GetGlobalTextListText reads; when the
// active language changes it sets the package and text languages.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourcePtr.h"

class ZLocalizationManager {
public:
    static constexpr const char* kGlobalSlotGroup = "runtime.localization";

    // Becomes the current localization manager.
    explicit ZLocalizationManager(const TArray<ZString>& languages);
    ~ZLocalizationManager();
    ZLocalizationManager(const ZLocalizationManager&) = delete;
    ZLocalizationManager& operator=(const ZLocalizationManager&) = delete;

    // The language whose packages and texts are used (a code of the list).
    void SetActiveLanguage(const ZString& code);
    const ZString& GetActiveLanguage() const { return m_sActiveLanguage; }
    const TArray<ZString>& GetLanguages() const { return m_aLanguages; }

    ZResourcePtr& GetGlobalTextListSlot() { return m_GlobalTextList; }

private:
    TArray<ZString> m_aLanguages;
    ZString m_sActiveLanguage;
    ZResourcePtr m_GlobalTextList;
};

ZLocalizationManager* GetLocalizationManager();
