// The file streams: round trips through their buffers, 64-bit positions on sparse files beyond
// 2 and 4 GiB, bytes 0xFF against the end, open failures, folder creation and the storage paths.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/FileSystem.h"
#include "platform/os/tests/TempFolder.h"
#include "runtime/core/string/ZResourceID.h"
#include "system/io/StreamPath.h"
#include "system/io/ZFileInputStream.h"
#include "system/io/ZFileOutputStream.h"
#include "system/io/tests/StreamTestSupport.h"

namespace {

using platform_test::TempFolder;

ZString Z(const std::string& text) { return ZString::FromBytes(text.data(), static_cast<uint32_t>(text.size())); }

using stream_test::Ref;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    Ref<ZFileOutputStream> out(ZFileOutputStream::Create(Z(path)));
    return out->IsOpen() && out->Write(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size()) && out->Close();
}

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

TEST(FileStreams, SmallAndLargeWritesReadBackThroughEveryReadPath) {
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder / "data.bin";
    // Three times the buffer: single bytes, odd pieces and one write larger than the buffer.
    const std::vector<uint8_t> bytes = Pattern(3 * ZFileOutputStream::kBufferSize + 123);
    {
        Ref<ZFileOutputStream> out(ZFileOutputStream::Create(Z(path)));
        ASSERT_TRUE(out->IsOpen());
        EXPECT_TRUE(out->GetErrorText().IsEmpty());
        size_t at = 0;
        for (; at < 1000; ++at) ASSERT_EQ(out->Write(&bytes[at], 1), 1);
        for (; at + 777 < 40000; at += 777) ASSERT_EQ(out->Write(&bytes[at], 777), 777);
        ASSERT_EQ(out->Write(&bytes[at], int64_t(bytes.size() - at)), int64_t(bytes.size() - at));
        EXPECT_EQ(out->Write(bytes.data(), 0), 0);
        EXPECT_TRUE(out->Flush());
        EXPECT_TRUE(out->Close());
        EXPECT_FALSE(out->IsOpen());
        EXPECT_EQ(out->Write(bytes.data(), 1), -1);
    }

    Ref<ZFileInputStream> in(ZFileInputStream::Create(Z(path)));
    ASSERT_TRUE(in->IsOpen());
    EXPECT_EQ(in->GetSize(), int64_t(bytes.size()));
    // Byte by byte across several buffer refills.
    for (size_t i = 0; i < 40000; ++i) ASSERT_EQ(in->ReadByte(), bytes[i]) << i;
    EXPECT_EQ(in->GetPosition(), 40000);
    // A read that starts inside the buffer and runs past it.
    std::vector<uint8_t> piece(ZFileInputStream::kBufferSize + 10);
    ASSERT_EQ(in->Read(piece.data(), int64_t(piece.size())), int64_t(piece.size()));
    EXPECT_EQ(0, memcmp(piece.data(), &bytes[40000], piece.size()));
    // Backwards into what was buffered before, then forward by a skip.
    EXPECT_EQ(in->Seek(100, SEEK_ORIGIN_BEGIN), 0);
    uint8_t small[5];
    ASSERT_EQ(in->Read(small, 5), 5);
    EXPECT_EQ(0, memcmp(small, &bytes[100], 5));
    EXPECT_EQ(in->Skip(895), 895);
    EXPECT_EQ(in->ReadByte(), bytes[1000]);
    // The short read at the end answers the short count, then 0.
    EXPECT_EQ(in->Seek(-3, SEEK_ORIGIN_END), 0);
    ASSERT_EQ(in->Read(small, 5), 3);
    EXPECT_EQ(0, memcmp(small, &bytes[bytes.size() - 3], 3));
    EXPECT_EQ(in->Read(small, 5), 0);
    EXPECT_EQ(in->ReadByte(), -1);
    EXPECT_EQ(in->Read(nullptr, 0), 0);
    EXPECT_EQ(in->Read(small, -1), -1);
}

TEST(FileStreams, ReadByteTellsTheByte0xFFFromTheEnd) {
    TempFolder folder;
    const std::string path = folder / "ff.bin";
    ASSERT_TRUE(WriteFile(path, {0xFF, 0x80, 0x00, 0x7F}));
    Ref<ZFileInputStream> in(ZFileInputStream::Create(Z(path)));
    const int32_t expected[] = {255, 128, 0, 127, -1, -1};
    for (int32_t value : expected) EXPECT_EQ(in->ReadByte(), value);
}

