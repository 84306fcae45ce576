// Packages written by the writer, mounted on the resource table and loaded through the file
// source: batches, patches and deleted ids, compressed and scrambled data with dependencies,
// unmounting, dynamic and late batches, the slot limit, and loose files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/testing/ZResourceFatalCapture.h"
#include "runtime/resource/tests/ResourceTestInstaller.h"
#include "tools/packagewriter/tests/PackageTestFolder.h"

namespace {

constexpr uint32_t kType = MakeResourceType("TSTA");

class PackageMountTest : public ::testing::Test {
protected:
    ZPackageTestFolder m_Folder;
    ZRecordingInstaller m_Installer{kType};

    // A package holding one resource per path, its data the path followed by the tag.
    void WritePackage(const std::string& name, std::initializer_list<const char*> paths, const std::string& tag,
                      bool patch = false, std::initializer_list<const char*> deleted = {}) {
        ZPackageWriter writer;
        writer.SetPatch(patch);
        for (const char* path : deleted) writer.AddDeletedId(PathId(path));
        for (const char* path : paths) {
            const std::string data = std::string(path) + tag;
            writer.AddResource(PathId(path), kType, data.data(), uint32_t(data.size()));
        }
        m_Folder.Write(writer, name);
    }
    bool Mount(std::initializer_list<std::string> names, int32_t kind = ZResourceTable::MOUNT_BASE) {
        TArray<ZString> paths;
        for (const std::string& name : names) paths.PushBack(ZString::FromCString(m_Folder.RuntimePath(name).c_str()));
        return MountPackageFiles(paths, kind);
    }
    std::string Load(const char* path) { return InstalledBytes(m_Folder.Manager().LoadResourceBlocking(PathId(path))); }
};

TEST_F(PackageMountTest, WithinABatchTheLaterPackageWinsAndALaterPatchCanDeleteAnId) {
    WritePackage("chunk0.rpkg", {"assembly:/shared", "assembly:/deleted", "assembly:/only-first"}, "#base");
    WritePackage("chunk0patch1.rpkg", {"assembly:/shared", "assembly:/added"}, "#patch1");
    WritePackage("chunk0patch2.rpkg", {}, "", true, {"assembly:/deleted"});
    ASSERT_TRUE(Mount({"chunk0.rpkg", "chunk0patch1.rpkg", "chunk0patch2.rpkg"}));
    ZResourceTable& table = m_Folder.Table();
    EXPECT_EQ(table.GetPackageCount(), 3u);
    const int32_t shared = table.FindIndex(PathId("assembly:/shared"));
    ASSERT_GE(shared, 0);
    EXPECT_EQ(table.GetEntry(shared).m_nPackageSlot, 1);
    EXPECT_EQ(table.FindIndex(PathId("assembly:/deleted")), -1);
    EXPECT_FALSE(table.IsAvailable(PathId("assembly:/deleted")));
    EXPECT_TRUE(table.IsAvailable(PathId("assembly:/only-first")));
    EXPECT_EQ(Load("assembly:/shared"), "assembly:/shared#patch1");
    EXPECT_EQ(Load("assembly:/only-first"), "assembly:/only-first#base");
    EXPECT_EQ(m_Folder.Manager().LoadResourceBlocking(PathId("assembly:/deleted")).GetState(), RESOURCE_STATE_FAILED);
}

TEST_F(PackageMountTest, AnEarlierBatchKeepsItsIdsAgainstLaterBatches) {
    WritePackage("chunk0.rpkg", {"assembly:/both"}, "#0");
    WritePackage("chunk1.rpkg", {"assembly:/both", "assembly:/new"}, "#1");
    ASSERT_TRUE(Mount({"chunk0.rpkg"}));
    ASSERT_TRUE(Mount({"chunk1.rpkg"}));
    EXPECT_EQ(Load("assembly:/both"), "assembly:/both#0");
    EXPECT_EQ(Load("assembly:/new"), "assembly:/new#1");
    TArray<uint8_t> stack = m_Folder.Table().GetBaseMountStack();
    ASSERT_EQ(stack.Size(), 2u);
    EXPECT_EQ(stack[1], 1);
}

TEST_F(PackageMountTest, CompressedScrambledResourceLoadsAfterItsDependencyWithIdenticalBytes) {
    std::string big;
    for (int i = 0; i < 400; ++i) big += "pattern " + std::to_string(i % 7) + " ";
    ZPackageWriter writer;
    SPackageWriterResource& user = writer.AddResource(PathId("assembly:/user"), kType, big.data(), uint32_t(big.size()));
    user.m_bCompress = true;
    user.m_bScramble = true;
    user.m_aReferences.PushBack(SPackageWriterReference::Install(PathId("assembly:/dependency")));
    const std::string dependency = "dependency bytes";
    writer.AddResource(PathId("assembly:/dependency"), kType, dependency.data(), uint32_t(dependency.size()));
    m_Folder.Write(writer, "chunk0.rpkg");
    ASSERT_TRUE(Mount({"chunk0.rpkg"}));
    const int32_t index = m_Folder.Table().FindIndex(PathId("assembly:/user"));
    ASSERT_GE(index, 0);
    EXPECT_NE(m_Folder.Table().GetEntry(index).m_nStoredSize, 0u);
    EXPECT_EQ(m_Folder.Table().GetEntry(index).m_nFlags & kResourceFlagScrambled, kResourceFlagScrambled);

    ZResourcePtr pointer = m_Folder.Manager().GetResourcePtrFromRuntimeResourceID(PathId("assembly:/user"));
    ASSERT_TRUE(m_Folder.Resources().UpdateUntilIdle());
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(InstalledBytes(pointer), big);
    const std::vector<uint64_t> order = m_Installer.Installed();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], PathId("assembly:/dependency").GetID());
    EXPECT_EQ(order[1], PathId("assembly:/user").GetID());
    // An id no package holds ends Failed.
    EXPECT_EQ(m_Folder.Manager().LoadResourceBlocking(PathId("assembly:/in-no-package")).GetState(),
              RESOURCE_STATE_FAILED);
}

