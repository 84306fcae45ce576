// The resource table: entries, reference words and counts, states, replacement chains, pointers,
// and what several threads may do to entries at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/configvars/GameplayConfigVars.h"
#include "runtime/resource/ZResourcePtr.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace {

ZRuntimeResourceID Id(uint32_t n) { return ZRuntimeResourceID(0x00100000u + n, 0x1000u * n); }

constexpr uint8_t kInstall = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);
constexpr uint8_t kLoad = MakeResourceReferenceFlags(RESOURCE_REFERENCE_LOAD_DEPENDENCY);
constexpr uint8_t kWeak = MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK);

// Appends words for the references and gives them to the entry.
void SetWords(ZResourceTable& table, int32_t index, std::initializer_list<std::pair<ZRuntimeResourceID, uint8_t>> refs) {
    const int32_t first = table.GetReferenceWordCount();
    for (const auto& ref : refs) table.AppendReferenceWord(ref.first, ref.second);
    table.SetReferences(index, first, int32_t(refs.size()));
}

TEST(ResourceTable, NewEntryHasTheDocumentedDefaultsAndTheIdMapNamesIt) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t index = table.CreateEntry(Id(1));
    ASSERT_GE(index, 0);
    const SResourceTableEntry& entry = table.GetEntry(index);
    EXPECT_EQ(entry.m_ID, Id(1));
    EXPECT_EQ(entry.GetInstalledObject(), nullptr);
    EXPECT_EQ(entry.m_nDataOffset, 0u);
    EXPECT_EQ(entry.m_nDataSize, 0u);
    EXPECT_EQ(entry.m_nStoredSize, 0u);
    EXPECT_EQ(entry.GetState(), RESOURCE_STATE_UNKNOWN);
    EXPECT_EQ(entry.GetRefCount(), 0);
    EXPECT_EQ(entry.GetReplacement(), -1);
    EXPECT_EQ(entry.m_nFirstReference, -1);
    EXPECT_EQ(entry.m_nReferenceCount, -1);
    EXPECT_EQ(entry.m_nType, 0u);
    EXPECT_EQ(entry.m_nReserved, -1);
    EXPECT_EQ(entry.m_nPriority, 0);
    EXPECT_EQ(entry.m_nPackageSlot, kNoPackageSlot);
    EXPECT_EQ(entry.m_nFlags, 0);
    EXPECT_EQ(table.FindIndex(Id(1)), index);
    EXPECT_EQ(table.FindIndex(Id(2)), -1);
}

TEST(ResourceTable, SecondEntryOfAnIdReplacesTheFirst) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t first = table.CreateEntry(Id(1));
    const int32_t second = table.CreateEntry(Id(1));
    const int32_t third = table.CreateEntry(Id(1));
    EXPECT_EQ(table.GetEntry(first).GetReplacement(), second);
    EXPECT_EQ(table.GetEntry(second).GetReplacement(), third);
    EXPECT_EQ(table.FindIndex(Id(1)), third);
    EXPECT_EQ(table.FollowReplacementChain(first), third);
}

TEST(ResourceTable, GrowsPastItsCommittedEntriesAndRefusesClearlyWhenFull) {
    ZResourceTable::SSizes sizes = ZTestResourceSystem::SmallSizes();
    sizes.m_nInitialEntries = 8;
    sizes.m_nMaxEntries = 300;
    ZTestResourceSystem resources(false, sizes);
    ZResourceTable& table = resources.Table();
    for (uint32_t n = 0; n < 300; ++n) ASSERT_EQ(table.CreateEntry(Id(n)), int32_t(n));
    EXPECT_EQ(table.GetEntry(17).m_ID, Id(17)); // entries did not move while the table grew
    platform::DebugOutputCapture capture;
    EXPECT_EQ(table.CreateEntry(Id(1000)), -1);
    EXPECT_NE(capture.Text().find("Resource table is full"), std::string::npos);
    // A request for a new id gets an empty pointer rather than a broken one.
    EXPECT_TRUE(resources.Manager().GetResourcePtrFromRuntimeResourceID(Id(1001)).IsNull());
    EXPECT_EQ(table.GetEntryCount(), 300);
}

