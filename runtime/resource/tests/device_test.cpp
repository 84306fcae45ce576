// The two resource devices on their own: handle numbering and limits, the order reads are carried
// out in, short reads, and cancelling (no call-back of a cancelled read runs afterwards, wherever
// the read was).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/Event.h"
#include "runtime/resource/ZFileSystemDevice.h"
#include "runtime/resource/ZOverlappedDevice.h"
#include "runtime/resource/tests/StreamingTestSupport.h"

namespace {

constexpr uint32_t kType = MakeResourceType("TDEV");

// A package of resources "assembly:/device/<n>" whose data is n repeated, mounted on a table of
// its own (package files on), which the devices are given.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ZResourceTable::SSizes sizes;
        sizes.m_nInitialEntries = 1024;
        sizes.m_nIdBuckets = 1024;
        sizes.m_nReferenceWords = 1024;
        m_pTable = std::make_unique<ZResourceTable>(true, sizes);
        WritePackage("a.rpkg", 0, 4);
        WritePackage("b.rpkg", 4, 8);
        TArray<ZString> paths;
        TArray<SPackageFileRecord> records;
        for (const char* name : {"a.rpkg", "b.rpkg"}) {
            paths.PushBack(Path(name));
            ZString error;
            ASSERT_TRUE(ReadPackageFile(Path(name), *records.PushBack(SPackageFileRecord()), error)) << error.CStr();
        }
        ASSERT_TRUE(m_pTable->MountPackages(paths, records, ZResourceTable::MOUNT_BASE));
    }

    void WritePackage(const char* name, int first, int end) {
        ZPackageWriter writer;
        for (int n = first; n < end; ++n) {
            const std::string data(8192, char('0' + n));
            writer.AddResource(Id(n), kType, data.data(), uint32_t(data.size()));
        }
        ZString error;
        ASSERT_TRUE(writer.WriteFile(Path(name), error)) << error.CStr();
    }
    ZString Path(const char* name) const { return ZString::FromCString((m_Folder.Path() + "/" + name).c_str()); }
    static ZRuntimeResourceID Id(int n) { return StreamId("assembly:/device/" + std::to_string(n)); }
    const SResourceTableEntry& Entry(int n) { return m_pTable->GetEntry(m_pTable->FindIndex(Id(n))); }
    void Mount(IResourceDevice& device) {
        ASSERT_TRUE(device.MountFile(0, Path("a.rpkg")));
        ASSERT_TRUE(device.MountFile(1, Path("b.rpkg")));
    }

    platform_test::TempFolder m_Folder;
    std::unique_ptr<ZResourceTable> m_pTable;
};

// Records call-backs in order; a done call-back may hold the worker until released.
struct SRecorder {
    std::mutex m_Lock;
    std::vector<std::string> m_aEvents;
    std::atomic<int> m_nDone{0};
    std::atomic<int> m_nCancelled{0};
    platform::Event m_Release{platform::EventReset::Manual};
    std::atomic<bool> m_bBlockFirst{false};
    std::atomic<bool> m_bBlocking{false};

    void Done(int32_t handle, void*, int64_t offset, int64_t bytes) {
        if (m_bBlockFirst.exchange(false)) {
            m_bBlocking.store(true);
            m_Release.Wait();
        }
        std::lock_guard<std::mutex> guard(m_Lock);
        m_aEvents.push_back("done " + std::to_string(handle) + " " + std::to_string(offset) + " " + std::to_string(bytes));
        m_nDone.fetch_add(1);
    }
    void Cancelled(int32_t handle) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_aEvents.push_back("cancel " + std::to_string(handle));
        m_nCancelled.fetch_add(1);
    }
    ZResourceReadDoneDelegate DoneDelegate() { return ZResourceReadDoneDelegate(this, &SRecorder::Done); }
    ZResourceReadCancelDelegate CancelDelegate() { return ZResourceReadCancelDelegate(this, &SRecorder::Cancelled); }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_aEvents;
    }
    void WaitForDone(int count) {
        while (m_nDone.load() < count) platform::YieldThread();
    }
};

using RequestQueueDeviceTest = DeviceFixture;
using PackageFileDeviceTest = DeviceFixture;

