#pragma once
// IResourceSource: where a synchronous streamer (ZSynchronousResourceStreamer) finds the bytes of
// a resource: the in-memory source of tests (ZMemoryResourceSource), or package and loose files
// (ZFileResourceSource).
//
// The streamer asks, for one table entry, in this order:
//  1. Locate: whether the source has the resource at all (no: the entry fails at once);
//  2. ReadHeader, only while the entry's type is still 0 (nothing mounted told the table about
//     the resource): its type, data size and references (ids with table flag bytes);
//  3. ReadData: its data, exactly the entry's data size, descrambled and decompressed.
// Everything a source reads is outside input: it checks sizes and counts and answers false, with
// the reason in error, for anything that does not fit.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourceTable.h"
#include "runtime/resource/ZRuntimeResourceID.h"

struct SResourceSourceHeader {
    uint32_t m_nType = 0;
    uint32_t m_nDataSize = 0;
    // Where the data begins in the resource's file (loose files); 0 for other sources.
    uint64_t m_nDataOffset = 0;
    TArray<ZRuntimeResourceID> m_aReferenceIDs;
    TArray<uint8_t> m_aReferenceFlags; // table flag bytes ((kind << 6) | sub-flags)
};

class IResourceSource {
public:
    virtual ~IResourceSource() = default;
    // Whether the source can deliver the entry's resource.
    virtual bool Locate(int32_t index, const SResourceTableEntry& entry) = 0;
    virtual bool ReadHeader(int32_t index, const SResourceTableEntry& entry, SResourceSourceHeader& header,
                            ZString& error) = 0;
    // Fills destination with size bytes (the entry's data size).
    virtual bool ReadData(int32_t index, const SResourceTableEntry& entry, uint8_t* destination, uint32_t size,
                          ZString& error) = 0;
};
