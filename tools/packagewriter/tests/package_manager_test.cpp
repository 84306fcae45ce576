// The package manager over a runtime folder written by the package writer: the base partition,
// mounting for names with parent chains, re-stacking, languages, and the state reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/resource/IPackageManager.h"
#include "runtime/resource/ZPackageManagerBase.h"
#include "runtime/resource/testing/ZResourceFatalCapture.h"
#include "runtime/resource/tests/ResourceTestInstaller.h"
#include "tools/packagewriter/tests/PackageTestFolder.h"

namespace {

constexpr uint32_t kType = MakeResourceType("TSTA");

TArray<ZString> Names(std::initializer_list<const char*> names) {
    TArray<ZString> result;
    for (const char* name : names) result.PushBack(ZString::FromCString(name));
    return result;
}

class PackageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZPackageDefinitionWriter definition;
        definition.AddPartition("base"_zs, "standard"_zs, 3);
        definition.AddPath("assembly:/p0.entity"_zs);
        definition.AddPartition("one"_zs, "standard"_zs, 0, "base"_zs);
        definition.AddPath("assembly:/p1.entity"_zs);
        definition.AddPartition("two"_zs, "standard"_zs, 0, "base"_zs);
        definition.AddPath("assembly:/p2.entity"_zs);
        definition.AddPartition("three"_zs, "standard"_zs, 0);
        definition.AddPath("assembly:/p3.entity"_zs);
        definition.AddPartition("four"_zs, "standard"_zs, 0, "one"_zs);
        definition.AddPath("assembly:/p4.entity"_zs);
        definition.AddLanguage("fr"_zs);
        ZString error;
        ASSERT_TRUE(definition.WriteFile(ZString::FromCString(m_Folder.RuntimePath("packagedefinition.txt").c_str()), true,
                                         error));
        for (int partition = 0; partition < 5; ++partition) {
            Write("chunk" + std::to_string(partition) + ".rpkg", partition, "");
            Write("chunk" + std::to_string(partition) + "langfr.rpkg", partition, "fr");
        }
        Write("chunk0patch1.rpkg", 0, "patch1");
        Write("chunk0patch3.rpkg", 0, "patch3");
        TArray<ZString> languages;
        languages.PushBack("en"_zs);
        languages.PushBack("fr"_zs);
        languages.PushBack("de"_zs);
        m_Folder.Manager().SetLanguages(languages);
        m_pPackages = static_cast<ZPackageManagerBase*>(GetPackageManager());
        ASSERT_NE(m_pPackages, nullptr);
    }

    void Write(const std::string& name, int partition, const std::string& tag) {
        ZPackageWriter writer;
        const std::string path = "assembly:/data" + std::to_string(partition) + tag;
        writer.AddResource(PathId(path.c_str()), kType, path.data(), uint32_t(path.size()));
        m_Folder.Write(writer, name);
    }

    // The mounted package files, by name without the folder.
    std::vector<std::string> Mounted() {
        std::vector<std::string> names;
        ZResourceTable& table = m_Folder.Table();
        for (uint32_t slot = 0; slot < table.GetPackageCount(); ++slot) {
            const std::string path = table.GetPackagePath(slot).CStr();
            names.push_back(path.substr(path.rfind('/') + 1));
        }
        return names;
    }

    ZPackageTestFolder m_Folder;
    ZRecordingInstaller m_Installer{kType};
    ZPackageManagerBase* m_pPackages = nullptr;
};

using Files = std::vector<std::string>;

TEST_F(PackageManagerTest, BasePartitionMountsWithTheExistingPatchesInOrder) {
    ASSERT_TRUE(m_pPackages->MountBasePartition());
    EXPECT_EQ(Mounted(), (Files{"chunk0.rpkg", "chunk0patch1.rpkg", "chunk0patch3.rpkg"}));
    EXPECT_TRUE(m_pPackages->GetPartitions()[0]->m_bMounted);
    EXPECT_EQ(InstalledBytes(m_Folder.Manager().LoadResourceBlocking(PathId("assembly:/data0patch3"))), "assembly:/data0patch3");
}

TEST_F(PackageManagerTest, ALowerPartitionThatIsNotMountedReStacksTheOnesAbove) {
    ASSERT_TRUE(m_pPackages->MountBasePartition());
    m_pPackages->MountForNames(Names({"assembly:/p3.entity"}));
    EXPECT_EQ(Mounted(), (Files{"chunk0.rpkg", "chunk0patch1.rpkg", "chunk0patch3.rpkg", "chunk3.rpkg"}));
    // Partition 0 only: nothing changes.
    m_pPackages->MountForNames(Names({"assembly:/p0.entity"}));
    EXPECT_EQ(Mounted().size(), 4u);
    // Partitions 0, 2 and 3: 3 goes, then 2 and 3 again.
    m_pPackages->MountForNames(Names({"assembly:/p0.entity", "assembly:/p2.entity", "assembly:/p3.entity"}));
    EXPECT_EQ(Mounted(), (Files{"chunk0.rpkg", "chunk0patch1.rpkg", "chunk0patch3.rpkg", "chunk2.rpkg", "chunk3.rpkg"}));
    EXPECT_FALSE(m_pPackages->NeedsMount(Names({"assembly:/p2.entity", "assembly:/p3.entity"})));
    EXPECT_TRUE(m_pPackages->NeedsMount(Names({"assembly:/p1.entity"})));
}