TEST_F(RequestQueueDeviceTest, HandlesComeFromOneCounterWithTheClassInBitZero) {
    ZFileSystemDevice device(nullptr, m_pTable.get());
    const ZRuntimeResourceID id = Id(0);
    EXPECT_EQ(device.Open(""_zs, 127, 0, &id), 2);
    EXPECT_EQ(device.Open(""_zs, 127, 0, &id), 4);
    EXPECT_EQ(device.Open(""_zs, 127, 0, &id), 6);
    ZFileSystemDevice fresh(nullptr, m_pTable.get());
    EXPECT_EQ(fresh.Open(""_zs, 127, 1, &id), 3);
    ZFileSystemDevice mixed(nullptr, m_pTable.get());
    EXPECT_EQ(mixed.Open(""_zs, 127, 0, &id), 2);
    EXPECT_EQ(mixed.Open(""_zs, 127, 1, &id), 5);
}

TEST_F(RequestQueueDeviceTest, PendingOpensCountAgainstTheLimitAndFailedOpensGiveTheirHandleBack) {
    ZFileSystemDevice device(nullptr, m_pTable.get());
    Mount(device);
    SRecorder recorder;
    // Hold the worker in a read so that the opens below stay pending.
    const ZRuntimeResourceID id = Id(0);
    const int32_t busy = device.Open(""_zs, 127, 0, &id);
    std::vector<char> buffer(16);
    recorder.m_bBlockFirst = true;
    device.Read(busy, buffer.data(), 0, 16, recorder.DoneDelegate(), {});
    while (!recorder.m_bBlocking.load()) platform::YieldThread();
    const ZRuntimeResourceID missing = StreamId("assembly:/not/there");
    int32_t last = -1;
    for (uint32_t i = 1; i < ZFileSystemDevice::kClass0HandleLimit; ++i) {
        EXPECT_TRUE(device.CanOpen(0));
        last = device.Open(Path("missing.file"), 127, 0, &missing);
    }
    EXPECT_FALSE(device.CanOpen(0));
    EXPECT_TRUE(device.CanOpen(1));
    // A read of a handle whose open fails completes with 0 bytes.
    device.Read(last, buffer.data(), 0, 16, recorder.DoneDelegate(), {});
    recorder.m_Release.Set();
    recorder.WaitForDone(2);
    EXPECT_EQ(recorder.Events()[1], "done " + std::to_string(last) + " 0 0");
    EXPECT_EQ(device.GetOpenHandleCount(0), 1u);
    device.Close(busy);
    while (device.GetOpenHandleCount(0) != 0) platform::YieldThread();
}

TEST_F(RequestQueueDeviceTest, ClassOneGoesFirstThenHigherPrioritiesThenArrivalOrder) {
    ZFileSystemDevice device(nullptr, m_pTable.get());
    Mount(device);
    SRecorder recorder;
    const ZRuntimeResourceID id0 = Id(0);
    const ZRuntimeResourceID id1 = Id(1);
    const int32_t low = device.Open(""_zs, 127, 0, &id0);
    const int32_t high = device.Open(""_zs, 200, 0, &id1);
    const int32_t streamHandle = device.Open(""_zs, 10, 1, &id0);
    std::vector<char> buffer(8192 * 8);
    // Every handle open first (an open ranks 0 until it is carried out).
    SRecorder warmUp;
    for (const int32_t handle : {low, high, streamHandle}) device.Read(handle, buffer.data(), 0, 1, warmUp.DoneDelegate(), {});
    warmUp.WaitForDone(3);
    // Hold the worker in a first read so that the others queue up behind it.
    recorder.m_bBlockFirst = true;
    device.Read(low, buffer.data(), int64_t(Entry(0).m_nDataOffset), 16, recorder.DoneDelegate(), {});
    while (!recorder.m_bBlocking.load()) platform::YieldThread();
    device.Read(low, buffer.data(), 1, 1, recorder.DoneDelegate(), {});
    device.Read(low, buffer.data(), 2, 1, recorder.DoneDelegate(), {});
    device.Read(high, buffer.data(), 3, 1, recorder.DoneDelegate(), {});
    device.Read(streamHandle, buffer.data(), 4, 1, recorder.DoneDelegate(), {});
    recorder.m_Release.Set();
    recorder.WaitForDone(5);
    const std::vector<std::string> events = recorder.Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1], "done " + std::to_string(streamHandle) + " 4 1");
    EXPECT_EQ(events[2], "done " + std::to_string(high) + " 3 1");
    EXPECT_EQ(events[3], "done " + std::to_string(low) + " 1 1");
    EXPECT_EQ(events[4], "done " + std::to_string(low) + " 2 1");
}

