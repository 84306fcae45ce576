#include "runtime/localization/LocalizationResourceRegistry.h"

#include <mutex>
#include <shared_mutex>

#include "runtime/localization/ZLocalizationManager.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceTable.h"

namespace {

struct SRegisteredResource {
    ZTextList* m_pList;
    int32_t m_nResourceIndex;
    TArray<ZTextList*>* m_pAllLanguages;
};

std::mutex& RegistryLock() {
    static std::mutex s_Lock;
    return s_Lock;
}

TArray<SRegisteredResource>& Registry() {
    static TArray<SRegisteredResource> s_Registry;
    return s_Registry;
}

ZRuntimeResourceID IdOf(int32_t index) {
    ZResourceTable* table = GetResourceTable();
    if (table == nullptr || !table->IsValidIndex(index)) return ZRuntimeResourceID();
    return table->GetEntry(index).m_ID;
}

} // namespace

void RegisterLocalizationResource(ZTextList* list, int32_t resourceIndex, TArray<ZTextList*>* allLanguages) {
    if (list == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        Registry().PushBack(SRegisteredResource{list, resourceIndex, allLanguages});
    }
    ZResourceManager* manager = GetResourceManager();
    const ZRuntimeResourceID id = IdOf(resourceIndex);
    if (manager != nullptr && id.IsValid()) manager->RegisterLanguageResource(id, resourceIndex, allLanguages);
}

TArray<ZTextList*>* UnregisterLocalizationResource(ZTextList* list) {
    if (list == nullptr) return nullptr;
    bool found = false;
    int32_t index = -1;
    TArray<ZTextList*>* allLanguages = nullptr;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        TArray<SRegisteredResource>& registry = Registry();
        for (uint32_t i = 0; i < registry.Size(); ++i) {
            if (registry[i].m_pList != list) continue;
            found = true;
            index = registry[i].m_nResourceIndex;
            allLanguages = registry[i].m_pAllLanguages;
            registry.EraseAt(registry.Data() + i);
            break;
        }
    }
    if (!found) return nullptr;
    ZResourceManager* manager = GetResourceManager();
    const ZRuntimeResourceID id = IdOf(index);
    if (manager != nullptr && id.IsValid()) manager->UnregisterLanguageResource(id);
    return allLanguages;
}

uint32_t GetLocalizationResourceCount() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    return Registry().Size();
}

bool FindTextInLocalizationResources(uint32_t id, ZString& out, int32_t* hookResult) {
    std::shared_lock<std::shared_mutex> language;
    if (ZLocalizationManager* manager = GetLocalizationManager()) {
        language = std::shared_lock<std::shared_mutex>(manager->GetLock());
    }
    ZString text;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        bool found = false;
        for (const SRegisteredResource& resource : Registry()) {
            if (TextListFindStoredText(resource.m_pList, id, text)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    // The hook runs without the registry's lock (it may look texts up itself).
    const int32_t result = CompleteFoundText(text);
    out = text;
    if (hookResult != nullptr) *hookResult = result;
    return true;
}