// Sparse files: nothing of the gaps is written, but every position is past 2 or 4 GiB.
TEST(FileStreams, PositionsSizesAndSkipsBeyondTwoAndFourGiB) {
    TempFolder folder;
    const std::string path = folder / "sparse.bin";
    const int64_t k2G = int64_t(1) << 31;
    const int64_t k4G = int64_t(1) << 32;
    {
        Ref<ZFileOutputStream> out(ZFileOutputStream::Create(Z(path)));
        ASSERT_TRUE(out->IsOpen());
        ASSERT_EQ(out->Write("head", 4), 4);
        ASSERT_EQ(out->Seek(k2G + 1, SEEK_ORIGIN_BEGIN), 0);
        ASSERT_EQ(out->Write("two", 3), 3);
        ASSERT_EQ(out->Seek(k4G - (k2G + 4) + 5, SEEK_ORIGIN_CURRENT), 0); // to 4 GiB + 5
        ASSERT_EQ(out->Write("four", 4), 4);
        ASSERT_EQ(out->Seek(-2, SEEK_ORIGIN_END), 0); // overwrite "ur" with "UR"
        ASSERT_EQ(out->Write("UR", 2), 2);
        ASSERT_TRUE(out->Close());
    }
    Ref<ZFileInputStream> in(ZFileInputStream::Create(Z(path)));
    ASSERT_TRUE(in->IsOpen());
    EXPECT_EQ(in->GetSize(), k4G + 9);
    char text[8] = {};
    ASSERT_EQ(in->Seek(k2G + 1, SEEK_ORIGIN_BEGIN), 0);
    EXPECT_EQ(in->GetPosition(), k2G + 1);
    ASSERT_EQ(in->Read(text, 3), 3);
    EXPECT_EQ(std::string(text, 3), "two");
    EXPECT_EQ(in->ReadByte(), 0); // the gap reads as zeros
    EXPECT_EQ(in->Skip(k4G + 5 - (k2G + 5)), k4G + 5 - (k2G + 5));
    EXPECT_EQ(in->GetPosition(), k4G + 5);
    ASSERT_EQ(in->Read(text, 8), 4); // short at the end
    EXPECT_EQ(std::string(text, 4), "foUR");
    ASSERT_EQ(in->Seek(-(k4G + 9), SEEK_ORIGIN_END), 0);
    ASSERT_EQ(in->Read(text, 4), 4);
    EXPECT_EQ(std::string(text, 4), "head");
    // A position below zero is refused and the position kept.
    EXPECT_EQ(in->Seek(-5, SEEK_ORIGIN_BEGIN), -1);
    EXPECT_EQ(in->Skip(-k4G), 0);
    EXPECT_EQ(in->GetPosition(), 4);
}

TEST(FileStreams, SeekOriginsOfTheInputStream) {
    TempFolder folder;
    const std::string path = folder / "ten.bin";
    ASSERT_TRUE(WriteFile(path, Pattern(10)));
    Ref<ZFileInputStream> in(ZFileInputStream::Create(Z(path)));
    const struct {
        int64_t m_nStart;
        int64_t m_nOffset;
        int32_t m_nOrigin;
        int64_t m_nResult;
        int64_t m_nPosition;
    } cases[] = {
        {5, -4, SEEK_ORIGIN_END, 0, 6},     {5, 3, SEEK_ORIGIN_BEGIN, 0, 3},   {5, -2, SEEK_ORIGIN_CURRENT, 0, 3},
        {5, 20, SEEK_ORIGIN_BEGIN, 0, 20},  {5, -11, SEEK_ORIGIN_END, -1, 5}, {5, -6, SEEK_ORIGIN_CURRENT, -1, 5},
        {5, 1, 0, -1, 5},                   {5, 1, 4, -1, 5},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(in->Seek(c.m_nStart, SEEK_ORIGIN_BEGIN), 0);
        EXPECT_EQ(in->Seek(c.m_nOffset, c.m_nOrigin), c.m_nResult) << c.m_nOffset << " from " << c.m_nOrigin;
        EXPECT_EQ(in->GetPosition(), c.m_nPosition) << c.m_nOffset << " from " << c.m_nOrigin;
    }
    // Past the end the reads answer 0.
    ASSERT_EQ(in->Seek(20, SEEK_ORIGIN_BEGIN), 0);
    uint8_t byte;
    EXPECT_EQ(in->Read(&byte, 1), 0);
}

