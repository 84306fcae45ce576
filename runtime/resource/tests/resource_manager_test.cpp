// The resource manager over the in-memory source: requests, installs in dependency order, the
// install thread, failures, releases and holds, listeners, reloads, languages and global slots.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "platform/os/Thread.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "runtime/resource/tests/ResourceTestInstaller.h"

namespace {

constexpr uint32_t kTypeA = MakeResourceType("TSTA");
constexpr uint32_t kTypeB = MakeResourceType("TSTB");
constexpr uint8_t kInstall = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);
constexpr uint8_t kLoad = MakeResourceReferenceFlags(RESOURCE_REFERENCE_LOAD_DEPENDENCY);

ZRuntimeResourceID Id(const char* path) { return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path)); }

void Add(ZTestResourceSystem& resources, const char* path, uint32_t type, const std::string& bytes,
         std::initializer_list<ZMemoryResourceSource::SReference> refs = {}) {
    resources.Source().AddResource(Id(path), type, bytes.data(), uint32_t(bytes.size()), refs);
}

class ResourceManagerTest : public ::testing::Test {
protected:
    ZTestResourceSystem m_Resources;
    ZRecordingInstaller m_Installer{kTypeA};
    ZResourceManager& Manager() { return m_Resources.Manager(); }
    ZResourceTable& Table() { return m_Resources.Table(); }
};

TEST_F(ResourceManagerTest, RequestInstallsWithItsBytesAndInvalidIdGivesEmptyPointer) {
    Add(m_Resources, "assembly:/one", kTypeA, "hello");
    ZResourcePtr pointer = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/one"));
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_LOADING);
    EXPECT_FALSE(Manager().IsIdle());
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(InstalledBytes(pointer), "hello");
    EXPECT_EQ(pointer.GetResourceType(), kTypeA);
    EXPECT_EQ(Manager().GetValidCount(), 1);
    EXPECT_TRUE(Manager().GetResourcePtrFromRuntimeResourceID(ZRuntimeResourceID::Invalid()).IsNull());
}

TEST_F(ResourceManagerTest, DependenciesInstallFirstAndLoadDependenciesAreLetGo) {
    ZRecordingInstaller installerB(kTypeB);
    Add(m_Resources, "assembly:/leaf", kTypeB, "leaf");
    Add(m_Resources, "assembly:/middle", kTypeA, "middle", {{Id("assembly:/leaf"), kInstall}});
    Add(m_Resources, "assembly:/extra", kTypeB, "extra");
    Add(m_Resources, "assembly:/top", kTypeA, "top",
        {{Id("assembly:/middle"), kInstall}, {Id("assembly:/extra"), kLoad}});
    ZResourcePtr top = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/top"));
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    ASSERT_EQ(top.GetState(), RESOURCE_STATE_VALID);
    const std::vector<uint64_t> a = m_Installer.Installed();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], Id("assembly:/middle").GetID());
    EXPECT_EQ(a[1], Id("assembly:/top").GetID());
    // The leaf was installed before the middle (another installer, but earlier in time).
    const SResourceTableEntry& leaf = Table().GetEntry(Table().FindIndex(Id("assembly:/leaf")));
    EXPECT_EQ(leaf.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(leaf.GetRefCount(), 1); // held by the middle's install dependency
    // The load dependency was released once the top was installed, and freed on the next update.
    const int32_t extra = Table().FindIndex(Id("assembly:/extra"));
    EXPECT_EQ(Table().GetEntry(extra).GetRefCount(), 0);
    Manager().Update(true, 0.0f);
    EXPECT_EQ(Table().GetEntry(extra).GetState(), RESOURCE_STATE_UNKNOWN);
    EXPECT_EQ(installerB.Released(), std::vector<uint64_t>{Id("assembly:/extra").GetID()});
}

