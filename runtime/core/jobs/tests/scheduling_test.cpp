#include <gtest/gtest.h>

#include <vector>

#include "application/services/ApplicationOptions.h"
#include "application/services/ProcessorInfo.h"
#include "application/services/ProcessorRecords.h"
#include "application/services/tests/PlacementRecorder.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/SchedulingOptions.h"
#include "runtime/core/module/ZScopedTestApplication.h"

namespace {

using servicestest::MakeTopology;
using servicestest::PlacementRecorder;
using servicestest::ScopedTopology;

class SchedulingTest : public ::testing::Test {
protected:
    void TearDown() override { JqShutdown(); }

    static void Option(const char* name, const char* value) {
        SetApplicationOption(ZString::FromCString(name), ZString::FromCString(value));
    }

    ZScopedTestApplication m_App; // fresh options for every test

    static std::vector<uint8_t> Queues(const SJqSchedule& schedule, int32_t worker) {
        const SJqWorkerQueues& entry = schedule.m_Config.m_aWorkers[worker];
        return std::vector<uint8_t>(entry.m_aQueues, entry.m_aQueues + entry.m_nCount);
    }
};

const std::vector<uint8_t> kAudio = {8, 10};
const std::vector<uint8_t> kGeneral = {0, 9, 1, 2, 7, 6, 3, 4, 5, 10};
const std::vector<uint8_t> kPerformance = {0, 9, 1, 2, 7, 6, 3, 4, 5};
const std::vector<uint8_t> kEfficiency = {7, 3, 4, 5, 10};

TEST_F(SchedulingTest, WithoutAHybridProcessorTheWorkersFollowTheProcessorCount) {
    const int32_t processors[] = {16, 8, 4, 2, 1, 64, 200};
    const int32_t workers[] = {14, 6, 3, 3, 3, 62, 64};
    // A topology that is not hybrid counts as none.
    ScopedTopology topology(MakeTopology(4, 2, 0));
    for (size_t i = 0; i < std::size(processors); ++i) {
        SJqSchedule schedule;
        BuildJobQueueSchedule(i % 2 == 0 ? nullptr : GetProcessorTopology(), processors[i], schedule);
        EXPECT_EQ(schedule.m_Config.m_nNumWorkers, workers[i]) << processors[i] << " processors";
        EXPECT_FALSE(schedule.m_bPlaceWorkers);
    }
}

TEST_F(SchedulingTest, TheConfigurationGivesWorkerZeroTheAudioQueues) {
    SJqSchedule schedule;
    BuildJobQueueSchedule(nullptr, 8, schedule);
    const SJqConfig& config = schedule.m_Config;
    EXPECT_EQ(config.m_nFlags, 0u); // fibers off
    EXPECT_EQ(config.m_nSmallFiberStackSize, 0x4000);
    EXPECT_EQ(config.m_nFiberStackSize, 0x20000);
    EXPECT_EQ(config.m_nWorkersOnlyBits, 0x100u);
    EXPECT_EQ(Queues(schedule, 0), kAudio);
    for (int32_t i = 1; i < config.m_nNumWorkers; ++i) EXPECT_EQ(Queues(schedule, i), kGeneral) << i;
}

TEST_F(SchedulingTest, AHybridProcessorSplitsPerformanceAndEfficiencyWorkers) {
    ScopedTopology topology(MakeTopology(8, 1, 8));
    SJqSchedule schedule;
    BuildJobQueueSchedule(GetProcessorTopology(), 16, schedule);
    EXPECT_EQ(schedule.m_Config.m_nNumWorkers, 14);
    EXPECT_EQ(schedule.m_nPerformanceWorkers, 6);
    EXPECT_EQ(schedule.m_nEfficiencyWorkers, 8);
    EXPECT_EQ(Queues(schedule, 0), kAudio);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(Queues(schedule, i), kPerformance) << i;
    for (int32_t i = 7; i < 14; ++i) EXPECT_EQ(Queues(schedule, i), kEfficiency) << i;
    // Workers 1 to 6 are restricted to all 16 processor sets.
    ASSERT_TRUE(schedule.m_bPlaceWorkers);
    EXPECT_EQ(schedule.m_nFirstPlacedWorker, 1);
    EXPECT_EQ(schedule.m_nEndPlacedWorker, 7);
    ASSERT_EQ(schedule.m_aPlacementSets.Size(), 16u);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(schedule.m_aPlacementSets[i], platform::kProcessorSetIdBase + i);
}

TEST_F(SchedulingTest, OptionsChangeTheHybridLayout) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        int32_t perfCores, threadsPerCore, effCores;
        int32_t workers, n;
        uint32_t placementSets;  // 0: no placement
        uint32_t firstSet;
    };
    const Case cases[] = {
        {"prevent oversubscription leaves 4 performance workers", {{"Scheduling_PreventOversubscription", "yes"}},
         8, 1, 12, 16, 4, 20, 0x100},
        {"reserved -1 counts as 2", {{"JQReservedThreads", "-1"}}, 8, 1, 8, 14, 6, 16, 0x100},
        {"reserved 0 is raised to 2", {{"JQReservedThreads", "0"}}, 8, 1, 8, 14, 6, 16, 0x100},
        {"reserved 1 is raised to 2", {{"JQReservedThreads", "1"}}, 8, 1, 8, 14, 6, 16, 0x100},
        {"reserve main and render doubles the reserve",
         {{"Scheduling_JQReserveMainAndRender", "true"}}, 8, 1, 8, 12, 4, 14, 0x102},
        {"reserve main and render with 1 reserved skips one set",
         {{"Scheduling_JQReserveMainAndRender", "1"}, {"JQReservedThreads", "1"}}, 8, 1, 8, 14, 6, 15, 0x101},
        {"reserve main and render with 0 reserved skips none",
         {{"Scheduling_JQReserveMainAndRender", "1"}, {"JQReservedThreads", "0"}}, 8, 1, 8, 14, 6, 16, 0x100},
        {"smt mode counts physical performance cores", {{"Scheduling_CPUSmtMode", "1"}}, 6, 2, 8, 12, 4, 14, 0x100},
        {"smt mode 0 counts logical ones", {}, 6, 2, 8, 18, 10, 20, 0x100},
        {"cpu set mode 1 leaves the efficiency processors out", {{"Scheduling_CPUSetMode", "1"}}, 8, 1, 8, 6, 6, 8,
         0x100},
        {"cpu sets off", {{"Scheduling_UseCPUSets", "false"}}, 8, 1, 8, 14, 6, 0, 0},
        {"small hybrid: four performance processors get one more worker", {}, 4, 1, 4, 7, 3, 8, 0x100},
    };
    for (const Case& c : cases) {
        m_App.ClearOptions();
        for (const auto& [name, value] : c.options) Option(name, value);
        ScopedTopology topology(MakeTopology(c.perfCores, c.threadsPerCore, c.effCores));
        SJqSchedule schedule;
        BuildJobQueueSchedule(GetProcessorTopology(), 64, schedule);
        EXPECT_EQ(schedule.m_Config.m_nNumWorkers, c.workers) << c.name;
        EXPECT_EQ(schedule.m_nPerformanceWorkers, c.n) << c.name;
        if (c.placementSets == 0) {
            EXPECT_FALSE(schedule.m_bPlaceWorkers) << c.name;
        } else {
            EXPECT_EQ(schedule.m_aPlacementSets.Size(), c.placementSets) << c.name;
            if (!schedule.m_aPlacementSets.IsEmpty()) {
                EXPECT_EQ(schedule.m_aPlacementSets[0], c.firstSet) << c.name;
            }
        }
    }
}

