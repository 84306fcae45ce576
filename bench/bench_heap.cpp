// The engine's default heap (ZAllocator_DLMalloc_Virtual_Fragmented, called through IAllocator as
// the engine does) against glibc's malloc, jemalloc and mimalloc.
//
// jemalloc and mimalloc both export malloc and free themselves: linking either would replace the
// process's allocator. They are opened with dlopen (RTLD_LOCAL, so nothing else binds to them)
// and called through their own entry points (mallocx/dallocx, mi_malloc/mi_free).
//
// Workloads:
//   SmallMixed  - each thread keeps 4096 slots; every iteration frees the block in a random slot
//                 and allocates a new one there (sizes 8-1024 bytes, most of them small).
//   SmallLifo   - allocate and free one 64-byte block.
//   Aligned     - as SmallMixed over 512 slots, with alignments 32 to 4096 and sizes 16-4096.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/memory/IAllocator.h"
#include "system/memory/ZAllocator_DLMalloc_Virtual_Fragmented.h"
#include "system/memory/ZPageAllocator_WindowsBase.h"

#ifndef VANTOR_JEMALLOC_LIBRARY
#define VANTOR_JEMALLOC_LIBRARY ""
#endif
#ifndef VANTOR_MIMALLOC_LIBRARY
#define VANTOR_MIMALLOC_LIBRARY ""
#endif