TEST(FileStreams, AMissingFileGivesAClosedStreamThatSaysWhy) {
    TempFolder folder;
    const std::string path = folder / "missing.bin";
    Ref<ZFileInputStream> in(ZFileInputStream::Create(Z(path)));
    EXPECT_FALSE(in->IsOpen());
    EXPECT_STREQ(in->GetErrorText().CStr(),
                 ("Failed to open file '" + path + "' for read - " + strerror(ENOENT)).c_str());
    uint8_t byte;
    EXPECT_EQ(in->Read(&byte, 1), -1);
    EXPECT_EQ(in->ReadByte(), -1);
    EXPECT_EQ(in->GetSize(), -1);
    EXPECT_EQ(in->GetPosition(), -1);
    EXPECT_EQ(in->Seek(0, SEEK_ORIGIN_BEGIN), -1);
    EXPECT_EQ(in->Skip(1), 0);
    EXPECT_TRUE(in->CanSeek());

    // A folder is no file either.
    Ref<ZFileInputStream> onFolder(ZFileInputStream::Create(Z(folder.Path())));
    EXPECT_FALSE(onFolder->IsOpen());
    EXPECT_NE(std::string(onFolder->GetErrorText().CStr()).find(strerror(EISDIR)), std::string::npos);

    // Closing ends the stream.
    ASSERT_TRUE(WriteFile(path, {1, 2}));
    Ref<ZFileInputStream> open(ZFileInputStream::Create(Z(path)));
    ASSERT_TRUE(open->IsOpen());
    open->Close();
    EXPECT_FALSE(open->IsOpen());
    EXPECT_EQ(open->ReadByte(), -1);
    EXPECT_EQ(open->GetSize(), -1);
}

TEST(FileStreams, PathsAreTrimmedSlashedAndLoseTheirTrailingSlash) {
    TempFolder folder;
    ASSERT_TRUE(WriteFile(folder / "plain.txt", {'o', 'k'}));
    std::string backslashed = folder.Path() + "\\plain.txt";
    const std::string variants[] = {folder / "plain.txt/", "  " + folder.Path() + "/plain.txt \t\n", backslashed,
                                    folder.Path() + "/./sub/../plain.txt"};
    for (const std::string& variant : variants) {
        Ref<ZFileInputStream> in(ZFileInputStream::Create(Z(variant)));
        EXPECT_TRUE(in->IsOpen()) << variant << ": " << in->GetErrorText().CStr();
        EXPECT_EQ(in->GetSize(), 2) << variant;
    }
}

TEST(FileStreams, TheOutputStreamMakesOnlyTheFoldersOfItsOwnFolder) {
    TempFolder folder;
    {
        Ref<ZFileOutputStream> out(ZFileOutputStream::Create(Z(folder / "a/b/c.txt")));
        ASSERT_TRUE(out->IsOpen()) << out->GetErrorText().CStr();
    }
    EXPECT_TRUE(platform::IsFolder((folder / "a").c_str()));
    EXPECT_TRUE(platform::IsFolder((folder / "a/b").c_str()));
    EXPECT_TRUE(platform::PathExists((folder / "a/b/c.txt").c_str()));
    {
        // "x" is left again by the ".." and never made; only "y" is the file's folder.
        Ref<ZFileOutputStream> out(ZFileOutputStream::Create(Z(folder / "x/../y/z.txt")));
        ASSERT_TRUE(out->IsOpen()) << out->GetErrorText().CStr();
    }
    EXPECT_FALSE(platform::PathExists((folder / "x").c_str()));
    EXPECT_TRUE(platform::PathExists((folder / "y/z.txt").c_str()));

    // A file where a folder should be: the stream does not open and says why.
    ASSERT_TRUE(WriteFile(folder / "file", {1}));
    Ref<ZFileOutputStream> blocked(ZFileOutputStream::Create(Z(folder / "file/inner.txt")));
    EXPECT_FALSE(blocked->IsOpen());
    EXPECT_FALSE(blocked->GetErrorText().IsEmpty());
    EXPECT_EQ(blocked->Write("x", 1), -1);
    EXPECT_FALSE(blocked->Flush());
    EXPECT_FALSE(blocked->Close());
    EXPECT_EQ(blocked->Seek(0, SEEK_ORIGIN_BEGIN), -1);
}

TEST(FileStreams, TheOutputStreamEmptiesAnExistingFileAndSeeksWithinIt) {
    TempFolder folder;
    const std::string path = folder / "again.bin";
    ASSERT_TRUE(WriteFile(path, Pattern(100)));
    {
        Ref<ZFileOutputStream> out(ZFileOutputStream::Create(Z(path)));
        ASSERT_EQ(out->Write("abcdef", 6), 6);
        EXPECT_EQ(out->Seek(1, SEEK_ORIGIN_BEGIN), 0);
        ASSERT_EQ(out->Write("XY", 2), 2);
        EXPECT_EQ(out->Seek(2, SEEK_ORIGIN_END), 0); // two zero bytes appear before the next write
        ASSERT_EQ(out->Write("!", 1), 1);
        EXPECT_EQ(out->Seek(-1, SEEK_ORIGIN_BEGIN), -1);
        EXPECT_EQ(out->Seek(0, 7), -1);
    } // the destructor writes and closes
    Ref<ZFileInputStream> in(ZFileInputStream::Create(Z(path)));
    char text[16];
    ASSERT_EQ(in->Read(text, sizeof text), 9);
    EXPECT_EQ(std::string(text, 9), std::string("aXYdef\0\0!", 9));
}

