#pragma once
// Localized texts: the text id of a key, the installed text list and the lookups that read a text
// from it, and the marker shown for a text that is missing.
//
// A text id is the CRC-32 (zlib polynomial) of the key with its ASCII letters upper-cased. An
// installed text list (ZTextList) maps text ids to stored texts, each the plain text padded with
// zero bytes to whole 8-byte blocks and enciphered block by block with XTEA under the localized
// text key; a lookup deciphers the text it finds. Lookups never fail loudly: an absent id, an empty
// text, a list that is not installed or a null list give false, and callers show
// MakeMissingTextMarker instead.
#include <cstdint>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourcePtr.h"

// The installed object of a text-list resource: text id to stored (enciphered) text.
using ZTextList = THashMap<uint32_t, ZString>;

uint32_t HashLocalizationKey(const ZString& key);

// The readable text of a stored one: whole 8-byte blocks deciphered, then up to the first zero
// byte (all of it when there is none).
ZString DecipherLocalizedText(const ZString& stored);
// The stored form of a plain text (zero-padded to whole blocks, enciphered): what the tools that
// build text lists write.
ZString EncipherLocalizedText(const ZString& text);

// Looks the id up; found with a non-empty text: out is the deciphered text and true. An empty
// stored text gives false with out empty; an absent id or a null list false with out unchanged.
bool TextListFindText(const ZTextList* list, uint32_t id, ZString& out);

// The text shown for a missing text: with the application option "DisableOnScreenLocalizerIDErrors"
// the key (or "*" without one); otherwise "['key']", or "['<id in hex>']" without a key.
void MakeMissingTextMarker(uint32_t id, const ZString& key, ZString& out);

// The text of a key (trimmed; a blank key gives true and the empty text) in an installed text list
// resource, with "[" and "]" turned into the white font tags; false (out the trimmed key, tagged
// when the list is not installed) when it is not found.
bool GetTextListEntry(const ZResourcePtr& list, const ZString& key, ZString& out);

// The text of a key in the text list held by a global resource slot: empty when the slot holds no
// resource; the missing-text marker when the key is not found or the list is not installed. The
// one-argument form reads the slot of the localization manager (ZLocalizationManager).
ZString GetGlobalTextListText(const ZResourcePtr& slot, const ZString& key);
ZString GetGlobalTextListText(const ZString& key);
