#include "runtime/enum/ZEnumTypeInstaller.h"

#include <new>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/enum/ZEnumTypeResource.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/ZBinaryDeserializer.h"

ZEnumTypeResource* ZEnumTypeInstaller::ReadEnumResource(const ZResourceReader& reader) {
    const uint8_t* data = reader.GetData();
    const uint32_t size = reader.GetDataSize();
    if (data == nullptr || size == 0) return nullptr;
    ZMemoryInputStream stream(data, data + size);
    ZBinaryDeserializer deserializer;
    if (!deserializer.SetStream(&stream)) return nullptr;
    const uint32_t alignment = deserializer.GetAlignment();
    if ((alignment & (alignment - 1)) != 0) return nullptr;
    const uint32_t blockSize = deserializer.GetDataSize();
    void* block = MemAllocAligned(blockSize != 0 ? blockSize : 1, alignment);
    if (block == nullptr) return nullptr;
    if (!deserializer.ReadFromStream(block)) {
        MemFree(block);
        return nullptr;
    }
    void* storage = MemAlloc(sizeof(ZEnumTypeResource));
    if (storage == nullptr) {
        MemFree(block);
        return nullptr;
    }
    auto* resource = ::new (storage) ZEnumTypeResource();
    resource->m_pRecord = static_cast<const SEnumTypeRecord*>(block);
    return resource;
}

void ZEnumTypeInstaller::FreeEnumResource(ZEnumTypeResource* resource) {
    if (resource == nullptr) return;
    if (resource->m_pRecord != nullptr) MemFreeAnyChecked(const_cast<SEnumTypeRecord*>(resource->m_pRecord));
    resource->m_pRecord = nullptr;
    MemFreeAnyChecked(resource);
}

bool ZEnumTypeInstaller::Install(SResourcePending& pending) {
    ZEnumTypeResource* resource = pending.m_pReader != nullptr ? ReadEnumResource(*pending.m_pReader) : nullptr;
    const int32_t index = pending.GetIndex();
    ZResourceTable* table = GetResourceTable();
    if (table == nullptr || !table->IsValidIndex(index)) {
        FreeEnumResource(resource); // nowhere to keep it
        return true;
    }
    if (resource == nullptr) {
        platform::DebugOutputF("ENUM resource %s: the body does not read\n", table->GetEntry(index).m_ID.ToString().CStr());
    }
    table->SetInstalledObject(index, resource);
    table->SetState(index, resource != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
    return true;
}

void ZEnumTypeInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    FreeEnumResource(static_cast<ZEnumTypeResource*>(object));
}
