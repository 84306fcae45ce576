// Fuzz target of the "TELI" reader: each input is read as a text-list block; a block that reads has
// every text looked up and deciphered.
#include <cstddef>
#include <cstdint>

#include "runtime/localization/LocalizedText.h"

namespace {
volatile uint64_t g_nSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZTextList list;
    uint64_t consumed = 0;
    if (!ReadTextListBlock(data, size, list, &consumed)) return 0;
    uint64_t total = consumed;
    for (const auto& entry : list) {
        ZString text;
        if (TextListFindText(&list, entry.m_key, text)) total += text.Length();
    }
    g_nSink = g_nSink + total;
    return 0;
}