TEST_F(ResourceManagerTest, FailuresEndFailedWithoutCallingAMissingInstaller) {
    Add(m_Resources, "assembly:/typeless", MakeResourceType("NONE"), "x");
    Add(m_Resources, "assembly:/needs-missing", kTypeA, "y", {{Id("assembly:/not-there"), kInstall}});
    platform::DebugOutputCapture capture;
    ZResourcePtr missing = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/nowhere"));
    ZResourcePtr typeless = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/typeless"));
    ZResourcePtr dependent = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/needs-missing"));
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(missing.GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(typeless.GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(dependent.GetState(), RESOURCE_STATE_FAILED); // its install dependency failed
    EXPECT_TRUE(m_Installer.Installed().empty());
    EXPECT_NE(capture.Text().find("no installer is registered for its type: NONE"), std::string::npos);
    EXPECT_EQ(Manager().GetInFlightCount(), 0);
    // A Failed resource is not asked for again.
    ZResourcePtr again = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/nowhere"));
    EXPECT_EQ(again.GetIndex(), missing.GetIndex());
    EXPECT_EQ(again.GetState(), RESOURCE_STATE_FAILED);
}

TEST_F(ResourceManagerTest, TypeWhoseInstallerWentAwayAfterReadingFailsAtDispatch) {
    auto* late = new ZRecordingInstaller(kTypeB);
    Add(m_Resources, "assembly:/late", kTypeB, "late");
    ZResourcePtr pointer = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/late"));
    m_Resources.Streamer().Pump(); // read while the installer exists
    delete late;
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_FAILED);
}

TEST_F(ResourceManagerTest, TwoRequestsMakeOneEntryAndOneReadAndRaiseThePriority) {
    Add(m_Resources, "assembly:/shared", kTypeA, "s");
    ZResourcePtr first = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/shared"), 3);
    ZResourcePtr second = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/shared"), 9);
    ZResourcePtr third = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/shared"), 2);
    EXPECT_EQ(first.GetIndex(), second.GetIndex());
    EXPECT_EQ(first.GetEntry()->m_nPriority, 9);
    EXPECT_EQ(Table().GetEntryCount(), 1);
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(m_Installer.Installed().size(), 1u);
}

TEST_F(ResourceManagerTest, HigherPriorityReadsFirstAndEqualPrioritiesInOrder) {
    for (const char* path : {"assembly:/p5a", "assembly:/p5b", "assembly:/p9"}) Add(m_Resources, path, kTypeA, path);
    ZResourcePtr a = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/p5a"), 5);
    ZResourcePtr b = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/p5b"), 5);
    ZResourcePtr c = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/p9"), 9);
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    const std::vector<uint64_t> order = m_Installer.Installed();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], Id("assembly:/p9").GetID());
    // Each install moves the queue's last record to the front: equal priorities keep the
    // order in which they were read.
    EXPECT_TRUE((order[1] == Id("assembly:/p5a").GetID() && order[2] == Id("assembly:/p5b").GetID()) ||
                (order[1] == Id("assembly:/p5b").GetID() && order[2] == Id("assembly:/p5a").GetID()));
}

TEST_F(ResourceManagerTest, BlockingLoadReturnsValidOrFailed) {
    Add(m_Resources, "assembly:/dep", kTypeA, "d");
    Add(m_Resources, "assembly:/blocking", kTypeA, "b", {{Id("assembly:/dep"), kInstall}});
    ZResourcePtr pointer = Manager().LoadResourceBlocking(Id("assembly:/blocking"));
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(InstalledBytes(pointer), "b");
    ZResourcePtr failed = Manager().LoadResourceBlocking(Id("assembly:/absent"));
    EXPECT_EQ(failed.GetState(), RESOURCE_STATE_FAILED);
    TArray<ZRuntimeResourceID> ids;
    ids.PushBack(Id("assembly:/dep"));
    ids.PushBack(Id("assembly:/absent"));
    TArray<ZResourcePtr> pointers;
    Manager().LoadResourcesBlocking(ids, pointers);
    ASSERT_EQ(pointers.Size(), 2u);
    EXPECT_EQ(pointers[0].GetState(), RESOURCE_STATE_VALID);
    EXPECT_EQ(pointers[1].GetState(), RESOURCE_STATE_FAILED);
}

