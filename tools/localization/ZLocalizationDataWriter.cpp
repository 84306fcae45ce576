#include "tools/localization/ZLocalizationDataWriter.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/localization/Locales.h"
#include "runtime/localization/LocalizedText.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/ZBinarySerializer.h"

namespace {

void AppendU32(TArray<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.PushBack(uint8_t(value >> (8 * i)));
}

void AppendBytes(TArray<uint8_t>& out, const void* bytes, uint32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < size; ++i) out.PushBack(p[i]);
}

// The position of a supported locale's code in the supported list ("xx,en,...,jp"); 0 when absent.
int32_t SupportedPosition(const ZString& code) {
    int32_t locale = kLocaleNone;
    if (!ParseLocaleCode(code, locale)) return 0;
    const TArray<int32_t> supported = ParseLocaleList(ZString::FromCString(kSupportedLocales));
    for (uint32_t i = 0; i < supported.Size(); ++i) {
        if (supported[i] == locale) return int32_t(i);
    }
    return 0;
}

TArray<ZString> EncipherAll(const TArray<ZString>& plain, const SLocalizedTextKey& key) {
    TArray<ZString> out;
    for (const ZString& text : plain) out.PushBack(EncipherLocalizedText(text, key));
    return out;
}

} // namespace

ZTextListWriter& ZTextListWriter::Add(const ZString& key, const ZString& text) {
    return AddId(HashLocalizationKey(key), text);
}

ZTextListWriter& ZTextListWriter::AddId(uint32_t id, const ZString& text) {
    return AddStored(id, EncipherLocalizedText(text, m_Key));
}

ZTextListWriter& ZTextListWriter::AddStored(uint32_t id, const ZString& stored) {
    m_aEntries.PushBack(SEntry{id, stored});
    return *this;
}

void ZTextListWriter::AppendTo(TArray<uint8_t>& out) const {
    AppendU32(out, m_aEntries.Size());
    for (const SEntry& entry : m_aEntries) {
        AppendU32(out, entry.m_nId);
        AppendU32(out, entry.m_sStored.Length());
        AppendBytes(out, entry.m_sStored.CStr(), entry.m_sStored.Length());
        out.PushBack(0);
    }
}

TArray<uint8_t> ZTextListWriter::Write() const {
    TArray<uint8_t> out;
    AppendTo(out);
    return out;
}

TArray<uint8_t> WriteTextLineData(uint32_t textId) {
    TArray<uint8_t> out;
    AppendU32(out, textId);
    return out;
}

ZLocalizationResourceWriter::~ZLocalizationResourceWriter() {
    for (ZTextListWriter* list : m_aLists) delete list;
}

ZTextListWriter& ZLocalizationResourceWriter::Language(const ZString& code) {
    const int32_t position = SupportedPosition(code);
    for (uint32_t i = 0; i < m_aPositions.Size(); ++i) {
        if (m_aPositions[i] == position) return *m_aLists[i];
    }
    m_aPositions.PushBack(position);
    m_aLists.PushBack(new ZTextListWriter(m_Key));
    return *m_aLists[m_aLists.Size() - 1];
}

TArray<uint8_t> ZLocalizationResourceWriter::Write() const {
    TArray<uint8_t> out;
    out.PushBack(m_bAllLanguages ? 1 : 0);
    int32_t offsets[kSupportedLocaleCount];
    for (int32_t& offset : offsets) offset = -1;
    for (uint32_t i = 0; i < kSupportedLocaleCount; ++i) AppendU32(out, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < m_aLists.Size(); ++i) {
        offsets[m_aPositions[i]] = int32_t(out.Size());
        m_aLists[i]->AppendTo(out);
    }
    std::memcpy(out.Data() + 1, offsets, sizeof offsets);
    return out;
}

bool WriteLocalizedVideoData(const SLocalizedVideoData& plain, TArray<uint8_t>& out,
                             TArray<ZRuntimeResourceID>& references, ZString& error, const SLocalizedTextKey& key) {
    RegisterLocalizedVideoDataTypes();
    SLocalizedVideoData stored;
    stored.AudioLanguages = EncipherAll(plain.AudioLanguages, key);
    stored.SubtitleLanguages = EncipherAll(plain.SubtitleLanguages, key);
    stored.SubtitleMarkupsPerLanguage = EncipherAll(plain.SubtitleMarkupsPerLanguage, key);
    // Each valid id becomes a reference number in the id's low word (the reader's resource-id
    // segment maps it back); an invalid id stays "no reference".
    references.Clear();
    for (const ZRuntimeResourceID& id : plain.VideoRidsPerAudioLanguage) {
        if (!id.IsValid()) {
            stored.VideoRidsPerAudioLanguage.PushBack(ZRuntimeResourceID(0, 0xFFFFFFFFu));
            continue;
        }
        stored.VideoRidsPerAudioLanguage.PushBack(ZRuntimeResourceID(0, references.Size()));
        references.PushBack(id);
    }

    TArray<uint8_t> image;
    ZMemoryOutputStream stream(&image);
    ZBinarySerializer serializer(&stream);
    if (!serializer.Serialize(ZVariantRef(stored))) {
        error = "the localized video data could not be serialized"_zs;
        return false;
    }
    if (image.Size() < bin1::kHeaderSize + sizeof(SLocalizedVideoData)) {
        error = "the serialized image is too short"_zs;
        return false;
    }
    bin1::SHeader header;
    std::memcpy(&header, image.Data(), sizeof header);
    const uint8_t* data = image.Data() + bin1::kHeaderSize;
    // The id array's elements: its first word holds their offset in the data block.
    const uint64_t first = bin1::LoadU64(data + offsetof(SLocalizedVideoData, VideoRidsPerAudioLanguage));
    TArray<uint8_t> payload;
    AppendU32(payload, stored.VideoRidsPerAudioLanguage.Size());
    for (uint32_t i = 0; i < stored.VideoRidsPerAudioLanguage.Size(); ++i) AppendU32(payload, uint32_t(first + 8ull * i));
    AppendU32(image, bin1::kResourceIDSegment);
    AppendU32(image, payload.Size());
    AppendBytes(image, payload.Data(), payload.Size());
    header.m_nSegmentCount = uint8_t(header.m_nSegmentCount + 1);
    std::memcpy(image.Data(), &header, sizeof header);
    out = std::move(image);
    return true;
}
