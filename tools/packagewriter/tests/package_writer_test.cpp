// The package writer against the engine's package reader: both versions, patches, every reference
// layout, compressed and scrambled data; and damaged packages, which the reader refuses.
#include <gtest/gtest.h>

#include <lz4.h>

#include <cstring>
#include <string>

#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ZFileResourceSource.h"
#include "runtime/resource/ZResourceReferenceBlock.h"
#include "system/io/ZMemoryInputStream.h"
#include "tools/packagewriter/ZPackageWriter.h"

namespace {

ZRuntimeResourceID Id(const char* path) { return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path)); }

bool ReadBytes(const TArray<uint8_t>& bytes, const char* name, SPackageFileRecord& record, ZString& error) {
    ZMemoryInputStream stream(bytes.Data(), bytes.Data() + bytes.Size());
    return ReadPackage(&stream, ZString::FromCString(name), record, error);
}

// The decoded data of record entry i, read from the package bytes as the streamer does.
std::string DataOf(const TArray<uint8_t>& bytes, const SPackageFileRecord& record, uint32_t i) {
    const SPackageIndexEntry& entry = record.m_aIndex[i];
    const SResourceHeader header = record.GetHeader(i);
    const uint32_t stored = entry.m_nSizeWord & 0x7FFFFFFFu;
    std::string copy(reinterpret_cast<const char*>(bytes.Data() + entry.m_nDataOffset), stored != 0 ? stored : header.m_nDataSize);
    std::string data(header.m_nDataSize, '\0');
    ZString error;
    EXPECT_TRUE(ZFileResourceSource::DecodeStoredData(reinterpret_cast<uint8_t*>(copy.data()), stored,
                                                      (entry.m_nSizeWord & 0x80000000u) != 0,
                                                      reinterpret_cast<uint8_t*>(data.data()), header.m_nDataSize, error))
        << error.CStr();
    return data;
}

TEST(PackageWriter, WrittenPackagesReadBackWithTheirDataAndReferences) {
    const std::string text(300, 'x');
    for (const int32_t version : {1, 2}) {
        for (const bool patch : {false, true}) {
            ZPackageWriter writer;
            writer.SetVersion(version);
            writer.SetPatch(patch);
            writer.AddDeletedId(Id("assembly:/gone.entity"));
            const EReferenceLayout layouts[] = {EReferenceLayout::IdsWithRawFlags, EReferenceLayout::NamesWithRawFlags,
                                                EReferenceLayout::IdsWithStoredFlags, EReferenceLayout::NamesWithFlagWords};
            uint32_t n = 0;
            for (const EReferenceLayout layout : layouts) {
                const std::string path = "assembly:/written/" + std::to_string(n) + ".entity";
                SPackageWriterResource& resource =
                    writer.AddResource(Id(path.c_str()), MakeResourceType("TEMP"), text.data(), uint32_t(text.size()) - n);
                resource.m_eLayout = layout;
                resource.m_bCompress = (n & 1) != 0;
                resource.m_bScramble = (n & 2) != 0;
                resource.m_aReferences.PushBack(
                    SPackageWriterReference::FromPath("assembly:/written/dep.entity"_zs, RESOURCE_REFERENCE_INSTALL_DEPENDENCY));
                resource.m_aReferences.PushBack(
                    SPackageWriterReference::FromPath("assembly:/written/weak.entity"_zs, RESOURCE_REFERENCE_WEAK));
                ++n;
            }
            writer.AddResource(Id("assembly:/written/empty.blob"), MakeResourceType("BLOB"), nullptr, 0).m_bCompress = true;
            TArray<uint8_t> bytes;
            ZString error;
            ASSERT_TRUE(writer.Write(bytes, error)) << error.CStr();
            EXPECT_EQ(std::memcmp(bytes.Data(), version == 1 ? "GKPR" : "2KPR", 4), 0);
            SPackageFileRecord record;
            // A version 1 patch is a patch by its file name.
            const char* name = patch ? "runtime/chunk0patch1.rpkg" : "runtime/chunk0.rpkg";
            ASSERT_TRUE(ReadBytes(bytes, name, record, error)) << error.CStr();
            EXPECT_EQ(record.m_bIsPatch, patch);
            EXPECT_EQ(record.m_aDeletedIds.Size(), patch ? 1u : 0u);
            ASSERT_EQ(record.m_aIndex.Size(), 5u);
            for (uint32_t i = 0; i < 4; ++i) {
                const SResourceHeader header = record.GetHeader(i);
                EXPECT_EQ(header.m_nType, MakeResourceType("TEMP"));
                EXPECT_EQ(DataOf(bytes, record, i), text.substr(0, text.size() - i)) << version << " " << i;
                EXPECT_EQ((record.m_aIndex[i].m_nSizeWord & 0x80000000u) != 0, (i & 2) != 0);
                EXPECT_EQ((record.m_aIndex[i].m_nSizeWord & 0x7FFFFFFFu) != 0, (i & 1) != 0);
                TArray<uint8_t> flags;
                TArray<ZRuntimeResourceID> ids;
                ASSERT_TRUE(ZResourceReferenceBlock::Read(record.GetReferenceBlock(i), header.m_nReferenceBlockSize, flags,
                                                          ids, error));
                ASSERT_EQ(ids.Size(), 2u);
                EXPECT_EQ(ids[0], Id("assembly:/written/dep.entity"));
                EXPECT_EQ(flags[0], MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY));
                EXPECT_EQ(flags[1], MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK));
            }
            EXPECT_EQ(record.GetHeader(4).m_nReferenceBlockSize, 0u);
            EXPECT_EQ(record.m_aIndex[4].m_nSizeWord, 0u);
        }
    }
}

