// Fuzz target of the BIN1 reader. Each input is read as an image in three ways: in place without
// a root type, in place and from a stream as a checked STestStruct2. A checked read that succeeds
// is then used as a program would use it: its strings and arrays are read, copied and grown, and
// its variant's value is copied when its type is described member by member all the way down.
#include <cstdint>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"
#include "system/serializer/fuzz/Bin1FuzzTypes.h"

namespace {

volatile uint64_t g_nSink;

void IgnoreDebugOutput(const char*, void*) {}

// A 16-byte aligned copy of the input (images are read from aligned memory).
class ZAlignedCopy {
public:
    ZAlignedCopy(const uint8_t* bytes, size_t size) : m_nSize(size) {
        m_pBlock = static_cast<uint8_t*>(MemAllocAligned(size != 0 ? size : 1, 16));
        if (size != 0) std::memcpy(m_pBlock, bytes, size);
    }
    ~ZAlignedCopy() { MemFree(m_pBlock); }
    ZAlignedCopy(const ZAlignedCopy&) = delete;
    ZAlignedCopy& operator=(const ZAlignedCopy&) = delete;
    uint8_t* Data() const { return m_pBlock; }
    size_t Size() const { return m_nSize; }

private:
    uint8_t* m_pBlock;
    size_t m_nSize;
};

uint64_t Touch(const ZString& text) {
    uint64_t sum = text.Length();
    for (uint32_t i = 0; i < text.Length(); ++i) sum += uint8_t(text[i]);
    return sum + uint8_t(text.CStr()[text.Length()]);
}

uint64_t Touch(const STestStruct& record) {
    return Touch(record.stringField) + record.intField + uint64_t(record.enumField) + (record.floatField > 0 ? 1 : 0);
}

void Use(STestStruct2& root) {
    uint64_t sum = 0;
    for (const STestStruct& record : root.arrayField) sum += Touch(record);
    {
        TArray<STestStruct> copy = root.arrayField;
        for (const STestStruct& record : copy) sum += Touch(record);
    }
    const ZVariant& variant = root.variantField;
    const TypeID type = variant.GetTypeID();
    if (type == TypeOf<int32_t>() || type == TypeOf<double>() || type == TypeOf<ZString>() ||
        type == TypeOf<STestStruct>() || type == TypeOf<TArray<int32_t>>() || type == TypeOf<TArray<STestStruct>>()) {
        ZVariant copy(type, variant.GetData());
        sum += uint64_t(copy.GetTypeID() == type);
        if (const auto* text = copy.GetValue<ZString>()) sum += Touch(*text);
        if (const auto* numbers = copy.GetValue<TArray<int32_t>>()) {
            for (int32_t n : *numbers) sum += uint32_t(n);
        }
    }
    // Growing the loaded array must leave the image's storage alone.
    root.arrayField.PushBack(STestStruct{});
    sum += root.arrayField.Size();
    root.arrayField.Clear();
    g_nSink = g_nSink + sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetDebugOutputSink(&IgnoreDebugOutput, nullptr);
    bin1_fuzz::RegisterTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // 1. In place, unchecked: relocation and the segments alone.
    {
        ZAlignedCopy image(bytes, size);
        ZBinaryDeserializer reader;
        ZTypeIDCustomDeserializer types;
        reader.AddCustomDeserializer(&types);
        g_nSink = g_nSink + (reader.ReadInPlace(image.Data(), image.Size()) != nullptr);
    }
    // 2. In place from a memory stream, checked.
    {
        ZAlignedCopy image(bytes, size);
        ZMemoryInputStream stream(image.Data(), image.Data() + image.Size());
        ZBinaryDeserializer reader;
        ZTypeIDCustomDeserializer types;
        reader.SetStream(&stream);
        reader.AddCustomDeserializer(&types);
        if (auto* root = static_cast<STestStruct2*>(reader.ReadInPlace(TypeOf<STestStruct2>()))) Use(*root);
    }
    // 3. From a stream into a buffer of the size the header gives, checked.
    {
        ZMemoryInputStream stream(bytes, bytes + size);
        ZBinaryDeserializer reader;
        ZTypeIDCustomDeserializer types;
        if (reader.SetStream(&stream)) {
            reader.AddCustomDeserializer(&types);
            const uint32_t alignment = reader.GetAlignment() < 16 ? 16 : reader.GetAlignment();
            void* data = MemAllocAligned(reader.GetDataSize() != 0 ? reader.GetDataSize() : 1, alignment);
            if (reader.ReadFromStream(data, TypeOf<STestStruct2>())) Use(*static_cast<STestStruct2*>(data));
            MemFree(data);
        }
    }
    return 0;
}
