#include "tools/packagewriter/ZPackageWriter.h"

#include <lz4.h>

#include <cstring>

#include "runtime/core/config/TextContainer.h"
#include "runtime/resource/PackageFormat.h"
#include "runtime/resource/ResourceScrambleKey.h"
#include "system/io/ZFileOutputStream.h"
#include "system/serializer/SerializerSupport.h"

namespace {

void Append(TArray<uint8_t>& out, const void* bytes, size_t size) {
    if (size != 0) out.AppendRange(static_cast<const uint8_t*>(bytes), uint32_t(size));
}
void AppendU32(TArray<uint8_t>& out, uint32_t value) { Append(out, &value, 4); }
void AppendU64(TArray<uint8_t>& out, uint64_t value) { Append(out, &value, 8); }

uint8_t StoredFlagByte(uint8_t flags) {
    switch (GetResourceReferenceKind(flags)) {
    case RESOURCE_REFERENCE_INSTALL_DEPENDENCY: return 0x80;
    case RESOURCE_REFERENCE_WEAK: return 0x04;
    default: return 0x00;
    }
}

uint32_t StoredFlagWord(uint8_t flags) { return uint32_t(StoredFlagByte(flags)) << 24; }

// The stored form of a resource's data: plain or an LZ4 block, then scrambled when asked.
bool EncodeData(const SPackageWriterResource& resource, TArray<uint8_t>& stored, uint32_t& storedSize, ZString& error) {
    const uint32_t size = resource.m_aData.Size();
    storedSize = 0;
    if (resource.m_bCompress && size != 0) {
        if (size > uint32_t(LZ4_MAX_INPUT_SIZE)) {
            error = serializer::FormatText("resource %s: %u bytes are too many to compress",
                                           resource.m_ID.ToString().CStr(), size);
            return false;
        }
        stored.Resize(uint32_t(LZ4_compressBound(int(size))));
        const int written = LZ4_compress_default(reinterpret_cast<const char*>(resource.m_aData.Data()),
                                                 reinterpret_cast<char*>(stored.Data()), int(size), int(stored.Size()));
        if (written <= 0) {
            error = serializer::FormatText("resource %s does not compress", resource.m_ID.ToString().CStr());
            return false;
        }
        stored.Resize(uint32_t(written));
        storedSize = uint32_t(written);
    } else {
        stored = resource.m_aData;
    }
    if (resource.m_bScramble) DescrambleResourceData(stored.Data(), stored.Size(), 0);
    return true;
}

} // namespace

bool ZPackageWriter::AppendHeader(const SPackageWriterResource& resource, TArray<uint8_t>& out, ZString& error) {
    TArray<uint8_t> block;
    if (!WriteReferenceBlock(resource.m_aReferences, resource.m_eLayout, block, error)) return false;
    SResourceHeader header{};
    header.m_nType = resource.m_nType;
    header.m_nReferenceBlockSize = block.Size();
    header.m_nDataSize = resource.m_aData.Size();
    Append(out, &header, sizeof header);
    Append(out, block.Data(), block.Size());
    return true;
}

SPackageWriterReference SPackageWriterReference::Install(const ZRuntimeResourceID& id) {
    return SPackageWriterReference{id, MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY), ZString()};
}
SPackageWriterReference SPackageWriterReference::Load(const ZRuntimeResourceID& id) {
    return SPackageWriterReference{id, MakeResourceReferenceFlags(RESOURCE_REFERENCE_LOAD_DEPENDENCY), ZString()};
}
SPackageWriterReference SPackageWriterReference::Weak(const ZRuntimeResourceID& id) {
    return SPackageWriterReference{id, MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK), ZString()};
}
SPackageWriterReference SPackageWriterReference::FromPath(const ZString& path, EResourceReferenceKind kind) {
    const ZString lower = path.ToLower();
    return SPackageWriterReference{ZRuntimeResourceID::FromResourceID(lower), MakeResourceReferenceFlags(kind), lower};
}

