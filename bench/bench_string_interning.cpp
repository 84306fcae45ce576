// Interning throughput of the string collection, on one and on eight threads. Every case reports
// items_per_second as the total over all threads (operations of all threads / wall time), so the
// 8-thread figure divided by the 1-thread one is the gain from the threads. An operation is one
// ZString::FromCString and the release of its result.
//
//   Repeated:    the text is already interned (a live reference is held elsewhere): hash, chain
//                walk, one compare-and-swap on the block's count; the release is one atomic
//                decrement. Every thread walks the whole shared vocabulary, so each block's count
//                moves between the cores that use it.
//   RepeatedOwn: as Repeated, but each thread interns its own slice of the vocabulary: no count
//                is shared between threads.
//   HotText:     every thread interns the same text, so all of them change one count.
//   Fresh:       the text is not in the collection: a new block is allocated and linked under
//                the stripe lock, and the release unlinks it under the lock and frees it.
//   Mix:         three repeated texts to one fresh one.
//   Copy:        copying an owned string (one atomic increment and decrement), for scale.
// The texts spread over the buckets (and so over the four stripes) by their hash. The peer is a
// single-mutex table (absl::flat_hash_map<std::string, int>) doing the mix.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/core/string/ZString.h"

namespace {

constexpr int kVocabulary = 4096;
constexpr int kFreshPerThread = 4096;
constexpr int kMaxThreads = 64;
constexpr int kOwnSlice = 512; // RepeatedOwn: texts per thread, taken from the vocabulary in turn

struct SVocabulary {
    std::vector<std::string> repeated;            // texts held alive for the whole run
    std::vector<ZString> held;                    // the references that keep them interned
    std::vector<std::vector<std::string>> fresh;  // per thread, never held by anyone

    SVocabulary() {
        char text[96];
        for (int i = 0; i < kVocabulary; ++i) {
            std::snprintf(text, sizeof(text), "assembly:/templates/gameplay/item_%d.template?/entity_%d", i, i * 7);
            repeated.emplace_back(text);
            held.push_back(ZString::FromCString(text));
        }
        fresh.resize(kMaxThreads);
        for (int t = 0; t < kMaxThreads; ++t) {
            for (int i = 0; i < kFreshPerThread; ++i) {
                std::snprintf(text, sizeof(text), "fresh/thread_%d/text_%d_%d", t, i, i * 13);
                fresh[t].emplace_back(text);
            }
        }
    }
};

SVocabulary& Vocabulary() {
    static SVocabulary vocabulary;
    return vocabulary;
}

// The mixed workload the engine and the peer both run: step i of a thread takes one text in four
// from the thread's fresh texts and the rest from the shared, held vocabulary. The first step of
// each thread starts at a different place.
class ZMixedTexts {
public:
    explicit ZMixedTexts(int thread)
        : m_Repeated(Vocabulary().repeated), m_Fresh(Vocabulary().fresh[thread]), m_nStep(uint32_t(thread) * 977u) {}
    const std::string& Next() {
        const uint32_t i = m_nStep++;
        return (i & 3) == 3 ? m_Fresh[i % kFreshPerThread] : m_Repeated[i % kVocabulary];
    }

private:
    const std::vector<std::string>& m_Repeated;
    const std::vector<std::string>& m_Fresh;
    uint32_t m_nStep;
};

void BM_InternRepeated(benchmark::State& state) {
    const std::vector<std::string>& texts = Vocabulary().repeated;
    uint32_t i = uint32_t(state.thread_index()) * 977u;
    for (auto _ : state) {
        ZString value = ZString::FromCString(texts[i++ % kVocabulary].c_str());
        benchmark::DoNotOptimize(value.CStr());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InternRepeatedOwn(benchmark::State& state) {
    const std::vector<std::string>& texts = Vocabulary().repeated;
    const uint32_t first = uint32_t(state.thread_index()) * kOwnSlice % kVocabulary;
    uint32_t i = 0;
    for (auto _ : state) {
        ZString value = ZString::FromCString(texts[first + i++ % kOwnSlice].c_str());
        benchmark::DoNotOptimize(value.CStr());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InternHotText(benchmark::State& state) {
    const char* text = Vocabulary().repeated[0].c_str();
    for (auto _ : state) {
        ZString value = ZString::FromCString(text);
        benchmark::DoNotOptimize(value.CStr());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InternFresh(benchmark::State& state) {
    const std::vector<std::string>& texts = Vocabulary().fresh[state.thread_index()];
    uint32_t i = 0;
    for (auto _ : state) {
        ZString value = ZString::FromCString(texts[i++ % kFreshPerThread].c_str());
        benchmark::DoNotOptimize(value.CStr());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InternMix(benchmark::State& state) {
    ZMixedTexts texts(state.thread_index());
    for (auto _ : state) {
        const std::string& text = texts.Next();
        ZString value = ZString::FromCString(text.c_str());
        benchmark::DoNotOptimize(value.CStr());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CopyOwned(benchmark::State& state) {
    const ZString& source = Vocabulary().held[size_t(state.thread_index()) % kVocabulary];
    for (auto _ : state) {
        ZString copy = source;
        benchmark::DoNotOptimize(copy.CStr());
    }
    state.SetItemsProcessed(state.iterations());
}

// Peer: one mutex around a hash map of texts to reference counts.
struct SMutexTable {
    std::mutex lock;
    absl::flat_hash_map<std::string, int> counts;
    const std::string* Intern(const std::string& text) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = counts.try_emplace(text, 0).first;
        ++it->second;
        return &it->first;
    }
    void Release(const std::string& text) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = counts.find(text);
        if (--it->second == 0) counts.erase(it);
    }
};

SMutexTable& PeerTable() {
    static SMutexTable* table = [] {
        static SMutexTable prefilled;
        for (const std::string& text : Vocabulary().repeated) prefilled.Intern(text);
        return &prefilled;
    }();
    return *table;
}

void BM_PeerMutexTableMix(benchmark::State& state) {
    SMutexTable& table = PeerTable();
    ZMixedTexts texts(state.thread_index());
    for (auto _ : state) {
        const std::string& text = texts.Next();
        const std::string* interned = table.Intern(text);
        benchmark::DoNotOptimize(interned);
        table.Release(text);
    }
    state.SetItemsProcessed(state.iterations());
}

void Setup(const benchmark::State&) { PeerTable(); }

} // namespace

BENCHMARK(BM_InternRepeated)->Setup(Setup)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_InternRepeatedOwn)->Setup(Setup)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_InternHotText)->Setup(Setup)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_InternFresh)->Setup(Setup)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_InternMix)->Setup(Setup)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_CopyOwned)->Setup(Setup)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_PeerMutexTableMix)->Setup(Setup)->Threads(1)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