TEST_F(PackageMountTest, CompressedDataThatDecodesShortOrBadlyFailsItsResource) {
    const std::string text(500, 'k');
    ZPackageWriter writer;
    writer.AddResource(PathId("assembly:/damaged"), kType, text.data(), uint32_t(text.size())).m_bCompress = true;
    TArray<uint8_t> good;
    ZString error;
    ASSERT_TRUE(writer.Write(good, error));
    // Version 2, one resource: the size word at 41, the header's data size at 57, the data last.
    const std::vector<uint8_t> original(good.begin(), good.end());
    uint32_t stored;
    std::memcpy(&stored, original.data() + 41, 4);
    std::vector<uint8_t> bytes = original;
    const uint32_t claimed = 600;
    std::memcpy(bytes.data() + 57, &claimed, 4);
    TArray<uint8_t> longer;
    longer.AssignRange(bytes.data(), uint32_t(bytes.size()));
    bytes = original;
    std::memset(bytes.data() + (bytes.size() - stored), 0xFF, stored);
    TArray<uint8_t> garbage;
    garbage.AssignRange(bytes.data(), uint32_t(bytes.size()));
    for (const TArray<uint8_t>* variant : {&longer, &garbage}) {
        ZPackageTestFolder folder;
        ZRecordingInstaller installer(kType);
        ASSERT_TRUE(WriteBytesToFile(ZString::FromCString(folder.RuntimePath("chunk0.rpkg").c_str()), *variant, error));
        TArray<ZString> names;
        names.PushBack(ZString::FromCString(folder.RuntimePath("chunk0.rpkg").c_str()));
        ASSERT_TRUE(MountPackageFiles(names, ZResourceTable::MOUNT_BASE));
        platform::DebugOutputCapture capture;
        EXPECT_EQ(folder.Manager().LoadResourceBlocking(PathId("assembly:/damaged")).GetState(), RESOURCE_STATE_FAILED);
        EXPECT_NE(capture.Text().find("LZ4"), std::string::npos) << capture.Text();
        EXPECT_TRUE(installer.Installed().empty());
    }
}

TEST_F(PackageMountTest, DamagedPackageMountsEmptyWithAMessage) {
    const std::string path = m_Folder.RuntimePath("chunk0.rpkg");
    TArray<uint8_t> junk;
    junk.AssignRange(reinterpret_cast<const uint8_t*>("2KPRjunkjunkjunkjunk"), 20);
    ZString error;
    ASSERT_TRUE(WriteBytesToFile(ZString::FromCString(path.c_str()), junk, error));
    platform::DebugOutputCapture capture;
    ASSERT_TRUE(Mount({"chunk0.rpkg", "missing.rpkg"}));
    EXPECT_EQ(m_Folder.Table().GetPackageCount(), 2u);
    EXPECT_EQ(m_Folder.Table().GetEntryCount(), 0);
    EXPECT_NE(capture.Text().find("mounts empty"), std::string::npos);
}