SPackageWriterResource& ZPackageWriter::AddResource(const ZRuntimeResourceID& id, uint32_t type, const void* data,
                                                    uint32_t size) {
    SPackageWriterResource resource;
    resource.m_ID = id;
    resource.m_nType = type;
    if (size != 0) resource.m_aData.AssignRange(static_cast<const uint8_t*>(data), size);
    return AddResource(resource);
}

SPackageWriterResource& ZPackageWriter::AddResource(const SPackageWriterResource& resource) {
    return *m_aResources.PushBack(resource);
}

bool ZPackageWriter::WriteReferenceBlock(const TArray<SPackageWriterReference>& references, EReferenceLayout layout,
                                         TArray<uint8_t>& out, ZString& error) {
    out.Reset();
    const uint32_t n = references.Size();
    if (n == 0) return true;
    if (n > package_format::kReferenceCountMask) {
        error = "too many references"_zs;
        return false;
    }
    const bool names = layout == EReferenceLayout::NamesWithRawFlags || layout == EReferenceLayout::NamesWithFlagWords;
    if (names) {
        for (const SPackageWriterReference& reference : references) {
            if (reference.m_sPath.IsEmpty()) {
                error = serializer::FormatText("reference %s has no path for a name layout", reference.m_ID.ToString().CStr());
                return false;
            }
        }
    }
    switch (layout) {
    case EReferenceLayout::IdsWithRawFlags:
        AppendU32(out, n | package_format::kReferenceRawFlagsBit | package_format::kReferenceIdsBit);
        for (const SPackageWriterReference& reference : references) out.PushBack(reference.m_nFlags);
        for (const SPackageWriterReference& reference : references) AppendU64(out, reference.m_ID.GetID());
        break;
    case EReferenceLayout::NamesWithRawFlags:
        AppendU32(out, n | package_format::kReferenceRawFlagsBit);
        for (const SPackageWriterReference& reference : references) out.PushBack(reference.m_nFlags);
        for (const SPackageWriterReference& reference : references) {
            const ZString lower = reference.m_sPath.ToLower();
            Append(out, lower.CStr(), size_t(lower.Length()) + 1);
        }
        break;
    case EReferenceLayout::IdsWithStoredFlags:
        AppendU32(out, n | package_format::kReferenceIdsBit);
        for (const SPackageWriterReference& reference : references) AppendU64(out, reference.m_ID.GetID());
        for (const SPackageWriterReference& reference : references) out.PushBack(StoredFlagByte(reference.m_nFlags));
        break;
    case EReferenceLayout::NamesWithFlagWords:
        AppendU32(out, n);
        AppendU64(out, 0);
        for (const SPackageWriterReference& reference : references) AppendU32(out, StoredFlagWord(reference.m_nFlags));
        for (const SPackageWriterReference& reference : references) {
            const ZString lower = reference.m_sPath.ToLower();
            Append(out, lower.CStr(), size_t(lower.Length()) + 1);
        }
        break;
    }
    return true;
}

bool ZPackageWriter::Write(TArray<uint8_t>& out, ZString& error) const {
    out.Reset();
    const uint32_t count = m_aResources.Size();
    TArray<uint8_t> headers;
    TArray<TArray<uint8_t>> stored;
    TArray<uint32_t> storedSizes;
    stored.Resize(count);
    storedSizes.Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const SPackageWriterResource& resource = m_aResources[i];
        if (!AppendHeader(resource, headers, error) || !EncodeData(resource, stored[i], storedSizes[i], error)) return false;
    }

    // Header, deleted list, index, headers, data.
    Append(out, m_nVersion == 1 ? package_format::kMagicVersion1 : package_format::kMagicVersion2, 4);
    if (m_nVersion != 1) {
        uint8_t extra[package_format::kVersion2ExtraHeaderSize] = {};
        extra[package_format::kVersion2PatchFlagOffset] = m_bPatch ? 1 : 0;
        Append(out, extra, sizeof extra);
    }
    AppendU32(out, count);
    AppendU32(out, count * package_format::kIndexEntrySize);
    AppendU32(out, headers.Size());
    if (m_bPatch) {
        AppendU32(out, m_aDeletedIds.Size());
        for (const ZRuntimeResourceID& id : m_aDeletedIds) AppendU64(out, id.GetID());
    }
    uint64_t dataOffset = uint64_t(out.Size()) + uint64_t(count) * package_format::kIndexEntrySize + headers.Size();
    for (uint32_t i = 0; i < count; ++i) {
        const SPackageWriterResource& resource = m_aResources[i];
        SPackageIndexEntry entry;
        entry.m_nID = resource.m_ID.GetID();
        entry.m_nDataOffset = dataOffset;
        entry.m_nSizeWord = (storedSizes[i] & package_format::kStoredSizeMask) |
                            (resource.m_bScramble ? package_format::kScrambledBit : 0u);
        Append(out, &entry, sizeof entry);
        dataOffset += stored[i].Size();
    }
    Append(out, headers.Data(), headers.Size());
    for (const TArray<uint8_t>& data : stored) Append(out, data.Data(), data.Size());
    return true;
}

