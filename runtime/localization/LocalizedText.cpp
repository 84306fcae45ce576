#include "runtime/localization/LocalizedText.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "application/services/ApplicationOptions.h"
#include "game/main/levelflow/LevelFlowTexts.h"
#include "platform/os/Utf.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/config/Xtea.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/localization/ZLocalizationManager.h"

namespace {

// The current key, word by word: set by tests before texts are read, read on any thread.
std::atomic<uint32_t> g_aKeyWords[4] = {g_LocalizedTextKey.m_aWords[0], g_LocalizedTextKey.m_aWords[1],
                                        g_LocalizedTextKey.m_aWords[2], g_LocalizedTextKey.m_aWords[3]};

// The hook: installed and removed on the main thread while lookups may run elsewhere, so it is
// read under its lock (copied out, then called without the lock).
std::mutex g_HookLock;
bool g_bHookEnabled = false;
LocalizedTextHook g_Hook;

bool CopyHook(LocalizedTextHook& out) {
    std::lock_guard<std::mutex> guard(g_HookLock);
    if (!g_bHookEnabled) return false;
    out = g_Hook;
    return true;
}

uint32_t ReadU32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void CipherBlocks(uint8_t* bytes, uint32_t length, const SLocalizedTextKey& key, bool encipher) {
    for (uint32_t block = 0; block + 8 <= length; block += 8) {
        uint32_t words[2];
        std::memcpy(words, bytes + block, 8);
        if (encipher) {
            XteaEncipherBlock(words, key.m_aWords);
        } else {
            XteaDecipherBlock(words, key.m_aWords);
        }
        std::memcpy(bytes + block, words, 8);
    }
}

const ZTextList* InstalledTextList(const ZResourcePtr& list) { return static_cast<const ZTextList*>(list.GetRawPointer()); }

} // namespace

SLocalizedTextKey GetLocalizedTextKey() {
    SLocalizedTextKey key;
    for (int i = 0; i < 4; ++i) key.m_aWords[i] = g_aKeyWords[i].load(std::memory_order_acquire);
    return key;
}

SLocalizedTextKey SetLocalizedTextKey(const SLocalizedTextKey& key) {
    SLocalizedTextKey previous;
    for (int i = 0; i < 4; ++i) previous.m_aWords[i] = g_aKeyWords[i].exchange(key.m_aWords[i], std::memory_order_acq_rel);
    return previous;
}

uint32_t HashLocalizationKey(const ZString& key) {
    const uint32_t length = key.Length();
    char local[256];
    TArray<char> heap;
    char* upper = local;
    if (length > sizeof local) {
        heap.Resize(length);
        upper = heap.Data();
    }
    for (uint32_t i = 0; i < length; ++i) {
        const char c = key[i];
        upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return Crc32(upper, length);
}

ZString DecipherLocalizedText(const ZString& stored) { return DecipherLocalizedText(stored, GetLocalizedTextKey()); }

ZString DecipherLocalizedText(const ZString& stored, const SLocalizedTextKey& key) {
    const uint32_t length = stored.Length();
    if (length == 0) return ZString();
    TArray<uint8_t> scratch;
    scratch.Resize(length);
    std::memcpy(scratch.Data(), stored.CStr(), length);
    CipherBlocks(scratch.Data(), length, key, false);
    const void* zero = std::memchr(scratch.Data(), 0, length);
    const uint32_t textLength = zero != nullptr ? uint32_t(static_cast<const uint8_t*>(zero) - scratch.Data()) : length;
    return ZString::FromBytes(reinterpret_cast<const char*>(scratch.Data()), textLength);
}

ZString EncipherLocalizedText(const ZString& text) { return EncipherLocalizedText(text, GetLocalizedTextKey()); }

ZString EncipherLocalizedText(const ZString& text, const SLocalizedTextKey& key) {
    if (text.IsEmpty()) return ZString();
    const uint32_t length = (text.Length() + 7) / 8 * 8;
    TArray<uint8_t> scratch;
    scratch.Resize(length, 0);
    std::memcpy(scratch.Data(), text.CStr(), text.Length());
    CipherBlocks(scratch.Data(), length, key, true);
    return ZString::FromBytes(reinterpret_cast<const char*>(scratch.Data()), length);
}

bool ReadTextListBlock(const uint8_t* data, uint64_t size, ZTextList& list, uint64_t* consumed) {
    list = ZTextList();
    if (consumed != nullptr) *consumed = 0;
    if (data == nullptr || size < 4) return false;
    const uint32_t count = ReadU32(data);
    // Every entry takes at least its two words: a count the bytes cannot hold is refused before
    // anything is allocated.
    if (uint64_t(count) > (size - 4) / 8) return false;
    // First pass: every entry's header and text lie inside the bytes.
    uint64_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < 8) return false;
        const uint32_t length = ReadU32(data + at + 4);
        if (size - at - 8 < length || length > ZString::kLengthMask) return false;
        at += 8 + uint64_t(length);
        if (i + 1 < count) {
            if (at >= size) return false; // the skipped byte of an entry that another follows
            ++at;
        } else if (at < size) {
            ++at;
        }
    }
    if (count > 0 && list.BucketCount() < count) list.Rehash(count);
    at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = ReadU32(data + at);
        const uint32_t length = ReadU32(data + at + 4);
        list.Insert(id, ZString::FromBytes(reinterpret_cast<const char*>(data + at + 8), length));
        at += 9 + uint64_t(length);
    }
    if (consumed != nullptr) *consumed = at < size ? at : size;
    return true;
}