TEST(ResourceTable, ReferenceWordsEncodeTargetsAndFlags) {
    struct SCase {
        int32_t m_nTarget;
        uint8_t m_nFlags;
    };
    const SCase cases[] = {{0, 0x1F}, {-1, 0x5F}, {-2, 0x9F}, {4194303, 0xFF}, {-4194303, 0x20}, {77, 0x00}};
    for (const SCase& c : cases) {
        const uint32_t word = MakeResourceReferenceWord(c.m_nTarget, c.m_nFlags);
        EXPECT_EQ(GetResourceReferenceTarget(word), c.m_nTarget);
        EXPECT_EQ(GetResourceReferenceFlags(word), c.m_nFlags);
        EXPECT_EQ((word >> 8) & 1, c.m_nTarget < 0 ? 1u : 0u);
    }
}

TEST(ResourceTable, AppendedWordsCreateTargetsAndNullForTheInvalidId) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t owner = table.CreateEntry(Id(1));
    SetWords(table, owner, {{Id(2), kInstall}, {ZRuntimeResourceID::Invalid(), kLoad}, {Id(3), kWeak}});
    TArray<int32_t> targets;
    TArray<uint8_t> flags;
    table.GetReferences(owner, targets, flags);
    ASSERT_EQ(targets.Size(), 3u);
    EXPECT_EQ(table.GetEntry(targets[0]).m_ID, Id(2));
    EXPECT_EQ(targets[1], -1);
    EXPECT_EQ(table.GetEntry(targets[2]).m_ID, Id(3));
    EXPECT_EQ(flags[0], kInstall);
    EXPECT_EQ(flags[1], kLoad);
    EXPECT_EQ(flags[2], kWeak);
    table.GetInstallReferences(owner, targets);
    ASSERT_EQ(targets.Size(), 1u);
    EXPECT_EQ(table.GetEntry(targets[0]).m_ID, Id(2));
}

TEST(ResourceTable, ReferencesStateFollowsInstallDependenciesOnly) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t owner = table.CreateEntry(Id(1));
    SetWords(table, owner,
             {{Id(2), kInstall}, {Id(3), kInstall}, {Id(4), kLoad}, {ZRuntimeResourceID::Invalid(), kInstall},
              {Id(1), kInstall}});
    const int32_t a = table.FindIndex(Id(2));
    const int32_t b = table.FindIndex(Id(3));
    const int32_t load = table.FindIndex(Id(4));
    table.SetState(load, RESOURCE_STATE_FAILED); // load dependencies do not gate the install
    table.SetState(a, RESOURCE_STATE_VALID);
    table.SetState(b, RESOURCE_STATE_LOADING);
    EXPECT_EQ(table.GetReferencesState(owner), RESOURCE_STATE_LOADING);
    table.SetState(b, RESOURCE_STATE_VALID);
    // The null word and the reference to its own id are skipped.
    EXPECT_EQ(table.GetReferencesState(owner), RESOURCE_STATE_VALID);
    table.SetState(a, RESOURCE_STATE_FAILED);
    EXPECT_EQ(table.GetReferencesState(owner), RESOURCE_STATE_FAILED);
}

TEST(ResourceTable, SettledRecursiveEndsOnACycle) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t a = table.CreateEntry(Id(1));
    const int32_t b = table.CreateEntry(Id(2));
    SetWords(table, a, {{Id(2), kInstall}});
    SetWords(table, b, {{Id(1), kLoad}});
    table.SetState(a, RESOURCE_STATE_VALID);
    table.SetState(b, RESOURCE_STATE_INSTALLING);
    EXPECT_FALSE(table.IsSettledRecursive(a));
    table.SetState(b, RESOURCE_STATE_VALID);
    EXPECT_TRUE(table.IsSettledRecursive(a));
    EXPECT_TRUE(table.IsInstalledWithDependencies(b));
    table.SetState(b, RESOURCE_STATE_FAILED);
    EXPECT_TRUE(table.IsSettledRecursive(b));
}