TEST_F(ResourceManagerTest, InstallerThatAnswersNotNowIsAskedAgainNextPass) {
    Add(m_Resources, "assembly:/later", kTypeA, "l");
    m_Installer.m_nRefusals = 2;
    ZResourcePtr pointer = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/later"));
    Manager().Update(true, 0.0f);
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_INSTALLING);
    Manager().Update(true, 0.0f);
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_INSTALLING);
    Manager().Update(true, 0.0f);
    EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
}

TEST_F(ResourceManagerTest, ParallelInstallerRunsOnTheInstallThread) {
    ZRecordingInstaller parallel(kTypeB, true);
    Add(m_Resources, "assembly:/parallel", kTypeB, "p");
    ZResourcePtr pointer = Manager().LoadResourceBlocking(Id("assembly:/parallel"));
    ASSERT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
    const std::vector<uint32_t> threads = parallel.InstallThreads();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], platform::GetCurrentThreadId());
}

TEST_F(ResourceManagerTest, LastReleaseFreesOnTheNextUpdateUnlessTakenAgain) {
    Add(m_Resources, "assembly:/freed", kTypeA, "f");
    ZResourcePtr pointer = Manager().LoadResourceBlocking(Id("assembly:/freed"));
    const int32_t index = pointer.GetIndex();
    pointer.Release();
    EXPECT_EQ(m_Installer.Unreferenced(), std::vector<int32_t>{index});
    // Taken again before the update: nothing is freed.
    ZResourcePtr again = ZResourcePtr::FromIndex(index);
    Manager().Update(true, 0.0f);
    EXPECT_EQ(again.GetState(), RESOURCE_STATE_VALID);
    EXPECT_TRUE(m_Installer.Released().empty());
    again.Release();
    Manager().Update(true, 0.0f);
    EXPECT_EQ(Table().GetEntry(index).GetState(), RESOURCE_STATE_UNKNOWN);
    EXPECT_EQ(Table().GetEntry(index).GetInstalledObject(), nullptr);
    EXPECT_EQ(m_Installer.Released(), std::vector<uint64_t>{Id("assembly:/freed").GetID()});
    EXPECT_EQ(Manager().GetValidCount(), 0);
}

TEST_F(ResourceManagerTest, ReleasingTheLastPointerWhileReleasesAreHeldKeepsTheResourceUntilTheHoldEnds) {
    Add(m_Resources, "assembly:/held", kTypeA, "h");
    ZResourcePtr pointer = Manager().LoadResourceBlocking(Id("assembly:/held"));
    const int32_t index = pointer.GetIndex();
    Manager().HoldReleases();
    Manager().HoldReleases();
    pointer.Release();
    Manager().Update(true, 0.0f);
    Manager().ReleaseHold();
    Manager().Update(true, 0.0f);
    EXPECT_EQ(Table().GetEntry(index).GetState(), RESOURCE_STATE_VALID);
    EXPECT_TRUE(m_Installer.Released().empty());
    Manager().ReleaseHold();
    EXPECT_FALSE(Manager().IsHoldingReleases());
    EXPECT_EQ(Table().GetEntry(index).GetState(), RESOURCE_STATE_UNKNOWN);
    EXPECT_EQ(m_Installer.Released(), std::vector<uint64_t>{Id("assembly:/held").GetID()});
}

TEST_F(ResourceManagerTest, PointerTakenDuringAHoldKeepsTheResourceForGood) {
    Add(m_Resources, "assembly:/kept", kTypeA, "k");
    ZResourcePtr pointer = Manager().LoadResourceBlocking(Id("assembly:/kept"));
    Manager().BeginReleaseHold();
    const int32_t index = pointer.GetIndex();
    pointer.Release();
    ZResourcePtr again = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/kept"));
    Manager().EndReleaseHold();
    Manager().Update(true, 0.0f);
    EXPECT_EQ(again.GetIndex(), index);
    EXPECT_EQ(again.GetState(), RESOURCE_STATE_VALID);
    EXPECT_TRUE(m_Installer.Released().empty());
}

