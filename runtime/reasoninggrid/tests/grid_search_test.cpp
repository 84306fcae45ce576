// The grid search, the grid job scheduler and the main-thread collections.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/reasoninggrid/tests/GridTestSupport.h"

using gridtest::ActiveGridTest;
using gridtest::HandGrid;
using gridtest::ReferenceCosts;

namespace {

class GridSearch : public ActiveGridTest {};

} // namespace

TEST_F(GridSearch, AnExtraLinkCostIsAddedToTheLink) {
    Activate(HandGrid(0, 0, 1, 8, 0, {{0, 0, 0, {1}}, {1, 0, 0, {0}}}));
    ZGridEdgeCostMap links;
    links.Insert(0u * 65536u + 1u, 5.0f);
    SGridSearchState state(&grid);
    state.InitFromNode(Node(0));
    EXPECT_EQ(state.GetCurrentNode().m_nIndex, 0);
    EXPECT_EQ(state.GetParent(0), 0); // a start is its own parent
    while (!state.IsHeapEmpty()) state.Expand(true, 1.0f, &links);
    EXPECT_FLOAT_EQ(state.GetCost(1), 6.0f);
    EXPECT_EQ(state.GetParent(1), 0);
    // Without the map, the distance alone; a cost per metre scales it.
    state.InitFromNode(Node(0));
    while (!state.IsHeapEmpty()) state.Expand(true, 2.0f, nullptr);
    EXPECT_FLOAT_EQ(state.GetCost(1), 2.0f);
}

TEST_F(GridSearch, ExpandWithoutExpandingClosesTheCurrentWaypointOnly) {
    Activate(HandGrid(0, 0, 1, 8, 0, {{0, 0, 0, {1}}, {1, 0, 0, {0}}}));
    SGridSearchState state(&grid);
    state.InitFromNode(Node(0));
    state.Expand(false, 1.0f, nullptr);
    EXPECT_TRUE(state.IsHeapEmpty());
    EXPECT_TRUE(state.IsClosed(0));
    EXPECT_EQ(state.GetCost(1), -1.0f);
}

TEST_F(GridSearch, PositionSeedsAreTheWaypointsInTheRadiusAtTheirHorizontalDistance) {
    Activate(HandGrid(0, 0, 1, 8, 0, {{1, 1, 0, {1}}, {4, 1, -1.0f, {0}}, {7, 7, 0, {}}}));
    SGridSearchState state(&grid);
    state.InitFromPosition(float4(1, 4, 0, 1), 4.5f);
    EXPECT_FLOAT_EQ(state.GetCost(0), 3.0f);
    EXPECT_FLOAT_EQ(state.GetCost(1), std::sqrt(18.0f));
    EXPECT_EQ(state.GetCost(2), -1.0f);
    EXPECT_EQ(state.GetCurrentNode().m_nIndex, 0);
    EXPECT_EQ(state.GetParent(1), 1);
    // No waypoint in the radius: an empty heap, and expanding ends at once.
    state.InitFromPosition(float4(5, 5, 0, 1), 0.5f);
    EXPECT_TRUE(state.IsHeapEmpty());
    state.Expand(true, 1.0f, nullptr);
    EXPECT_TRUE(state.IsHeapEmpty());
    // Seeds join a search at the current cost plus their extra.
    state.InitFromNode(Node(2));
    state.AddSeed(Node(0), 2.5f);
    state.AddSeed(Node(2), 1.0f); // reached already: ignored
    EXPECT_FLOAT_EQ(state.GetCost(0), 2.5f);
    EXPECT_EQ(state.GetCost(2), 0.0f);
}

