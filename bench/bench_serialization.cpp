// Serialization: loading one document of about 10 MB as a BIN1 image and as JSON text, in one
// run, with the JSON peers simdjson (DOM) and nlohmann-json reading the same text.
//
// The document is an STestStruct2 whose array holds 200,000 records (a string each, from 50,000
// different texts of 8 to 40 characters, numbers and an enumeration) and whose variant holds
// an array of 200,000 int32: 6.4 MB of records, 1.4 MB of characters and 0.8 MB of numbers,
// about 9.5 MB of data block with about 1.2 million slots to relocate. Its JSON text holds the
// same values under the member names ({"arrayField":[{"stringField":"...","intField":..,
// "floatField":..,"enumField":..},...],"variantField":[...]}), about 23 MB.
//
//   Bin1ReadInPlace/unchecked:  relocation of an image lying in memory (ReadInPlace without a
//                               root type): the pointer-fixup and type-id segments only.
//   Bin1ReadInPlace/checked:    the same, then the walk of the loaded value by its type that
//                               checks every string, array and variant and marks them not owned.
//   Bin1ReadFromStream/checked: the data block copied from a memory stream into a buffer of its
//                               own, then the segments and the checked walk.
//   Bin1Write:                  the writer making the image, for scale.
//   Json_Vantor_Read:           ParseJsonText of the text (a ZDynamicObject tree).
//   Json_Simdjson_Read:         simdjson's DOM parser on the same text.
//   Json_Nlohmann_Read:         nlohmann::json::parse of the same text.
// Each BIN1 read works on a fresh copy of the image, made with the timer paused. Report the
// ratios of the times of the read cases: the loading of one document in each form.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/JsonReadBench.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/SerializerTestTypes.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZBinarySerializer.h"
#include "system/serializer/ZJsonDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace {

constinit TTemplateTypeNameBuffer<1> s_Int32ArrayName("TArray", TypeOf<int32_t>());
constinit ZArrayTypeInfo s_Int32ArrayType = MakeArrayTypeInfo<int32_t>(s_Int32ArrayName);

constexpr uint32_t kRecords = 200000;
constexpr uint32_t kTexts = 50000;

const STestStruct2& Document() {
    static STestStruct2* s_pDocument = [] {
        RegisterSerializerTestTypes();
        GetTypeRegistry()->RegisterType(&s_Int32ArrayType);
        auto* document = NewObject<STestStruct2>(); // kept for the whole run
        std::vector<ZString> texts;
        char text[64];
        for (uint32_t i = 0; i < kTexts; ++i) {
            const int length = 8 + int(i * 7919u % 33u);
            std::snprintf(text, sizeof text, "text-%u-%0*u", i, length - 6, i * 2654435761u % 100000u);
            texts.push_back(ZString::FromCString(text));
        }
        document->arrayField.Reserve(kRecords);
        for (uint32_t i = 0; i < kRecords; ++i) {
            document->arrayField.PushBack(STestStruct{texts[i * 31u % kTexts], i, float(i) * 0.25f,
                                                      i % 3 != 0 ? STestStruct::eTestValueFive
                                                                 : STestStruct::eTestValueThree});
        }
        TArray<int32_t> numbers;
        numbers.Reserve(kRecords);
        for (uint32_t i = 0; i < kRecords; ++i) numbers.PushBack(int32_t(i * 2654435761u));
        document->variantField.Set(numbers);
        return document;
    }();
    return *s_pDocument;
}

