// The block structures of the core containers.
//
//   PoolAllocFree:  a LockFreePool block taken and returned (one compare-and-swap each), on one
//                   and on eight threads, against the default allocator doing the same.
//   DequeQueue:     TDeque used as a queue (push back, pop front), against std::deque.
//   SHA256:         the compression step over 64 KiB of data.
//   SparseIterate:  walking a 64K-bit sparse set with 1% of its bits set in clusters.
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "runtime/core/containers/LockFreePool.h"
#include "runtime/core/containers/SHA256.h"
#include "runtime/core/containers/TDeque.h"
#include "runtime/core/containers/ZSparseBitSet.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/testing/ZPlainPageAllocator.h"

namespace {

LockFreePool& SharedPool() {
    static ZPlainPageAllocator s_pages; // start-up is not run: the pools reserve over plain pages
    static LockFreePool s_pool;
    static bool s_ready = [] {
        if (GetMemoryManager()->m_pSecondPageAllocator == nullptr) GetMemoryManager()->m_pSecondPageAllocator = &s_pages;
        return s_pool.Init(32, 8388608, 4096);
    }();
    (void)s_ready;
    return s_pool;
}

void PoolAllocFree(benchmark::State& state) {
    LockFreePool& pool = SharedPool();
    void* held[16];
    for (auto _ : state) {
        for (void*& block : held) block = pool.Allocate();
        benchmark::DoNotOptimize(held);
        for (void* block : held) pool.Free(block);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(PoolAllocFree)->Threads(1)->Threads(8)->UseRealTime();

void DefaultAllocFree(benchmark::State& state) {
    void* held[16];
    for (auto _ : state) {
        for (void*& block : held) block = MemAlloc(32);
        benchmark::DoNotOptimize(held);
        for (void* block : held) MemFree(block);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(DefaultAllocFree)->Threads(1)->Threads(8)->UseRealTime();

void DequeQueue(benchmark::State& state) {
    TDeque<int> deque(128);
    for (int i = 0; i < 1000; ++i) deque.PushBack(i);
    int n = 0;
    for (auto _ : state) {
        deque.PushBack(n++);
        benchmark::DoNotOptimize(*deque.Front());
        deque.PopFront();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DequeQueue);

void StdDequeQueue(benchmark::State& state) {
    std::deque<int> deque;
    for (int i = 0; i < 1000; ++i) deque.push_back(i);
    int n = 0;
    for (auto _ : state) {
        deque.push_back(n++);
        benchmark::DoNotOptimize(deque.front());
        deque.pop_front();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StdDequeQueue);

void SHA256Blocks(benchmark::State& state) {
    std::vector<uint8_t> data(65536, 0x5A);
    SSHA256Context context;
    SHA256Init(&context);
    for (auto _ : state) {
        for (size_t at = 0; at < data.size(); at += 64) SHA256Transform(&context, data.data() + at);
        benchmark::DoNotOptimize(context.m_aState[0]);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(SHA256Blocks);

void SparseIterate(benchmark::State& state) {
    ZSparseBitSet set;
    set.Resize(65536);
    for (uint32_t cluster = 0; cluster < 65536; cluster += 4096) {
        for (uint32_t i = 0; i < 40; ++i) set.Set(cluster + i * 3);
    }
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t bit : set) sum += bit;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * set.Count());
}
BENCHMARK(SparseIterate);

} // namespace
BENCHMARK_MAIN();