TEST_F(GridSearch, SearchesEqualAPlainDijkstraAndFastResetsMatchFullOnes) {
    aigrid::SRegularGrid d;
    d.columns = 24;
    d.rows = 20;
    d.keep = [](int32_t c, int32_t r) { return (c * 7 + r * 3) % 11 != 0; };
    d.height = [](float x, float y) { return std::sin(x * 0.3f) + 0.2f * y; };
    Activate(gridtest::Regular(d));
    std::mt19937 random(5);
    ZGridEdgeCostMap& links = manager.GetEdgeCosts();
    for (uint32_t i = 0; i < 300; ++i) {
        const uint16_t a = uint16_t(random() % grid.m_nNodeCount);
        uint16_t next[8];
        GetWaypointLinks(grid.m_WaypointList[a], next);
        const uint16_t b = next[random() % 8];
        if (b != kNoWaypoint) links.Insert(uint32_t(a) * 65536u + b, float(random() % 50) * 0.1f);
    }
    SGridSearchState full(&grid);
    SGridSearchState fast(&grid);
    fast.SetTrackVisited(true);
    for (const uint16_t start : {uint16_t(0), uint16_t(77), uint16_t(grid.m_nNodeCount - 1)}) {
        const std::vector<float> expected = ReferenceCosts(grid, start, &links);
        full.InitFromNode(Node(start));
        while (!full.IsHeapEmpty()) full.Expand(true, 1.0f, &links);
        fast.InitFromNodeFast(Node(start));
        while (!fast.IsHeapEmpty()) fast.Expand(true, 1.0f, &links);
        for (uint32_t i = 0; i < grid.m_nNodeCount; ++i) {
            ASSERT_NEAR(full.GetCost(i), expected[i], 1e-3f) << start << " -> " << i;
            ASSERT_EQ(fast.GetCost(i), full.GetCost(i)) << start << " -> " << i;
            ASSERT_EQ(fast.GetParent(i), full.GetParent(i)) << start << " -> " << i;
        }
    }
}

TEST_F(GridSearch, CollectionsListTheNearestWaypointsByPathCost) {
    // A chain 0 - 1 - 2 - 3 - 4, 1 m apart.
    Activate(HandGrid(0, 0, 1, 8, 0,
                      {{0, 0, 0, {1}}, {1, 0, 0, {0, 2}}, {2, 0, 0, {1, 3}}, {3, 0, 0, {2, 4}}, {4, 0, 0, {3}}}));
    SGridNodeRefList128 out;
    GridCollectNodesByPathCost(Node(1), 1.5f, out);
    // The start, the waypoints below 1.5 (0 and 2), and the waypoints linked to them (3).
    ASSERT_EQ(out.m_nCount, 4u);
    EXPECT_EQ(out.m_aNodes[0].m_nIndex, 1);
    EXPECT_EQ(out.m_aNodes[3].m_nIndex, 3);
    THashSet<int32_t> set;
    GridCollectNodeSetByPathCost(Node(4), 0.5f, set);
    EXPECT_EQ(set.Count(), 2u);
    EXPECT_TRUE(set.Contains(3));
    SGridNodeRefList128 none;
    GridCollectNodesByPathCost(ZGridNodeRef(), 10.0f, none);
    EXPECT_EQ(none.m_nCount, 0u);
    // At most 128.
    std::vector<gridtest::SWaypoint> chain(300);
    for (uint16_t i = 0; i < 300; ++i) {
        chain[i].x = float(i % 8);
        chain[i].y = float(i / 8);
        if (i > 0) chain[i].links.push_back(uint16_t(i - 1));
        if (i + 1 < 300) chain[i].links.push_back(uint16_t(i + 1));
    }
    Activate(HandGrid(0, 0, 1, 8, 0, chain));
    GridCollectNodesByPathCost(Node(0), 1e9f, none);
    EXPECT_EQ(none.m_nCount, 128u);
}

// ---- the scheduler ---------------------------------------------------------------------------------

namespace {

// A job that finishes on the call given (0: when released by the test).
class ZTestGridJob final : public ZGridJob {
public:
    explicit ZTestGridJob(int32_t finishOnCall, const void* exclusion = nullptr) : m_nFinishOnCall(finishOnCall) {
        if (exclusion != nullptr) m_apExclusions[m_nExclusionCount++] = exclusion;
    }
    bool Execute(SGridSearchState&, bool firstCall) override {
        const int32_t call = m_nCalls.fetch_add(1, std::memory_order_relaxed) + 1;
        if (firstCall) m_nFirstCalls.fetch_add(1, std::memory_order_relaxed);
        if (m_nFinishOnCall == 0) return m_bRelease.load(std::memory_order_acquire);
        return call >= m_nFinishOnCall;
    }
    void* GetResult() override { return &m_nCalls; }

