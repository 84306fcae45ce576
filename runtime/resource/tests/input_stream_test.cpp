// The resource input streams: finding and opening a resource's bytes, positions and seeks, reads
// started and waited for, short and failed reads, loose files, and streams made after stopping.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/resource/ZAsyncResourceInputStream.h"
#include "runtime/resource/ZBlockingResourceInputStream.h"
#include "runtime/resource/tests/StreamingTestSupport.h"

namespace {

constexpr uint32_t kType = MakeResourceType("TSTM");

std::string Bytes(size_t size, char seed) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = char(seed + i % 23);
    return data;
}

class InputStreamTest : public ::testing::TestWithParam<ZResourceStreamer::EDeviceKind> {
protected:
    InputStreamTest() : m_System(true, GetParam()) {
        ZPackageWriter writer;
        writer.AddResource(StreamId("assembly:/first"), kType, m_sFirst.data(), uint32_t(m_sFirst.size()));
        writer.AddResource(StreamId("assembly:/second"), kType, m_sSecond.data(), uint32_t(m_sSecond.size()));
        m_System.WritePackage("chunk0.rpkg", writer);
        EXPECT_TRUE(m_System.Mount({"chunk0.rpkg"}));
    }
    uint64_t Offset(const char* path) {
        return m_System.Table().GetEntry(m_System.Table().FindIndex(StreamId(path))).m_nDataOffset;
    }

    ZStreamingTestSystem m_System;
    std::string m_sFirst = Bytes(3000, 'a');
    std::string m_sSecond = Bytes(5000, 'A');
};

TEST_P(InputStreamTest, AnUnknownIdFailsWithItsMessageAndTheStreamStaysClosed) {
    const ZRuntimeResourceID id = StreamId("assembly:/nowhere");
    ZAsyncResourceInputStream stream(id, 1);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(std::string(stream.GetErrorText().CStr()), "Failed to load resource '" + std::string(id.ToString().CStr()) + "'");
}

TEST_P(InputStreamTest, PositionsAreInTheResourceAndSeeksAnswerFileOffsets) {
    ZAsyncResourceInputStream stream(StreamId("assembly:/second"), 1);
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), int64_t(m_sSecond.size()));
    EXPECT_EQ(stream.Seek(0, SEEK_ORIGIN_BEGIN), int64_t(Offset("assembly:/second")));
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Skip(10), int64_t(Offset("assembly:/second")) + 10);
    EXPECT_EQ(stream.Seek(4, SEEK_ORIGIN_END), int64_t(Offset("assembly:/second") + m_sSecond.size() - 4));
    EXPECT_EQ(stream.GetPosition(), int64_t(m_sSecond.size()) - 4);
}

TEST_P(InputStreamTest, TwoStartedReadsAndTwoWaitsBothSucceedAndASizeZeroReadReturnsAtOnce) {
    ZAsyncResourceInputStream stream(StreamId("assembly:/first"), 1);
    std::vector<char> a(1000), b(2000);
    stream.StartRead(a.data(), 1000);
    stream.StartRead(b.data(), 2000);
    EXPECT_TRUE(stream.Wait());
    EXPECT_TRUE(stream.Wait());
    EXPECT_EQ(std::string(a.data(), 1000) + std::string(b.data(), 2000), m_sFirst);
    stream.StartRead(a.data(), 0);
    EXPECT_TRUE(stream.Wait());
}

