#include "runtime/localization/LocalizedText.h"

#include <cstdio>
#include <cstring>

#include "application/services/ApplicationOptions.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/config/Xtea.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/localization/LocalizedTextKey.h"
#include "runtime/localization/ZLocalizationManager.h"

uint32_t HashLocalizationKey(const ZString& key) {
    TArray<char> upper;
    upper.Resize(key.Length());
    for (uint32_t i = 0; i < key.Length(); ++i) {
        const char c = key[i];
        upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return Crc32(upper.Data(), upper.Size());
}

ZString DecipherLocalizedText(const ZString& stored) {
    const uint32_t length = stored.Length();
    TArray<uint8_t> scratch;
    scratch.Resize(length);
    if (length != 0) std::memcpy(scratch.Data(), stored.CStr(), length);
    for (uint32_t block = 0; block + 8 <= length; block += 8) {
        uint32_t words[2];
        std::memcpy(words, scratch.Data() + block, 8);
        XteaDecipherBlock(words, g_LocalizedTextKey.m_aWords);
        std::memcpy(scratch.Data() + block, words, 8);
    }
    const void* zero = length != 0 ? std::memchr(scratch.Data(), 0, length) : nullptr;
    const uint32_t textLength = zero != nullptr ? uint32_t(static_cast<const uint8_t*>(zero) - scratch.Data()) : length;
    return ZString::FromBytes(reinterpret_cast<const char*>(scratch.Data()), textLength);
}

ZString EncipherLocalizedText(const ZString& text) {
    if (text.IsEmpty()) return ZString();
    const uint32_t length = (text.Length() + 7) / 8 * 8;
    TArray<uint8_t> scratch;
    scratch.Resize(length, 0);
    std::memcpy(scratch.Data(), text.CStr(), text.Length());
    for (uint32_t block = 0; block < length; block += 8) {
        uint32_t words[2];
        std::memcpy(words, scratch.Data() + block, 8);
        XteaEncipherBlock(words, g_LocalizedTextKey.m_aWords);
        std::memcpy(scratch.Data() + block, words, 8);
    }
    return ZString::FromBytes(reinterpret_cast<const char*>(scratch.Data()), length);
}

bool TextListFindText(const ZTextList* list, uint32_t id, ZString& out) {
    if (list == nullptr || list->BucketCount() == 0) return false;
    const ZString* stored = list->FindValue(id);
    if (stored == nullptr) return false;
    out = *stored;
    if (out.IsEmpty()) return false;
    out = DecipherLocalizedText(out);
    return true;
}

void MakeMissingTextMarker(uint32_t id, const ZString& key, ZString& out) {
    if (GetApplicationOptionBool("DisableOnScreenLocalizerIDErrors"_zs, false)) {
        out = key.IsEmpty() ? "*"_zs : key;
        return;
    }
    if (!key.IsEmpty()) {
        out = ZString::FromLiteral("['") + key + "']";
        return;
    }
    char text[24];
    std::snprintf(text, sizeof text, "['%x']", id);
    out = ZString::FromCString(text);
}

namespace {

// "[" becomes the white font tag and "]" its end, when the text has a "[".
ZString TagBrackets(const ZString& text) {
    if (text.FindLastChar('[') < 0) return text;
    ZString result;
    uint32_t start = 0;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char c = text[i];
        if (c != '[' && c != ']') continue;
        result += text.Substring(int32_t(start), int32_t(i - start));
        result += c == '[' ? "<font color=\"#ffffff\">" : "</font>";
        start = i + 1;
    }
    return result + text.Substring(int32_t(start));
}

const ZTextList* InstalledTextList(const ZResourcePtr& list) {
    return static_cast<const ZTextList*>(list.GetRawPointer());
}

} // namespace

bool GetTextListEntry(const ZResourcePtr& list, const ZString& key, ZString& out) {
    out = key.Trim();
    if (out.IsEmpty()) return true;
    const ZTextList* table = InstalledTextList(list);
    if (table == nullptr) {
        out = TagBrackets(out);
        return false;
    }
    const bool found = TextListFindText(table, HashLocalizationKey(out), out);
    if (found) out = TagBrackets(out);
    return found;
}

ZString GetGlobalTextListText(const ZResourcePtr& slot, const ZString& key) {
    if (slot.IsNull()) return ZString();
    const ZResourcePtr hold = slot; // the list stays while it is read
    const uint32_t id = HashLocalizationKey(key.ToUpper());
    ZString text;
    if (!TextListFindText(InstalledTextList(hold), id, text)) MakeMissingTextMarker(HashLocalizationKey(key), key, text);
    return text;
}

ZString GetGlobalTextListText(const ZString& key) {
    ZLocalizationManager* manager = GetLocalizationManager();
    if (manager == nullptr) return ZString();
    return GetGlobalTextListText(manager->GetGlobalTextListSlot(), key);
}