TEST(PackageWriter, VersionTwoPatchFlagDecidesAndVersionOneLooksAtTheFileNameOnly) {
    ZPackageWriter v2;
    v2.SetPatch(false);
    TArray<uint8_t> bytes;
    ZString error;
    ASSERT_TRUE(v2.Write(bytes, error));
    SPackageFileRecord record;
    ASSERT_TRUE(ReadBytes(bytes, "runtime/chunk0patch1.rpkg", record, error));
    EXPECT_FALSE(record.m_bIsPatch);
    EXPECT_TRUE(IsPatchFileName("a/b/chunk3patch2.rpkg"_zs));
    EXPECT_TRUE(IsPatchFileName("a\\b\\xpatchy"_zs));
    EXPECT_FALSE(IsPatchFileName("patches/chunk3.rpkg"_zs));
    EXPECT_STREQ(MakePackageFileName("run/"_zs, 3).CStr(), "run//chunk3.rpkg");
    EXPECT_STREQ(MakePatchFileName("run/"_zs, 3, 12).CStr(), "run//chunk3patch12.rpkg");
    EXPECT_STREQ(MakeLanguageFileName("run/"_zs, 0, "fr"_zs).CStr(), "run//chunk0langfr.rpkg");
    EXPECT_STREQ(MakeLanguagePatchFileName("run/"_zs, 0, "fr"_zs, 1).CStr(), "run//chunk0langfrpatch1.rpkg");
}

