// The file-system helpers, on a temporary folder tree that holds symbolic links. The tree is
// built with the standard library; the helpers under test go through the platform layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/tests/EnvironmentGuard.h"
#include "platform/os/tests/TempFolder.h"
#include "runtime/core/io/FileSystemHelpers.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const char* text = "x") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

ZString Z(const std::string& text) { return ZString::FromCString(text.c_str()); }

std::vector<std::string> Strings(const TArray<ZString>& list) {
    std::vector<std::string> out;
    for (const ZString& s : list) out.emplace_back(s.CStr());
    return out;
}

// A temporary folder that also serves as the user's data folder ($XDG_DATA_HOME), with:
//   <data>/Brennvik/VANTOR3/TemporaryStorage/cache/{a.bin, sub/b.bin, .hidden}
//   <data>/Brennvik/VANTOR3/TemporaryStorage/cache/outlink -> <outside>   (a linked folder)
//   <data>/Brennvik/VANTOR3/TemporaryStorage/cache/filelink -> <outside>/keep.txt
//   <data>/Brennvik/VANTOR3/jump -> <outside>                            (a link on the way)
//   <outside>/{keep.txt, deep/keep2.txt}                                  (must survive)
class FileSystemHelpers : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Temp.IsValid());
        m_Data = m_Temp / "data";
        m_Outside = m_Temp / "outside";
        platform_test::EnvironmentGuard::Set("XDG_DATA_HOME", m_Data.c_str());
        m_Game = m_Data + "/Brennvik/VANTOR3";
        m_Cache = m_Game + "/TemporaryStorage/cache";
        WriteFile(m_Cache + "/a.bin");
        WriteFile(m_Cache + "/sub/b.bin");
        WriteFile(m_Cache + "/.hidden");
        WriteFile(m_Outside + "/keep.txt");
        WriteFile(m_Outside + "/deep/keep2.txt");
        fs::create_directory_symlink(m_Outside, m_Cache + "/outlink");
        fs::create_symlink(m_Outside + "/keep.txt", m_Cache + "/filelink");
        fs::create_directory_symlink(m_Outside, m_Game + "/jump");
    }

    bool OutsideIntact() const {
        return fs::exists(m_Outside + "/keep.txt") && fs::exists(m_Outside + "/deep/keep2.txt");
    }

    platform_test::TempFolder m_Temp;
    platform_test::EnvironmentGuard m_Environment{"XDG_DATA_HOME"};
    std::string m_Data, m_Outside, m_Game, m_Cache;
};

// Stands in for the application's storage-path resolver.
ZString MapTestStorage(const ZString& path) {
    const ZString prefix = "storage:"_zs;
    const ZString trimmed = path.Trim();
    if (!trimmed.StartsWith(prefix)) return trimmed;
    const std::string data = getenv("XDG_DATA_HOME");
    return Z(data + "/Brennvik/VANTOR3/TemporaryStorage/") + trimmed.Substring(int32_t(prefix.Length()));
}

TEST_F(FileSystemHelpers, DeleteDirectoryTreeRemovesLinksButNotWhatTheyPointAt) {
    ASSERT_TRUE(DeleteDirectoryTree(Z(" " + m_Cache + "\\ ")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_Cache)));
    EXPECT_TRUE(fs::exists(m_Game + "/TemporaryStorage"));
    EXPECT_TRUE(OutsideIntact());
    // A missing target is a failure, as nothing was deleted.
    EXPECT_FALSE(DeleteDirectoryTree(Z(m_Cache)));
}

TEST_F(FileSystemHelpers, DeleteDirectoryTreeResolvesThePathWithTheInstalledResolver) {
    EXPECT_FALSE(DeleteDirectoryTree("storage:cache"_zs)); // a relative path without the resolver
    EXPECT_EQ(SetStoragePathResolver(&MapTestStorage), nullptr);
    EXPECT_TRUE(DeleteDirectoryTree("storage:cache/sub"_zs));
    EXPECT_FALSE(DeleteDirectoryTree("storage:../../../../outside"_zs));
    EXPECT_EQ(SetStoragePathResolver(nullptr), &MapTestStorage);
    EXPECT_FALSE(fs::exists(m_Cache + "/sub"));
    EXPECT_TRUE(fs::exists(m_Cache + "/a.bin"));
    EXPECT_TRUE(OutsideIntact());
}

TEST_F(FileSystemHelpers, DeleteDirectoryTreeOfALinkRemovesOnlyTheLink) {
    ASSERT_TRUE(DeleteDirectoryTree(Z(m_Cache + "/outlink/")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_Cache + "/outlink")));
    EXPECT_TRUE(OutsideIntact());
    ASSERT_TRUE(DeleteDirectoryTree(Z(m_Cache + "/a.bin"))); // a single file
    EXPECT_FALSE(fs::exists(m_Cache + "/a.bin"));
}