TEST_F(RequestQueueDeviceTest, CancelWithdrawsQueuedReadsAndWaitsForTheOneBeingCarriedOut) {
    ZFileSystemDevice device(nullptr, m_pTable.get());
    Mount(device);
    SRecorder recorder;
    const ZRuntimeResourceID id = Id(2);
    const int32_t handle = device.Open(""_zs, 127, 0, &id);
    std::vector<char> buffer(64);
    recorder.m_bBlockFirst = true;
    device.Read(handle, buffer.data(), int64_t(Entry(2).m_nDataOffset), 8, recorder.DoneDelegate(), recorder.CancelDelegate());
    while (!recorder.m_bBlocking.load()) platform::YieldThread();
    for (int i = 0; i < 3; ++i) device.Read(handle, buffer.data(), 0, 8, recorder.DoneDelegate(), recorder.CancelDelegate());
    std::atomic<bool> returned{false};
    std::thread canceller([&] {
        device.Cancel(handle);
        returned.store(true);
    });
    while (recorder.m_nCancelled.load() < 3) platform::YieldThread();
    EXPECT_FALSE(returned.load()); // the read being carried out still runs
    recorder.m_Release.Set();
    canceller.join();
    EXPECT_EQ(recorder.m_nDone.load(), 1);
    EXPECT_EQ(recorder.m_nCancelled.load(), 3);
}

TEST_F(RequestQueueDeviceTest, AShortReadReportsTheBytesReadAndFiresTheReadErrorEvent) {
    ZFileSystemDevice device(nullptr, m_pTable.get());
    Mount(device);
    std::atomic<int> errors{0};
    struct SCount {
        std::atomic<int>* m_p;
        void Count() { m_p->fetch_add(1); }
    } count{&errors};
    device.GetReadErrorEvent().AddListener(ZResourceDeviceListener(&count, &SCount::Count));
    SRecorder recorder;
    const ZRuntimeResourceID id = Id(3);
    const int32_t handle = device.Open(""_zs, 127, 0, &id);
    std::vector<char> buffer(20000);
    const int64_t offset = int64_t(Entry(3).m_nDataOffset) + 8192 - 100; // the last resource of a.rpkg
    device.Read(handle, buffer.data(), offset, 10000, recorder.DoneDelegate(), {});
    recorder.WaitForDone(1);
    EXPECT_EQ(recorder.Events()[0], "done " + std::to_string(handle) + " " + std::to_string(offset) + " 100");
    EXPECT_EQ(errors.load(), 1);
    device.GetReadErrorEvent().RemoveListener(ZResourceDeviceListener(&count, &SCount::Count));
}

TEST_F(PackageFileDeviceTest, HandlesCountOneTwoThreeAndLooseResourcesGetNone) {
    ZOverlappedDevice device(nullptr, m_pTable.get());
    Mount(device);
    const ZRuntimeResourceID id = Id(0);
    EXPECT_EQ(device.Open(""_zs, 127, 0, &id), 1);
    EXPECT_EQ(device.Open(""_zs, 127, 1, &id), 2);
    const ZRuntimeResourceID loose = StreamId("assembly:/not/in/a/package");
    EXPECT_EQ(device.Open(""_zs, 127, 0, &loose), -1);
    EXPECT_EQ(device.GetOpenHandleCount(0), 1u);
    EXPECT_EQ(device.GetOpenHandleCount(1), 1u);
    device.Close(1);
    device.Close(2);
    EXPECT_EQ(device.GetOpenHandleCount(0) + device.GetOpenHandleCount(1), 0u);
}

TEST_F(PackageFileDeviceTest, ABatchIsReadByPriorityThenFileThenOffset) {
    SResourceIOStatistics statistics;
    ZOverlappedDevice device(&statistics, m_pTable.get());
    Mount(device);
    SRecorder recorder;
    const ZRuntimeResourceID a = Id(1);
    const ZRuntimeResourceID b = Id(5);
    const int32_t fileA = device.Open(""_zs, 127, 0, &a);
    const int32_t fileB = device.Open(""_zs, 200, 0, &b);
    std::vector<char> buffer(64);
    device.HoldReads(true);
    device.Read(fileA, buffer.data(), 4096, 8, recorder.DoneDelegate(), {});
    device.Read(fileA, buffer.data(), 0, 8, recorder.DoneDelegate(), {});
    device.Read(fileB, buffer.data(), 8192, 8, recorder.DoneDelegate(), {});
    device.Read(fileA, buffer.data(), 0, 0, recorder.DoneDelegate(), {});        // size 0: dropped
    device.Read(fileA, buffer.data(), 0, 8, ZResourceReadDoneDelegate(), {});   // no done delegate: dropped
    device.HoldReads(false);
    recorder.WaitForDone(3);
    const std::vector<std::string> expected = {"done " + std::to_string(fileB) + " 8192 8",
                                               "done " + std::to_string(fileA) + " 0 8",
                                               "done " + std::to_string(fileA) + " 4096 8"};
    EXPECT_EQ(recorder.Events(), expected);
    // The reads in order: (B, 8192), then A from 0 and a forward jump: three seeks, none backward.
    EXPECT_EQ(statistics.GetSeeks(), 3u);
    EXPECT_EQ(statistics.GetBackwardSeeks(), 0u);
    EXPECT_EQ(statistics.GetCategory(kType).m_nCompletedReads, 3u);
}

