// The direct streamer: batches installed in dependency order, the load modes and budgets,
// preloading, failures, and a batch dropped with its manager.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/resource/ZDirectResourceStreamer.h"
#include "runtime/resource/tests/ResourceTestInstaller.h"
#include "runtime/resource/tests/StreamingTestSupport.h"

namespace {

constexpr uint32_t kType = MakeResourceType("TDIR");

class DirectStreamerTest : public ::testing::Test {
protected:
    DirectStreamerTest() : m_System(true, ZResourceStreamer::DEVICE_PACKAGE_FILES) {}

    // Resources "assembly:/direct/<name>" with data "<name>!"; each may name install and load
    // dependencies among them.
    struct SSpec {
        const char* m_pName;
        std::vector<const char*> m_aInstall;
        std::vector<const char*> m_aLoad;
        bool m_bCompress = false;
    };
    void Write(const std::vector<SSpec>& specs) {
        ZPackageWriter writer;
        for (const SSpec& spec : specs) {
            const std::string data = std::string(spec.m_pName) + "!" + std::string(spec.m_bCompress ? 2000 : 0, 'z');
            SPackageWriterResource& resource = writer.AddResource(Id(spec.m_pName), kType, data.data(), uint32_t(data.size()));
            resource.m_bCompress = spec.m_bCompress;
            resource.m_bScramble = spec.m_bCompress;
            for (const char* name : spec.m_aInstall) resource.m_aReferences.PushBack(SPackageWriterReference::Install(Id(name)));
            for (const char* name : spec.m_aLoad) resource.m_aReferences.PushBack(SPackageWriterReference::Load(Id(name)));
        }
        m_System.WritePackage("chunk0.rpkg", writer);
        ASSERT_TRUE(m_System.Mount({"chunk0.rpkg"}));
    }
    static ZRuntimeResourceID Id(const char* name) { return StreamId(std::string("assembly:/direct/") + name); }
    static uint64_t Raw(const char* name) { return Id(name).GetID(); }
    TArray<ZResourcePtr> Request(std::initializer_list<const char*> names, int32_t mode) {
        TArray<ZRuntimeResourceID> ids;
        for (const char* name : names) ids.PushBack(Id(name));
        TArray<ZResourcePtr> pointers;
        m_System.Manager().RequestResourcesDirect(ids, pointers, mode);
        return pointers;
    }
    ZDirectResourceStreamer& Direct() { return *m_System.Manager().GetDirectStreamer(); }

