#include "runtime/repository/ZRepositoryInstaller.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/serializer/ZJsonDeserializer.h"

ZRepositoryMap* ZRepositoryInstaller::ParseRepository(const char* text, uint32_t length) {
    ZDynamicObject parsed;
    {
        ZJsonDeserializer reader(text, length);
        reader.ParseValue(ZJsonDeserializer::VALUE_TOP_LEVEL, parsed);
    }
    ZDynamicObject::Elements* records = parsed.GetElements();
    if (records == nullptr) return nullptr;
    ZRepositoryMap* map = NewObject<ZRepositoryMap>();
    if (map->BucketCount() < records->Size()) map->Rehash(records->Size());
    for (ZDynamicObject& record : *records) {
        const ZDynamicObject* member = record.Find("ID_"_zs);
        if (member == nullptr) continue;
        ZRepositoryID id;
        if (member->GetTypeID() == TypeOf<ZRepositoryID>()) {
            id = *static_cast<const ZRepositoryID*>(member->GetValue().m_pData);
        } else if (member->GetTypeID() == TypeOf<ZString>()) {
            ZGuid guid;
            ZGuid::FromString(*static_cast<const ZString*>(member->GetValue().m_pData), guid);
            id = guid;
        } else {
            continue;
        }
        if (id.IsNull()) continue;
        (*map)[id] = std::move(record);
    }
    return map;
}

bool ZRepositoryInstaller::Install(SResourcePending& pending) {
    const int32_t index = pending.GetIndex();
    const ZResourceReader* reader = pending.m_pReader;
    ZRepositoryMap* map = nullptr;
    if (reader != nullptr && reader->GetData() != nullptr) {
        map = ParseRepository(reinterpret_cast<const char*>(reader->GetData()), reader->GetDataSize());
    }
    ZResourceTable* table = GetResourceTable();
    if (index < 0 || table == nullptr) {
        DeleteObject(map);
        return true;
    }
    if (map == nullptr) {
        table->SetState(index, RESOURCE_STATE_FAILED);
        return true;
    }
    table->SetInstalledObject(index, map);
    table->SetState(index, RESOURCE_STATE_VALID);
    return true;
}

void ZRepositoryInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    DeleteObject(static_cast<ZRepositoryMap*>(object));
}
