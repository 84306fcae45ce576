// The package definition: partitions, chunks, languages and paths, plain or enciphered.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/core/config/TextContainer.h"
#include "runtime/resource/ZPackageManagerBase.h"
#include "runtime/resource/testing/ZResourceFatalCapture.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

TArray<uint8_t> Bytes(const char* text) {
    TArray<uint8_t> bytes;
    bytes.AssignRange(reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)));
    return bytes;
}

TEST(PackageDefinition, ChunksAndDlcsHangUnderTheLatestChunk) {
    ZPackageManagerBase manager("runtime/"_zs, Bytes("@chunk\n@dlc patchlevel=2\n@chunk patchlevel=1\n@dlc"));
    const TArray<SPackagePartition*>& partitions = manager.GetPartitions();
    ASSERT_EQ(partitions.Size(), 4u); // the last line has no line feed
    const int32_t levels[] = {0, 2, 1, 0};
    const int32_t parents[] = {-1, 0, 0, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(partitions[i]->m_nIndex, int32_t(i));
        EXPECT_STREQ(partitions[i]->m_sName.CStr(), "chunk");
        EXPECT_EQ(partitions[i]->m_nKind, 0);
        EXPECT_EQ(partitions[i]->m_nPatchLevel, levels[i]);
        EXPECT_EQ(partitions[i]->m_pParent != nullptr ? partitions[i]->m_pParent->m_nIndex : -1, parents[i]);
    }
}

TEST(PackageDefinition, PartitionsKeysCommentsAndPaths) {
    ZPackageManagerBase manager(
        "runtime/"_zs,
        Bytes("  // a comment after blanks\r\n"
              "@partition name=Base type=standard patchlevel=3abc\r\n"
              "Assembly:/Scenes/One.entity\r\n"
              "; another comment\n"
              "@partition name=Extra type=Standard patchlevel=x parent=BASE // trailing words\n"
              "assembly:/scenes/two.entity\n"
              "assembly:/scenes/one.entity\n"
              "@partitions name=plural\n"
              "@chunk7\n"
              "@unknown directive\n"
              "@lang en\n"
              "assembly:/scenes/after-lang.entity\n"
              "@end\n"
              "@partition name=never\n"));
    const TArray<SPackagePartition*>& partitions = manager.GetPartitions();
    ASSERT_EQ(partitions.Size(), 4u);
    EXPECT_STREQ(partitions[0]->m_sName.CStr(), "base");
    EXPECT_EQ(partitions[0]->m_nKind, 0);
    EXPECT_EQ(partitions[0]->m_nPatchLevel, 3);
    EXPECT_STREQ(partitions[1]->m_sName.CStr(), "extra");
    EXPECT_EQ(partitions[1]->m_nKind, 1); // "Standard" is not "standard"
    EXPECT_EQ(partitions[1]->m_nPatchLevel, 0);
    EXPECT_EQ(partitions[1]->m_pParent, partitions[0]);
    EXPECT_STREQ(partitions[2]->m_sName.CStr(), "plural");
    EXPECT_STREQ(partitions[3]->m_sName.CStr(), "chunk");
    SPackagePartition* found = nullptr;
    // A path listed twice belongs to the later partition; the other directive is a path too.
    ASSERT_TRUE(manager.FindPathPartition("assembly:/scenes/one.entity"_zs, found));
    EXPECT_EQ(found, partitions[1]);
    ASSERT_TRUE(manager.FindPathPartition("@unknown directive"_zs, found));
    EXPECT_EQ(found, partitions[3]);
    ASSERT_TRUE(manager.FindPathPartition("assembly:/scenes/after-lang.entity"_zs, found));
    EXPECT_EQ(found, nullptr);
    ASSERT_EQ(manager.GetLanguageRecords().Size(), 1u);
    EXPECT_EQ(manager.GetLanguageRecords()[0]->m_nKind, 2);
}