TEST_F(SchedulingTest, WithoutHybridAwarenessEveryWorkerGetsTheGeneralList) {
    Option("Scheduling_JQHybridAware", "0");
    ScopedTopology topology(MakeTopology(8, 1, 8));
    SJqSchedule schedule;
    BuildJobQueueSchedule(GetProcessorTopology(), 16, schedule);
    for (int32_t i = 1; i < schedule.m_Config.m_nNumWorkers; ++i) EXPECT_EQ(Queues(schedule, i), kGeneral) << i;
}

TEST_F(SchedulingTest, ConfigureJobQueueStartsTheWorkersAndPlacesThem) {
    ScopedTopology topology(MakeTopology(8, 1, 8));
    PlacementRecorder recorder;
    ASSERT_EQ(ConfigureJobQueue(), 14);
    EXPECT_EQ(JqGetNumWorkers(), 14);
    const auto calls = recorder.Calls();
    std::vector<uint32_t> placed;
    for (const auto& call : calls) {
        if (call.m_bThrottling) continue; // workers are class 2: never throttled
        EXPECT_EQ(call.m_aSets.size(), 16u);
        placed.push_back(call.m_nThreadId);
    }
    ASSERT_EQ(placed.size(), 6u);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(placed[size_t(i - 1)], JqGetWorkerThread(i)->GetId());
    for (const auto& call : calls) EXPECT_FALSE(call.m_bThrottling);

    // The queue works: worker 0 alone runs the audio queue.
    std::atomic<uint32_t> ranOn{0};
    std::atomic<uint32_t>* r = &ranOn;
    JqWaitJob(JqAdd([r] { *r = platform::GetCurrentThreadId(); }, 8));
    EXPECT_EQ(ranOn.load(), JqGetWorkerThread(0)->GetId());
}

TEST_F(SchedulingTest, ReleasingTheProcessorRecordsClearsThem) {
    SProcessorTopology* previousTopology = SetProcessorTopology(MakeTopology(2, 2, 0));
    SProcessorInfo* previousInfo = SetProcessorInfo(NewObject<SProcessorInfo>());
    ReleaseProcessorTopology();
    ReleaseProcessorInfo();
    EXPECT_EQ(GetProcessorTopology(), nullptr);
    EXPECT_EQ(GetProcessorInfo(), nullptr);
    ReleaseProcessorTopology(); // absent: nothing happens
    ReleaseProcessorInfo();
    SetProcessorTopology(previousTopology);
    SetProcessorInfo(previousInfo);
}

} // namespace
