#pragma once
// The JSON reading cases that bench_json and bench_serialization both run on their own text: the
// engine's ParseJsonText, simdjson's DOM parser and nlohmann::json::parse, each reporting the
// text's bytes per second. Include from one benchmark program only (the helpers have internal
// linkage).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/testing/ZPlainPageAllocator.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/serializer/ZJsonDeserializer.h"

namespace {

// The variant value pools that the engine's memory module sets up at start-up (numbers and
// booleans of a JSON tree live there); start-up is not run here, so they reserve over plain
// pages.
void EnsurePools() {
    static ZPlainPageAllocator s_pages;
    static const bool s_ready = [] {
        if (GetMemoryManager()->m_pSecondPageAllocator == nullptr) GetMemoryManager()->m_pSecondPageAllocator = &s_pages;
        GetTypeRegistry();
        return InitVariantValuePools();
    }();
    (void)s_ready;
}

// ParseJsonText of the text; an error when the tree's top level does not hold members members.
void RunVantorJsonRead(benchmark::State& state, const std::string& text, uint32_t members) {
    EnsurePools();
    for (auto _ : state) {
        ZDynamicObject value = ParseJsonText(text.data(), int64_t(text.size()));
        if (value.Size() != members) state.SkipWithError("the text was not read");
        benchmark::DoNotOptimize(value.Size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void RunSimdjsonRead(benchmark::State& state, const std::string& text) {
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the text");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void RunNlohmannRead(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace
