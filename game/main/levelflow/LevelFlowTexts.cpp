#include "game/main/levelflow/LevelFlowTexts.h"

#include <cstring>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/ZGameLoopManager.h"

void RaiseLoadScreenGone() {
    if (ZGameLoopManager* loop = ZGameLoopManager::GetInstance()) loop->RaiseEvent(ZString::FromCString(kLoadScreenGoneEvent));
}

ZString WrapBracketsInFontTags(const ZString& text) {
    const char* begin = text.CStr();
    const uint32_t length = text.Length();
    if (length == 0 || std::memchr(begin, '[', length) == nullptr) return text;
    static constexpr char kOpen[] = "<font color=\"#ffffff\">";
    static constexpr char kClose[] = "</font>";
    TArray<char> out;
    out.Reserve(length + 32);
    for (uint32_t i = 0; i < length; ++i) {
        const char c = begin[i];
        if (c == '[') {
            for (const char* p = kOpen; *p != '\0'; ++p) out.PushBack(*p);
        } else if (c == ']') {
            for (const char* p = kClose; *p != '\0'; ++p) out.PushBack(*p);
        } else {
            out.PushBack(c);
        }
    }
    return ZString::FromBytes(out.Data(), out.Size());
}