TEST(ResourceTable, AcquiringHoldsDependenciesOnceAndReleasingByKind) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t owner = table.CreateEntry(Id(1));
    SetWords(table, owner, {{Id(2), kInstall}, {Id(3), kLoad}, {Id(4), kWeak}, {Id(1), kInstall}});
    const int32_t install = table.FindIndex(Id(2));
    const int32_t load = table.FindIndex(Id(3));
    const int32_t weak = table.FindIndex(Id(4));
    table.AcquireReferences(owner);
    table.AcquireReferences(owner); // a second call counts nothing twice
    EXPECT_EQ(table.GetEntry(install).GetRefCount(), 1);
    EXPECT_EQ(table.GetEntry(load).GetRefCount(), 1);
    EXPECT_EQ(table.GetEntry(weak).GetRefCount(), 0);
    EXPECT_EQ(table.GetEntry(owner).GetRefCount(), 0); // its own id is never held
    // No source holds them: the streamer failed them at once.
    EXPECT_EQ(table.GetState(install), RESOURCE_STATE_FAILED);
    table.ReleaseDependencies(owner, false);
    EXPECT_EQ(table.GetEntry(install).GetRefCount(), 1);
    EXPECT_EQ(table.GetEntry(load).GetRefCount(), 0);
    table.ReleaseDependencies(owner, true);
    EXPECT_EQ(table.GetEntry(install).GetRefCount(), 0);
}

TEST(ResourceTable, EnteringFailedReleasesHeldReferencesAndCountsOnce) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t owner = table.CreateEntry(Id(1));
    SetWords(table, owner, {{Id(2), kInstall}});
    table.AcquireReferences(owner);
    const int32_t dependency = table.FindIndex(Id(2));
    EXPECT_EQ(table.GetEntry(dependency).GetRefCount(), 1);
    const int32_t failedBefore = resources.Manager().GetFailedCount();
    table.SetState(owner, RESOURCE_STATE_FAILED);
    table.SetState(owner, RESOURCE_STATE_FAILED);
    EXPECT_EQ(resources.Manager().GetFailedCount(), failedBefore + 1);
    EXPECT_EQ(table.GetEntry(dependency).GetRefCount(), 0);
}

TEST(ResourceTable, RetargetMovesHeldWordsToTheNewestEntry) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t owner = table.CreateEntry(Id(1));
    SetWords(table, owner, {{Id(2), kInstall}});
    const int32_t old = table.FindIndex(Id(2));
    table.SetState(old, RESOURCE_STATE_VALID); // keeps the streamer out of it
    table.AcquireReferences(owner);
    ZResourcePtr keep = ZResourcePtr::FromIndex(owner);
    const int32_t newest = table.CreateEntry(Id(2));
    table.RetargetReplacedReferences(false);
    TArray<int32_t> targets;
    TArray<uint8_t> flags;
    table.GetReferences(owner, targets, flags);
    ASSERT_EQ(targets.Size(), 1u);
    EXPECT_EQ(targets[0], newest);
    EXPECT_EQ(flags[0], kInstall | kResourceReferenceHeld);
    EXPECT_EQ(table.GetEntry(old).GetRefCount(), 0);
    EXPECT_EQ(table.GetEntry(newest).GetRefCount(), 1);
}

