// JSON reading and writing: the engine's lenient reader (ParseJsonText, which builds a
// ZDynamicObject tree with interned strings) against simdjson's DOM parser and nlohmann-json, on
// one generated document of about 10 MB shaped like the back end's replies (objects of strings,
// numbers, booleans, nulls and nested arrays, some text with \u escapes and non-ASCII UTF-8).
// The writer is measured against nlohmann-json's dump of the same tree.
//
// Report the ratios of the *_Read (and *_Write) cases' times, or of their bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/JsonReadBench.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "system/serializer/ZJsonDeserializer.h"
#include "system/serializer/ZJsonSerializer.h"

namespace {

constexpr size_t kTargetBytes = 10u << 20;

// A fixed pseudo-random sequence, so that every run reads the same document.
struct SSequence {
    uint32_t m_nState = 0x2545F491u;
    uint32_t Next() {
        m_nState ^= m_nState << 13;
        m_nState ^= m_nState >> 17;
        m_nState ^= m_nState << 5;
        return m_nState;
    }
};

void AppendItem(std::string& out, SSequence& random, uint32_t index) {
    static const char* const kWords[] = {"contract", "target", "silent", "assassin", "disguise", "exit", "briefing",
                                         "location", "caf\\u00e9", "\\u00fcber", "na\xC3\xAFve", "\\\"quoted\\\"",
                                         "path\\/to\\/item", "line\\nbreak"};
    char buffer[128];
    out += "{\"id\":\"";
    std::snprintf(buffer, sizeof buffer, "%08x-%04x-%04x-%04x-%012x", random.Next(), random.Next() & 0xFFFF,
                  random.Next() & 0xFFFF, random.Next() & 0xFFFF, random.Next());
    out += buffer;
    out += "\",\"index\":";
    out += std::to_string(index);
    out += ",\"score\":";
    std::snprintf(buffer, sizeof buffer, "%.6f", double(random.Next() % 1000000) / 997.0);
    out += buffer;
    out += ",\"active\":";
    out += random.Next() % 2 != 0 ? "true" : "false";
    out += ",\"owner\":null,\"title\":\"";
    for (int w = 0; w < 6; ++w) {
        if (w != 0) out += ' ';
        out += kWords[random.Next() % (sizeof kWords / sizeof kWords[0])];
    }
    out += "\",\"tags\":[";
    const uint32_t tags = random.Next() % 6;
    for (uint32_t t = 0; t < tags; ++t) {
        if (t != 0) out += ',';
        out += '"';
        out += kWords[random.Next() % (sizeof kWords / sizeof kWords[0])];
        out += '"';
    }
    out += "],\"position\":{\"x\":";
    out += std::to_string(int32_t(random.Next() % 20000) - 10000);
    out += ",\"y\":";
    out += std::to_string(int32_t(random.Next() % 20000) - 10000);
    out += ",\"z\":";
    std::snprintf(buffer, sizeof buffer, "%.3f", double(random.Next() % 100000) / 100.0);
    out += buffer;
    out += "},\"history\":[";
    const uint32_t entries = random.Next() % 4;
    for (uint32_t e = 0; e < entries; ++e) {
        if (e != 0) out += ',';
        out += "{\"time\":";
        out += std::to_string(1600000000u + random.Next() % 100000000u);
        out += ",\"event\":\"";
        out += kWords[random.Next() % (sizeof kWords / sizeof kWords[0])];
        out += "\",\"values\":[";
        out += std::to_string(random.Next() % 100);
        out += ',';
        out += std::to_string(random.Next() % 100);
        out += "]}";
    }
    out += "]}";
}

const std::string& Document() {
    static const std::string document = [] {
        std::string out;
        out.reserve(kTargetBytes + 4096);
        SSequence random;
        out += "{\"version\":3,\"items\":[";
        for (uint32_t i = 0; out.size() < kTargetBytes; ++i) {
            if (i != 0) out += ",\n";
            AppendItem(out, random, i);
        }
        out += "]}";
        return out;
    }();
    return document;
}

// The document's top level holds "version" and "items".
void BM_Json_Vantor_Read(benchmark::State& state) { RunVantorJsonRead(state, Document(), 2); }
BENCHMARK(BM_Json_Vantor_Read)->Unit(benchmark::kMillisecond);

void BM_Json_Simdjson_Read(benchmark::State& state) { RunSimdjsonRead(state, Document()); }
BENCHMARK(BM_Json_Simdjson_Read)->Unit(benchmark::kMillisecond);

void BM_Json_Nlohmann_Read(benchmark::State& state) { RunNlohmannRead(state, Document()); }
BENCHMARK(BM_Json_Nlohmann_Read)->Unit(benchmark::kMillisecond);

void BM_Json_Vantor_Write(benchmark::State& state) {
    EnsurePools();
    const ZDynamicObject value = ParseJsonText(Document().data(), int64_t(Document().size()));
    int64_t bytes = 0;
    for (auto _ : state) {
        const ZString text = SerializeToJsonString(value);
        bytes += text.Length();
        benchmark::DoNotOptimize(text.CStr());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Json_Vantor_Write)->Unit(benchmark::kMillisecond);

void BM_Json_Nlohmann_Write(benchmark::State& state) {
    const nlohmann::json value = nlohmann::json::parse(Document());
    int64_t bytes = 0;
    for (auto _ : state) {
        const std::string text = value.dump();
        bytes += int64_t(text.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Json_Nlohmann_Write)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