TEST_F(PackageFileDeviceTest, AShortReadReportsTheBytesRead) {
    ZOverlappedDevice device(nullptr, m_pTable.get());
    Mount(device);
    SRecorder recorder;
    const ZRuntimeResourceID id = Id(7);
    const int32_t handle = device.Open(""_zs, 127, 0, &id);
    std::vector<char> buffer(20000);
    const int64_t offset = int64_t(Entry(7).m_nDataOffset) + 8000;
    device.Read(handle, buffer.data(), offset, 10000, recorder.DoneDelegate(), {});
    recorder.WaitForDone(1);
    EXPECT_EQ(recorder.Events()[0], "done " + std::to_string(handle) + " " + std::to_string(offset) + " 192");
}

TEST_F(PackageFileDeviceTest, CancelOfAReadWaitingForItsCallBackCallsTheCancelDelegateInstead) {
    ZOverlappedDevice device(nullptr, m_pTable.get());
    Mount(device);
    SRecorder blocker;
    SRecorder recorder;
    const ZRuntimeResourceID a = Id(0);
    const ZRuntimeResourceID b = Id(1);
    const int32_t first = device.Open(""_zs, 255, 0, &a);
    const int32_t second = device.Open(""_zs, 1, 0, &b);
    std::vector<char> buffer(64);
    blocker.m_bBlockFirst = true;
    device.Read(first, buffer.data(), 0, 8, blocker.DoneDelegate(), {});
    while (!blocker.m_bBlocking.load()) platform::YieldThread(); // the call thread is busy
    device.Read(second, buffer.data(), 0, 8, recorder.DoneDelegate(), recorder.CancelDelegate());
    device.Read(second, buffer.data(), 8, 8, recorder.DoneDelegate(), recorder.CancelDelegate());
    device.Cancel(second);
    EXPECT_EQ(recorder.m_nCancelled.load(), 2);
    blocker.m_Release.Set();
    // A later read of another handle is called back after anything queued before it.
    device.Read(first, buffer.data(), 16, 8, blocker.DoneDelegate(), {});
    blocker.WaitForDone(2);
    EXPECT_EQ(recorder.m_nDone.load(), 0);
}

// Reads cancelled at random moments, wherever they are (queued, in either thread's batch, read
// and waiting): once Cancel has returned, no call-back of the handle runs.
TEST_F(PackageFileDeviceTest, NoCallBackRunsAfterCancelReturns) {
    ZOverlappedDevice device(nullptr, m_pTable.get());
    Mount(device);
    struct SGuarded {
        std::atomic<bool> m_bCancelled{false};
        std::atomic<int> m_nLate{0};
        std::atomic<int> m_nSettled{0};
        void Done(int32_t, void*, int64_t, int64_t) {
            if (m_bCancelled.load()) m_nLate.fetch_add(1);
            m_nSettled.fetch_add(1);
        }
        void Cancelled(int32_t) {
            if (m_bCancelled.load()) m_nLate.fetch_add(1);
            m_nSettled.fetch_add(1);
        }
    };
    std::mt19937 random(7);
    std::vector<char> buffer(64 * 8);
    for (int round = 0; round < 300; ++round) {
        SGuarded guarded;
        const ZRuntimeResourceID id = Id(int(random() % 8));
        const int32_t handle = device.Open(""_zs, random() % 256, 0, &id);
        const int reads = 1 + int(random() % 8);
        for (int i = 0; i < reads; ++i) {
            device.Read(handle, buffer.data() + 64 * i, 64 * i, 64, ZResourceReadDoneDelegate(&guarded, &SGuarded::Done),
                        ZResourceReadCancelDelegate(&guarded, &SGuarded::Cancelled));
        }
        for (uint32_t spin = random() % 2000; spin > 0; --spin) platform::YieldThread();
        device.Cancel(handle);
        guarded.m_bCancelled.store(true);
        EXPECT_EQ(guarded.m_nSettled.load(), reads); // every read ended one way or the other
        device.Close(handle);
        EXPECT_EQ(guarded.m_nLate.load(), 0);
    }
    while (device.GetOpenHandleCount(0) != 0) platform::YieldThread();
}

} // namespace
