#include "runtime/resource/PackageFiles.h"

#include <cstring>

#include "platform/os/DebugOutput.h"
#include "system/serializer/SerializerSupport.h"
#include "runtime/resource/ZResourceReferenceBlock.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/io/ZFileInputStream.h"

namespace {

uint32_t LoadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads exactly count bytes; false on a short read.
bool ReadExactly(IInputStream* stream, void* destination, uint64_t count) {
    return count == 0 || stream->Read(destination, int64_t(count)) == int64_t(count);
}

bool Refuse(SPackageFileRecord& record, ZString& error, const ZString& reason) {
    record.Clear();
    error = reason;
    return false;
}

} // namespace

SResourceHeader SPackageFileRecord::GetHeader(uint32_t i) const {
    SResourceHeader header;
    std::memcpy(&header, m_aHeaders.Data() + m_aHeaderOffsets[i], sizeof header);
    return header;
}

const uint8_t* SPackageFileRecord::GetReferenceBlock(uint32_t i) const {
    return m_aHeaders.Data() + m_aHeaderOffsets[i] + package_format::kResourceHeaderSize;
}

void SPackageFileRecord::Clear() {
    m_aIndex.Clear();
    m_aHeaders.Clear();
    m_aDeletedIds.Clear();
    m_aHeaderOffsets.Clear();
    m_bIsPatch = false;
}

ZString MakePackageFileName(const ZString& folder, int32_t partition) {
    return serializer::FormatText("%s/chunk%d.rpkg", folder.CStr(), partition);
}

ZString MakePatchFileName(const ZString& folder, int32_t partition, int32_t patch) {
    return serializer::FormatText("%s/chunk%dpatch%d.rpkg", folder.CStr(), partition, patch);
}

ZString MakeLanguageFileName(const ZString& folder, int32_t partition, const ZString& language) {
    return serializer::FormatText("%s/chunk%dlang%s.rpkg", folder.CStr(), partition, language.CStr());
}

ZString MakeLanguagePatchFileName(const ZString& folder, int32_t partition, const ZString& language, int32_t patch) {
    return serializer::FormatText("%s/chunk%dlang%spatch%d.rpkg", folder.CStr(), partition, language.CStr(), patch);
}

bool IsPatchFileName(const ZString& path) {
    int32_t start = 0;
    for (uint32_t i = 0; i < path.Length(); ++i) {
        if (path[i] == '/' || path[i] == '\\') start = int32_t(i) + 1;
    }
    const ZString name = path.Substring(start);
    for (uint32_t i = 0; i + 5 <= name.Length(); ++i) {
        if (std::memcmp(name.CStr() + i, "patch", 5) == 0) return true;
    }
    return false;
}

