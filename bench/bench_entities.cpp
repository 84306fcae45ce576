// The entity system at scale: 100,000 entities with frame updates.
//   - the cost per registered delegate per frame of a frame update pass, against a plain array of
//     std::function called in a loop (the peer);
//   - registering and unregistering 100,000 update delegates (through the sets' hash indexes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/entity/FrameUpdateRegistry.h"

namespace {

constexpr int32_t kEntities = 100000;

// What an entity does in its update: a little state of its own.
struct SUpdatingEntity {
    int64_t m_nTime = 0;
    uint32_t m_nFrames = 0;
    void Update(const SGameUpdateEvent& event) {
        m_nTime += event.m_nGameTimeDelta;
        ++m_nFrames;
    }
};

// Priorities spread like the program's: most at 104, the rest over a few others.
int32_t PriorityOf(int32_t i) {
    static const int32_t kPriorities[] = {104, 104, 104, 104, 20, 50, 81, 200};
    return kPriorities[i % 8];
}

void BM_FrameUpdatePass(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<SUpdatingEntity> entities(static_cast<size_t>(n));
    FrameUpdateRegistry registry;
    for (int32_t i = 0; i < n; ++i) {
        RegisterFrameUpdate(&registry, FrameUpdateDelegate(&entities[size_t(i)], &SUpdatingEntity::Update),
                            PriorityOf(i), i % 3 == 0 ? eUpdateMode_WhilePlaying : eUpdateMode_Always);
    }
    SGameUpdateEvent event;
    event.m_nGameTimeDelta = 17476;
    for (auto _ : state) {
        registry.RunUpdates(event, 3);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameUpdatePass)->Arg(kEntities)->Unit(benchmark::kMicrosecond);

// The same entities called in the same order (by priority, then mode) from a vector of
// std::function: the cost of a call through a type-erased callable, without the registry.
void BM_Peer_StdFunctionLoop(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<SUpdatingEntity> entities(static_cast<size_t>(n));
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
        const int32_t modeA = a % 3 == 0 ? 0 : 2;
        const int32_t modeB = b % 3 == 0 ? 0 : 2;
        return PriorityOf(a) != PriorityOf(b) ? PriorityOf(a) < PriorityOf(b) : modeA < modeB;
    });
    std::vector<std::function<void(const SGameUpdateEvent&)>> updates;
    updates.reserve(size_t(n));
    for (int32_t i : order) {
        SUpdatingEntity* entity = &entities[size_t(i)];
        updates.emplace_back([entity](const SGameUpdateEvent& event) { entity->Update(event); });
    }
    SGameUpdateEvent event;
    event.m_nGameTimeDelta = 17476;
    for (auto _ : state) {
        for (const auto& update : updates) update(event);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Peer_StdFunctionLoop)->Arg(kEntities)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateRegisterUnregister(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<SUpdatingEntity> entities(static_cast<size_t>(n));
    for (auto _ : state) {
        FrameUpdateRegistry registry;
        for (int32_t i = 0; i < n; ++i) {
            RegisterFrameUpdate(&registry, FrameUpdateDelegate(&entities[size_t(i)], &SUpdatingEntity::Update),
                                PriorityOf(i), eUpdateMode_Always);
        }
        for (int32_t i = 0; i < n; ++i) {
            UnregisterFrameUpdate(&registry, FrameUpdateDelegate(&entities[size_t(i)], &SUpdatingEntity::Update),
                                  PriorityOf(i), eUpdateMode_Always);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameUpdateRegisterUnregister)->Arg(kEntities)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
