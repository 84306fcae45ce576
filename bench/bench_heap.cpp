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
//
// Timings on a shared machine are noisy; instruction counts are not. "--count=SmallLifo/engine"
// (any workload and allocator, ":N" for N iterations) runs one workload's loop without the
// benchmark library; under valgrind --tool=callgrind --toggle-collect='*CountLoop*' the collected
// count divided by N is the instructions per iteration.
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

// Built by main before any benchmark runs and never destroyed (benchmark threads may still hold
// cached blocks at exit). Callers hold the allocator as an IAllocator*, as engine code that keeps
// an allocator does; the benchmark adds no lookup of its own in front of the heap.
IAllocator* g_pEngineHeap = nullptr;

bool CreateEngineHeap(uint64_t addressSpace) {
    auto* pages = new ZPageAllocator_WindowsBase<16>();
    auto* heap = new ZAllocator_DLMalloc_Virtual_Fragmented();
    if (!heap->Initialize(pages, addressSpace)) return false;
    g_pEngineHeap = heap;
    return true;
}

void* EngineAllocate(size_t size) { return g_pEngineHeap->Allocate(size, &g_ZeroAllocationTag, 0); }
void EngineFree(void* block) { g_pEngineHeap->Free(block); }
void* EngineAllocateAligned(size_t size, size_t alignment) {
    return g_pEngineHeap->AllocateAligned(size, alignment, &g_ZeroAllocationTag, 0);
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
const SAllocatorApi* const kAllocators[] = {&kEngine, &kGlibc, &kJemalloc, &kMimalloc};

bool Available(const SAllocatorApi& api) {
    static const bool jemalloc = g_jemalloc.Load();
    static const bool mimalloc = g_mimalloc.Load();
    if (&api == &kJemalloc) return jemalloc;
    if (&api == &kMimalloc) return mimalloc;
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

// Each workload is a small object whose Step does one iteration, so that the benchmark loop and
// the instruction-count loop (see main) run exactly the same code.
class SSmallMixed {
public:
    SSmallMixed(const SAllocatorApi* api, uint32_t thread)
        : m_pApi(api), m_sizes(SmallSizes(1234u + thread, 1 << 16)), m_order(1 << 16), m_slots(kSlots, nullptr) {
        std::mt19937 random(99u + thread);
        for (uint32_t& o : m_order) o = random() % kSlots;
    }
    ~SSmallMixed() {
        for (void* p : m_slots)
            if (p != nullptr) m_pApi->m_pFree(p);
    }
    void Step(size_t i) {
        const size_t k = i & 0xFFFF;
        void*& slot = m_slots[m_order[k]];
        if (slot != nullptr) m_pApi->m_pFree(slot);
        slot = m_pApi->m_pAllocate(m_sizes[k]);
        static_cast<uint8_t*>(slot)[0] = uint8_t(i);
    }

private:
    static constexpr size_t kSlots = 4096;
    const SAllocatorApi* m_pApi;
    std::vector<uint32_t> m_sizes, m_order;
    std::vector<void*> m_slots;
};

class SSmallLifo {
public:
    SSmallLifo(const SAllocatorApi* api, uint32_t) : m_pApi(api) {}
    void Step(size_t) {
        void* p = m_pApi->m_pAllocate(64);
        benchmark::DoNotOptimize(p);
        m_pApi->m_pFree(p);
    }

private:
    const SAllocatorApi* m_pApi;
};

class SAligned {
public:
    SAligned(const SAllocatorApi* api, uint32_t thread)
        : m_pApi(api), m_sizes(1 << 14), m_alignments(1 << 14), m_order(1 << 14), m_slots(kSlots, nullptr) {
        std::mt19937 random(7u + thread);
        for (size_t k = 0; k < m_sizes.size(); ++k) {
            m_sizes[k] = 16 + random() % 4081;
            m_alignments[k] = 32u << (random() % 8); // 32 to 4096
            m_order[k] = random() % kSlots;
        }
    }
    ~SAligned() {
        for (void* p : m_slots)
            if (p != nullptr) m_pApi->m_pFree(p);
    }
    void Step(size_t i) {
        const size_t k = i & 0x3FFF;
        void*& slot = m_slots[m_order[k]];
        if (slot != nullptr) m_pApi->m_pFree(slot);
        slot = m_pApi->m_pAllocateAligned(m_sizes[k], m_alignments[k]);
        static_cast<uint8_t*>(slot)[0] = uint8_t(i);
    }

private:
    static constexpr size_t kSlots = 512;
    const SAllocatorApi* m_pApi;
    std::vector<uint32_t> m_sizes, m_alignments, m_order;
    std::vector<void*> m_slots;
};

template <typename Workload>
void Run(benchmark::State& state, const SAllocatorApi* api) {
    if (!Available(*api)) {
        state.SkipWithError(api == &kJemalloc ? "jemalloc could not be loaded (Debian: libjemalloc-dev)"
                                              : "mimalloc could not be loaded (Debian: libmimalloc-dev)");
        return;
    }
    Workload workload(api, uint32_t(state.thread_index()));
    size_t i = 0;
    for (auto _ : state) workload.Step(i++);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The loop of the instruction-count mode, kept out of line so that callgrind can collect it
// alone (--toggle-collect='*CountLoop*').
template <typename Workload>
[[gnu::noinline]] void CountLoop(Workload& workload, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) workload.Step(i);
}

template <typename Workload>
void RunCounted(const SAllocatorApi* api, size_t iterations) {
    Workload workload(api, 0);
    CountLoop(workload, iterations);
}

// The allocators of one workload run one after the other, so that a change in the machine's
// load during the run skews their ratios as little as it can.
void Register() {
    for (const SAllocatorApi* api : kAllocators)
        benchmark::RegisterBenchmark(("SmallMixed/" + std::string(api->m_pName)).c_str(), Run<SSmallMixed>, api)->Threads(1)->UseRealTime();
    for (const SAllocatorApi* api : kAllocators)
        benchmark::RegisterBenchmark(("SmallMixed/" + std::string(api->m_pName)).c_str(), Run<SSmallMixed>, api)->Threads(8)->UseRealTime();
    for (const SAllocatorApi* api : kAllocators)
        benchmark::RegisterBenchmark(("SmallLifo/" + std::string(api->m_pName)).c_str(), Run<SSmallLifo>, api)->Threads(1);
    for (const SAllocatorApi* api : kAllocators)
        benchmark::RegisterBenchmark(("Aligned/" + std::string(api->m_pName)).c_str(), Run<SAligned>, api)->Threads(1)->UseRealTime();
    for (const SAllocatorApi* api : kAllocators)
        benchmark::RegisterBenchmark(("Aligned/" + std::string(api->m_pName)).c_str(), Run<SAligned>, api)->Threads(8)->UseRealTime();
}

// The instruction-count mode: "--count=<workload>/<allocator>[:iterations]" runs that workload's
// step the given number of times (1,000,000 by default) on the calling thread, outside the
// benchmark library, for callgrind. Answers the process's exit code.
int RunCountMode(const char* argument) {
    const std::string text = argument;
    const size_t slash = text.find('/');
    const size_t colon = text.find(':');
    if (slash == std::string::npos) {
        fprintf(stderr, "--count expects <workload>/<allocator>[:iterations]\n");
        return 2;
    }
    const std::string workload = text.substr(0, slash);
    const std::string allocator = text.substr(slash + 1, colon == std::string::npos ? std::string::npos : colon - slash - 1);
    const size_t iterations = colon == std::string::npos ? 1000000 : strtoull(text.c_str() + colon + 1, nullptr, 10);
    const SAllocatorApi* api = nullptr;
    for (const SAllocatorApi* a : kAllocators)
        if (allocator == a->m_pName) api = a;
    if (api == nullptr || !Available(*api)) {
        fprintf(stderr, "unknown or unavailable allocator \"%s\"\n", allocator.c_str());
        return 2;
    }
    if (workload == "SmallMixed") RunCounted<SSmallMixed>(api, iterations);
    else if (workload == "SmallLifo") RunCounted<SSmallLifo>(api, iterations);
    else if (workload == "Aligned") RunCounted<SAligned>(api, iterations);
    else {
        fprintf(stderr, "unknown workload \"%s\"\n", workload.c_str());
        return 2;
    }
    return 0;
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
    // Under valgrind a 64 GiB reservation is refused and the heap would start on two ranges of
    // 32 GiB; the count mode reserves less, so that the heap runs on one range as it does natively.
    const char* count = nullptr;
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], "--count=", 8) == 0) count = argv[i] + 8;
    const uint64_t addressSpace = count != nullptr ? uint64_t(16) << 30 : ZAllocator_DLMalloc_Virtual_Fragmented::kDefaultAddressSpace;
    if (!CreateEngineHeap(addressSpace)) {
        fprintf(stderr, "the engine heap could not be created\n");
        return 1;
    }
    if (count != nullptr) return RunCountMode(count);
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
