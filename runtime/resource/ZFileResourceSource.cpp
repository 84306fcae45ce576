#include "runtime/resource/ZFileResourceSource.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/PackageFormat.h"
#include "runtime/resource/ResourceDataDecoding.h"
#include "runtime/resource/ZLocalResourceFileMediator.h"
#include "runtime/resource/ZResourceReferenceBlock.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/io/ZFileInputStream.h"
#include "system/serializer/SerializerSupport.h"

namespace {

// Reads count bytes at offset; false with the reason on a short read.
bool ReadAt(IInputStream& stream, uint64_t offset, void* destination, uint64_t count, ZString& error) {
    if (stream.Seek(int64_t(offset), SEEK_ORIGIN_BEGIN) < 0 ||
        (count != 0 && stream.Read(destination, int64_t(count)) != int64_t(count))) {
        error = serializer::FormatText("%llu bytes at offset %llu could not be read", (unsigned long long)count,
                                       (unsigned long long)offset);
        return false;
    }
    return true;
}

} // namespace

ZFileResourceSource::ZFileResourceSource(ZLocalResourceFileMediator* mediator) : m_pMediator(mediator) {}

ZString ZFileResourceSource::GetFileName(const SResourceTableEntry& entry) {
    if (m_pMediator->UsesPackageFiles()) {
        ZResourceTable* table = GetResourceTable();
        if (table == nullptr || entry.m_nPackageSlot == kNoPackageSlot) return ZString();
        return table->GetPackagePath(entry.m_nPackageSlot);
    }
    ZString path;
    if (!GetRuntimeResourceIDPathRegistry()->Find(entry.m_ID, path)) return ZString();
    const ZString project = m_pMediator->GetProjectFolder();
    const ZString runtime = m_pMediator->GetRuntimeFolder().Substring(int32_t(project.Length()));
    return ZLocalResourceFileMediator::MakeLooseFileName(path, project, runtime);
}

bool ZFileResourceSource::Locate(int32_t, const SResourceTableEntry& entry) { return !GetFileName(entry).IsEmpty(); }

ZFileInputStream* ZFileResourceSource::OpenFile(const SResourceTableEntry& entry, ZString& name, ZString& error) {
    name = GetFileName(entry);
    ZFileInputStream* stream = ZFileInputStream::Create(name);
    if (stream != nullptr && stream->IsOpen()) return stream;
    error = stream != nullptr ? stream->GetErrorText() : "no memory for a file stream"_zs;
    if (stream != nullptr) stream->Release();
    return nullptr;
}

bool ZFileResourceSource::ReadHeader(int32_t, const SResourceTableEntry& entry, SResourceSourceHeader& header,
                                     ZString& error) {
    ZString name;
    ZFileInputStream* file = OpenFile(entry, name, error);
    if (file == nullptr) return false;
    const bool ok = ReadLooseHeader(*file, name, header, error);
    file->Release();
    return ok;
}

bool ZFileResourceSource::ReadLooseHeader(IInputStream& stream, const ZString& name, SResourceSourceHeader& header,
                                          ZString& error) {
    const int64_t fileSize = stream.GetSize();
    SResourceHeader stored;
    if (fileSize < int64_t(sizeof stored) || !ReadAt(stream, 0, &stored, sizeof stored, error)) {
        error = serializer::FormatText("'%s' is too short for a resource header", name.CStr());
        return false;
    }
    const uint64_t dataOffset =
        uint64_t(sizeof stored) + stored.m_nReferenceBlockSize + uint64_t(stored.m_nExtraBlockSize);
    if (dataOffset > uint64_t(fileSize) || stored.m_nDataSize > uint64_t(fileSize) - dataOffset) {
        error = serializer::FormatText("'%s' is shorter than its header says", name.CStr());
        return false;
    }
    TArray<uint8_t> block;
    block.Resize(stored.m_nReferenceBlockSize);
    if (!ReadAt(stream, sizeof stored, block.Data(), block.Size(), error)) return false;
    header.m_aReferenceFlags.Reset();
    header.m_aReferenceIDs.Reset();
    if (!ZResourceReferenceBlock::Read(block.Data(), block.Size(), header.m_aReferenceFlags, header.m_aReferenceIDs,
                                       error)) {
        return false;
    }
    header.m_nType = stored.m_nType;
    header.m_nDataSize = stored.m_nDataSize;
    header.m_nDataOffset = dataOffset;
    return true;
}

bool ZFileResourceSource::DecodeStoredData(uint8_t* stored, uint32_t storedSize, bool scrambled, uint8_t* destination,
                                           uint32_t size, ZString& error) {
    return DecodeResourceData(stored, storedSize, scrambled, destination, size, error);
}

bool ZFileResourceSource::ReadData(int32_t, const SResourceTableEntry& entry, uint8_t* destination, uint32_t size,
                                   ZString& error) {
    ZString name;
    ZFileInputStream* file = OpenFile(entry, name, error);
    if (file == nullptr) return false;
    const bool ok = ReadStoredData(*file, entry, destination, size, error);
    file->Release();
    return ok;
}

bool ZFileResourceSource::ReadStoredData(IInputStream& stream, const SResourceTableEntry& entry, uint8_t* destination,
                                         uint32_t size, ZString& error) {
    const bool scrambled = (entry.m_nFlags & kResourceFlagScrambled) != 0;
    const uint32_t storedSize = entry.m_nStoredSize;
    if (storedSize == 0) {
        if (!ReadAt(stream, entry.m_nDataOffset, destination, size, error)) return false;
        return DecodeStoredData(destination, 0, scrambled, destination, size, error);
    }
    uint8_t* block = static_cast<uint8_t*>(MemAlloc(storedSize));
    if (block == nullptr) {
        error = "no memory for the compressed data"_zs;
        return false;
    }
    const bool ok = ReadAt(stream, entry.m_nDataOffset, block, storedSize, error) &&
                    DecodeStoredData(block, storedSize, scrambled, destination, size, error);
    MemFree(block);
    return ok;
}