TEST_F(FileSystemHelpers, DeleteDirectoryTreeRefusesUnsafeTargets) {
    const std::string refused[] = {
        "",
        "   ",
        "/",
        "//",
        "relative/path",
        m_Temp.Path(),                            // above the user's data folder
        m_Data,                                   // the user's data folder itself
        m_Data + "/",
        m_Outside,                                // outside
        m_Game + "/jump/deep",                    // reached through a link below the data folder
        m_Game + "/TemporaryStorage/../../../outside",
        m_Cache + "/./sub",
        "temporaryOnlineStorage:../../../outside",
        m_Data + "x/Brennvik",                    // a sibling whose name starts like the folder
    };
    for (const std::string& path : refused) {
        EXPECT_FALSE(DeleteDirectoryTree(Z(path))) << path;
    }
    EXPECT_TRUE(OutsideIntact());
    EXPECT_TRUE(fs::exists(m_Cache + "/sub/b.bin"));
    // The link itself lies inside the data folder and may go; its target stays.
    EXPECT_TRUE(DeleteDirectoryTree(Z(m_Game + "/jump")));
    EXPECT_TRUE(OutsideIntact());
}

TEST_F(FileSystemHelpers, DeleteDirectoryTreeRefusesTreesOutsideTheCurrentUserDataFolder) {
    platform_test::EnvironmentGuard home{"HOME"};
    platform_test::EnvironmentGuard::Set("XDG_DATA_HOME", nullptr);
    platform_test::EnvironmentGuard::Set("HOME", "relative-home");
    // The data folder is now the home fallback; the cache under the test's folder lies outside it.
    EXPECT_FALSE(DeleteDirectoryTree(Z(m_Cache)));
    EXPECT_TRUE(fs::exists(m_Cache + "/sub/b.bin"));
}

TEST_F(FileSystemHelpers, FindFilesRecursiveSkipsDotNamesAndLinkedFolders) {
    TArray<ZString> files;
    files.PushBack("already"_zs);
    ASSERT_TRUE(FindFilesRecursive(Z(m_Cache + "/"), ""_zs, files));
    std::vector<std::string> found = Strings(files);
    // The list is kept; the files of a folder come before those of its subfolders.
    const std::vector<std::string> expected = {"already", m_Cache + "/a.bin", m_Cache + "/filelink",
                                               m_Cache + "/sub/b.bin"};
    EXPECT_EQ(found, expected);

    TArray<ZString> bins;
    ASSERT_TRUE(FindFilesRecursive(Z(m_Game), ".bin"_zs, bins));
    EXPECT_EQ(Strings(bins), (std::vector<std::string>{m_Cache + "/a.bin", m_Cache + "/sub/b.bin"}));

    TArray<ZString> none;
    EXPECT_FALSE(FindFilesRecursive(Z(m_Game), ".BIN"_zs, none)); // case-sensitive
    EXPECT_EQ(none.Size(), 0u);
}

TEST_F(FileSystemHelpers, FindFilesRecursiveSkipsEverythingUnderADottedFolder) {
    WriteFile(m_Cache + "/.git/config.bin");
    WriteFile(m_Cache + "/sub/deeper/c.bin");
    TArray<ZString> files;
    ASSERT_TRUE(FindFilesRecursive(Z(m_Cache), ".bin"_zs, files));
    for (const ZString& f : files) EXPECT_EQ(std::string(f.CStr()).find("/.git/"), std::string::npos) << f.CStr();
    EXPECT_EQ(files.Size(), 3u);
}

TEST_F(FileSystemHelpers, FindFilesRecursiveOnAMissingFolderLeavesTheList) {
    TArray<ZString> files;
    files.PushBack("kept"_zs);
    EXPECT_FALSE(FindFilesRecursive(Z(m_Temp / "missing"), ""_zs, files));
    EXPECT_EQ(Strings(files), std::vector<std::string>{"kept"});
}

TEST_F(FileSystemHelpers, ExistsAndMakeDirectory) {
    EXPECT_TRUE(PathExists(Z(m_Cache + "/a.bin")));
    EXPECT_TRUE(PathExists(Z(m_Cache)));
    EXPECT_FALSE(PathExists(Z(m_Cache + "/nothing")));
    EXPECT_TRUE(MakeDirectory(Z(m_Cache + "/new")));
    EXPECT_FALSE(MakeDirectory(Z(m_Cache + "/new")));          // exists already
    EXPECT_FALSE(MakeDirectory(Z(m_Cache + "/missing/child"))); // only the last level is made
}

TEST(ExecutableDirectory, IsTheFolderOfTheRunningProgram) {
    const ZString folder = GetExecutableDirectory();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_NE(folder[folder.Length() - 1], '/');
    EXPECT_TRUE(fs::is_directory(folder.CStr()));
    EXPECT_TRUE(fs::exists(fs::path(folder.CStr()) / "runtime_core_io_tests"));
}

} // namespace