bool TextListFindText(const ZTextList* list, uint32_t id, ZString& out) {
    int32_t hookResult;
    return TextListFindTextWithHookResult(list, id, out, hookResult);
}

bool TextListFindTextWithHookResult(const ZTextList* list, uint32_t id, ZString& out, int32_t& hookResult) {
    hookResult = 0;
    if (list == nullptr || list->BucketCount() == 0) return false;
    const ZString* stored = list->FindValue(id);
    if (stored == nullptr) return false;
    out = *stored;
    if (out.IsEmpty()) return false;
    hookResult = CompleteFoundText(out);
    return true;
}

bool TextListFindStoredText(const ZTextList* list, uint32_t id, ZString& stored) {
    if (list == nullptr || list->BucketCount() == 0) return false;
    const ZString* found = list->FindValue(id);
    if (found == nullptr || found->IsEmpty()) return false;
    stored = *found;
    return true;
}

int32_t CompleteFoundText(ZString& text) {
    text = DecipherLocalizedText(text);
    LocalizedTextHook hook;
    return CopyHook(hook) ? hook(text) : 0;
}

void InstallLocalizedTextHook(const LocalizedTextHook& hook) {
    std::lock_guard<std::mutex> guard(g_HookLock);
    g_Hook = hook;
    g_bHookEnabled = true;
}

void RemoveLocalizedTextHook() {
    std::lock_guard<std::mutex> guard(g_HookLock);
    g_Hook = LocalizedTextHook();
    g_bHookEnabled = false;
}

bool IsLocalizedTextHookInstalled() {
    std::lock_guard<std::mutex> guard(g_HookLock);
    return g_bHookEnabled;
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

bool GetTextListEntry(const ZResourcePtr& list, const ZString& key, ZString& out) {
    out = key.Trim();
    if (out.IsEmpty()) return true;
    const ZTextList* table = InstalledTextList(list);
    if (table == nullptr) {
        out = WrapBracketsInFontTags(out);
        return false;
    }
    const bool found = TextListFindText(table, HashLocalizationKey(out), out);
    if (found) out = WrapBracketsInFontTags(out);
    return found;
}

ZString GetGlobalTextListText(const ZResourcePtr& slot, const ZString& key) {
    if (slot.IsNull()) return ZString();
    const ZResourcePtr hold = slot; // the list stays while it is read
    const uint32_t id = HashLocalizationKey(key);
    ZString text;
    if (!TextListFindText(InstalledTextList(hold), id, text)) MakeMissingTextMarker(id, key, text);
    return text;
}

ZString GetGlobalTextListText(const ZString& key) {
    ZLocalizationManager* manager = GetLocalizationManager();
    if (manager == nullptr) return ZString();
    return GetGlobalTextListText(manager->GetGlobalTextListSlot(), key);
}

ZString& STextLine::GetText(ZString& out) const {
    out = ZString();
    TextListFindText(m_pTextList.GetRawPointer(), m_nTextId, out);
    return out;
}

std::u16string Utf8ToWide(const ZString& text) { return platform::Utf8ToUtf16(std::string_view(text.CStr(), text.Length())); }
