// Writes the seed images of the BIN1 reader's fuzz target into the folder given as the one
// argument: small images of the shapes the reader meets (numbers, strings, arrays, variants and
// records that hold them), made by the BIN1 writer.
#include <cstdio>
#include <cstring>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/io/ZFileOutputStream.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/ZBinarySerializer.h"
#include "system/serializer/fuzz/Bin1FuzzTypes.h"

namespace {

int s_nWritten = 0;

bool WriteSeed(const char* folder, const ZVariantRef& value) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/seed_%02d.bin1", folder, s_nWritten++);
    ZFileOutputStream file(ZString::FromCString(path));
    if (!file.IsOpen()) {
        std::fprintf(stderr, "bin1_fuzz_seeds: cannot write %s\n", path);
        return false;
    }
    ZBinarySerializer serializer(&file);
    const bool ok = serializer.Serialize(value);
    if (!ok) std::fprintf(stderr, "bin1_fuzz_seeds: %s\n", serializer.GetErrorText().CStr());
    serializer.SetTarget(nullptr);
    file.Close();
    return ok;
}

STestStruct Record(const char* text, uint32_t number) {
    return STestStruct{ZString::FromCString(text), number, float(number) * 0.5f,
                       number % 2 != 0 ? STestStruct::eTestValueFive : STestStruct::eTestValueThree};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bin1_fuzz_seeds <folder>\n");
        return 2;
    }
    const char* folder = argv[1];
    bin1_fuzz::RegisterTypes();
    bool ok = true;

    const int32_t number = 5;
    ok &= WriteSeed(folder, ZVariantRef(number));
    const ZString text = ZString::FromCString("seed text");
    ok &= WriteSeed(folder, ZVariantRef(text));
    TArray<int32_t> numbers;
    for (int32_t i = 0; i < 6; ++i) numbers.PushBack(i * 7 - 3);
    ok &= WriteSeed(folder, ZVariantRef(numbers));

    // Records with each kind of variant value.
    ZVariant values[6];
    values[1].Set(int32_t(42));
    values[2].Set(ZString::FromCString("held"));
    values[3].Set(numbers);
    values[4].Set(Record("inner", 3));
    values[5].Set(2.5);
    for (uint32_t v = 0; v < 6; ++v) {
        STestStruct2 root;
        for (uint32_t i = 0; i < v % 4; ++i) root.arrayField.PushBack(Record(i % 2 != 0 ? "odd" : "even", i));
        root.variantField = values[v];
        ok &= WriteSeed(folder, ZVariantRef(root));
    }
    // A variant as the root.
    ok &= WriteSeed(folder, ZVariantRef(TypeOf<ZVariant>(), &values[4]));

    // A variant whose array is a view of the root's array: one placement of the storage,
    // reached by two arrays.
    {
        STestStruct2 root;
        root.arrayField.PushBack(Record("first", 1));
        root.arrayField.PushBack(Record("second", 2));
        TArray<STestStruct> view;
        STestStruct* first = root.arrayField.Data();
        const uint64_t words[3] = {reinterpret_cast<uint64_t>(first), reinterpret_cast<uint64_t>(first + 2),
                                   reinterpret_cast<uint64_t>(first + 2) | bin1::kNotOwnedBit};
        std::memcpy(static_cast<void*>(&view), words, sizeof words);
        root.variantField.m_pTypeID = TypeOf<TArray<STestStruct>>();
        root.variantField.m_pData = &view;
        ok &= WriteSeed(folder, ZVariantRef(root));
        root.variantField.m_pTypeID = TypeOf<void>();
        root.variantField.m_pData = nullptr;
        view.ZeroInit();
    }
    return ok ? 0 : 1;
}