    ZStreamingTestSystem m_System;
    ZRecordingInstaller m_Installer{kType};
};

// Three resources where the first depends on the third: the third is installed before the first,
// although it is read last.
TEST_F(DirectStreamerTest, ABatchInstallsDependenciesFirstAndWholeInModeTwo) {
    Write({{"a", {"c"}, {}}, {"b", {}, {}, true}, {"c", {}, {}}});
    TArray<ZResourcePtr> pointers = Request({"a", "b"}, 2);
    EXPECT_EQ(pointers[0].GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(pointers[1].GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(InstalledBytes(pointers[1]), "b!" + std::string(2000, 'z'));
    const std::vector<uint64_t> installed = m_Installer.Installed();
    ASSERT_EQ(installed.size(), 3u);
    const auto position = [&](const char* name) { return std::find(installed.begin(), installed.end(), Raw(name)) - installed.begin(); };
    EXPECT_LT(position("c"), position("a"));
    EXPECT_FALSE(Direct().IsBatchPending());
    EXPECT_FALSE(m_System.Manager().IsHoldingReleases());
}

TEST_F(DirectStreamerTest, ModeOneReturnsOnceTheRequestedResourceIsInAndFinishInstallsTheRest) {
    Write({{"root", {}, {"later"}}, {"later", {}, {}}});
    TArray<ZResourcePtr> pointers = Request({"root"}, 1);
    EXPECT_EQ(pointers[0].GetState(), RESOURCE_STATE_VALID);
    EXPECT_TRUE(m_System.Manager().IsDirectRequestsPending());
    // A budget of 0 ticks installs nothing.
    const size_t before = m_Installer.Installed().size();
    EXPECT_FALSE(Direct().Finish(0));
    EXPECT_EQ(m_Installer.Installed().size(), before);
    EXPECT_TRUE(m_System.Manager().WaitForDirectRequestsUntilDone());
    EXPECT_EQ(m_Installer.Installed().size(), 2u);
    EXPECT_EQ(m_Installer.Installed()[1], Raw("later"));
}

TEST_F(DirectStreamerTest, ModeZeroReturnsAtOnceAndFinishWithABudgetCompletesTheBatch) {
    Write({{"x", {"y"}, {}}, {"y", {}, {}}});
    TArray<ZResourcePtr> pointers = Request({"x"}, 0);
    EXPECT_TRUE(Direct().IsBatchPending());
    while (!m_System.Manager().WaitForDirectRequests(35)) {
    }
    EXPECT_EQ(pointers[0].GetState(), RESOURCE_STATE_VALID);
}

TEST_F(DirectStreamerTest, AnEmptyRequestWithNothingUnknownLeavesNoHold) {
    Write({{"done", {}, {}}});
    TArray<ZResourcePtr> first = Request({"done"}, 2);
    ASSERT_EQ(first[0].GetState(), RESOURCE_STATE_VALID);
    TArray<int32_t> none;
    Direct().Load(none, 2);
    EXPECT_FALSE(Direct().IsBatchPending());
    EXPECT_FALSE(m_System.Manager().IsHoldingReleases());
}

TEST_F(DirectStreamerTest, APreloadedResourceIsNotReadAgainAndUnusedPreloadsAreFreed) {
    Write({{"pre", {}, {}, true}, {"unused", {}, {}}});
    TArray<TArray<ZRuntimeResourceID>> groups;
    groups.PushBack(TArray<ZRuntimeResourceID>());
    groups[0].PushBack(Id("pre"));
    groups[0].PushBack(Id("unused"));
    groups[0].PushBack(StreamId("assembly:/direct/not-in-the-table"));
    const uint32_t passes = Direct().GetReadPassCount();
    m_System.Manager().PreloadDirect(groups);
    while (Direct().GetReadPassCount() == passes) platform::YieldThread();
    m_System.Manager().StopDirectPreloading();
    EXPECT_EQ(Direct().GetPreloadedCount(), 2u);
    // With the package file gone, only the preloaded bytes can serve the load.
    ASSERT_EQ(::unlink(m_System.RuntimePath("chunk0.rpkg").c_str()), 0);
    platform::DebugOutputCapture capture;
    TArray<ZResourcePtr> pointers = Request({"pre"}, 2);
    EXPECT_EQ(InstalledBytes(pointers[0]), "pre!" + std::string(2000, 'z'));
    EXPECT_EQ(Direct().GetPreloadedCount(), 1u);
    m_System.Manager().ReleaseDirectPreloads();
    EXPECT_EQ(Direct().GetPreloadedCount(), 0u);
}

TEST_F(DirectStreamerTest, DamagedDataFailsItsResourceAndWhatNeedsIt) {
    Write({{"user", {"broken"}, {}}, {"broken", {}, {}, true}});
    const SResourceTableEntry& broken = m_System.Table().GetEntry(m_System.Table().FindIndex(Id("broken")));
    ASSERT_EQ(::truncate(m_System.RuntimePath("chunk0.rpkg").c_str(), off_t(broken.m_nDataOffset + 3)), 0);
    platform::DebugOutputCapture capture;
    TArray<ZResourcePtr> pointers = Request({"user"}, 2);
    EXPECT_EQ(pointers[0].GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(m_System.Table().GetState(m_System.Table().FindIndex(Id("broken"))), RESOURCE_STATE_FAILED);
    EXPECT_TRUE(m_Installer.Installed().empty());
    EXPECT_EQ(m_System.Manager().GetInFlightCount(), 0);
}

TEST(DirectStreamerShutdownTest, AManagerWithABatchStillPendingStopsItsThreadsAndGivesTheReferencesBack) {
    ZRecordingInstaller installer(kType);
    ZStreamingTestSystem system(true, ZResourceStreamer::DEVICE_PACKAGE_FILES);
    ZPackageWriter writer;
    writer.AddResource(StreamId("assembly:/pending"), kType, "p", 1);
    system.WritePackage("chunk0.rpkg", writer);
    ASSERT_TRUE(system.Mount({"chunk0.rpkg"}));
    TArray<ZRuntimeResourceID> ids;
    ids.PushBack(StreamId("assembly:/pending"));
    TArray<ZResourcePtr> pointers;
    system.Manager().RequestResourcesDirect(ids, pointers, 0);
    pointers.Clear();
    // The system's destructor destroys the manager with the batch unfinished.
}

} // namespace
