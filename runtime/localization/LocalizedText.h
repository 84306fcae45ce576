#pragma once
// Localized texts: the text id of a key, the installed text list and the lookups that read a text
// from it, the localized-text hook, text lines, and the marker shown for a text that is missing.
//
// A text id is the CRC-32 (zlib polynomial) of the key with its ASCII letters upper-cased. An
// installed text list (ZTextList) maps text ids to stored texts, each the plain text padded with
// zero bytes to whole 8-byte blocks and enciphered block by block with XTEA under the localized
// text key; a lookup deciphers the text it finds and hands it to the localized-text hook when one
// is installed. Lookups never fail loudly: an absent id, an empty text, a list that is not
// installed or a null list give false, and callers show MakeMissingTextMarker instead.
//
// The usual calling pattern: look the text up with TextListFindText (or one of the others); when
// it returns false, show MakeMissingTextMarker(id, key).
#include <cstdint>
#include <string>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/string/ZString.h"
#include "runtime/localization/LocalizedTextKey.h"
#include "runtime/resource/ZResourcePtr.h"

// The installed object of a text-list resource ("TELI"): text id to stored (enciphered) text. Built
// once at install and never changed afterwards, so lookups on any thread need no lock.
using ZTextList = THashMap<uint32_t, ZString>;

// ---- the key ------------------------------------------------------------------------------------

// The key texts are deciphered with: g_LocalizedTextKey until a test puts its own in place.
SLocalizedTextKey GetLocalizedTextKey();
// Replaces the key (tests inject theirs; set it before texts are read). Returns the previous one.
SLocalizedTextKey SetLocalizedTextKey(const SLocalizedTextKey& key);

// ---- ids and ciphering ----------------------------------------------------------------------------

// The text id of a key: CRC-32 of the key with a-z upper-cased byte by byte (no trimming).
uint32_t HashLocalizationKey(const ZString& key);

// The readable text of a stored one: whole 8-byte blocks deciphered (bytes after the last whole
// block stay as stored), then up to the first zero byte (all of it when there is none).
ZString DecipherLocalizedText(const ZString& stored);
ZString DecipherLocalizedText(const ZString& stored, const SLocalizedTextKey& key);
// The stored form of a plain text (zero-padded to whole blocks, enciphered; empty for an empty
// text): what the tools that build text lists write.
ZString EncipherLocalizedText(const ZString& text);
ZString EncipherLocalizedText(const ZString& text, const SLocalizedTextKey& key);

// ---- text lists -------------------------------------------------------------------------------------

// Reads a text-list block ("TELI" layout: uint32 count N, then N entries of uint32 id, uint32 length
// L, L stored bytes and one byte that is skipped) from size bytes into list: a list with at least
// max(N, 4) buckets when N > 0 (no buckets for N = 0), a later entry of an id replacing an earlier
// one. The bytes are outside input: false, with list left empty, when N or any length does not fit
// the bytes given (a missing skip byte after the last entry is no error: it is never read).
// *consumed, when given, receives the bytes the entries took.
bool ReadTextListBlock(const uint8_t* data, uint64_t size, ZTextList& list, uint64_t* consumed = nullptr);

// Looks the id up; found with a non-empty text: out is the deciphered text, passed through the hook
// when one is installed, and true. An empty stored text gives false with out empty; an absent id or
// a null list or one without buckets false with out unchanged.
bool TextListFindText(const ZTextList* list, uint32_t id, ZString& out);
// The same, and the hook's result in hookResult (0 when no hook ran; set to 0 on entry).
bool TextListFindTextWithHookResult(const ZTextList* list, uint32_t id, ZString& out, int32_t& hookResult);
// The two halves of a lookup, for callers that find under a lock and finish outside it: the stored
// (enciphered) text of the id, true when it is present and not empty; then the found text
// deciphered in place and handed to the hook, which gives the hook's result (0 without hook).
bool TextListFindStoredText(const ZTextList* list, uint32_t id, ZString& stored);
int32_t CompleteFoundText(ZString& text);

// ---- the localized-text hook ------------------------------------------------------------------------

// Every text a lookup finds is handed to the hook (when installed) after deciphering; the hook may
// rewrite it in place and answers an integer. The game's own localization layer installs it.
using LocalizedTextHook = ZDelegate<int32_t(ZString&)>;
void InstallLocalizedTextHook(const LocalizedTextHook& hook);
void RemoveLocalizedTextHook();
bool IsLocalizedTextHookInstalled();

// ---- lookups by key -----------------------------------------------------------------------------------

// The text of a key (trimmed; a blank key gives true and the empty text) in an installed text list
// resource, with every "[" and "]" turned into the white font tags (WrapBracketsInFontTags); false
// when it is not found (out: the trimmed key, or the empty text for an empty stored text) or the
// list is not installed (out: the trimmed key, tagged).
bool GetTextListEntry(const ZResourcePtr& list, const ZString& key, ZString& out);

// The text shown for a missing text: with the application option "DisableOnScreenLocalizerIDErrors"
// the key (or "*" without one); otherwise "['key']", or "['<id in hex>']" without a key.
void MakeMissingTextMarker(uint32_t id, const ZString& key, ZString& out);

// The text of a key in the text list held by a global resource slot: empty when the slot holds no
// resource; the missing-text marker when the key is not found or the list is not installed. The
// one-argument form reads the localization manager's slot (ZLocalizationManager).
ZString GetGlobalTextListText(const ZResourcePtr& slot, const ZString& key);
ZString GetGlobalTextListText(const ZString& key);

// ---- text lines ---------------------------------------------------------------------------------------

// The installed object of a text-line resource ("LINE"): a text id and the text list that holds it
// (reference 0 of the resource, held counted while the line is loaded).
struct STextLine {
    TResourcePtr<ZTextList> m_pTextList;
    uint32_t m_nTextId = 0;

    // out becomes the empty text, then the line's text when its list is installed and has it (as
    // TextListFindText gives it). Callers test whether out is empty.
    ZString& GetText(ZString& out) const;
};

// ---- conversion ------------------------------------------------------------------------------------

// A UTF-8 text as UTF-16 for the UI kit (ill-formed sequences become U+FFFD).
std::u16string Utf8ToWide(const ZString& text);
