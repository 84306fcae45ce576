#include "runtime/localization/ZLocalizationManager.h"

#include "runtime/resource/ZResourceManager.h"

namespace {
ZLocalizationManager* g_pLocalizationManager = nullptr;
}

ZLocalizationManager* GetLocalizationManager() { return g_pLocalizationManager; }

ZLocalizationManager::ZLocalizationManager(const TArray<ZString>& languages) : m_aLanguages(languages) {
    g_pLocalizationManager = this;
    if (ZResourceManager* manager = GetResourceManager()) {
        manager->SetLanguages(languages);
        TArray<ZResourcePtr*> slots;
        slots.PushBack(&m_GlobalTextList);
        manager->RegisterGlobalResourceSlots(ZString::FromCString(kGlobalSlotGroup), slots);
    }
}

ZLocalizationManager::~ZLocalizationManager() {
    if (ZResourceManager* manager = GetResourceManager()) {
        manager->RegisterGlobalResourceSlots(ZString::FromCString(kGlobalSlotGroup), TArray<ZResourcePtr*>());
    }
    m_GlobalTextList.Release();
    if (g_pLocalizationManager == this) g_pLocalizationManager = nullptr;
}

void ZLocalizationManager::SetActiveLanguage(const ZString& code) {
    m_sActiveLanguage = code;
    if (ZResourceManager* manager = GetResourceManager()) {
        manager->SetPackageLanguage(code);
        manager->SetTextLanguage(code);
    }
}
