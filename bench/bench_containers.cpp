// The engine's containers against their standard and Abseil peers, measured in the same run.
//
//   Array append: N 32-bit values appended one at a time to an empty array (growth included),
//                 and the same into storage reserved up front; TArray against std::vector.
//                 Then a walk that sums the N values.
//   Hash map:     N entries inserted into an empty map (growth included); then finds of every
//                 key in a shuffled order (hits) and of absent keys (misses). 32-bit keys and
//                 string keys (ZString against std::string). THashMap against
//                 std::unordered_map and absl::flat_hash_map.
//   Ordered map:  N inserts in shuffled order and finds of every key, TMap against std::map.
//
// String-key finds use look-up keys whose characters are a separate copy of the stored text, so
// the engine map cannot answer from pointer equality; the "Interned" variant looks up with the
// very values that were stored (the common case for interned engine strings). The string hash
// is fixed by the engine (FNV-1a, one byte per step); "StdUnorderedSameHash" runs
// std::unordered_map with that same hash and equality on the same ZString keys, which isolates
// the table layout from the hash function.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/string/ZString.h"

namespace {

// ---- keys --------------------------------------------------------------------------------

std::vector<uint32_t> MakeIntKeys(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> keys;
    keys.reserve(n);
    while (keys.size() < n) keys.push_back(uint32_t(random()));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    while (keys.size() < n) keys.push_back(uint32_t(keys.size()) * 2654435761u | 1u);
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

std::vector<uint32_t> Shuffled(std::vector<uint32_t> keys, uint32_t seed) {
    std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
    return keys;
}

// Random keys that are not among the present ones.
std::vector<uint32_t> MakeMissingKeys(const std::vector<uint32_t>& present, size_t n) {
    std::vector<uint32_t> sorted = present;
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint32_t> missing;
    std::mt19937 random(99);
    while (missing.size() < n) {
        const uint32_t k = random();
        if (!std::binary_search(sorted.begin(), sorted.end(), k)) missing.push_back(k);
    }
    return missing;
}

struct SStringKeys {
    std::vector<std::string> m_texts;     // the stored texts
    std::vector<ZString> m_stored;        // interned ZStrings of the texts
    std::vector<std::string> m_lookupCopy; // separate copies of the texts, shuffled
    std::vector<ZString> m_lookup;        // borrowed ZStrings over the copies
    std::vector<ZString> m_lookupInterned; // the stored values, shuffled

    explicit SStringKeys(size_t n) {
        char text[96];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(text, sizeof text, "templates/gameplay/item_%zu.entity", i * 7919 % 1000003);
            m_texts.emplace_back(text);
            m_stored.push_back(ZString::FromCString(text));
        }
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        m_lookupCopy.reserve(n);
        for (size_t i : order) m_lookupCopy.push_back(m_texts[i]);
        for (const std::string& s : m_lookupCopy) m_lookup.push_back(ZString::FromBorrowed(s.c_str(), uint32_t(s.size())));
        for (size_t i : order) m_lookupInterned.push_back(m_stored[i]);
    }
};

const SStringKeys& StringKeys(size_t n) {
    static std::map<size_t, SStringKeys*> cache;
    auto found = cache.find(n);
    if (found == cache.end()) found = cache.emplace(n, new SStringKeys(n)).first;
    return *found->second;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {16, 1024, 65536, 1 << 20}) b->Arg(n);
}
void MapSizes(benchmark::internal::Benchmark* b) {
    for (int n : {16, 1024, 65536, 1 << 20}) b->Arg(n);
}
void StringMapSizes(benchmark::internal::Benchmark* b) {
    for (int n : {16, 1024, 65536}) b->Arg(n);
}

// ---- array append and walk ---------------------------------------------------------------