TEST_P(InputStreamTest, BlockingReadsStopAtTheResourcesEnd) {
    ZBlockingResourceInputStream stream(StreamId("assembly:/first"), 1);
    std::vector<char> buffer(4000);
    EXPECT_EQ(stream.Read(buffer.data(), 2000), 2000);
    EXPECT_EQ(stream.Read(buffer.data() + 2000, 2000), 1000); // not into the next resource
    EXPECT_EQ(std::string(buffer.data(), 3000), m_sFirst);
    EXPECT_EQ(stream.Read(buffer.data(), 10), 0);
    EXPECT_EQ(stream.ReadByte(), -1);
    stream.Seek(0, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(stream.ReadByte(), 'a');
}

// A package cut inside a resource's data: a read past the cut gets nothing and fails (once), a
// read that reaches into it is short, and reads before it still succeed.
TEST_P(InputStreamTest, AFailedReadIsReportedOnceAndAShortReadAsShort) {
    const uint64_t cut = Offset("assembly:/second") + 1000;
    ASSERT_EQ(::truncate(m_System.RuntimePath("chunk0.rpkg").c_str(), off_t(cut)), 0);
    ZAsyncResourceInputStream stream(StreamId("assembly:/second"), 1);
    std::vector<char> buffer(5000);
    stream.Seek(2000, SEEK_ORIGIN_BEGIN);
    stream.StartRead(buffer.data(), 100);
    EXPECT_FALSE(stream.Wait());
    EXPECT_EQ(std::string(stream.GetErrorText().CStr()),
              "Read failed (resource '" + std::string(StreamId("assembly:/second").ToString().CStr()) + "')");
    stream.Seek(0, SEEK_ORIGIN_BEGIN);
    stream.StartRead(buffer.data(), 100);
    EXPECT_TRUE(stream.Wait());

    ZBlockingResourceInputStream blocking(StreamId("assembly:/second"), 1);
    EXPECT_EQ(blocking.Read(buffer.data(), 5000), 1000);
    EXPECT_EQ(std::string(buffer.data(), 1000), m_sSecond.substr(0, 1000));
    EXPECT_EQ(blocking.Read(buffer.data(), 10), -1); // a failed blocking read fails
}

TEST_P(InputStreamTest, AStreamMadeAfterStopFailsAtOnce) {
    m_System.Streamer().Stop();
    ZAsyncResourceInputStream waiting(StreamId("assembly:/first"), 1);
    EXPECT_FALSE(waiting.IsOpen());
    ZAsyncResourceInputStream notWaiting(StreamId("assembly:/first"), 1, true);
    EXPECT_FALSE(notWaiting.Wait());
    EXPECT_FALSE(std::string(notWaiting.GetErrorText().CStr()).empty());
}

INSTANTIATE_TEST_SUITE_P(BothDevices, InputStreamTest,
                         ::testing::Values(ZResourceStreamer::DEVICE_REQUEST_QUEUE, ZResourceStreamer::DEVICE_PACKAGE_FILES));

TEST(InputStreamLooseTest, ALooseFilesHeaderGivesTheDataWindow) {
    ZStreamingTestSystem system(false, ZResourceStreamer::DEVICE_REQUEST_QUEUE);
    SPackageWriterResource resource;
    resource.m_ID = StreamId("assembly:/loose/stream.tstm");
    resource.m_nType = kType;
    const std::string data = Bytes(777, 'k');
    resource.m_aData.AssignRange(reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()));
    resource.m_aReferences.PushBack(SPackageWriterReference::Load(StreamId("assembly:/loose/other.tstm")));
    system.WriteLoose("assembly:/loose/stream.tstm", resource);
    ZBlockingResourceInputStream stream(resource.m_ID, 1);
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 777);
    std::vector<char> buffer(1000);
    EXPECT_EQ(stream.Read(buffer.data(), 1000), 777);
    EXPECT_EQ(std::string(buffer.data(), 777), data);

    // A file too short for its header fails the stream.
    const ZRuntimeResourceID broken = StreamId("assembly:/loose/broken.tstm");
    SPackageWriterResource empty = resource;
    empty.m_ID = broken;
    system.WriteLoose("assembly:/loose/broken.tstm", empty);
    const ZString name = ZLocalResourceFileMediator::MakeLooseFileName(
        "assembly:/loose/broken.tstm"_zs, system.Streamer().GetMediator()->GetProjectFolder(), "runtime/"_zs);
    ASSERT_EQ(::truncate(name.CStr(), 10), 0);
    ZAsyncResourceInputStream failing(broken, 1);
    EXPECT_FALSE(failing.IsOpen());
    EXPECT_EQ(std::string(failing.GetErrorText().CStr()), "Header read failed (resource '" + std::string(broken.ToString().CStr()) + "')");
}

} // namespace
