#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/File.h"
#include "platform/os/FileSystem.h"
#include "TempFolder.h"

namespace {

using platform::File;
using platform::FileOpenMode;
using platform::SeekOrigin;

class FileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }
    std::string PathOf(const std::string& name) const { return m_folder / name; }
    platform_test::TempFolder m_folder;
};

TEST_F(FileTest, WriteSeekReadAndSize) {
    const std::string path = PathOf("data.bin");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::CreateAlways));
    EXPECT_EQ(file.Write("hello world", 11), 11);
    EXPECT_EQ(file.GetSize(), 11);
    EXPECT_EQ(file.GetPosition(), 11);
    EXPECT_EQ(file.Seek(6, SeekOrigin::Begin), 6);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5); // short only at the end
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(file.Seek(-5, SeekOrigin::End), 6);
    EXPECT_EQ(file.Seek(-1, SeekOrigin::Current), 5);
    EXPECT_EQ(file.Seek(-100, SeekOrigin::Current), -1); // before the start: refused
    EXPECT_EQ(file.GetPosition(), 5);                    // and nothing moved
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 1), -1);
    EXPECT_FALSE(file.Close());
}

TEST_F(FileTest, PositionalReadsAndWritesLeaveThePositionAlone) {
    const std::string path = PathOf("positional.bin");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::CreateAlways));
    ASSERT_EQ(file.Write("0123456789", 10), 10);
    ASSERT_EQ(file.Seek(2, SeekOrigin::Begin), 2);
    EXPECT_EQ(file.WriteAt("AB", 2, 8), 2);
    char buffer[4] = {};
    EXPECT_EQ(file.ReadAt(buffer, 3, 7), 3);
    EXPECT_EQ(std::string(buffer, 3), "7AB");
    EXPECT_EQ(file.ReadAt(buffer, 4, 9), 1);
    EXPECT_EQ(file.GetPosition(), 2);
}

TEST_F(FileTest, PositionsBeyondFourGigabytes) {
    const std::string path = PathOf("large.bin");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::CreateAlways));
    const int64_t far = (int64_t(5) << 30) + 3; // sparse: no real space is used
    ASSERT_EQ(file.Seek(far, SeekOrigin::Begin), far);
    ASSERT_EQ(file.Write("z", 1), 1);
    EXPECT_EQ(file.GetSize(), far + 1);
    char byte = 0;
    EXPECT_EQ(file.ReadAt(&byte, 1, static_cast<uint64_t>(far)), 1);
    EXPECT_EQ(byte, 'z');
    EXPECT_EQ(file.ReadAt(&byte, 1, 1u << 31), 1);
    EXPECT_EQ(byte, 0); // the gap reads as zeros
    EXPECT_TRUE(file.SetSize(16));
    EXPECT_EQ(file.GetSize(), 16);
}

TEST_F(FileTest, OpenModes) {
    const std::string path = PathOf("modes.txt");
    File file;
    EXPECT_FALSE(file.Open(path.c_str(), FileOpenMode::Read));      // missing
    EXPECT_FALSE(file.Open(path.c_str(), FileOpenMode::ReadWrite)); // missing
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::CreateNew));
    ASSERT_EQ(file.Write("abc", 3), 3);
    file.Close();
    EXPECT_FALSE(file.Open(path.c_str(), FileOpenMode::CreateNew)); // exists
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::OpenAlways));
    EXPECT_EQ(file.GetSize(), 3); // contents kept
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::Read));
    EXPECT_EQ(file.Write("x", 1), -1); // read only
    ASSERT_TRUE(file.Open(path.c_str(), FileOpenMode::CreateAlways));
    EXPECT_EQ(file.GetSize(), 0); // emptied
    file.Close();
    EXPECT_FALSE(file.Open(m_folder.Path().c_str(), FileOpenMode::Read)); // a folder
    EXPECT_FALSE(file.Open("", FileOpenMode::Read));
    EXPECT_FALSE(file.Open(nullptr, FileOpenMode::Read));
}

TEST_F(FileTest, Utf8NamesAreKeptAsTheyAre) {
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC.txt";
    File file;
    ASSERT_TRUE(file.Open(PathOf(name).c_str(), FileOpenMode::CreateNew));
    file.Close();
    std::vector<platform::SFolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder(m_folder.Path().c_str(), &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, name);
    EXPECT_TRUE(platform::PathExists(PathOf(name).c_str()));
}

TEST_F(FileTest, MovedFileKeepsItsDescriptor) {
    File a;
    ASSERT_TRUE(a.Open(PathOf("moved").c_str(), FileOpenMode::CreateAlways));
    File b(std::move(a));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(b.Write("1", 1), 1);
    File c;
    c = std::move(b);
    EXPECT_EQ(c.GetSize(), 1);
}

} // namespace
