#pragma once
// Writers of the data of the localization resources, exactly as the engine reads it, for tests, the
// fuzz seeds and the sample content. Texts are enciphered with a given key (the program's own key,
// g_LocalizedTextKey, unless told otherwise); tests pass their own.
//
//   ZTextListWriter texts;                        // "TELI": one text-list block
//   texts.Add("menu_start"_zs, "Begin"_zs);       // the id is HashLocalizationKey of the key
//   TArray<uint8_t> teli = texts.Write();
//   TArray<uint8_t> line = WriteTextLineData(HashLocalizationKey("menu_start"_zs)); // "LINE"; its
//                                                 // reference 0 is the text list
//   ZLocalizationResourceWriter all;              // "LOCR": a block per supported locale
//   all.Language("en"_zs).Add("menu_start"_zs, "Begin"_zs);
//   TArray<uint8_t> locr = all.Write();
//
// Localized video data ("RTLV"): WriteLocalizedVideoData makes the BIN1 image of an
// SLocalizedVideoData whose strings are given plain; the video ids become references, listed in the
// order the resource must carry them.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/localization/LocalizedTextKey.h"
#include "runtime/localization/SLocalizedVideoData.h"
#include "runtime/resource/ZRuntimeResourceID.h"

class ZTextListWriter {
public:
    explicit ZTextListWriter(const SLocalizedTextKey& key = g_LocalizedTextKey) : m_Key(key) {}

    // A text under the id of a key (HashLocalizationKey), enciphered.
    ZTextListWriter& Add(const ZString& key, const ZString& text);
    // A text under an id, enciphered (an empty text stays empty).
    ZTextListWriter& AddId(uint32_t id, const ZString& text);
    // Stored bytes under an id, as given.
    ZTextListWriter& AddStored(uint32_t id, const ZString& stored);
    uint32_t GetCount() const { return m_aEntries.Size(); }

    // The block: count, then each entry (id, length, stored bytes, one zero byte), in the order added.
    TArray<uint8_t> Write() const;
    void AppendTo(TArray<uint8_t>& out) const;

private:
    struct SEntry {
        uint32_t m_nId;
        ZString m_sStored;
    };
    SLocalizedTextKey m_Key;
    TArray<SEntry> m_aEntries;
};

// The data of a text line: the text id (its text list is the resource's reference 0).
TArray<uint8_t> WriteTextLineData(uint32_t textId);

class ZLocalizationResourceWriter {
public:
    explicit ZLocalizationResourceWriter(const SLocalizedTextKey& key = g_LocalizedTextKey) : m_Key(key) {}

    // Flag bit 0: the engine builds every language's list at install.
    void SetBuildAllLanguages(bool all) { m_bAllLanguages = all; }
    // The texts of a supported locale's code ("xx", "en", ... "jp"; Locales.h); languages that are
    // never asked for get offset -1. An unsupported code gives the list of "xx".
    ZTextListWriter& Language(const ZString& code);

    TArray<uint8_t> Write() const;

private:
    SLocalizedTextKey m_Key;
    bool m_bAllLanguages = false;
    TArray<int32_t> m_aPositions;     // supported-locale position of each list
    TArray<ZTextListWriter*> m_aLists; // owned
public:
    ~ZLocalizationResourceWriter();
    ZLocalizationResourceWriter(const ZLocalizationResourceWriter&) = delete;
    ZLocalizationResourceWriter& operator=(const ZLocalizationResourceWriter&) = delete;
};

// The BIN1 image of the data (its strings plain here, written enciphered) with its video ids written as
// references: references receives the ids in reference order (one per valid id; invalid ids are
// written as "no reference"). False, with the reason, when the image cannot be written.
bool WriteLocalizedVideoData(const SLocalizedVideoData& plain, TArray<uint8_t>& out,
                             TArray<ZRuntimeResourceID>& references, ZString& error,
                             const SLocalizedTextKey& key = g_LocalizedTextKey);