TEST_F(PackageMountTest, UnmountingCutsTheTableBackAndRefusesWhileReferenced) {
    WritePackage("chunk0.rpkg", {"assembly:/a"}, "#0");
    WritePackage("chunk1.rpkg", {"assembly:/b"}, "#1");
    WritePackage("chunk2.rpkg", {"assembly:/c"}, "#2");
    ASSERT_TRUE(Mount({"chunk0.rpkg"}));
    ASSERT_TRUE(Mount({"chunk1.rpkg"}));
    ASSERT_TRUE(Mount({"chunk2.rpkg"}));
    ZResourceTable& table = m_Folder.Table();
    int unmounted = 0;
    struct SCounter {
        int* m_pCount;
        void Count(uint8_t) { ++*m_pCount; }
    } counter{&unmounted};
    table.GetUnmountEvent().AddListener(ZDelegate<void(uint8_t)>(&counter, &SCounter::Count));
    ZResourcePtr held = m_Folder.Manager().LoadResourceBlocking(PathId("assembly:/c"));
    ASSERT_EQ(held.GetState(), RESOURCE_STATE_VALID);
    {
        ZResourceFatalCapture fatal;
        EXPECT_FALSE(table.UnmountPackage(1));
        ASSERT_EQ(fatal.Messages().size(), 1u);
        EXPECT_EQ(fatal.Messages()[0], "Resource 'assembly:/c' has non-zero refcount '1' when unmounting package\n");
    }
    EXPECT_EQ(table.GetPackageCount(), 3u);
    EXPECT_EQ(held.GetState(), RESOURCE_STATE_VALID);
    held.Release();
    EXPECT_TRUE(table.UnmountPackage(1)); // slot 1 and everything after it
    EXPECT_EQ(unmounted, 2);
    EXPECT_EQ(table.GetPackageCount(), 1u);
    EXPECT_EQ(table.GetEntryCount(), 1);
    EXPECT_EQ(table.FindIndex(PathId("assembly:/c")), -1);
    EXPECT_EQ(m_Installer.Released().size(), 1u);
    EXPECT_EQ(table.GetBaseMountStack().Size(), 1u);
    EXPECT_FALSE(table.UnmountPackage(5));
    EXPECT_FALSE(table.UnmountBaseMount(1));
    EXPECT_EQ(Load("assembly:/a"), "assembly:/a#0");
}

TEST_F(PackageMountTest, DynamicBatchMovesAValidResourceAndReinstallsItBeforeReturning) {
    WritePackage("chunk0.rpkg", {"assembly:/moved"}, "#old");
    WritePackage("online.rpkg", {"assembly:/moved"}, "#new");
    ASSERT_TRUE(Mount({"chunk0.rpkg"}));
    ZResourcePtr pointer = m_Folder.Manager().LoadResourceBlocking(PathId("assembly:/moved"));
    ASSERT_EQ(InstalledBytes(pointer), "assembly:/moved#old");
    ASSERT_TRUE(Mount({"online.rpkg"}, ZResourceTable::MOUNT_DYNAMIC));
    EXPECT_EQ(pointer.GetEntry()->m_nPackageSlot, 1);
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(InstalledBytes(pointer), "assembly:/moved#new");
}

