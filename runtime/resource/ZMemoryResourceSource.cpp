#include "runtime/resource/ZMemoryResourceSource.h"

#include <cstring>

#include "system/serializer/SerializerSupport.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

void ZMemoryResourceSource::AddResource(const ZRuntimeResourceID& id, uint32_t type, const void* data, uint32_t size,
                                        const TArray<SReference>& references) {
    SResource resource;
    resource.m_nType = type;
    if (size != 0) resource.m_aData.AssignRange(static_cast<const uint8_t*>(data), size);
    resource.m_aReferences = references;
    Lock guard(m_Lock);
    m_Resources.Insert(id, std::move(resource));
}

void ZMemoryResourceSource::AddResource(const ZRuntimeResourceID& id, uint32_t type, const void* data, uint32_t size,
                                        std::initializer_list<SReference> references) {
    TArray<SReference> list;
    for (const SReference& reference : references) list.PushBack(reference);
    AddResource(id, type, data, size, list);
}

bool ZMemoryResourceSource::RemoveResource(const ZRuntimeResourceID& id) {
    Lock guard(m_Lock);
    return m_Resources.Erase(id);
}

bool ZMemoryResourceSource::Contains(const ZRuntimeResourceID& id) {
    Lock guard(m_Lock);
    return m_Resources.Contains(id);
}

uint32_t ZMemoryResourceSource::GetResourceCount() {
    Lock guard(m_Lock);
    return m_Resources.Count();
}

bool ZMemoryResourceSource::Locate(int32_t, const SResourceTableEntry& entry) { return Contains(entry.m_ID); }

const ZMemoryResourceSource::SResource* ZMemoryResourceSource::FindLocked(const ZRuntimeResourceID& id, ZString& error) {
    const SResource* resource = m_Resources.FindValue(id);
    if (resource == nullptr) error = "the memory source holds no such resource"_zs;
    return resource;
}

bool ZMemoryResourceSource::ReadHeader(int32_t, const SResourceTableEntry& entry, SResourceSourceHeader& header,
                                       ZString& error) {
    Lock guard(m_Lock);
    const SResource* resource = FindLocked(entry.m_ID, error);
    if (resource == nullptr) return false;
    header.m_nType = resource->m_nType;
    header.m_nDataSize = resource->m_aData.Size();
    header.m_nDataOffset = 0;
    header.m_aReferenceIDs.Reset();
    header.m_aReferenceFlags.Reset();
    for (const SReference& reference : resource->m_aReferences) {
        header.m_aReferenceIDs.PushBack(reference.m_ID);
        header.m_aReferenceFlags.PushBack(reference.m_nFlags);
    }
    return true;
}

bool ZMemoryResourceSource::ReadData(int32_t, const SResourceTableEntry& entry, uint8_t* destination, uint32_t size,
                                     ZString& error) {
    Lock guard(m_Lock);
    const SResource* resource = FindLocked(entry.m_ID, error);
    if (resource == nullptr) return false;
    if (resource->m_aData.Size() != size) {
        error = serializer::FormatText("the memory source holds %u bytes, the entry asks for %u", resource->m_aData.Size(),
                                       size);
        return false;
    }
    if (size != 0) std::memcpy(destination, resource->m_aData.Data(), size);
    return true;
}