TEST_F(PackageManagerTest, ParentChainsMountFromTheLowestPartition) {
    ASSERT_TRUE(m_pPackages->MountBasePartition());
    m_pPackages->MountForNames(Names({"assembly:/p4.entity"}));
    EXPECT_EQ(Mounted(), (Files{"chunk0.rpkg", "chunk0patch1.rpkg", "chunk0patch3.rpkg", "chunk1.rpkg", "chunk4.rpkg"}));
    m_pPackages->UnmountFrom(1);
    EXPECT_EQ(Mounted().size(), 3u);
    EXPECT_FALSE(m_pPackages->GetPartitions()[1]->m_bMounted);
    EXPECT_FALSE(m_pPackages->GetPartitions()[4]->m_bMounted);
}

TEST_F(PackageManagerTest, ALanguageChangeMountsTheLanguageFilesOfPartitionZeroFirst) {
    ASSERT_TRUE(m_pPackages->MountBasePartition());
    m_pPackages->MountForNames(Names({"assembly:/p3.entity"}));
    m_Folder.Manager().SetPackageLanguage("fr"_zs); // resets the mounts
    EXPECT_EQ(Mounted().size(), 3u);
    EXPECT_TRUE(m_pPackages->NeedsMount(Names({"assembly:/p0.entity"}))); // the language is not mounted
    m_pPackages->MountForNames(Names({"assembly:/p2.entity"}));
    EXPECT_EQ(Mounted(), (Files{"chunk0.rpkg", "chunk0patch1.rpkg", "chunk0patch3.rpkg", "chunk0langfr.rpkg", "chunk2.rpkg",
                                "chunk2langfr.rpkg"}));
    EXPECT_TRUE(m_pPackages->IsLanguageMounted());
    EXPECT_TRUE(m_pPackages->IsLanguageMountedFor(Names({"FR"})));
    EXPECT_FALSE(m_pPackages->IsLanguageMountedFor(Names({"en"})));
    EXPECT_EQ(InstalledBytes(m_Folder.Manager().LoadResourceBlocking(PathId("assembly:/data2fr"))), "assembly:/data2fr");
    // Another language: the language batch and all above it go.
    m_Folder.Manager().SetPackageLanguage("de"_zs);
    m_Folder.Manager().Update(true, 0.0f);
    EXPECT_EQ(Mounted().size(), 3u);
    EXPECT_FALSE(m_pPackages->IsLanguageMounted());
    // "de" is in the list but has no language record: no language files.
    m_pPackages->MountForNames(Names({"assembly:/p1.entity"}));
    EXPECT_EQ(Mounted(), (Files{"chunk0.rpkg", "chunk0patch1.rpkg", "chunk0patch3.rpkg", "chunk1.rpkg"}));
    TArray<SPackageState> states;
    m_pPackages->ReportLanguageStates(Names({"de", "fr"}), states);
    ASSERT_EQ(states.Size(), 1u);
    EXPECT_EQ(states[0].m_nState, 5);
    EXPECT_EQ(states[0].m_nKind, 2);
    EXPECT_EQ(states[0].m_nIndex, -1);
}

TEST_F(PackageManagerTest, StateReportsAndContentRequests) {
    TArray<SPackageState> states;
    m_pPackages->ReportPartitionStates(Names({"assembly:/u1", "assembly:/u2", "assembly:/u3"}), states);
    ASSERT_EQ(states.Size(), 1u);
    EXPECT_EQ(states[0].m_nState, 5);
    EXPECT_EQ(states[0].m_nKind, 0);
    states.Reset();
    m_pPackages->ReportPartitionStates(Names({"assembly:/p2.entity"}), states);
    EXPECT_TRUE(states.IsEmpty());
    m_pPackages->ReportPartitionStates(TArray<ZString>(), states);
    EXPECT_TRUE(states.IsEmpty());
    bool answered = false;
    struct SAnswer {
        bool* m_pAnswered;
        void Done(bool ok) { *m_pAnswered = ok; }
    } answer{&answered};
    m_pPackages->RequestContent(ZDelegate<void(bool)>(&answer, &SAnswer::Done));
    EXPECT_TRUE(answered);
}

TEST_F(PackageManagerTest, AFailedMountIsFatal) {
    ZResourceFatalCapture fatal;
    ASSERT_TRUE(m_pPackages->MountBasePartition());
    // Fill the slots so that the next partition cannot be mounted.
    TArray<ZString> filler;
    for (uint32_t i = m_Folder.Table().GetPackageCount(); i < ZResourceTable::kMaxPackages; ++i) {
        filler.PushBack(ZString::FromCString(m_Folder.RuntimePath("chunk3.rpkg").c_str()));
    }
    ASSERT_TRUE(MountPackageFiles(filler, ZResourceTable::MOUNT_LATE));
    m_pPackages->MountForNames(Names({"assembly:/p2.entity"}));
    ASSERT_EQ(fatal.Messages().size(), 1u);
    EXPECT_EQ(fatal.Messages()[0], "Mounting the package files of partition 2 failed\n");
    EXPECT_FALSE(m_pPackages->GetPartitions()[2]->m_bMounted);
}

} // namespace