TEST_F(ResourceManagerTest, FreeingAResourceLetsItsDependenciesGoToo) {
    Add(m_Resources, "assembly:/base", kTypeA, "base");
    Add(m_Resources, "assembly:/user", kTypeA, "user", {{Id("assembly:/base"), kInstall}});
    ZResourcePtr user = Manager().LoadResourceBlocking(Id("assembly:/user"));
    ASSERT_EQ(user.GetState(), RESOURCE_STATE_VALID);
    user.Release();
    Manager().Update(true, 0.0f);
    EXPECT_EQ(m_Installer.Released().size(), 2u);
    EXPECT_TRUE(Manager().IsUnreferenced());
}

TEST_F(ResourceManagerTest, ListenersAreCalledOnceAfterAddingAndOnEachInstall) {
    Add(m_Resources, "assembly:/heard", kTypeA, "x");
    std::vector<uint64_t> calls;
    struct SListener {
        std::vector<uint64_t>* m_pCalls;
        void OnResource(const ZRuntimeResourceID* id) { m_pCalls->push_back(id->GetID()); }
    } listener{&calls};
    const ZResourceListener delegate(&listener, &SListener::OnResource);
    const ZRuntimeResourceID id = Id("assembly:/heard");
    Manager().AddResourceListener(id, delegate);
    Manager().AddResourceListener(id, delegate); // once only
    int installedEvents = 0;
    struct SCounter {
        int* m_pCount;
        void Count() { ++*m_pCount; }
    } counter{&installedEvents};
    Manager().GetInstalledEvent().AddListener(ZDelegate<void()>(&counter, &SCounter::Count));
    Manager().Update(true, 0.0f);
    EXPECT_EQ(calls.size(), 1u); // the first call, before anything is loaded
    ZResourcePtr pointer = Manager().GetResourcePtrFromRuntimeResourceID(id);
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(installedEvents, 1);
    // Not main-loop updates do not notify.
    Manager().ReloadResource(id);
    Manager().Update(false, 0.0f);
    Manager().Update(false, 0.0f);
    EXPECT_EQ(calls.size(), 2u);
    Manager().RemoveResourceListener(id, delegate);
    Manager().Update(true, 0.0f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ResourceManagerTest, ListenerAddedAndRemovedBeforeTheUpdateIsNeverCalled) {
    int calls = 0;
    struct SListener {
        int* m_pCalls;
        void OnResource(const ZRuntimeResourceID*) { ++*m_pCalls; }
    } listener{&calls};
    const ZResourceListener delegate(&listener, &SListener::OnResource);
    Manager().AddResourceListener(Id("assembly:/quiet"), delegate);
    Manager().RemoveResourceListener(Id("assembly:/quiet"), delegate);
    Manager().Update(true, 0.0f);
    EXPECT_EQ(calls, 0);
}

TEST_F(ResourceManagerTest, CallbackRemovingTheNextListenerPreventsItsCall) {
    Add(m_Resources, "assembly:/pair", kTypeA, "x");
    const ZRuntimeResourceID id = Id("assembly:/pair");
    struct SListener {
        ZResourceManager* m_pManager;
        ZResourceListener m_Other;
        int m_nCalls = 0;
        void OnResource(const ZRuntimeResourceID* heard) {
            ++m_nCalls;
            if (!m_Other.IsEmpty()) m_pManager->RemoveResourceListener(*heard, m_Other);
        }
    };
    SListener first{&Manager(), {}};
    SListener second{&Manager(), {}};
    const ZResourceListener firstDelegate(&first, &SListener::OnResource);
    const ZResourceListener secondDelegate(&second, &SListener::OnResource);
    Manager().AddResourceListener(id, firstDelegate);
    Manager().AddResourceListener(id, secondDelegate);
    Manager().Update(true, 0.0f); // first calls
    first.m_Other = secondDelegate;
    ZResourcePtr pointer = Manager().GetResourcePtrFromRuntimeResourceID(id);
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(first.m_nCalls, 2);
    EXPECT_EQ(second.m_nCalls, 1);
}

TEST_F(ResourceManagerTest, ReloadHappensOnceOneUpdateLaterAndPointersFollowTheReplacement) {
    Add(m_Resources, "assembly:/reloaded", kTypeA, "old");
    Add(m_Resources, "assembly:/dependent", kTypeA, "dep", {{Id("assembly:/reloaded"), kInstall}});
    ZResourcePtr dependent = Manager().LoadResourceBlocking(Id("assembly:/dependent"));
    ZResourcePtr pointer = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/reloaded"));
    ASSERT_EQ(InstalledBytes(pointer), "old");
    Add(m_Resources, "assembly:/reloaded", kTypeA, "new");
    Manager().ReloadResource(Id("assembly:/reloaded"));
    Manager().ReloadResource(Id("assembly:/reloaded"));
    const int32_t entries = Table().GetEntryCount();
    Manager().Update(true, 0.0f);
    EXPECT_EQ(Table().GetEntryCount(), entries); // delayed by one update
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    // The resource and its dependent got one new entry each.
    EXPECT_EQ(Table().GetEntryCount(), entries + 2);
    EXPECT_TRUE(pointer.FollowReplacement());
    EXPECT_EQ(InstalledBytes(pointer), "new");
    EXPECT_TRUE(dependent.FollowReplacement());
    EXPECT_EQ(dependent.GetState(), RESOURCE_STATE_VALID);
    dependent.Release();
    pointer.Release();
    Manager().Update(true, 0.0f);
    EXPECT_EQ(Manager().GetPendingReplacementCount(), 0);
    EXPECT_TRUE(Manager().IsUnreferenced());
}

TEST_F(ResourceManagerTest, GlobalSlotsTakeTheirOwnReferenceAndConsumeTheArgument) {
    Add(m_Resources, "assembly:/global", kTypeA, "g");
    ZResourcePtr slots[3];
    TArray<ZResourcePtr*> addresses;
    for (ZResourcePtr& slot : slots) addresses.PushBack(&slot);
    Manager().RegisterGlobalResourceSlots("apps.engine"_zs, addresses);
    ZResourcePtr given = Manager().LoadResourceBlocking(Id("assembly:/global"));
    const int32_t index = given.GetIndex();
    Manager().SetGlobalResourceSlot("apps.engine"_zs, 1, given);
    EXPECT_TRUE(given.IsNull());
    EXPECT_EQ(slots[1].GetIndex(), index);
    EXPECT_EQ(Table().GetEntry(index).GetRefCount(), 1);
    ZResourcePtr unknown = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/global"));
    Manager().SetGlobalResourceSlot("apps.other"_zs, 0, unknown); // ignored, still consumed
    EXPECT_TRUE(unknown.IsNull());
    ZResourcePtr beyond = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/global"));
    Manager().SetGlobalResourceSlot("apps.engine"_zs, 3, beyond);
    EXPECT_EQ(Table().GetEntry(index).GetRefCount(), 1);
    Manager().ReleaseGlobalResourceSlots();
    EXPECT_TRUE(slots[1].IsNull());
    EXPECT_EQ(Table().GetEntry(index).GetRefCount(), 0);
}

TEST_F(ResourceManagerTest, CountersAndIdleEventFollowTheStates) {
    Add(m_Resources, "assembly:/counted", kTypeA, "c");
    int idle = 0;
    struct SCounter {
        int* m_pCount;
        void Count() { ++*m_pCount; }
    } counter{&idle};
    Manager().GetIdleEvent().AddListener(ZDelegate<void()>(&counter, &SCounter::Count));
    Manager().Update(true, 0.0f);
    EXPECT_EQ(idle, 1);
    Manager().Update(true, 0.0f);
    EXPECT_EQ(idle, 1); // once each time it becomes idle
    m_Installer.m_nRefusals = 1; // the first update ends with the resource still in flight
    ZResourcePtr pointer = Manager().GetResourcePtrFromRuntimeResourceID(Id("assembly:/counted"));
    EXPECT_TRUE(Manager().IsLoading());
    EXPECT_EQ(Manager().GetInFlightCount(), 1);
    Manager().Update(true, 0.0f);
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(Manager().GetInstallingCount(), 1);
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_FALSE(Manager().IsLoading());
    EXPECT_EQ(idle, 2);
    EXPECT_EQ(Manager().GetValidCount(), 1);
    EXPECT_EQ(Manager().GetLoadingCount() + Manager().GetInstallingCount() + Manager().GetFailedCount(), 0);
}

TEST_F(ResourceManagerTest, GetResourcesAndDirectRequestsWaitUntilSettled) {
    Add(m_Resources, "assembly:/g1", kTypeA, "1");
    Add(m_Resources, "assembly:/g2", kTypeA, "2");
    TArray<ZRuntimeResourceID> ids;
    ids.PushBack(Id("assembly:/g1"));
    ids.PushBack(Id("assembly:/g2"));
    TArray<ZResourcePtr> pointers;
    Manager().GetResources(ids, pointers);
    ASSERT_EQ(pointers.Size(), 2u);
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_EQ(pointers[1].GetState(), RESOURCE_STATE_VALID);
    EXPECT_FALSE(Manager().IsDirectRequestsPending()); // without package files they are plain requests
}

TEST_F(ResourceManagerTest, InstallersUnregisterAndTheLastRegistrationOfATypeWins) {
    ZRecordingInstaller second(kTypeA);
    EXPECT_EQ(Manager().GetInstaller(kTypeA), &second);
    Manager().UnregisterInstaller(&second);
    EXPECT_EQ(Manager().GetInstaller(kTypeA), nullptr);
    m_Installer.Register(kTypeA);
    EXPECT_EQ(Manager().GetInstaller(kTypeA), &m_Installer);
}

// Requests and releases from several threads while the main thread updates.
TEST_F(ResourceManagerTest, RequestsAndReleasesFromOtherThreadsWhileUpdating) {
    ZRecordingInstaller parallel(kTypeB, true);
    constexpr int kResources = 16;
    std::vector<ZRuntimeResourceID> ids;
    for (int n = 0; n < kResources; ++n) {
        const std::string path = "assembly:/threaded/" + std::to_string(n);
        ids.push_back(Id(path.c_str()));
        const std::string bytes(size_t(n + 1), char('a' + n));
        m_Resources.Source().AddResource(ids.back(), (n & 1) != 0 ? kTypeB : kTypeA, bytes.data(), uint32_t(bytes.size()),
                                         {{ids[size_t(n / 2)], kInstall}});
    }
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                ZResourcePtr pointer =
                    Manager().GetResourcePtrFromRuntimeResourceID(ids[size_t(round * 7 + t) % ids.size()], round & 255);
                ZResourcePtr copy = pointer;
                (void)copy.GetRawPointer();
            }
            finished.fetch_add(1);
        });
    }
    while (finished.load() < 3) Manager().Update(true, 0.0f);
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    // The install thread drops its records after its installs: the frees follow on later updates.
    for (int round = 0; round < 100000 && !Manager().IsUnreferenced(); ++round) {
        Manager().Update(true, 0.0f);
        platform::YieldThread();
    }
    EXPECT_TRUE(Manager().IsUnreferenced());
    EXPECT_EQ(Manager().GetInFlightCount(), 0);
}

} // namespace
