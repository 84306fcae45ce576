#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os/File.h"
#include "platform/os/FileSystem.h"
#include "platform/os/FileTime.h"
#include "TempFolder.h"

namespace {

using platform::SFolderEntry;

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }
    std::string At(const std::string& name) const { return m_folder / name; }
    void WriteFile(const std::string& name, const std::string& contents) {
        platform::File file;
        ASSERT_TRUE(file.Open(At(name).c_str(), platform::FileOpenMode::CreateAlways));
        ASSERT_EQ(file.Write(contents.data(), contents.size()), static_cast<int64_t>(contents.size()));
    }
    platform_test::TempFolder m_folder;
};

TEST_F(FileSystemTest, CreateFolderMakesOneLevelOnly) {
    EXPECT_TRUE(platform::CreateFolder(At("a").c_str()));
    EXPECT_FALSE(platform::CreateFolder(At("a").c_str())); // exists
    EXPECT_FALSE(platform::CreateFolder(At("x/y").c_str())); // parent missing
    EXPECT_TRUE(platform::IsFolder(At("a").c_str()));
    EXPECT_FALSE(platform::CreateFolder(""));
}

TEST_F(FileSystemTest, CreateFoldersMakesEveryMissingLevel) {
    EXPECT_TRUE(platform::CreateFolders(At("p/q//r/").c_str()));
    EXPECT_TRUE(platform::IsFolder(At("p/q/r").c_str()));
    EXPECT_TRUE(platform::CreateFolders(At("p/q").c_str())); // existing is fine
    WriteFile("p/file", "x");
    EXPECT_FALSE(platform::CreateFolders(At("p/file").c_str()));     // a file is in the way
    EXPECT_FALSE(platform::CreateFolders(At("p/file/sub").c_str()));
}

TEST_F(FileSystemTest, DeleteFileAndDeleteEmptyFolderRefuseTheOtherKind) {
    ASSERT_TRUE(platform::CreateFolder(At("dir").c_str()));
    WriteFile("dir/file", "1");
    EXPECT_FALSE(platform::DeleteFile(At("dir").c_str()));
    EXPECT_FALSE(platform::DeleteEmptyFolder(At("dir").c_str())); // not empty
    EXPECT_FALSE(platform::DeleteEmptyFolder(At("dir/file").c_str()));
    EXPECT_TRUE(platform::DeleteFile(At("dir/file").c_str()));
    EXPECT_FALSE(platform::DeleteFile(At("dir/file").c_str())); // gone
    EXPECT_TRUE(platform::DeleteEmptyFolder(At("dir").c_str()));
    EXPECT_FALSE(platform::PathExists(At("dir").c_str()));
}

TEST_F(FileSystemTest, SymbolicLinksAreEntriesOfTheirOwn) {
    ASSERT_TRUE(platform::CreateFolder(At("target").c_str()));
    WriteFile("target/keep", "precious");
    ASSERT_EQ(symlink(At("target").c_str(), At("link").c_str()), 0);
    ASSERT_EQ(symlink(At("missing").c_str(), At("dangling").c_str()), 0);

    EXPECT_TRUE(platform::IsSymbolicLink(At("link").c_str()));
    EXPECT_TRUE(platform::IsFolder(At("link").c_str())); // leads to a folder
    EXPECT_FALSE(platform::IsSymbolicLink(At("target").c_str()));
    EXPECT_TRUE(platform::PathExists(At("dangling").c_str()));
    EXPECT_FALSE(platform::IsFolder(At("dangling").c_str()));

    SFolderEntry info;
    ASSERT_TRUE(platform::GetPathInfo(At("link").c_str(), &info));
    EXPECT_EQ(info.name, "link");
    EXPECT_TRUE(info.isSymbolicLink);
    EXPECT_FALSE(info.isFolder);

    // Deleting the links never touches what they lead to.
    EXPECT_FALSE(platform::DeleteEmptyFolder(At("link").c_str()));
    EXPECT_TRUE(platform::DeleteFile(At("link").c_str()));
    EXPECT_TRUE(platform::DeleteFile(At("dangling").c_str()));
    EXPECT_TRUE(platform::PathExists(At("target/keep").c_str()));
}

TEST_F(FileSystemTest, ListFolderReportsEntriesWithoutFollowingLinks) {
    ASSERT_TRUE(platform::CreateFolder(At("sub").c_str()));
    WriteFile("b.txt", "12345");
    WriteFile("a.txt", "");
    WriteFile(".hidden", "h");
    ASSERT_EQ(symlink(At("sub").c_str(), At("c-link").c_str()), 0);
    // A known modification time: 2021-03-04 05:06:07.5 UTC.
    const timespec times[2] = {{1614834367, 500000000}, {1614834367, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, At("b.txt").c_str(), times, 0), 0);

    std::vector<SFolderEntry> entries(3); // replaced, not appended to
    ASSERT_TRUE(platform::ListFolder(m_folder.Path().c_str(), &entries));
    ASSERT_EQ(entries.size(), 5u);
    const char* names[] = {".hidden", "a.txt", "b.txt", "c-link", "sub"};
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].name, names[i]);
    EXPECT_FALSE(entries[2].isFolder);
    EXPECT_EQ(entries[2].size, 5u);
    EXPECT_EQ(entries[2].modificationTime, 132593079675000000ull);
    EXPECT_TRUE(entries[3].isSymbolicLink);
    EXPECT_FALSE(entries[3].isFolder);
    EXPECT_TRUE(entries[4].isFolder);
    EXPECT_FALSE(entries[4].isSymbolicLink);
    EXPECT_EQ(entries[4].size, 0u);

    std::vector<SFolderEntry> empty;
    ASSERT_TRUE(platform::ListFolder(At("sub").c_str(), &empty));
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(platform::ListFolder(At("missing").c_str(), &empty));
    EXPECT_FALSE(platform::ListFolder(At("a.txt").c_str(), &empty));
}

TEST_F(FileSystemTest, RenameReplacesOnlyWhenAsked) {
    WriteFile("from", "new");
    WriteFile("to", "old");
    EXPECT_FALSE(platform::RenamePath(At("from").c_str(), At("to").c_str(), false));
    EXPECT_TRUE(platform::PathExists(At("from").c_str()));
    EXPECT_TRUE(platform::RenamePath(At("from").c_str(), At("to").c_str(), true));
    EXPECT_FALSE(platform::PathExists(At("from").c_str()));
    SFolderEntry info;
    ASSERT_TRUE(platform::GetPathInfo(At("to").c_str(), &info));
    EXPECT_EQ(info.size, 3u);
    EXPECT_TRUE(platform::RenamePath(At("to").c_str(), At("fresh").c_str(), false));
    ASSERT_TRUE(platform::CreateFolder(At("folder").c_str()));
    EXPECT_TRUE(platform::RenamePath(At("folder").c_str(), At("moved").c_str(), false));
    EXPECT_TRUE(platform::IsFolder(At("moved").c_str()));
    EXPECT_FALSE(platform::RenamePath(At("absent").c_str(), At("x").c_str(), true));
}

} // namespace