TEST(PackageDefinition, LanguageRecordsTakeTheirIndexFromTheLanguageList) {
    ZTestResourceSystem resources;
    TArray<ZString> languages;
    languages.PushBack("en"_zs);
    languages.PushBack("fr"_zs);
    {
        ZResourceFatalCapture capture; // no definition in the default runtime folder
        resources.Manager().SetLanguages(languages);
        EXPECT_EQ(capture.Messages().size(), 1u);
    }
    ZPackageManagerBase manager("runtime/"_zs, Bytes("@partition name=base type=standard\n@lang fr\n@lang FR\n@lang xx"));
    const TArray<SPackagePartition*>& records = manager.GetLanguageRecords();
    ASSERT_EQ(records.Size(), 3u);
    EXPECT_EQ(records[0]->m_nIndex, 1);
    EXPECT_EQ(records[1]->m_nIndex, -1); // the code is compared exactly
    EXPECT_EQ(records[2]->m_nIndex, -1);
    EXPECT_STREQ(records[0]->m_sName.CStr(), "fr");
}

TEST(PackageDefinition, EncipheredDefinitionGivesTheSamePartitions) {
    const char* text = "@partition name=base type=standard patchlevel=1\nassembly:/a.entity\n@chunk patchlevel=2\n";
    TArray<uint8_t> enciphered;
    ASSERT_TRUE(WrapTextContainer(ZString::FromCString(text), enciphered));
    ZPackageManagerBase plain("runtime/"_zs, Bytes(text));
    ZPackageManagerBase secret("runtime/"_zs, enciphered);
    ASSERT_EQ(plain.GetPartitions().Size(), 2u);
    ASSERT_EQ(secret.GetPartitions().Size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(plain.GetPartitions()[i]->m_sName, secret.GetPartitions()[i]->m_sName);
        EXPECT_EQ(plain.GetPartitions()[i]->m_nPatchLevel, secret.GetPartitions()[i]->m_nPatchLevel);
    }
    SPackagePartition* found = nullptr;
    EXPECT_TRUE(secret.FindPathPartition("assembly:/a.entity"_zs, found));
    // A short file is plain text even when it starts like a container.
    ZPackageManagerBase shortFile("runtime/"_zs, Bytes("@chunk"));
    EXPECT_EQ(shortFile.GetPartitions().Size(), 1u);
}

TEST(PackageDefinition, MissingDefinitionIsFatalAndAnEmptyOneCannotMount) {
    ZResourceFatalCapture capture;
    ZPackageManagerBase missing("/nonexistent/runtime/folder/"_zs);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_NE(capture.Messages()[0].find("packagedefinition.txt' is missing"), std::string::npos);
    EXPECT_FALSE(missing.MountBasePartition());
    EXPECT_EQ(capture.Messages().size(), 2u);
    // A damaged enciphered definition is fatal too.
    TArray<uint8_t> enciphered;
    ASSERT_TRUE(WrapTextContainer("@chunk\n"_zs, enciphered));
    enciphered[enciphered.Size() - 1] ^= 0x5A;
    ZPackageManagerBase damaged("runtime/"_zs, enciphered);
    EXPECT_EQ(capture.Messages().size(), 3u);
    EXPECT_TRUE(damaged.GetPartitions().IsEmpty());
}

TEST(PackageDefinition, PathLookupsNeedNoCaseButHashTheGivenText) {
    ZPackageManagerBase manager("runtime/"_zs, Bytes("@chunk\nassembly:/mixed/case.entity\n"));
    TArray<ZString> names;
    names.PushBack("assembly:/mixed/case.entity"_zs);
    TArray<SPackagePartition*> set;
    EXPECT_FALSE(manager.CollectPartitions(names, set));
    EXPECT_EQ(set.Size(), 1u);
    names[0] = "assembly:/unknown.entity"_zs;
    EXPECT_TRUE(manager.CollectPartitions(names, set));
}

} // namespace
