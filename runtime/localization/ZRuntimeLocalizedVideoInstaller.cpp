#include "runtime/localization/ZRuntimeLocalizedVideoInstaller.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/localization/LocalizedText.h"
#include "runtime/localization/ZTextListInstaller.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZRuntimeResourceIDCustomDeserializer.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace {

void DecipherAll(TArray<ZString>& strings) {
    for (ZString& text : strings) text = DecipherLocalizedText(text);
}

SLocalizedVideoData* ReadVideoData(const ZResourceReader& reader) {
    const uint8_t* data = reader.GetData();
    if (data == nullptr || reader.GetDataSize() < bin1::kHeaderSize) return nullptr;
    ZMemoryInputStream stream(data, data + reader.GetDataSize());
    ZBinaryDeserializer deserializer;
    if (!deserializer.SetStream(&stream)) return nullptr;
    ZTypeIDCustomDeserializer types;
    ZRuntimeResourceIDCustomDeserializer ids(&reader);
    deserializer.AddCustomDeserializer(&types);
    deserializer.AddCustomDeserializer(&ids);
    const uint32_t size = deserializer.GetDataSize();
    if (size < sizeof(SLocalizedVideoData)) return nullptr;
    const uint32_t alignment = deserializer.GetAlignment() < 16 ? 16 : deserializer.GetAlignment();
    void* block = MemAllocAligned(size, alignment);
    if (block == nullptr) return nullptr;
    if (!deserializer.ReadFromStream(block, TypeOf<SLocalizedVideoData>())) {
        MemFree(block);
        return nullptr;
    }
    return static_cast<SLocalizedVideoData*>(block);
}

} // namespace

ZRuntimeLocalizedVideoInstaller::ZRuntimeLocalizedVideoInstaller() : TResourceInstallerBase(kLocalizedVideoResourceType) {
    RegisterLocalizedVideoDataTypes();
}

bool ZRuntimeLocalizedVideoInstaller::Install(SResourcePending& pending) {
    // The entry stays referenced for the install (the pending record holds it).
    SLocalizedVideoData* video = pending.m_pReader != nullptr ? ReadVideoData(*pending.m_pReader) : nullptr;
    if (video != nullptr) {
        // The arrays point into the block and own nothing; the deciphered strings they now hold are
        // the object's own and go with its destructor.
        DecipherAll(video->AudioLanguages);
        DecipherAll(video->SubtitleLanguages);
        DecipherAll(video->SubtitleMarkupsPerLanguage);
    }
    FinishLocalizationInstall(pending, video);
    return true;
}

void ZRuntimeLocalizedVideoInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object == nullptr) return;
    static_cast<SLocalizedVideoData*>(object)->~SLocalizedVideoData();
    MemFree(object);
}
