// Formatting text with numbered placeholders (ZString::Format) against the C library's snprintf
// and, where the standard library has it, std::format.
//
//   Ints:    "{0} + {1} = {2}" with three int32 values.
//   Mixed:   a ZString, a character pointer and a float64 with a specification.
//   Spec:    one float64 with "{0,08.3}".
//   Long:    100 placeholders: more runs than the fast route holds, so the general route.
// The ZString results are interned strings; the snprintf peer is measured both alone (text in a
// stack buffer) and followed by ZString::FromCString, which gives the same kind of result.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <version>

#ifdef __cpp_lib_format
#include <format>
#endif

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZStringFormat.h"

namespace {

void Prepare() { GetTypeRegistry(); }

// ---- three integers ---------------------------------------------------------------------------

void BM_ZStringFormat_Ints(benchmark::State& state) {
    Prepare();
    int32_t i = 0;
    for (auto _ : state) {
        const int32_t a = i & 1023, b = 7, c = a + b;
        ZString text = ZString::FormatArgs("{0} + {1} = {2}"_zs, a, b, c);
        benchmark::DoNotOptimize(text.CStr());
        ++i;
    }
}
BENCHMARK(BM_ZStringFormat_Ints);

void BM_Snprintf_Ints(benchmark::State& state) {
    int32_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        const int32_t a = i & 1023, b = 7, c = a + b;
        std::snprintf(buffer, sizeof buffer, "%d + %d = %d", a, b, c);
        benchmark::DoNotOptimize(buffer);
        ++i;
    }
}
BENCHMARK(BM_Snprintf_Ints);

void BM_SnprintfInterned_Ints(benchmark::State& state) {
    Prepare();
    int32_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        const int32_t a = i & 1023, b = 7, c = a + b;
        std::snprintf(buffer, sizeof buffer, "%d + %d = %d", a, b, c);
        ZString text = ZString::FromCString(buffer);
        benchmark::DoNotOptimize(text.CStr());
        ++i;
    }
}
BENCHMARK(BM_SnprintfInterned_Ints);

#ifdef __cpp_lib_format
void BM_StdFormat_Ints(benchmark::State& state) {
    int32_t i = 0;
    for (auto _ : state) {
        const int32_t a = i & 1023, b = 7, c = a + b;
        std::string text = std::format("{0} + {1} = {2}", a, b, c);
        benchmark::DoNotOptimize(text.data());
        ++i;
    }
}
BENCHMARK(BM_StdFormat_Ints);
#endif

// ---- a string, a character pointer and a number -----------------------------------------------

const ZString kName = ZString::FromCString("ZQK5ItemWeapon");
const char* const kWhere = "assembly:/templates/gameplay/item.template";

void BM_ZStringFormat_Mixed(benchmark::State& state) {
    Prepare();
    double d = 0.0;
    for (auto _ : state) {
        ZString text = ZString::FormatArgs("{0}: {1} at {2,.2}"_zs, kName, kWhere, d);
        benchmark::DoNotOptimize(text.CStr());
        d += 0.25;
    }
}
BENCHMARK(BM_ZStringFormat_Mixed);

void BM_Snprintf_Mixed(benchmark::State& state) {
    double d = 0.0;
    char buffer[128];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "%s: %s at %.2f", kName.CStr(), kWhere, d);
        benchmark::DoNotOptimize(buffer);
        d += 0.25;
    }
}
BENCHMARK(BM_Snprintf_Mixed);

void BM_SnprintfInterned_Mixed(benchmark::State& state) {
    Prepare();
    double d = 0.0;
    char buffer[128];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "%s: %s at %.2f", kName.CStr(), kWhere, d);
        ZString text = ZString::FromCString(buffer);
        benchmark::DoNotOptimize(text.CStr());
        d += 0.25;
    }
}
BENCHMARK(BM_SnprintfInterned_Mixed);

#ifdef __cpp_lib_format
void BM_StdFormat_Mixed(benchmark::State& state) {
    double d = 0.0;
    const std::string_view name(kName.CStr(), kName.Length());
    for (auto _ : state) {
        std::string text = std::format("{0}: {1} at {2:.2f}", name, kWhere, d);
        benchmark::DoNotOptimize(text.data());
        d += 0.25;
    }
}
BENCHMARK(BM_StdFormat_Mixed);
#endif

// ---- one number with a specification ------------------------------------------------------------

void BM_ZStringFormat_Spec(benchmark::State& state) {
    Prepare();
    double d = 1.0;
    for (auto _ : state) {
        ZString text = ZString::FormatArgs("{0,08.3}"_zs, d);
        benchmark::DoNotOptimize(text.CStr());
        d += 0.125;
    }
}
BENCHMARK(BM_ZStringFormat_Spec);

void BM_Snprintf_Spec(benchmark::State& state) {
    double d = 1.0;
    char buffer[64];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "%08.3f", d);
        benchmark::DoNotOptimize(buffer);
        d += 0.125;
    }
}
BENCHMARK(BM_Snprintf_Spec);

#ifdef __cpp_lib_format
void BM_StdFormat_Spec(benchmark::State& state) {
    double d = 1.0;
    for (auto _ : state) {
        std::string text = std::format("{0:08.3f}", d);
        benchmark::DoNotOptimize(text.data());
        d += 0.125;
    }
}
BENCHMARK(BM_StdFormat_Spec);
#endif

// ---- a long pattern (general route) -------------------------------------------------------------

struct SLongPattern {
    ZString zstring;
    SLongPattern() {
        std::string z;
        for (int i = 0; i < 100; ++i) z += "{" + std::to_string(i % 3) + "},";
        zstring = ZString::FromCString(z.c_str());
    }
};

void BM_ZStringFormat_Long(benchmark::State& state) {
    Prepare();
    static const SLongPattern pattern;
    int32_t i = 0;
    for (auto _ : state) {
        const int32_t a = i & 1023, b = 77, c = -5;
        ZString text = ZString::FormatArgs(pattern.zstring, a, b, c);
        benchmark::DoNotOptimize(text.CStr());
        ++i;
    }
}
BENCHMARK(BM_ZStringFormat_Long);

void BM_Snprintf_Long(benchmark::State& state) {
    static const SLongPattern pattern;
    int32_t i = 0;
    char buffer[1024];
    for (auto _ : state) {
        const int32_t a = i & 1023, b = 77, c = -5;
        // The same 100 numbers; printf has no numbered arguments, so they are passed in order.
        int used = 0;
        for (int k = 0; k < 100; ++k) {
            const int32_t v = k % 3 == 0 ? a : (k % 3 == 1 ? b : c);
            used += std::snprintf(buffer + used, sizeof buffer - size_t(used), "%d,", v);
        }
        benchmark::DoNotOptimize(buffer);
        ++i;
    }
}
BENCHMARK(BM_Snprintf_Long);

} // namespace

BENCHMARK_MAIN();