bool ZPackageWriter::WriteFile(const ZString& path, ZString& error) const {
    TArray<uint8_t> bytes;
    return Write(bytes, error) && WriteBytesToFile(path, bytes, error);
}

bool ZPackageWriter::WriteLooseResourceFile(const SPackageWriterResource& resource, TArray<uint8_t>& out,
                                            ZString& error) {
    out.Reset();
    if (!AppendHeader(resource, out, error)) return false;
    Append(out, resource.m_aData.Data(), resource.m_aData.Size());
    return true;
}

bool WriteBytesToFile(const ZString& path, const TArray<uint8_t>& bytes, ZString& error) {
    ZFileOutputStream stream(path);
    if (!stream.IsOpen()) {
        error = serializer::FormatText("'%s' cannot be written", path.CStr());
        return false;
    }
    if (!bytes.IsEmpty() && stream.Write(bytes.Data(), bytes.Size()) != int64_t(bytes.Size())) {
        error = serializer::FormatText("writing '%s' failed", path.CStr());
        return false;
    }
    if (!stream.Close()) {
        error = serializer::FormatText("writing '%s' failed", path.CStr());
        return false;
    }
    return true;
}

void ZPackageDefinitionWriter::AddPartition(const ZString& name, const ZString& type, int32_t patchLevel,
                                            const ZString& parent) {
    ZString line = serializer::FormatText("@partition name=%s type=%s patchlevel=%d", name.CStr(), type.CStr(), patchLevel);
    if (!parent.IsEmpty()) line += serializer::FormatText(" parent=%s", parent.CStr());
    m_aLines.PushBack(line);
}

void ZPackageDefinitionWriter::AddChunk(int32_t patchLevel) {
    m_aLines.PushBack(serializer::FormatText("@chunk patchlevel=%d", patchLevel));
}

void ZPackageDefinitionWriter::AddDlc(int32_t patchLevel) {
    m_aLines.PushBack(serializer::FormatText("@dlc patchlevel=%d", patchLevel));
}

void ZPackageDefinitionWriter::AddLanguage(const ZString& code) { m_aLines.PushBack(ZString::FromLiteral("@lang ") + code); }

void ZPackageDefinitionWriter::AddPath(const ZString& path) { m_aLines.PushBack(path.ToLower()); }

void ZPackageDefinitionWriter::AddComment(const ZString& text) { m_aLines.PushBack(ZString::FromLiteral("// ") + text); }

ZString ZPackageDefinitionWriter::GetText() const {
    ZString text;
    for (const ZString& line : m_aLines) text += line + "\n";
    return text;
}

bool ZPackageDefinitionWriter::WriteFile(const ZString& path, bool encipher, ZString& error) const {
    const ZString text = GetText();
    TArray<uint8_t> bytes;
    if (encipher) {
        if (!WrapTextContainer(text, bytes)) {
            error = "the definition text cannot be enciphered"_zs;
            return false;
        }
    } else {
        bytes.AssignRange(reinterpret_cast<const uint8_t*>(text.CStr()), text.Length());
    }
    return WriteBytesToFile(path, bytes, error);
}