TEST_F(PackageMountTest, LateBatchResolvesUnresolvedReferencesAndUnresolvingReleasesThem) {
    // A resource of the base package refers (raw flags without all sub-flags) to one that only a
    // late batch provides.
    ZPackageWriter base;
    const std::string data = "needs the late one";
    SPackageWriterResource& user = base.AddResource(PathId("assembly:/user"), kType, data.data(), uint32_t(data.size()));
    user.m_aReferences.PushBack(SPackageWriterReference{PathId("assembly:/late"), 0x00, ZString()}); // kind 0, no sub-flags
    m_Folder.Write(base, "chunk0.rpkg");
    WritePackage("chunk0langfr.rpkg", {"assembly:/late"}, "#fr");
    ASSERT_TRUE(Mount({"chunk0.rpkg"}));
    ZResourceTable& table = m_Folder.Table();
    const int32_t index = table.FindIndex(PathId("assembly:/user"));
    TArray<int32_t> targets;
    TArray<uint8_t> flags;
    table.GetReferences(index, targets, flags);
    ASSERT_EQ(targets.Size(), 1u);
    EXPECT_LE(targets[0], -2);
    EXPECT_EQ(table.GetUnresolvedId(targets[0]), PathId("assembly:/late"));
    ASSERT_TRUE(Mount({"chunk0langfr.rpkg"}, ZResourceTable::MOUNT_LATE));
    EXPECT_EQ(table.GetLateBatchStart(), 1);
    table.GetReferences(index, targets, flags);
    EXPECT_EQ(targets[0], table.FindIndex(PathId("assembly:/late")));
    {
        ZResourcePtr pointer = m_Folder.Manager().LoadResourceBlocking(PathId("assembly:/user"));
        ASSERT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    }
    m_Folder.Manager().Update(true, 0.0f);
    // Unresolving turns the word into an unresolved one again, so the late batch can go.
    table.UnresolveReferences();
    table.GetReferences(index, targets, flags);
    EXPECT_LE(targets[0], -2);
    EXPECT_TRUE(table.UnmountPackage(table.GetLateBatchStart()));
    EXPECT_EQ(table.GetLateBatchStart(), 0xFF);
}

TEST_F(PackageMountTest, AMountPastTheLastPackageSlotFailsClearly) {
    WritePackage("chunk0.rpkg", {}, "");
    TArray<ZString> many;
    for (uint32_t i = 0; i < ZResourceTable::kMaxPackages; ++i) {
        many.PushBack(ZString::FromCString(m_Folder.RuntimePath("chunk0.rpkg").c_str()));
    }
    ASSERT_TRUE(MountPackageFiles(many, ZResourceTable::MOUNT_BASE));
    EXPECT_EQ(m_Folder.Table().GetPackageCount(), 255u);
    platform::DebugOutputCapture capture;
    EXPECT_FALSE(Mount({"chunk0.rpkg"}));
    EXPECT_EQ(m_Folder.Table().GetPackageCount(), 255u);
    EXPECT_NE(capture.Text().find("past the last"), std::string::npos);
    EXPECT_EQ(m_Folder.Table().GetBaseMountStack().Size(), 1u);
}

// Without package files, resources are read from loose files named by their paths.
TEST(LooseFiles, ResourcesLoadFromLooseFilesWithTheirReferences) {
    ZPackageTestFolder folder(false);
    ZRecordingInstaller installer(kType);
    const ZString runtime = folder.Runtime();
    auto write = [&](const char* path, const std::string& data, const TArray<SPackageWriterReference>& references) {
        SPackageWriterResource resource;
        resource.m_ID = PathId(path);
        resource.m_nType = kType;
        resource.m_aData.AssignRange(reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()));
        resource.m_aReferences = references;
        resource.m_eLayout = EReferenceLayout::NamesWithFlagWords;
        TArray<uint8_t> bytes;
        ZString error;
        ASSERT_TRUE(ZPackageWriter::WriteLooseResourceFile(resource, bytes, error));
        const ZString project = ZLocalResourceFileMediator().GetProjectFolder();
        const ZString name = ZLocalResourceFileMediator::MakeLooseFileName(ZString::FromCString(path), project,
                                                                           runtime.Substring(int32_t(project.Length())));
        const std::string file = name.CStr();
        for (size_t at = file.find('/', std::string(runtime.CStr()).size()); at != std::string::npos; at = file.find('/', at + 1)) {
            ::mkdir(file.substr(0, at).c_str(), 0755);
        }
        ASSERT_TRUE(WriteBytesToFile(name, bytes, error)) << error.CStr();
    };
    write("assembly:/loose/base.entity", "base", {});
    TArray<SPackageWriterReference> references;
    references.PushBack(SPackageWriterReference::FromPath("assembly:/loose/base.entity"_zs, RESOURCE_REFERENCE_INSTALL_DEPENDENCY));
    write("assembly:/loose/user.entity", "user", references);
    ZResourcePtr user = folder.Manager().LoadResourceBlocking(PathId("assembly:/loose/user.entity"));
    ASSERT_EQ(user.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(InstalledBytes(user), "user");
    EXPECT_EQ(installer.Installed().front(), PathId("assembly:/loose/base.entity").GetID());
    EXPECT_EQ(folder.Manager().LoadResourceBlocking(PathId("assembly:/loose/none.entity")).GetState(),
              RESOURCE_STATE_FAILED);
}

} // namespace
