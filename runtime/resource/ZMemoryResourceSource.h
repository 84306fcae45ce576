#pragma once
// ZMemoryResourceSource: resources held in memory, handed in with their id, four-letter type,
// data bytes and reference list (ids with table flag bytes); a source for the synchronous
// streamer in tests and tools. Thread-safe.
//
//   ZMemoryResourceSource source;
//   source.AddResource(id, MakeResourceType("CBLU"), bytes, size,
//                      {{dependencyId, MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY)}});
#include <cstdint>
#include <initializer_list>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/resource/IResourceSource.h"

class ZMemoryResourceSource final : public IResourceSource {
public:
    struct SReference {
        ZRuntimeResourceID m_ID;
        uint8_t m_nFlags; // table flag byte: MakeResourceReferenceFlags(kind)
    };

    ZMemoryResourceSource() = default;
    ~ZMemoryResourceSource() override = default;
    ZMemoryResourceSource(const ZMemoryResourceSource&) = delete;
    ZMemoryResourceSource& operator=(const ZMemoryResourceSource&) = delete;

    // Adds the resource (replacing one of the same id).
    void AddResource(const ZRuntimeResourceID& id, uint32_t type, const void* data, uint32_t size,
                     const TArray<SReference>& references);
    void AddResource(const ZRuntimeResourceID& id, uint32_t type, const void* data, uint32_t size,
                     std::initializer_list<SReference> references = {});
    bool RemoveResource(const ZRuntimeResourceID& id);
    bool Contains(const ZRuntimeResourceID& id);
    uint32_t GetResourceCount();

    bool Locate(int32_t index, const SResourceTableEntry& entry) override;
    bool ReadHeader(int32_t index, const SResourceTableEntry& entry, SResourceSourceHeader& header,
                    ZString& error) override;
    bool ReadData(int32_t index, const SResourceTableEntry& entry, uint8_t* destination, uint32_t size,
                  ZString& error) override;

private:
    struct SResource {
        uint32_t m_nType = 0;
        TArray<uint8_t> m_aData;
        TArray<SReference> m_aReferences;
    };

    // Under the lock: the resource, or null with the reason.
    const SResource* FindLocked(const ZRuntimeResourceID& id, ZString& error);

    platform::RecursiveMutex m_Lock;
    THashMap<ZRuntimeResourceID, SResource> m_Resources;
};