bool ReadPackage(IInputStream* stream, const ZString& fileName, SPackageFileRecord& record, ZString& error) {
    record.Clear();
    if (stream == nullptr || !stream->IsOpen()) return Refuse(record, error, "the file does not open"_zs);
    const int64_t fileSize = stream->GetSize();
    if (fileSize < 0) return Refuse(record, error, "the file's size is unknown"_zs);
    const uint64_t size = uint64_t(fileSize);

    uint8_t magic[4];
    if (!ReadExactly(stream, magic, 4)) return Refuse(record, error, "the file is too short for a package"_zs);
    uint64_t position = 4;
    bool isPatch = false;
    if (std::memcmp(magic, package_format::kMagicVersion1, 4) == 0) {
        isPatch = IsPatchFileName(fileName);
    } else if (std::memcmp(magic, package_format::kMagicVersion2, 4) == 0) {
        uint8_t extra[package_format::kVersion2ExtraHeaderSize];
        if (!ReadExactly(stream, extra, sizeof extra)) return Refuse(record, error, "the version 2 header is cut short"_zs);
        isPatch = extra[package_format::kVersion2PatchFlagOffset] != 0;
        position += sizeof extra;
    } else {
        return Refuse(record, error, "the file is no package (its magic is neither GKPR nor 2KPR)"_zs);
    }

    uint8_t sizes[12];
    if (!ReadExactly(stream, sizes, sizeof sizes)) return Refuse(record, error, "the package's sizes are cut short"_zs);
    position += sizeof sizes;
    const uint32_t count = LoadU32(sizes);
    const uint32_t indexSize = LoadU32(sizes + 4);
    const uint32_t headerSize = LoadU32(sizes + 8);
    if (uint64_t(indexSize) != uint64_t(count) * package_format::kIndexEntrySize) {
        return Refuse(record, error,
                      serializer::FormatText("its index size %u is not 20 times its %u resources", indexSize, count));
    }

    uint32_t deletedCount = 0;
    if (isPatch) {
        uint8_t word[4];
        if (!ReadExactly(stream, word, 4)) return Refuse(record, error, "the deleted count is cut short"_zs);
        position += 4;
        deletedCount = LoadU32(word);
    }
    const uint64_t needed = uint64_t(deletedCount) * 8 + indexSize + headerSize;
    if (needed > size - position) {
        return Refuse(record, error,
                      serializer::FormatText("its deleted list, index and headers need %llu bytes, the file has %llu left",
                                             (unsigned long long)needed, (unsigned long long)(size - position)));
    }
    record.m_aDeletedIds.Resize(deletedCount);
    record.m_aIndex.Resize(count);
    record.m_aHeaders.Resize(headerSize);
    if (!ReadExactly(stream, record.m_aDeletedIds.Data(), uint64_t(deletedCount) * 8) ||
        !ReadExactly(stream, record.m_aIndex.Data(), indexSize) ||
        !ReadExactly(stream, record.m_aHeaders.Data(), headerSize)) {
        return Refuse(record, error, "the file ended before its sizes say"_zs);
    }

    // One header per index entry, each with a reference block that reads cleanly.
    record.m_aHeaderOffsets.Reserve(count);
    TArray<uint8_t> flags;
    TArray<ZRuntimeResourceID> ids;
    uint64_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (package_format::kResourceHeaderSize > headerSize - at) {
            return Refuse(record, error, serializer::FormatText("resource header %u lies past its block", i));
        }
        SResourceHeader header;
        std::memcpy(&header, record.m_aHeaders.Data() + at, sizeof header);
        const uint64_t blockStart = at + package_format::kResourceHeaderSize;
        if (header.m_nReferenceBlockSize > headerSize - blockStart) {
            return Refuse(record, error, serializer::FormatText("the reference block of resource %u lies past its block", i));
        }
        ZString reason;
        flags.Reset();
        ids.Reset();
        if (!ZResourceReferenceBlock::Read(record.m_aHeaders.Data() + blockStart, header.m_nReferenceBlockSize, flags, ids,
                                           reason)) {
            return Refuse(record, error, serializer::FormatText("resource %u: %s", i, reason.CStr()));
        }
        record.m_aHeaderOffsets.PushBack(uint32_t(at));
        at = blockStart + header.m_nReferenceBlockSize;

        const SPackageIndexEntry& entry = record.m_aIndex[i];
        const uint32_t stored = entry.m_nSizeWord & package_format::kStoredSizeMask;
        const uint64_t bytes = stored != 0 ? stored : header.m_nDataSize;
        if (entry.m_nDataOffset > size || bytes > size - entry.m_nDataOffset) {
            return Refuse(record, error, serializer::FormatText("the data of resource %u lies past the end of the file", i));
        }
        if (stored != 0 && (header.m_nDataSize == 0 || header.m_nDataSize > package_format::MaxDecompressedSize(stored))) {
            return Refuse(record, error,
                          serializer::FormatText("resource %u cannot decompress from %u to %u bytes", i, stored,
                                                 header.m_nDataSize));
        }
    }
    record.m_bIsPatch = isPatch;
    return true;
}

bool ReadPackageFile(const ZString& path, SPackageFileRecord& record, ZString& error) {
    ZFileInputStream stream(path);
    if (!stream.IsOpen()) {
        record.Clear();
        error = stream.GetErrorText();
        if (error.IsEmpty()) error = "the file does not open"_zs;
        return false;
    }
    return ReadPackage(&stream, path, record, error);
}

bool ReadFileBytes(const ZString& path, TArray<uint8_t>& bytes) {
    ZFileInputStream stream(path);
    if (!stream.IsOpen()) return false;
    const int64_t size = stream.GetSize();
    if (size < 0 || size > INT32_MAX) return false;
    bytes.Resize(uint32_t(size));
    return size == 0 || stream.Read(bytes.Data(), size) == size;
}

bool MountPackageFiles(const TArray<ZString>& names, int32_t kind) {
    TArray<SPackageFileRecord> records;
    records.Resize(names.Size());
    for (uint32_t i = 0; i < names.Size(); ++i) {
        ZString error;
        if (!ReadPackageFile(names[i], records[i], error)) {
            platform::DebugOutputF("Package file '%s' mounts empty: %s\n", names[i].CStr(), error.CStr());
        }
    }
    ZResourceTable* table = GetResourceTable();
    return table != nullptr && table->MountPackages(names, records, kind);
}
