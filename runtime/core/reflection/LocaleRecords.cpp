#include "runtime/core/reflection/LocaleRecords.h"

namespace {
SLocaleTag Parsed(const char* text) {
    SLocaleTag tag;
    ParseLocaleTag(tag, text);
    return tag;
}
} // namespace

const SLocaleTag& GetLocaleEnUS() {
    static const SLocaleTag s_Tag = Parsed("en-US");
    return s_Tag;
}

const SLocaleTag& GetLocaleZhHans() {
    static const SLocaleTag s_Tag = Parsed("zh-Hans");
    return s_Tag;
}