const std::vector<uint8_t>& Image() {
    static const std::vector<uint8_t> s_Image = [] {
        TArray<uint8_t> bytes;
        ZMemoryOutputStream stream(&bytes);
        ZBinarySerializer serializer(&stream);
        if (!serializer.Serialize(ZVariantRef(Document()))) std::fprintf(stderr, "bench: the image was not written\n");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    return s_Image;
}

// The document as JSON text.
const std::string& Text() {
    static const std::string s_Text = [] {
        const STestStruct2& document = Document();
        std::string out;
        out.reserve(20u << 20);
        out += "{\"arrayField\":[";
        char buffer[160];
        for (uint32_t i = 0; i < document.arrayField.Size(); ++i) {
            const STestStruct& record = document.arrayField[i];
            std::snprintf(buffer, sizeof buffer,
                          "%s{\"stringField\":\"%s\",\"intField\":%u,\"floatField\":%f,\"enumField\":%d}",
                          i != 0 ? "," : "", record.stringField.CStr(), record.intField, double(record.floatField),
                          int(record.enumField));
            out += buffer;
        }
        out += "],\"variantField\":[";
        const auto& numbers = *document.variantField.GetValue<TArray<int32_t>>();
        for (uint32_t i = 0; i < numbers.Size(); ++i) {
            std::snprintf(buffer, sizeof buffer, "%s%d", i != 0 ? "," : "", numbers[i]);
            out += buffer;
        }
        out += "]}";
        return out;
    }();
    return s_Text;
}

// A 16-aligned block of the image's size.
struct SBlock {
    explicit SBlock(size_t size) : m_pData(static_cast<uint8_t*>(MemAllocAligned(size, 16))) {}
    ~SBlock() { MemFree(m_pData); }
    uint8_t* m_pData;
};

void ReadInPlace(benchmark::State& state, bool checked) {
    const std::vector<uint8_t>& image = Image();
    SBlock block(image.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(block.m_pData, image.data(), image.size());
        state.ResumeTiming();
        ZBinaryDeserializer reader;
        ZTypeIDCustomDeserializer types;
        reader.AddCustomDeserializer(&types);
        void* root = reader.ReadInPlace(block.m_pData, image.size(), checked ? TypeOf<STestStruct2>() : nullptr);
        if (root == nullptr) state.SkipWithError(reader.GetErrorText().CStr());
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
    state.counters["image_MB"] = double(image.size()) / 1e6;
}

void BM_Bin1ReadInPlaceUnchecked(benchmark::State& state) { ReadInPlace(state, false); }
void BM_Bin1ReadInPlaceChecked(benchmark::State& state) { ReadInPlace(state, true); }

void BM_Bin1ReadFromStreamChecked(benchmark::State& state) {
    const std::vector<uint8_t>& image = Image();
    for (auto _ : state) {
        ZMemoryInputStream stream(image.data(), image.data() + image.size());
        ZBinaryDeserializer reader;
        ZTypeIDCustomDeserializer types;
        reader.SetStream(&stream);
        reader.AddCustomDeserializer(&types);
        SBlock data(reader.GetDataSize());
        if (!reader.ReadFromStream(data.m_pData, TypeOf<STestStruct2>())) state.SkipWithError(reader.GetErrorText().CStr());
        benchmark::DoNotOptimize(data.m_pData);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

void BM_Bin1Write(benchmark::State& state) {
    const STestStruct2& document = Document();
    TArray<uint8_t> bytes;
    for (auto _ : state) {
        bytes.Reset();
        ZMemoryOutputStream stream(&bytes);
        ZBinarySerializer serializer(&stream);
        if (!serializer.Serialize(ZVariantRef(document))) state.SkipWithError("write failed");
        serializer.SetTarget(nullptr);
        benchmark::DoNotOptimize(bytes.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Image().size()));
}

// The text's top level holds "arrayField" and "variantField".
void BM_Json_Vantor_Read(benchmark::State& state) {
    RunVantorJsonRead(state, Text(), 2);
    state.counters["text_MB"] = double(Text().size()) / 1e6;
}
void BM_Json_Simdjson_Read(benchmark::State& state) { RunSimdjsonRead(state, Text()); }
void BM_Json_Nlohmann_Read(benchmark::State& state) { RunNlohmannRead(state, Text()); }

} // namespace

BENCHMARK(BM_Bin1ReadInPlaceUnchecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bin1ReadInPlaceChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bin1ReadFromStreamChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bin1Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Vantor_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Simdjson_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Nlohmann_Read)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