    int32_t m_nFinishOnCall;
    std::atomic<int32_t> m_nCalls{0};
    std::atomic<int32_t> m_nFirstCalls{0};
    std::atomic<bool> m_bRelease{false};
};

class ZCountingDebugger final : public IGridJobDebugger {
public:
    void OnJobAdded(ZGridJob*) override { ++m_nAdded; }
    void OnJobFinished(SGridJobSlot*) override { ++m_nFinished; }
    void OnJobRemoved(SGridJobSlot*) override { ++m_nRemoved; }
    void OnJobStarted(SGridJobSlot*) override {}
    void OnJobExecuted(SGridJobSlot*) override {}
    void OnJobDeferred(SGridJobSlot*) override { ++m_nDeferred; }
    std::atomic<int32_t> m_nAdded{0}, m_nFinished{0}, m_nRemoved{0}, m_nDeferred{0};
};

class GridScheduler : public ActiveGridTest {
protected:
    void SetUp() override { Activate(HandGrid(0, 0, 1, 8, 0, {{0, 0, 0, {}}})); }
    void TearDown() override {
        ActiveGridTest::TearDown();
        JqShutdown();
    }
    ZGridJobSchedulerImplMultithreaded* Impl() {
        return static_cast<ZGridJobSchedulerImplMultithreaded*>(manager.GetScheduler()->GetImpl());
    }
    // One frame's scheduling, then the pass it started run to its end.
    void Pass() {
        manager.GetScheduler()->Update();
        manager.GetScheduler()->Stop();
    }
};

} // namespace

TEST(GridSchedulerWithoutGrid, SubmissionsGiveEmptyHandles) {
    ZGridManager manager;
    const ZGridJobHandle handle = manager.SubmitJob<ZTestGridJob>(1);
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_FALSE(handle.IsFinished());
    EXPECT_EQ(handle.GetResult(), nullptr);
}

TEST_F(GridScheduler, AJobDoneOnItsFirstCallIsSeenAfterTheNextUpdate) {
    ZGridJobHandle handle = manager.SubmitJob<ZTestGridJob>(1);
    ASSERT_FALSE(handle.IsEmpty());
    EXPECT_EQ(handle.GetJob()->GetRefCount(), 2); // the handle's and the scheduler's slot's
    EXPECT_EQ(Impl()->GetPendingCount(), 1u);
    manager.GetScheduler()->Update(); // starts a pass
    EXPECT_EQ(Impl()->GetRunningCount(), 1u);
    manager.GetScheduler()->Update(); // waits for it; the finished job is collected
    ASSERT_TRUE(handle.IsFinished());
    auto* job = static_cast<ZTestGridJob*>(handle.GetJob());
    EXPECT_EQ(job->m_nCalls.load(), 1);
    EXPECT_EQ(job->m_nFirstCalls.load(), 1);
    EXPECT_EQ(Impl()->GetRunningCount(), 0u);
    EXPECT_EQ(*static_cast<std::atomic<int32_t>*>(handle.GetResult()), 1);
}

TEST_F(GridScheduler, JobsRunInSlicesUntilDoneAndKeepTheirScratch) {
    ZGridJobHandle handle = manager.SubmitJob<ZTestGridJob>(40);
    for (int i = 0; i < 200 && !handle.IsFinished(); ++i) Pass();
    ASSERT_TRUE(handle.IsFinished());
    auto* job = static_cast<ZTestGridJob*>(handle.GetJob());
    EXPECT_EQ(job->m_nCalls.load(), 40);
    EXPECT_EQ(job->m_nFirstCalls.load(), 1);
    for (uint32_t i = 0; i < Impl()->GetScratchCount(); ++i) EXPECT_EQ(Impl()->GetScratch(i)->m_bInUse, 0) << i;
}

TEST_F(GridScheduler, AJobWithoutAFreeScratchWaitsForALaterPass) {
    auto* debugger = NewObject<ZCountingDebugger>();
    debugger->AddRef();
    manager.GetScheduler()->SetDebugger(debugger);
    EXPECT_EQ(Impl()->GetWorkerCount(), 1);
    ASSERT_EQ(Impl()->GetScratchCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) Impl()->GetScratch(i)->m_bInUse = 1; // four started, unfinished jobs
    ZGridJobHandle handle = manager.SubmitJob<ZTestGridJob>(1);
    EXPECT_EQ(debugger->m_nAdded.load(), 1);
    Pass();
    Pass();
    EXPECT_FALSE(handle.IsFinished());
    EXPECT_GE(debugger->m_nDeferred.load(), 2);
    Impl()->GetScratch(2)->m_bInUse = 0;
    Pass();
    EXPECT_TRUE(handle.IsFinished());
    EXPECT_EQ(debugger->m_nFinished.load(), 1);
    for (uint32_t i = 0; i < 4; ++i) Impl()->GetScratch(i)->m_bInUse = 0;
    manager.GetScheduler()->SetDebugger(nullptr);
    debugger->Release();
}

