// The job queue against oneTBB: per-job overhead (100,000 empty jobs), a parallel loop over
// 10^7 small items and a fan-out-and-wait tree. Both run on every usable processor: the job
// queue with one worker fewer than processors plus the waiting main thread, oneTBB with its
// default arena. JQ_BENCH_WORKERS=n in the environment starts n workers instead (0: the main
// thread alone), to see how the job queue scales.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/Processor.h"
#include "runtime/core/jobs/JobQueue.h"

namespace {

constexpr int32_t kEmptyJobs = 100000;
constexpr uint32_t kLoopItems = 10000000;
constexpr int32_t kTreeWidth = 8;
constexpr int32_t kTreeDepth = 4; // 8 + 64 + 512 + 4096 jobs below the root

int32_t g_threads = 1;

inline uint32_t SmallItem(uint32_t i) {
    uint32_t x = i * 0x9E3779B9u;
    x ^= x >> 13;
    x *= 0x5BD1E995u;
    x ^= x >> 15;
    return x;
}

struct alignas(64) SPartial {
    uint64_t m_nSum;
};
SPartial g_partials[1024];

// ---- 100,000 empty jobs -------------------------------------------------------------------------

void BM_JobQueue_EmptyJobs(benchmark::State& state) {
    for (auto _ : state) {
        const uint64_t group = JqBeginJobGroup(4);
        for (int32_t i = 0; i < kEmptyJobs; ++i) JqAdd([] {}, 4);
        JqEndJobGroup();
        JqWaitJob(group, kJqWaitHelpSubtree | kJqWaitHelpAny | kJqWaitSleep, 10);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}

void BM_Tbb_EmptyJobs(benchmark::State& state) {
    for (auto _ : state) {
        tbb::task_group group;
        for (int32_t i = 0; i < kEmptyJobs; ++i) group.run([] {});
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}

// ---- Parallel loop over 10^7 small items --------------------------------------------------------

void BM_Serial_Loop(benchmark::State& state) {
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < kLoopItems; ++i) sum += SmallItem(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLoopItems);
}

void BM_JobQueue_Loop(benchmark::State& state) {
    const int32_t invocations = g_threads * 8 < 1024 ? g_threads * 8 : 1024;
    for (auto _ : state) {
        SPartial* partials = g_partials;
        const uint64_t h = JqAdd(
            [partials, invocations](uint32_t begin, uint32_t end) {
                uint64_t sum = 0;
                for (uint32_t i = begin; i < end; ++i) sum += SmallItem(i);
                // Slices are disjoint and ordered: the slice's begin names its partial sum.
                partials[uint64_t(begin) * uint64_t(invocations) / kLoopItems].m_nSum = sum;
            },
            4, invocations, int32_t(kLoopItems));
        JqWaitJob(h);
        uint64_t total = 0;
        for (int32_t i = 0; i < invocations; ++i) total += partials[i].m_nSum;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kLoopItems);
}

void BM_Tbb_Loop(benchmark::State& state) {
    for (auto _ : state) {
        std::atomic<uint64_t> total{0};
        tbb::parallel_for(tbb::blocked_range<uint32_t>(0, kLoopItems), [&](const tbb::blocked_range<uint32_t>& r) {
            uint64_t sum = 0;
            for (uint32_t i = r.begin(); i < r.end(); ++i) sum += SmallItem(i);
            total.fetch_add(sum, std::memory_order_relaxed);
        });
        benchmark::DoNotOptimize(total.load());
    }
    state.SetItemsProcessed(state.iterations() * kLoopItems);
}

// ---- Fan-out and wait tree ----------------------------------------------------------------------

std::atomic<uint64_t> g_leaves{0};

void JobQueueNode(int32_t depth) {
    if (depth == 0) {
        g_leaves.fetch_add(SmallItem(uint32_t(depth)) & 1, std::memory_order_relaxed);
        return;
    }
    uint64_t children[kTreeWidth];
    for (int32_t i = 0; i < kTreeWidth; ++i) children[i] = JqAdd([depth] { JobQueueNode(depth - 1); }, 4);
    JqWaitJobs(children, kTreeWidth);
}

void TbbNode(int32_t depth) {
    if (depth == 0) {
        g_leaves.fetch_add(SmallItem(uint32_t(depth)) & 1, std::memory_order_relaxed);
        return;
    }
    tbb::task_group group;
    for (int32_t i = 0; i < kTreeWidth; ++i) group.run([depth] { TbbNode(depth - 1); });
    group.wait();
}

int64_t TreeJobs() {
    int64_t jobs = 0, level = 1;
    for (int32_t d = 0; d < kTreeDepth; ++d) jobs += (level *= kTreeWidth);
    return jobs;
}

void BM_JobQueue_FanOutTree(benchmark::State& state) {
    for (auto _ : state) JqWaitJob(JqAdd([] { JobQueueNode(kTreeDepth); }, 4));
    state.SetItemsProcessed(state.iterations() * TreeJobs());
}

void BM_Tbb_FanOutTree(benchmark::State& state) {
    for (auto _ : state) TbbNode(kTreeDepth);
    state.SetItemsProcessed(state.iterations() * TreeJobs());
}

BENCHMARK(BM_JobQueue_EmptyJobs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tbb_EmptyJobs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Serial_Loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JobQueue_Loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tbb_Loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JobQueue_FanOutTree)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tbb_FanOutTree)->Unit(benchmark::kMillisecond)->UseRealTime();

SJqConfig BenchConfig(int32_t workers) {
    SJqConfig config;
    memset(&config, 0, sizeof(config));
    config.m_nNumWorkers = workers;
    for (int32_t i = 0; i < kJqMaxWorkers; ++i) {
        config.m_aWorkers[i].m_nCount = kJqQueueCount;
        for (int32_t q = 0; q < kJqQueueCount; ++q) config.m_aWorkers[i].m_aQueues[q] = uint8_t(q);
    }
    return config;
}

} // namespace

int main(int argc, char** argv) {
    g_threads = platform::GetUsableProcessorCount();
    int32_t workers = g_threads > 1 ? g_threads - 1 : 1;
    if (const char* text = getenv("JQ_BENCH_WORKERS")) workers = atoi(text);
    JqInit(BenchConfig(workers < kJqMaxWorkers ? workers : kJqMaxWorkers));
    printf("job queue: %d workers and the main thread; oneTBB: %d threads\n", JqGetNumWorkers(),
           tbb::this_task_arena::max_concurrency());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    JqShutdown();
    return 0;
}