void BM_Append_TArray(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        TArray<uint32_t> array;
        for (uint32_t i = 0; i < n; ++i) array.PushBack(i);
        benchmark::DoNotOptimize(array.Data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_Append_StdVector(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        std::vector<uint32_t> array;
        for (uint32_t i = 0; i < n; ++i) array.push_back(i);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same appends into storage reserved up front: the cost of one append without growth.
void BM_AppendReserved_TArray(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        TArray<uint32_t> array;
        array.Reserve(n);
        for (uint32_t i = 0; i < n; ++i) array.PushBack(i);
        benchmark::DoNotOptimize(array.Data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_AppendReserved_StdVector(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    for (auto _ : state) {
        std::vector<uint32_t> array;
        array.reserve(n);
        for (uint32_t i = 0; i < n; ++i) array.push_back(i);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Walk_TArray(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    TArray<uint32_t> array;
    for (uint32_t i = 0; i < n; ++i) array.PushBack(i * 3);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t v : array) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_Walk_StdVector(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    std::vector<uint32_t> array;
    for (uint32_t i = 0; i < n; ++i) array.push_back(i * 3);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t v : array) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_Append_TArray)->Apply(Sizes);
BENCHMARK(BM_Append_StdVector)->Apply(Sizes);
BENCHMARK(BM_AppendReserved_TArray)->Apply(Sizes);
BENCHMARK(BM_AppendReserved_StdVector)->Apply(Sizes);
BENCHMARK(BM_Walk_TArray)->Apply(Sizes);
BENCHMARK(BM_Walk_StdVector)->Apply(Sizes);

// ---- hash maps, 32-bit keys --------------------------------------------------------------

// Uniform access to the three maps.
struct SEngineIntMap {
    THashMap<uint32_t, uint32_t> m_map;
    void Insert(uint32_t k, uint32_t v) { m_map.Insert(k, v); }
    const uint32_t* Find(uint32_t k) const { return m_map.FindValue(k); }
};
struct SStdIntMap {
    std::unordered_map<uint32_t, uint32_t> m_map;
    void Insert(uint32_t k, uint32_t v) { m_map[k] = v; }
    const uint32_t* Find(uint32_t k) const {
        auto it = m_map.find(k);
        return it == m_map.end() ? nullptr : &it->second;
    }
};
struct SAbslIntMap {
    absl::flat_hash_map<uint32_t, uint32_t> m_map;
    void Insert(uint32_t k, uint32_t v) { m_map[k] = v; }
    const uint32_t* Find(uint32_t k) const {
        auto it = m_map.find(k);
        return it == m_map.end() ? nullptr : &it->second;
    }
};

template <typename Map>
void BM_IntInsert(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<uint32_t> keys = MakeIntKeys(n, 1);
    for (auto _ : state) {
        Map map;
        for (uint32_t k : keys) map.Insert(k, k);
        benchmark::DoNotOptimize(map.Find(keys[0]));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <typename Map>
void BM_IntFindHit(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<uint32_t> keys = MakeIntKeys(n, 1);
    const std::vector<uint32_t> lookups = Shuffled(keys, 2);
    Map map;
    for (uint32_t k : keys) map.Insert(k, k);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t k : lookups) sum += *map.Find(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <typename Map>
void BM_IntFindMiss(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<uint32_t> keys = MakeIntKeys(n, 1);
    const std::vector<uint32_t> missing = MakeMissingKeys(keys, n);
    Map map;
    for (uint32_t k : keys) map.Insert(k, k);
    for (auto _ : state) {
        size_t found = 0;
        for (uint32_t k : missing) found += map.Find(k) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_IntInsert<SEngineIntMap>)->Apply(MapSizes)->Name("BM_IntInsert_THashMap");
BENCHMARK(BM_IntInsert<SStdIntMap>)->Apply(MapSizes)->Name("BM_IntInsert_StdUnordered");
BENCHMARK(BM_IntInsert<SAbslIntMap>)->Apply(MapSizes)->Name("BM_IntInsert_AbslFlat");
BENCHMARK(BM_IntFindHit<SEngineIntMap>)->Apply(MapSizes)->Name("BM_IntFindHit_THashMap");
BENCHMARK(BM_IntFindHit<SStdIntMap>)->Apply(MapSizes)->Name("BM_IntFindHit_StdUnordered");
BENCHMARK(BM_IntFindHit<SAbslIntMap>)->Apply(MapSizes)->Name("BM_IntFindHit_AbslFlat");
BENCHMARK(BM_IntFindMiss<SEngineIntMap>)->Apply(MapSizes)->Name("BM_IntFindMiss_THashMap");
BENCHMARK(BM_IntFindMiss<SStdIntMap>)->Apply(MapSizes)->Name("BM_IntFindMiss_StdUnordered");
BENCHMARK(BM_IntFindMiss<SAbslIntMap>)->Apply(MapSizes)->Name("BM_IntFindMiss_AbslFlat");

// ---- hash maps, string keys --------------------------------------------------------------

void BM_StrInsert_THashMap(benchmark::State& state) {
    const SStringKeys& keys = StringKeys(size_t(state.range(0)));
    for (auto _ : state) {
        THashMap<ZString, uint32_t> map;
        uint32_t i = 0;
        for (const ZString& k : keys.m_stored) map.Insert(k, i++);
        benchmark::DoNotOptimize(map.Count());
    }
    state.SetItemsProcessed(state.iterations() * keys.m_stored.size());
}
template <typename Map>
void BM_StrInsert_Std(benchmark::State& state) {
    const SStringKeys& keys = StringKeys(size_t(state.range(0)));
    for (auto _ : state) {
        Map map;
        uint32_t i = 0;
        for (const std::string& k : keys.m_texts) map[k] = i++;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * keys.m_texts.size());
}

// Looks up every key of one of the lookup lists: borrowed ZStrings over copies of the texts
// (m_lookup, "StrFindHit") or the stored interned values (m_lookupInterned, "StrFindHitInterned").
void BM_StrFindHitOf_THashMap(benchmark::State& state, std::vector<ZString> SStringKeys::*lookup) {
    const SStringKeys& keys = StringKeys(size_t(state.range(0)));
    THashMap<ZString, uint32_t> map;
    uint32_t i = 0;
    for (const ZString& k : keys.m_stored) map.Insert(k, i++);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const ZString& k : keys.*lookup) sum += *map.FindValue(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (keys.*lookup).size());
}
// std::unordered_map over the same ZString keys with the engine's hash and key equality: the
// same work per key as THashMap, so the difference is the table layout alone.
struct SEngineStringHash {
    size_t operator()(const ZString& key) const { return THashMapHash<ZString>()(key); }
};
struct SEngineStringEqual {
    bool operator()(const ZString& a, const ZString& b) const { return THashMapEqual<ZString>()(a, b); }
};
void BM_StrFindHit_StdUnorderedSameHash(benchmark::State& state) {
    const SStringKeys& keys = StringKeys(size_t(state.range(0)));
    std::unordered_map<ZString, uint32_t, SEngineStringHash, SEngineStringEqual> map;
    uint32_t i = 0;
    for (const ZString& k : keys.m_stored) map[k] = i++;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const ZString& k : keys.m_lookup) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.m_lookup.size());
}

template <typename Map>
void BM_StrFindHit_Std(benchmark::State& state) {
    const SStringKeys& keys = StringKeys(size_t(state.range(0)));
    Map map;
    uint32_t i = 0;
    for (const std::string& k : keys.m_texts) map[k] = i++;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const std::string& k : keys.m_lookupCopy) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.m_lookupCopy.size());
}

BENCHMARK(BM_StrInsert_THashMap)->Apply(StringMapSizes);
BENCHMARK(BM_StrInsert_Std<std::unordered_map<std::string, uint32_t>>)->Apply(StringMapSizes)->Name("BM_StrInsert_StdUnordered");
BENCHMARK(BM_StrInsert_Std<absl::flat_hash_map<std::string, uint32_t>>)->Apply(StringMapSizes)->Name("BM_StrInsert_AbslFlat");
BENCHMARK_CAPTURE(BM_StrFindHitOf_THashMap, lookup, &SStringKeys::m_lookup)->Apply(StringMapSizes)->Name("BM_StrFindHit_THashMap");
BENCHMARK_CAPTURE(BM_StrFindHitOf_THashMap, interned, &SStringKeys::m_lookupInterned)
    ->Apply(StringMapSizes)
    ->Name("BM_StrFindHitInterned_THashMap");
BENCHMARK(BM_StrFindHit_Std<std::unordered_map<std::string, uint32_t>>)->Apply(StringMapSizes)->Name("BM_StrFindHit_StdUnordered");
BENCHMARK(BM_StrFindHit_StdUnorderedSameHash)->Apply(StringMapSizes);
BENCHMARK(BM_StrFindHit_Std<absl::flat_hash_map<std::string, uint32_t>>)->Apply(StringMapSizes)->Name("BM_StrFindHit_AbslFlat");

// ---- ordered maps ------------------------------------------------------------------------

void BM_OrderedInsert_TMap(benchmark::State& state) {
    const std::vector<uint32_t> keys = MakeIntKeys(size_t(state.range(0)), 3);
    for (auto _ : state) {
        TMap<uint32_t, uint32_t> map;
        for (uint32_t k : keys) map.Insert(k, k);
        benchmark::DoNotOptimize(map.Count());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
void BM_OrderedInsert_StdMap(benchmark::State& state) {
    const std::vector<uint32_t> keys = MakeIntKeys(size_t(state.range(0)), 3);
    for (auto _ : state) {
        std::map<uint32_t, uint32_t> map;
        for (uint32_t k : keys) map[k] = k;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
void BM_OrderedFind_TMap(benchmark::State& state) {
    const std::vector<uint32_t> keys = MakeIntKeys(size_t(state.range(0)), 3);
    const std::vector<uint32_t> lookups = Shuffled(keys, 4);
    TMap<uint32_t, uint32_t> map;
    for (uint32_t k : keys) map.Insert(k, k);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t k : lookups) sum += *map.FindValue(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
void BM_OrderedFind_StdMap(benchmark::State& state) {
    const std::vector<uint32_t> keys = MakeIntKeys(size_t(state.range(0)), 3);
    const std::vector<uint32_t> lookups = Shuffled(keys, 4);
    std::map<uint32_t, uint32_t> map;
    for (uint32_t k : keys) map[k] = k;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t k : lookups) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
void BM_OrderedStrFind_TMap(benchmark::State& state) {
    const SStringKeys& keys = StringKeys(size_t(state.range(0)));
    TMap<ZString, uint32_t> map;
    uint32_t i = 0;
    for (const ZString& k : keys.m_stored) map.Insert(k, i++);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const ZString& k : keys.m_lookup) sum += *map.FindValue(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.m_lookup.size());
}
void BM_OrderedStrFind_StdMap(benchmark::State& state) {
    const SStringKeys& keys = StringKeys(size_t(state.range(0)));
    std::map<std::string, uint32_t> map;
    uint32_t i = 0;
    for (const std::string& k : keys.m_texts) map[k] = i++;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const std::string& k : keys.m_lookupCopy) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.m_lookupCopy.size());
}

void OrderedSizes(benchmark::internal::Benchmark* b) {
    for (int n : {16, 1024, 65536}) b->Arg(n);
}
BENCHMARK(BM_OrderedInsert_TMap)->Apply(OrderedSizes);
BENCHMARK(BM_OrderedInsert_StdMap)->Apply(OrderedSizes);
BENCHMARK(BM_OrderedFind_TMap)->Apply(OrderedSizes);
BENCHMARK(BM_OrderedFind_StdMap)->Apply(OrderedSizes);
BENCHMARK(BM_OrderedStrFind_TMap)->Apply(OrderedSizes);
BENCHMARK(BM_OrderedStrFind_StdMap)->Apply(OrderedSizes);

} // namespace

BENCHMARK_MAIN();
