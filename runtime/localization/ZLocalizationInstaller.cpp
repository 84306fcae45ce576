#include "runtime/localization/ZLocalizationInstaller.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/localization/LocalizationResourceRegistry.h"
#include "runtime/localization/Locales.h"
#include "runtime/localization/ZTextListInstaller.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"

namespace {

constexpr uint64_t kHeaderSize = 1 + 4 * uint64_t(kSupportedLocaleCount);

// The list of the block at offset (the offset checked against the data), or null.
ZTextList* BuildList(const uint8_t* data, uint64_t size, int32_t offset) {
    if (offset < 0 || uint64_t(offset) >= size) return nullptr;
    ZTextList* list = NewObject<ZTextList>();
    if (list == nullptr) return nullptr;
    if (!ReadTextListBlock(data + offset, size - uint64_t(offset), *list)) {
        DeleteObject(list);
        return nullptr;
    }
    return list;
}

} // namespace

bool ZLocalizationInstaller::BuildLists(const uint8_t* data, uint64_t size, uint32_t textLanguage, ZTextList*& list,
                                        TArray<ZTextList*>*& allLanguages) {
    list = nullptr;
    allLanguages = nullptr;
    if (data == nullptr || size < kHeaderSize) return false;
    int32_t offsets[kSupportedLocaleCount];
    std::memcpy(offsets, data + 1, sizeof offsets);
    for (const int32_t offset : offsets) {
        if (offset != -1 && (offset < 0 || uint64_t(offset) >= size)) return false;
    }
    const uint32_t current = textLanguage < kSupportedLocaleCount ? textLanguage : 0;

    if ((data[0] & 1) == 0) {
        const int32_t offset = offsets[current] != -1 ? offsets[current] : offsets[0];
        if (offset == -1) return false;
        list = BuildList(data, size, offset);
        return list != nullptr;
    }

    TArray<ZTextList*>* all = NewObject<TArray<ZTextList*>>();
    if (all == nullptr) return false;
    all->Resize(kSupportedLocaleCount, nullptr);
    for (uint32_t i = 0; i < kSupportedLocaleCount; ++i) {
        if (offsets[i] == -1) continue;
        (*all)[i] = BuildList(data, size, offsets[i]);
        if ((*all)[i] == nullptr) {
            DestroyLists(nullptr, all);
            return false;
        }
    }
    ZTextList* chosen = (*all)[current] != nullptr ? (*all)[current] : (*all)[0];
    if (chosen == nullptr) {
        DestroyLists(nullptr, all);
        return false;
    }
    list = chosen;
    allLanguages = all;
    return true;
}

void ZLocalizationInstaller::DestroyLists(ZTextList* list, TArray<ZTextList*>* allLanguages) {
    if (allLanguages == nullptr) {
        DeleteObject(list);
        return;
    }
    for (ZTextList* each : *allLanguages) DeleteObject(each);
    DeleteObject(allLanguages);
}

bool ZLocalizationInstaller::Install(SResourcePending& pending) {
    const ZResourceReader* reader = pending.m_pReader;
    ZResourceManager* manager = GetResourceManager();
    const uint32_t textLanguage = manager != nullptr ? manager->GetTextLanguageIndex() : 0;
    ZTextList* list = nullptr;
    TArray<ZTextList*>* allLanguages = nullptr;
    if (reader != nullptr) BuildLists(reader->GetData(), reader->GetDataSize(), textLanguage, list, allLanguages);
    // Registered before the entry becomes valid: whoever sees it valid finds it in the registry.
    if (list != nullptr) RegisterLocalizationResource(list, pending.GetIndex(), allLanguages);
    FinishLocalizationInstall(pending, list);
    return true;
}

void ZLocalizationInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    ZTextList* list = static_cast<ZTextList*>(object);
    if (list == nullptr) return;
    TArray<ZTextList*>* allLanguages = UnregisterLocalizationResource(list);
    DestroyLists(list, allLanguages);
}