namespace {

// ---- the allocators ----------------------------------------------------------------------

struct SAllocatorApi {
    const char* m_pName;
    void* (*m_pAllocate)(size_t size);
    void (*m_pFree)(void* block);
    void* (*m_pAllocateAligned)(size_t size, size_t alignment);
};

IAllocator* EngineHeap() {
    // Built once and never destroyed: benchmark threads may still hold cached blocks at exit.
    static IAllocator* heap = [] {
        auto* pages = new ZPageAllocator_WindowsBase<16>();
        auto* h = new ZAllocator_DLMalloc_Virtual_Fragmented();
        if (!h->Initialize(pages)) abort();
        return static_cast<IAllocator*>(h);
    }();
    return heap;
}

void* EngineAllocate(size_t size) { return EngineHeap()->Allocate(size, &g_ZeroAllocationTag, 0); }
void EngineFree(void* block) { EngineHeap()->Free(block); }
void* EngineAllocateAligned(size_t size, size_t alignment) {
    return EngineHeap()->AllocateAligned(size, alignment, &g_ZeroAllocationTag, 0);
}

void* GlibcAllocateAligned(size_t size, size_t alignment) {
    void* block = nullptr;
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

struct SJemalloc {
    void* (*mallocx)(size_t, int) = nullptr;
    void (*dallocx)(void*, int) = nullptr;
    bool Load() {
        if (VANTOR_JEMALLOC_LIBRARY[0] == '\0') return false;
        void* library = dlopen(VANTOR_JEMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        mallocx = reinterpret_cast<void* (*)(size_t, int)>(dlsym(library, "mallocx"));
        dallocx = reinterpret_cast<void (*)(void*, int)>(dlsym(library, "dallocx"));
        return mallocx != nullptr && dallocx != nullptr;
    }
};
SJemalloc g_jemalloc;
void* JemallocAllocate(size_t size) { return g_jemalloc.mallocx(size, 0); }
void JemallocFree(void* block) { g_jemalloc.dallocx(block, 0); }
void* JemallocAllocateAligned(size_t size, size_t alignment) {
    return g_jemalloc.mallocx(size, __builtin_ctzll(alignment)); // MALLOCX_ALIGN(alignment)
}

struct SMimalloc {
    void* (*mi_malloc)(size_t) = nullptr;
    void (*mi_free)(void*) = nullptr;
    void* (*mi_malloc_aligned)(size_t, size_t) = nullptr;
    bool Load() {
        if (VANTOR_MIMALLOC_LIBRARY[0] == '\0') return false;
        void* library = dlopen(VANTOR_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        mi_malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
        mi_free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        mi_malloc_aligned = reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(library, "mi_malloc_aligned"));
        return mi_malloc != nullptr && mi_free != nullptr && mi_malloc_aligned != nullptr;
    }
};
SMimalloc g_mimalloc;
void* MimallocAllocate(size_t size) { return g_mimalloc.mi_malloc(size); }
void MimallocFree(void* block) { g_mimalloc.mi_free(block); }
void* MimallocAllocateAligned(size_t size, size_t alignment) { return g_mimalloc.mi_malloc_aligned(size, alignment); }

const SAllocatorApi kEngine{"engine", &EngineAllocate, &EngineFree, &EngineAllocateAligned};
const SAllocatorApi kGlibc{"glibc", &malloc, &free, &GlibcAllocateAligned};
const SAllocatorApi kJemalloc{"jemalloc", &JemallocAllocate, &JemallocFree, &JemallocAllocateAligned};
const SAllocatorApi kMimalloc{"mimalloc", &MimallocAllocate, &MimallocFree, &MimallocAllocateAligned};

bool Available(const SAllocatorApi& api, benchmark::State& state) {
    static const bool jemalloc = g_jemalloc.Load();
    static const bool mimalloc = g_mimalloc.Load();
    if (&api == &kJemalloc && !jemalloc) {
        state.SkipWithError("jemalloc could not be loaded (Debian: libjemalloc-dev)");
        return false;
    }
    if (&api == &kMimalloc && !mimalloc) {
        state.SkipWithError("mimalloc could not be loaded (Debian: libmimalloc-dev)");
        return false;
    }
    return true;
}

// ---- workloads ---------------------------------------------------------------------------

// Sizes of small engine objects: mostly under 64 bytes, some up to 256, a few up to 1024.
std::vector<uint32_t> SmallSizes(uint32_t seed, size_t count) {
    std::mt19937 random(seed);
    std::vector<uint32_t> sizes(count);
    for (uint32_t& s : sizes) {
        const uint32_t bucket = random() % 100;
        s = bucket < 70 ? 8 + random() % 57 : bucket < 95 ? 64 + random() % 193 : 256 + random() % 769;
    }
    return sizes;
}

void SmallMixed(benchmark::State& state, const SAllocatorApi* api) {
    if (!Available(*api, state)) return;
    constexpr size_t kSlots = 4096;
    const std::vector<uint32_t> sizes = SmallSizes(1234u + uint32_t(state.thread_index()), 1 << 16);
    std::vector<uint32_t> order(1 << 16);
    std::mt19937 random(99u + uint32_t(state.thread_index()));
    for (uint32_t& o : order) o = random() % kSlots;
    std::vector<void*> slots(kSlots, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i & 0xFFFF;
        void*& slot = slots[order[k]];
        if (slot != nullptr) api->m_pFree(slot);
        slot = api->m_pAllocate(sizes[k]);
        static_cast<uint8_t*>(slot)[0] = uint8_t(i);
        ++i;
    }
    for (void* p : slots)
        if (p != nullptr) api->m_pFree(p);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void SmallLifo(benchmark::State& state, const SAllocatorApi* api) {
    if (!Available(*api, state)) return;
    for (auto _ : state) {
        void* p = api->m_pAllocate(64);
        benchmark::DoNotOptimize(p);
        api->m_pFree(p);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void Aligned(benchmark::State& state, const SAllocatorApi* api) {
    if (!Available(*api, state)) return;
    constexpr size_t kSlots = 512;
    std::mt19937 random(7u + uint32_t(state.thread_index()));
    std::vector<uint32_t> sizes(1 << 14), alignments(1 << 14), order(1 << 14);
    for (size_t k = 0; k < sizes.size(); ++k) {
        sizes[k] = 16 + random() % 4081;
        alignments[k] = 32u << (random() % 8); // 32 to 4096
        order[k] = random() % kSlots;
    }
    std::vector<void*> slots(kSlots, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i & 0x3FFF;
        void*& slot = slots[order[k]];
        if (slot != nullptr) api->m_pFree(slot);
        slot = api->m_pAllocateAligned(sizes[k], alignments[k]);
        static_cast<uint8_t*>(slot)[0] = uint8_t(i);
        ++i;
    }
    for (void* p : slots)
        if (p != nullptr) api->m_pFree(p);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void Register() {
    for (const SAllocatorApi* api : {&kEngine, &kGlibc, &kJemalloc, &kMimalloc}) {
        const std::string name = api->m_pName;
        benchmark::RegisterBenchmark(("SmallMixed/" + name).c_str(), SmallMixed, api)->Threads(1)->Threads(8)->UseRealTime();
        benchmark::RegisterBenchmark(("SmallLifo/" + name).c_str(), SmallLifo, api)->Threads(1);
        benchmark::RegisterBenchmark(("Aligned/" + name).c_str(), Aligned, api)->Threads(1)->Threads(8)->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv) {
    // jemalloc keeps its thread state in static TLS, more than glibc sets aside for libraries
    // opened later; the tunable must be set before the process starts, so run again with it.
    const char* tunables = getenv("GLIBC_TUNABLES");
    if (tunables == nullptr || strstr(tunables, "glibc.rtld.optional_static_tls") == nullptr) {
        char value[512];
        const bool others = tunables != nullptr && tunables[0] != '\0';
        snprintf(value, sizeof value, "%s%sglibc.rtld.optional_static_tls=65536", others ? tunables : "",
                 others ? ":" : "");
        setenv("GLIBC_TUNABLES", value, 1);
        execv("/proc/self/exe", argv);
        // Not re-executed: jemalloc's benchmarks report that it could not be loaded.
    }
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
