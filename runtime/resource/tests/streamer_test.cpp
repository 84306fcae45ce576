// The resource streamer on both devices: packages (plain, compressed, scrambled, with
// dependencies), loose files, the open limit and priorities, failures (short and damaged data, a
// loose resource under the package-file device), stopping with requests in the queues, and many
// threads requesting and releasing at once.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/resource/IResourceDevice.h"
#include "runtime/resource/ZOverlappedDevice.h"
#include "runtime/resource/ZResourceDevice.h"
#include "runtime/resource/tests/ResourceTestInstaller.h"
#include "runtime/resource/tests/StreamingTestSupport.h"

namespace {

constexpr uint32_t kType = MakeResourceType("TSTR");

std::string Payload(const std::string& path, size_t size) {
    std::string data;
    while (data.size() < size) data += path + "#" + std::to_string(data.size()) + ";";
    data.resize(size);
    return data;
}

class StreamerDeviceTest : public ::testing::TestWithParam<ZResourceStreamer::EDeviceKind> {};

TEST_P(StreamerDeviceTest, PackagedResourcesLoadPlainCompressedAndScrambledWithTheirDependencies) {
    ZStreamingTestSystem system(true, GetParam());
    ZRecordingInstaller installer(kType);
    ZPackageWriter writer;
    const std::string big = Payload("assembly:/big", 70000);
    SPackageWriterResource& user = writer.AddResource(StreamId("assembly:/user"), kType, big.data(), uint32_t(big.size()));
    user.m_bCompress = true;
    user.m_bScramble = true;
    user.m_aReferences.PushBack(SPackageWriterReference::Install(StreamId("assembly:/dependency")));
    const std::string small = Payload("assembly:/dependency", 300);
    writer.AddResource(StreamId("assembly:/dependency"), kType, small.data(), uint32_t(small.size())).m_bScramble = true;
    const std::string plain = Payload("assembly:/plain", 5000);
    writer.AddResource(StreamId("assembly:/plain"), kType, plain.data(), uint32_t(plain.size()));
    system.WritePackage("chunk0.rpkg", writer);
    ASSERT_TRUE(system.Mount({"chunk0.rpkg"}));

    ZResourcePtr pointer = system.Manager().LoadResourceBlocking(StreamId("assembly:/user"));
    ZResourcePtr other = system.Manager().LoadResourceBlocking(StreamId("assembly:/plain"));
    ASSERT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(InstalledBytes(pointer), big);
    EXPECT_EQ(InstalledBytes(other), plain);
    const std::vector<uint64_t> installed = installer.Installed();
    ASSERT_GE(installed.size(), 2u);
    EXPECT_EQ(installed[0], StreamId("assembly:/dependency").GetID()); // installed before its user
    EXPECT_EQ(system.Streamer().GetIOStatistics().GetTotals().m_nCompletedReads, 3u);
}

TEST_P(StreamerDeviceTest, ShortOrDamagedDataFailsTheResource) {
    ZStreamingTestSystem system(true, GetParam());
    ZRecordingInstaller installer(kType);
    ZPackageWriter writer;
    const std::string data = Payload("assembly:/damaged", 4000);
    writer.AddResource(StreamId("assembly:/damaged"), kType, data.data(), uint32_t(data.size())).m_bCompress = true;
    const std::string last = Payload("assembly:/cut", 4000);
    writer.AddResource(StreamId("assembly:/cut"), kType, last.data(), uint32_t(last.size()));
    system.WritePackage("chunk0.rpkg", writer);
    ASSERT_TRUE(system.Mount({"chunk0.rpkg"}));
    // Damage the compressed block and cut the file inside the last resource's data.
    const SResourceTableEntry& damaged = system.Table().GetEntry(system.Table().FindIndex(StreamId("assembly:/damaged")));
    const SResourceTableEntry& cut = system.Table().GetEntry(system.Table().FindIndex(StreamId("assembly:/cut")));
    {
        FILE* file = std::fopen(system.RuntimePath("chunk0.rpkg").c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        std::fseek(file, long(damaged.m_nDataOffset), SEEK_SET);
        const std::string garbage(damaged.m_nStoredSize, '\xF0');
        std::fwrite(garbage.data(), 1, garbage.size(), file);
        std::fclose(file);
        ASSERT_EQ(::truncate(system.RuntimePath("chunk0.rpkg").c_str(), off_t(cut.m_nDataOffset + 100)), 0);
    }
    platform::DebugOutputCapture capture;
    std::atomic<int32_t> readErrors{0};
    struct SCounter {
        std::atomic<int32_t>* m_pCount;
        void Count() { m_pCount->fetch_add(1); }
    } counter{&readErrors};
    system.Streamer().GetDevice()->GetReadErrorEvent().AddListener(ZResourceDeviceListener(&counter, &SCounter::Count));
    EXPECT_EQ(system.Manager().LoadResourceBlocking(StreamId("assembly:/damaged")).GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(system.Manager().LoadResourceBlocking(StreamId("assembly:/cut")).GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(readErrors.load(), 1); // the short read
    system.Streamer().GetDevice()->GetReadErrorEvent().RemoveListener(ZResourceDeviceListener(&counter, &SCounter::Count));
    EXPECT_TRUE(installer.Installed().empty());
    EXPECT_TRUE(system.UpdateUntilIdle());
    EXPECT_EQ(system.Manager().GetInFlightCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, StreamerDeviceTest,
                         ::testing::Values(ZResourceStreamer::DEVICE_REQUEST_QUEUE, ZResourceStreamer::DEVICE_PACKAGE_FILES));

TEST(StreamerTest, LooseFilesReadHeaderReferencesAndDataThroughTheRequestQueueDevice) {
    ZStreamingTestSystem system(false, ZResourceStreamer::DEVICE_REQUEST_QUEUE);
    ZRecordingInstaller installer(kType);
    SPackageWriterResource leaf;
    leaf.m_ID = StreamId("assembly:/loose/leaf.tstr");
    leaf.m_nType = kType;
    const std::string leafData = "leaf bytes";
    leaf.m_aData.AssignRange(reinterpret_cast<const uint8_t*>(leafData.data()), uint32_t(leafData.size()));
    system.WriteLoose("assembly:/loose/leaf.tstr", leaf);
    SPackageWriterResource root = leaf;
    root.m_ID = StreamId("assembly:/loose/root.tstr");
    const std::string rootData = "root bytes, longer";
    root.m_aData.AssignRange(reinterpret_cast<const uint8_t*>(rootData.data()), uint32_t(rootData.size()));
    root.m_aReferences.PushBack(SPackageWriterReference::Install(leaf.m_ID));
    system.WriteLoose("assembly:/loose/root.tstr", root);

    // The leaf alone: header and data, two reads.
    ZResourcePtr leafPointer = system.Manager().LoadResourceBlocking(leaf.m_ID);
    EXPECT_EQ(InstalledBytes(leafPointer), leafData);
    EXPECT_EQ(system.Streamer().GetIOStatistics().GetTotals().m_nCompletedReads, 2u);
    // The root: header, reference block and data, three more.
    ZResourcePtr rootPointer = system.Manager().LoadResourceBlocking(root.m_ID);
    EXPECT_EQ(InstalledBytes(rootPointer), rootData);
    EXPECT_EQ(system.Streamer().GetIOStatistics().GetTotals().m_nCompletedReads, 5u);
}

TEST(StreamerTest, TheMainLoopUpdateRecomputesTheDeviceStatistics) {
    ZStreamingTestSystem system(false, ZResourceStreamer::DEVICE_REQUEST_QUEUE, {{"STREAMER_STATISTICS", "true"}});
    ZRecordingInstaller installer(kType);
    SPackageWriterResource loose;
    loose.m_ID = StreamId("assembly:/loose/counted.tstr");
    loose.m_nType = kType;
    loose.m_aData.AssignRange(reinterpret_cast<const uint8_t*>("counted"), 7);
    system.WriteLoose("assembly:/loose/counted.tstr", loose);
    ZResourcePtr pointer = system.Manager().LoadResourceBlocking(loose.m_ID);
    ASSERT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    auto* device = static_cast<ZResourceDevice*>(system.Streamer().GetDevice());
    ASSERT_NE(device->GetStatistics(), nullptr);
    system.Manager().UpdateMainLoop();
    const TArray<ZString> lines = device->GetStatistics()->GetLines(0);
    ASSERT_EQ(lines.Size(), SDeviceStatistics::kLineCount);
    EXPECT_STREQ(lines[0].CStr(), "1"); // the one handle of the load
}

TEST(StreamerTest, ALooseResourceFailsUnderThePackageFileDevice) {
    ZStreamingTestSystem system(false, ZResourceStreamer::DEVICE_PACKAGE_FILES);
    ZRecordingInstaller installer(kType);
    SPackageWriterResource loose;
    loose.m_ID = StreamId("assembly:/loose/only.tstr");
    loose.m_nType = kType;
    loose.m_aData.AssignRange(reinterpret_cast<const uint8_t*>("x"), 1);
    system.WriteLoose("assembly:/loose/only.tstr", loose);
    platform::DebugOutputCapture capture;
    EXPECT_EQ(system.Manager().LoadResourceBlocking(loose.m_ID).GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(system.Manager().GetInFlightCount(), 0);
}

// Two requests of priority 5 and one of priority 9 wait while the one open handle is busy: 9 opens
// first, then the two of priority 5 in the order they came.
TEST(StreamerTest, WaitingRequestsOpenByPriorityWithinTheOpenLimit) {
    ZStreamingTestSystem system(true, ZResourceStreamer::DEVICE_PACKAGE_FILES, {{"STREAMER_HANDLE_LIMIT", "1"}});
    ZRecordingInstaller installer(kType);
    ZPackageWriter writer;
    for (const char* path : {"assembly:/first", "assembly:/five-a", "assembly:/five-b", "assembly:/nine"}) {
        writer.AddResource(StreamId(path), kType, path, uint32_t(std::strlen(path)));
    }
    system.WritePackage("chunk0.rpkg", writer);
    ASSERT_TRUE(system.Mount({"chunk0.rpkg"}));
    auto* device = static_cast<ZOverlappedDevice*>(system.Streamer().GetDevice());
    device->HoldReads(true);
    ZResourcePtr first = system.Manager().GetResourcePtrFromRuntimeResourceID(StreamId("assembly:/first"), 0);
    while (device->GetOpenHandleCount(0) != 1) platform::YieldThread();
    EXPECT_EQ(system.Streamer().GetOpenLimit(), 1u);
    ZResourcePtr fiveA = system.Manager().GetResourcePtrFromRuntimeResourceID(StreamId("assembly:/five-a"), 5);
    ZResourcePtr fiveB = system.Manager().GetResourcePtrFromRuntimeResourceID(StreamId("assembly:/five-b"), 5);
    ZResourcePtr nine = system.Manager().GetResourcePtrFromRuntimeResourceID(StreamId("assembly:/nine"), 9);
    device->HoldReads(false);
    ASSERT_TRUE(system.UpdateUntilIdle());
    const std::vector<uint64_t> expected = {StreamId("assembly:/first").GetID(), StreamId("assembly:/nine").GetID(),
                                            StreamId("assembly:/five-a").GetID(), StreamId("assembly:/five-b").GetID()};
    EXPECT_EQ(installer.Installed(), expected);
}

TEST(StreamerTest, AnOpenLimitOfZeroStopsStreamingAndStopGivesTheLoadingReferencesBack) {
    ZStreamingTestSystem system(true, ZResourceStreamer::DEVICE_REQUEST_QUEUE, {{"STREAMER_HANDLE_LIMIT", "0"}});
    ZRecordingInstaller installer(kType);
    ZPackageWriter writer;
    writer.AddResource(StreamId("assembly:/waits"), kType, "w", 1);
    system.WritePackage("chunk0.rpkg", writer);
    ASSERT_TRUE(system.Mount({"chunk0.rpkg"}));
    ZResourcePtr pointer = system.Manager().GetResourcePtrFromRuntimeResourceID(StreamId("assembly:/waits"), 0);
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_LOADING);
    EXPECT_EQ(pointer.GetEntry()->GetRefCount(), 2); // the pointer and the loading reference
    system.Streamer().Stop();
    EXPECT_EQ(system.Streamer().GetOpenLimit(), 0u);
    EXPECT_EQ(pointer.GetEntry()->GetRefCount(), 1);
    EXPECT_EQ(system.Streamer().GetOutstandingCount(), 0);
    EXPECT_TRUE(installer.Installed().empty());
}

TEST(StreamerTest, StopWithOpenRequestsCancelsTheirReadsAndGivesTheirReferencesBack) {
    ZStreamingTestSystem system(true, ZResourceStreamer::DEVICE_PACKAGE_FILES);
    ZRecordingInstaller installer(kType);
    ZPackageWriter writer;
    std::vector<ZRuntimeResourceID> ids;
    for (int i = 0; i < 20; ++i) {
        const std::string path = "assembly:/open/" + std::to_string(i);
        ids.push_back(StreamId(path));
        writer.AddResource(ids.back(), kType, path.data(), uint32_t(path.size()));
    }
    system.WritePackage("chunk0.rpkg", writer);
    ASSERT_TRUE(system.Mount({"chunk0.rpkg"}));
    auto* device = static_cast<ZOverlappedDevice*>(system.Streamer().GetDevice());
    device->HoldReads(true);
    std::vector<ZResourcePtr> pointers;
    for (const ZRuntimeResourceID& id : ids) pointers.push_back(system.Manager().GetResourcePtrFromRuntimeResourceID(id, 0));
    while (device->GetOpenHandleCount(0) != ids.size()) platform::YieldThread();
    system.Streamer().Stop();
    EXPECT_EQ(device->GetOpenHandleCount(0), 0u);
    for (const ZResourcePtr& pointer : pointers) EXPECT_EQ(pointer.GetEntry()->GetRefCount(), 1);
    device->HoldReads(false);
    EXPECT_EQ(system.Streamer().GetOutstandingCount(), 0);
}

TEST(StreamerTest, StreamingTheSameEntryTwiceReadsItOnce) {
    ZStreamingTestSystem system(true, ZResourceStreamer::DEVICE_PACKAGE_FILES);
    ZRecordingInstaller installer(kType);
    ZPackageWriter writer;
    writer.AddResource(StreamId("assembly:/once"), kType, "once", 4);
    system.WritePackage("chunk0.rpkg", writer);
    ASSERT_TRUE(system.Mount({"chunk0.rpkg"}));
    const int32_t index = system.Table().FindIndex(StreamId("assembly:/once"));
    ZResourcePtr pointer = ZResourcePtr::FromIndex(index);
    system.Manager().StreamResource(index, 0);
    system.Manager().StreamResource(index, 200);
    ASSERT_TRUE(system.UpdateUntilIdle());
    EXPECT_EQ(installer.Installed().size(), 1u);
    EXPECT_EQ(system.Streamer().GetIOStatistics().GetTotals().m_nCompletedReads, 1u);
}

// Eight threads request and release random resources while the main thread runs the manager's
// updates: afterwards no entry is Loading, every install is matched by one release, and nothing
// is in flight.
TEST_P(StreamerDeviceTest, ManyThreadsRequestingAndReleasingLeaveNothingBehind) {
    ZStreamingTestSystem system(true, GetParam());
    ZRecordingInstaller installer(kType, true);
    ZPackageWriter writer;
    constexpr int kResources = 64;
    std::vector<ZRuntimeResourceID> ids;
    for (int i = 0; i < kResources; ++i) {
        const std::string path = "assembly:/random/" + std::to_string(i);
        ids.push_back(StreamId(path));
        const std::string data = Payload(path, size_t(50 + 37 * i));
        SPackageWriterResource& resource = writer.AddResource(ids.back(), kType, data.data(), uint32_t(data.size()));
        resource.m_bCompress = i % 3 == 0;
        if (i % 4 == 1) resource.m_aReferences.PushBack(SPackageWriterReference::Install(ids[size_t(i - 1)]));
    }
    system.WritePackage("chunk0.rpkg", writer);
    ASSERT_TRUE(system.Mount({"chunk0.rpkg"}));

    std::atomic<int> running{8};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(uint32_t(t + 1));
            std::vector<ZResourcePtr> held;
            for (int step = 0; step < 400; ++step) {
                if (held.size() < 8 && random() % 3 != 0) {
                    held.push_back(system.Manager().GetResourcePtrFromRuntimeResourceID(ids[random() % kResources],
                                                                                        int32_t(random() % 256)));
                } else if (!held.empty()) {
                    held.erase(held.begin() + long(random() % held.size()));
                }
            }
            held.clear();
            running.fetch_sub(1);
        });
    }
    while (running.load() != 0) {
        system.Manager().Update(true, 0.0f);
        platform::YieldThread();
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(system.UpdateUntilIdle());
    // The install thread lets go of its last records just after their installs: the entries they
    // held are freed by a later update.
    for (int round = 0; round < 2000000 && installer.Installed().size() != installer.Released().size(); ++round) {
        system.Manager().Update(true, 0.0f);
        platform::YieldThread();
    }
    for (int32_t index = 0; index < system.Table().GetEntryCount(); ++index) {
        EXPECT_NE(system.Table().GetState(index), RESOURCE_STATE_LOADING) << index;
        EXPECT_EQ(system.Table().GetEntry(index).GetRefCount(), 0) << index;

    }
    EXPECT_EQ(system.Manager().GetInFlightCount(), 0);
    EXPECT_EQ(system.Manager().GetLoadingCount(), 0);
    std::vector<uint64_t> installed = installer.Installed();
    std::vector<uint64_t> released = installer.Released();
    std::sort(installed.begin(), installed.end());
    std::sort(released.begin(), released.end());
    EXPECT_FALSE(installed.empty());
    EXPECT_EQ(installed, released);
}

} // namespace