TEST(ResourcePtr, CopiesMovesAndSelfAssignmentKeepCountsRight) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t index = table.CreateEntry(Id(1));
    ZResourcePtr empty;
    ZResourcePtr copyOfEmpty(empty);
    EXPECT_EQ(copyOfEmpty.GetIndex(), -1);
    {
        ZResourcePtr a = ZResourcePtr::FromIndex(index);
        EXPECT_EQ(table.GetEntry(index).GetRefCount(), 1);
        ZResourcePtr b(a);
        EXPECT_EQ(table.GetEntry(index).GetRefCount(), 2);
        b = a; // same index: no change
        EXPECT_EQ(table.GetEntry(index).GetRefCount(), 2);
        ZResourcePtr c(std::move(b));
        EXPECT_EQ(b.GetIndex(), -1);
        EXPECT_EQ(table.GetEntry(index).GetRefCount(), 2);
        c.Reset();
        EXPECT_EQ(table.GetEntry(index).GetRefCount(), 1);
        ZResourcePtr d;
        d.MoveAssign(a);
        EXPECT_EQ(a.GetIndex(), -1);
        EXPECT_EQ(d.GetIndex(), index);
        EXPECT_EQ(table.GetEntry(index).GetRefCount(), 1);
    }
    EXPECT_EQ(table.GetEntry(index).GetRefCount(), 0);
}

TEST(ResourcePtr, FollowReplacementWaitsUntilTheReplacementIsValid) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    const int32_t old = table.CreateEntry(Id(1));
    ZResourcePtr pointer = ZResourcePtr::FromIndex(old);
    ZResourcePtr none;
    EXPECT_FALSE(pointer.GetNewestReplacement(none));
    const int32_t newer = table.CreateEntry(Id(1));
    table.SetState(newer, RESOURCE_STATE_LOADING);
    ZResourcePtr newest;
    EXPECT_TRUE(ZResourcePtr::FindNewestReplacement(pointer, newest));
    EXPECT_EQ(newest.GetIndex(), newer);
    EXPECT_FALSE(pointer.FollowReplacement());
    EXPECT_EQ(pointer.GetIndex(), old);
    table.SetState(newer, RESOURCE_STATE_VALID);
    EXPECT_TRUE(pointer.FollowReplacement());
    EXPECT_EQ(pointer.GetIndex(), newer);
    EXPECT_EQ(table.GetEntry(old).GetRefCount(), 0);
    EXPECT_EQ(table.GetEntry(newer).GetRefCount(), 2);
}

TEST(ResourceTable, StatusListingPrintsEveryEntryOnceAndClearsTheSwitch) {
    ZTestResourceSystem resources;
    const int32_t index = resources.Table().CreateEntry(ZRuntimeResourceID::FromResourceID("assembly:/listed.entity"_zs));
    resources.Table().GetEntry(index).m_nType = MakeResourceType("TEMP");
    platform::DebugOutputCapture capture;
    g_resource_printContainer.m_nValue = 1;
    resources.Manager().Update(false, 0.0f);
    EXPECT_EQ(g_resource_printContainer.m_nValue, 0);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("[    0] TEMP    Unknown    0       0@      0 (  -1, -1)  0   -1 assembly:/listed.entity\n"),
              std::string::npos)
        << text;
    capture.Clear();
    resources.Manager().Update(false, 0.0f);
    EXPECT_EQ(capture.Text(), "");
}

// Reference counts and states change on several threads at once without the lock.
TEST(ResourceTable, CountsAndStatesChangeAtomicallyAcrossThreads) {
    ZTestResourceSystem resources;
    ZResourceTable& table = resources.Table();
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<int32_t> indices;
    for (uint32_t n = 0; n < 8; ++n) indices.push_back(table.CreateEntry(Id(n)));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) {
            }
            for (int round = 0; round < kRounds; ++round) {
                const int32_t index = indices[size_t(round + t) % indices.size()];
                ZResourcePtr a = ZResourcePtr::FromIndex(index);
                ZResourcePtr b = a;
                b.Reset();
                table.SetState(index, (round & 1) != 0 ? RESOURCE_STATE_LOADING : RESOURCE_STATE_INSTALLING);
                (void)table.GetEntry(index).GetState();
                (void)table.FindIndex(Id(uint32_t(round) % 8));
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();
    for (const int32_t index : indices) EXPECT_EQ(table.GetEntry(index).GetRefCount(), 0);
    // Every state change was counted exactly once: the in-flight entries are the eight.
    EXPECT_EQ(resources.Manager().GetLoadingCount() + resources.Manager().GetInstallingCount(), 8);
}

} // namespace