TEST_F(GridScheduler, DroppingTheOnlyHandleRemovesAnUnfinishedJobAndFreesItsScratch) {
    ZGridJobHandle handle = manager.SubmitJob<ZTestGridJob>(0);
    ZTestGridJob* job = static_cast<ZTestGridJob*>(handle.GetJob());
    job->AddRef(); // the test's own look at it
    Pass();
    EXPECT_GT(job->m_nCalls.load(), 0);
    bool scratchTaken = false;
    for (uint32_t i = 0; i < Impl()->GetScratchCount(); ++i) scratchTaken |= Impl()->GetScratch(i)->m_bInUse != 0;
    EXPECT_TRUE(scratchTaken);
    handle.Reset();
    job->Release(); // now only the scheduler's slot holds it
    manager.GetScheduler()->Update();
    EXPECT_EQ(Impl()->GetRunningCount(), 0u);
    for (uint32_t i = 0; i < Impl()->GetScratchCount(); ++i) EXPECT_EQ(Impl()->GetScratch(i)->m_bInUse, 0) << i;
}

TEST_F(GridScheduler, JobsSharingAFieldDoNotRunInTheSamePass) {
    // Two workers: two instances per pass, so both jobs are offered while the other may run. Neither
    // finishes until released, so whichever takes the field first holds it for the whole pass.
    manager.SetActiveGrid(nullptr);
    ASSERT_EQ(JqInit(jqtest::AllQueuesConfig(2)), 2);
    Activate(HandGrid(0, 0, 1, 8, 0, {{0, 0, 0, {}}}));
    ASSERT_EQ(Impl()->GetWorkerCount(), 2);
    ASSERT_EQ(Impl()->GetScratchCount(), 8u);
    int field = 0;
    ZGridJobHandle first = manager.SubmitJob<ZTestGridJob>(0, &field);
    ZGridJobHandle second = manager.SubmitJob<ZTestGridJob>(0, &field);
    ZGridJobHandle other = manager.SubmitJob<ZTestGridJob>(1);
    auto* a = static_cast<ZTestGridJob*>(first.GetJob());
    auto* b = static_cast<ZTestGridJob*>(second.GetJob());
    // While neither is done, whichever takes the field holds it for its pass: never both run in one.
    int32_t passesRun = 0;
    for (int pass = 0; pass < 1000 && (passesRun < 8 || !other.IsFinished()); ++pass) {
        const int32_t beforeA = a->m_nCalls.load(), beforeB = b->m_nCalls.load();
        Pass();
        const bool aRan = a->m_nCalls.load() != beforeA, bRan = b->m_nCalls.load() != beforeB;
        ASSERT_FALSE(aRan && bRan) << "pass " << pass;
        passesRun += aRan || bRan ? 1 : 0;
    }
    // Released, both finish.
    a->m_bRelease.store(true, std::memory_order_release);
    b->m_bRelease.store(true, std::memory_order_release);
    for (int pass = 0; pass < 1000 && !(first.IsFinished() && second.IsFinished()); ++pass) Pass();
    EXPECT_TRUE(first.IsFinished());
    EXPECT_TRUE(second.IsFinished());
    EXPECT_TRUE(other.IsFinished());
}

TEST_F(GridScheduler, ChangingTheActiveGridDropsEveryJob) {
    ZGridJobHandle handle = manager.SubmitJob<ZTestGridJob>(0);
    Pass();
    auto* job = static_cast<ZTestGridJob*>(handle.GetJob());
    EXPECT_EQ(job->GetRefCount(), 2);
    manager.SetActiveGrid(&grid); // the same grid again: a new scheduler
    EXPECT_EQ(job->GetRefCount(), 1);
    EXPECT_FALSE(handle.IsFinished());
}
