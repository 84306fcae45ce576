// The type registry and variants.
//
//   VariantCopy:  copying a ZVariant (copy-construct and destroy) that holds a small value (int32,
//                 from the 8-byte value pool), a ZString (32-byte pool; the copy adds a reference)
//                 and a large value (SMatrix, 64 bytes, from the default allocator); std::any
//                 doing the same with int, std::string and the same 64-byte record for scale.
//   FindType:     ZTypeRegistry::FindType of a plain name, of a template name as registered and
//                 of the same template name in other case and with blanks (same hash bucket, the
//                 comparison skips the blanks); std::unordered_map<std::string, const void*>::find
//                 of the same names (exact bytes, no folding), with as many entries as the
//                 registry holds names, for scale.
#include <benchmark/benchmark.h>

#include <any>
#include <string>
#include <unordered_map>

#include "runtime/core/math/SMatrix.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/testing/ZPlainPageAllocator.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"

namespace {

void EnsurePools() {
    static ZPlainPageAllocator s_pages; // start-up is not run: the pools reserve over plain pages
    static const bool s_ready = [] {
        if (GetMemoryManager()->m_pSecondPageAllocator == nullptr) GetMemoryManager()->m_pSecondPageAllocator = &s_pages;
        GetTypeRegistry();
        return InitVariantValuePools();
    }();
    (void)s_ready;
}

void CopyVariant(benchmark::State& state, const ZVariant& source) {
    for (auto _ : state) {
        ZVariant copy(source);
        benchmark::DoNotOptimize(copy.m_pData);
    }
}

void BM_VariantCopy_SmallPooled(benchmark::State& state) {
    EnsurePools();
    CopyVariant(state, ZVariant(int32_t(42)));
}
BENCHMARK(BM_VariantCopy_SmallPooled);

void BM_VariantCopy_ZString(benchmark::State& state) {
    EnsurePools();
    CopyVariant(state, ZVariant(ZString::FromCString("a text held by a variant")));
}
BENCHMARK(BM_VariantCopy_ZString);

void BM_VariantCopy_Large(benchmark::State& state) {
    EnsurePools();
    CopyVariant(state, ZVariant(SMatrix::Identity()));
}
BENCHMARK(BM_VariantCopy_Large);

struct SLargeRecord {
    float m_aValues[16];
};

template <typename T>
void CopyAny(benchmark::State& state, const T& value) {
    const std::any source(value);
    for (auto _ : state) {
        std::any copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

void BM_AnyCopy_Small(benchmark::State& state) { CopyAny(state, 42); }
BENCHMARK(BM_AnyCopy_Small);

void BM_AnyCopy_String(benchmark::State& state) { CopyAny(state, std::string("a text held by a variant")); }
BENCHMARK(BM_AnyCopy_String);

void BM_AnyCopy_Large(benchmark::State& state) { CopyAny(state, SLargeRecord{}); }
BENCHMARK(BM_AnyCopy_Large);

void FindByName(benchmark::State& state, const char* name) {
    ZTypeRegistry* registry = GetTypeRegistry();
    const ZString text = ZString::FromCString(name);
    if (registry->FindType(text) == nullptr) state.SkipWithError("name not registered");
    for (auto _ : state) benchmark::DoNotOptimize(registry->FindType(text));
}

void BM_FindType_Plain(benchmark::State& state) { FindByName(state, "SMatrix43"); }
BENCHMARK(BM_FindType_Plain);

void BM_FindType_Template(benchmark::State& state) { FindByName(state, "TMap<ZString,ZVariant>"); }
BENCHMARK(BM_FindType_Template);

void BM_FindType_TemplateOtherCaseAndBlanks(benchmark::State& state) { FindByName(state, "tmap< zstring, zvariant >"); }
BENCHMARK(BM_FindType_TemplateOtherCaseAndBlanks);

// The registry's names in a standard hash map: the peer of FindType.
const std::unordered_map<std::string, const void*>& NameMap() {
    static const std::unordered_map<std::string, const void*> s_map = [] {
        std::unordered_map<std::string, const void*> map;
        const uint32_t count = GetTypeRegistry()->GetNamedTypeCount();
        for (const char* name : {"SMatrix43", "TMap<ZString,ZVariant>"}) map.emplace(name, name);
        for (uint32_t i = 0; map.size() < count; ++i) map.emplace("SFillerType" + std::to_string(i), nullptr);
        return map;
    }();
    return s_map;
}

void FindInMap(benchmark::State& state, const char* name) {
    const std::unordered_map<std::string, const void*>& map = NameMap();
    const std::string text(name);
    for (auto _ : state) benchmark::DoNotOptimize(map.find(text));
}

void BM_UnorderedMapFind_Plain(benchmark::State& state) { FindInMap(state, "SMatrix43"); }
BENCHMARK(BM_UnorderedMapFind_Plain);

void BM_UnorderedMapFind_Template(benchmark::State& state) { FindInMap(state, "TMap<ZString,ZVariant>"); }
BENCHMARK(BM_UnorderedMapFind_Template);

} // namespace

BENCHMARK_MAIN();
