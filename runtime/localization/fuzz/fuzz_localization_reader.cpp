// Fuzz target of the "LOCR" reader: each input is read as an all-languages localization resource
// for every supported text language; what reads has its texts looked up, then is destroyed.
#include <cstddef>
#include <cstdint>

#include "runtime/localization/Locales.h"
#include "runtime/localization/ZLocalizationInstaller.h"

namespace {
volatile uint64_t g_nSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint32_t language = 0; language <= kSupportedLocaleCount; ++language) {
        ZTextList* list = nullptr;
        TArray<ZTextList*>* all = nullptr;
        if (!ZLocalizationInstaller::BuildLists(data, size, language, list, all)) continue;
        uint64_t total = list->Count();
        for (const auto& entry : *list) {
            ZString text;
            if (TextListFindText(list, entry.m_key, text)) total += text.Length();
        }
        g_nSink = g_nSink + total + (all != nullptr ? all->Size() : 0);
        ZLocalizationInstaller::DestroyLists(list, all);
    }
    return 0;
}