TEST(FileStreams, AFailedWriteIsReportedByFlushAndClose) {
    if (!platform::PathExists("/dev/full")) GTEST_SKIP() << "no device that reports a full disk";
    Ref<ZFileOutputStream> out(ZFileOutputStream::Create("/dev/full"_zs));
    ASSERT_TRUE(out->IsOpen());
    EXPECT_EQ(out->Write("x", 1), 1); // buffered
    EXPECT_FALSE(out->Flush());
    const std::vector<uint8_t> big(ZFileOutputStream::kBufferSize * 2);
    EXPECT_EQ(out->Write(big.data(), int64_t(big.size())), -1); // too big to buffer: fails at once
    EXPECT_FALSE(out->Close());
}

// The application's storage-path resolver, standing in for the real one.
std::string g_storageFolder;
ZString MapToTestStorage(const ZString& path) {
    const ZString& prefix = GetTemporaryOnlineStoragePrefix();
    if (!path.StartsWith(prefix)) return path;
    return Z(g_storageFolder + "/TemporaryStorage/") + path.Substring(int32_t(prefix.Length()));
}

TEST(FileStreams, StoragePathsStayInsideTheStorageFolder) {
    TempFolder folder;
    g_storageFolder = folder.Path();
    // Without a resolver there is no folder to put them in.
    SetStreamPathResolver(nullptr);
    {
        Ref<ZFileOutputStream> out(ZFileOutputStream::Create("temporaryOnlineStorage:f.bin"_zs));
        EXPECT_FALSE(out->IsOpen());
    }
    EXPECT_EQ(SetStreamPathResolver(&MapToTestStorage), nullptr);
    {
        Ref<ZFileOutputStream> out(ZFileOutputStream::Create(" temporaryOnlineStorage:sub\\f.bin"_zs));
        ASSERT_TRUE(out->IsOpen()) << out->GetErrorText().CStr();
        ASSERT_EQ(out->Write("ok", 2), 2);
    }
    EXPECT_TRUE(platform::PathExists((folder / "TemporaryStorage/sub/f.bin").c_str()));
    {
        Ref<ZFileInputStream> in(ZFileInputStream::Create("temporaryOnlineStorage:sub/../sub/f.bin"_zs));
        EXPECT_TRUE(in->IsOpen()) << in->GetErrorText().CStr();
    }

    const char* escapes[] = {
        "temporaryOnlineStorage:../escape.bin",
        "temporaryOnlineStorage:sub/../../escape.bin",
        "temporaryOnlineStorage:..\\escape.bin",
        "temporaryOnlineStorage:/escape.bin",
        "temporaryOnlineStorage:C:/escape.bin",
    };
    for (const char* escape : escapes) {
        Ref<ZFileOutputStream> out(ZFileOutputStream::Create(ZString::FromCString(escape)));
        EXPECT_FALSE(out->IsOpen()) << escape;
        EXPECT_NE(std::string(out->GetErrorText().CStr()).find("leaves the temporary online storage folder"),
                  std::string::npos)
            << escape;
        Ref<ZFileInputStream> in(ZFileInputStream::Create(ZString::FromCString(escape)));
        EXPECT_FALSE(in->IsOpen()) << escape;
    }
    EXPECT_FALSE(platform::PathExists((folder / "escape.bin").c_str()));
    EXPECT_FALSE(platform::PathExists((folder / "TemporaryStorage/escape.bin").c_str()));
    EXPECT_EQ(SetStreamPathResolver(nullptr), &MapToTestStorage);
}

TEST(StreamPaths, FoldingFollowsTheWindowsRules) {
    const struct {
        const char* m_pPath;
        const char* m_pFolded;
    } cases[] = {
        {"a/b/c", "a/b/c"},     {"a//b/./c/", "a/b/c"},  {"a/../b", "b"},         {"../a/../../b", "../../b"},
        {"/x/../../y", "/y"},   {"/", "/"},              {"C:/a/../b", "C:/b"},   {"C:/..", "C:/"},
        {"a/..", "."},          {"", ""},                {"//server/a", "/server/a"},
    };
    for (const auto& c : cases) EXPECT_STREQ(FoldStreamPath(ZString::FromCString(c.m_pPath)).CStr(), c.m_pFolded) << c.m_pPath;
    EXPECT_TRUE(StaysInsideFolder("a/b/../c"_zs));
    EXPECT_TRUE(StaysInsideFolder(""_zs));
    EXPECT_FALSE(StaysInsideFolder("a/../../b"_zs));
    EXPECT_FALSE(StaysInsideFolder("/a"_zs));
    EXPECT_FALSE(StaysInsideFolder("D:a"_zs));
}

} // namespace