// Damaged packages: each case changes one field of a good version 2 package.
TEST(PackageReader, DamagedPackagesAreRefusedWithAClearError) {
    ZPackageWriter writer;
    writer.SetPatch(true);
    writer.AddDeletedId(Id("assembly:/deleted"));
    const std::string text(64, 'q');
    SPackageWriterResource& resource = writer.AddResource(Id("assembly:/good"), MakeResourceType("TEMP"), text.data(), 64);
    resource.m_bCompress = true;
    resource.m_aReferences.PushBack(SPackageWriterReference::Install(Id("assembly:/dep")));
    TArray<uint8_t> good;
    ZString error;
    ASSERT_TRUE(writer.Write(good, error));
    // Offsets in the version 2 patch: 13 count, 17 index size, 21 header size, 25 deleted count,
    // 29 deleted id, 37 index (id, offset at 45, size word at 53), 57 header (type, R at 61, ..., data
    // size at 69), 81 reference block.
    auto patched = [&](uint32_t offset, uint32_t value) {
        TArray<uint8_t> bytes = good;
        std::memcpy(bytes.Data() + offset, &value, 4);
        return bytes;
    };
    struct SCase {
        const char* m_pName;
        TArray<uint8_t> m_aBytes;
    };
    TArray<uint8_t> truncated;
    truncated.AssignRange(good.Data(), 60);
    TArray<uint8_t> noData;
    noData.AssignRange(good.Data(), good.Size() - 3);
    TArray<uint8_t> magic = good;
    magic[0] = 'X';
    const SCase cases[] = {
        {"bad magic", magic},
        {"cut inside the headers", truncated},
        {"data cut short", noData},
        {"index size not 20 per resource", patched(17, 40)},
        {"huge resource count", patched(13, 0x10000000u)},
        {"header block past the file", patched(21, 0x7FFFFFFFu)},
        {"huge deleted count", patched(25, 0x20000000u)},
        {"data offset past the file", patched(45, 0xFFFFFF00u)},
        {"stored size past the file", patched(53, 0x00FFFFFFu)},
        {"reference block past its block", patched(61, 5000)},
        {"impossible decompressed size", patched(69, 0x7FFFFFFFu)},
        {"reference count beyond the block", patched(81, 0xC0000FFFu)},
    };
    for (const SCase& c : cases) {
        SPackageFileRecord record;
        ZString reason;
        EXPECT_FALSE(ReadBytes(c.m_aBytes, "runtime/chunk0.rpkg", record, reason)) << c.m_pName;
        EXPECT_FALSE(reason.IsEmpty()) << c.m_pName;
        EXPECT_TRUE(record.m_aIndex.IsEmpty()) << c.m_pName;
        EXPECT_TRUE(record.m_aHeaders.IsEmpty()) << c.m_pName;
    }
    SPackageFileRecord record;
    EXPECT_TRUE(ReadBytes(good, "runtime/chunk0.rpkg", record, error)) << error.CStr();
    ZString missing;
    EXPECT_FALSE(ReadPackageFile("/nonexistent/chunk0.rpkg"_zs, record, missing));
    EXPECT_FALSE(missing.IsEmpty());
}

TEST(PackageReader, DecompressionResultIsChecked) {
    const std::string text(200, 'z');
    char compressed[512];
    const int size = LZ4_compress_default(text.data(), compressed, int(text.size()), int(sizeof compressed));
    ASSERT_GT(size, 0);
    std::string out(200, '\0');
    ZString error;
    std::string stored(compressed, size_t(size));
    EXPECT_TRUE(ZFileResourceSource::DecodeStoredData(reinterpret_cast<uint8_t*>(stored.data()), uint32_t(size), false,
                                                      reinterpret_cast<uint8_t*>(out.data()), 200, error));
    EXPECT_EQ(out, text);
    // Asking for more than the block holds: a short decompression fails.
    std::string longer(300, '\0');
    stored.assign(compressed, size_t(size));
    EXPECT_FALSE(ZFileResourceSource::DecodeStoredData(reinterpret_cast<uint8_t*>(stored.data()), uint32_t(size), false,
                                                       reinterpret_cast<uint8_t*>(longer.data()), 300, error));
    EXPECT_FALSE(error.IsEmpty());
    // Damaged block.
    stored.assign(compressed, size_t(size));
    stored[0] = char(0xFF);
    stored[1] = char(0xFF);
    EXPECT_FALSE(ZFileResourceSource::DecodeStoredData(reinterpret_cast<uint8_t*>(stored.data()), uint32_t(size), false,
                                                       reinterpret_cast<uint8_t*>(out.data()), 200, error));
}

TEST(PackageWriter, DefinitionTextHasOneLinePerDirective) {
    ZPackageDefinitionWriter writer;
    writer.AddComment("sample"_zs);
    writer.AddPartition("base"_zs, "standard"_zs, 2);
    writer.AddPath("Assembly:/A.entity"_zs);
    writer.AddPartition("extra"_zs, "addon"_zs, 0, "base"_zs);
    writer.AddChunk(1);
    writer.AddDlc(0);
    writer.AddLanguage("fr"_zs);
    EXPECT_STREQ(writer.GetText().CStr(),
                 "// sample\n@partition name=base type=standard patchlevel=2\nassembly:/a.entity\n"
                 "@partition name=extra type=addon patchlevel=0 parent=base\n@chunk patchlevel=1\n@dlc patchlevel=0\n"
                 "@lang fr\n");
}

} // namespace
