// Writes the seed streams of the typed value stream's fuzz target into the folder given as the
// one argument: small streams of the shapes saved games hold (numbers, strings, arrays, maps,
// variants and records that use all of them), made by the typed stream writer.
#include <cstdio>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/io/ZFileOutputStream.h"
#include "system/serializer/ZTypedStreamWriter.h"
#include "system/serializer/fuzz/TypedStreamFuzzTypes.h"

using namespace typed_stream_fuzz;

namespace {

int s_nWritten = 0;

bool WriteSeed(const char* folder, const ZVariantRef& value) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/seed_%02d.tvs", folder, s_nWritten++);
    ZFileOutputStream file(ZString::FromCString(path));
    if (!file.IsOpen()) {
        std::fprintf(stderr, "typed_stream_fuzz_seeds: cannot write %s\n", path);
        return false;
    }
    ZTypedStreamWriter writer(&file);
    const bool ok = writer.WriteTypedValue(value);
    file.Close();
    if (!ok) std::fprintf(stderr, "typed_stream_fuzz_seeds: could not write seed %d\n", s_nWritten - 1);
    return ok;
}

SFuzzRecord MakeRecord(int32_t n) {
    SFuzzRecord record;
    record.m_Base.m_nSeed = -n * 1000003;
    record.m_Base.m_fScale = 0.5f * float(n);
    record.m_bFlag = n % 2 != 0;
    record.m_nSmall = uint16_t(n * 300);
    record.m_fValue = 1.0 / (n + 3);
    record.m_cLetter = char('a' + n);
    record.m_eMood = n % 2 != 0 ? eFuzzAngry : eFuzzSleepy;
    record.m_sTitle = ZString::FromCString(n % 2 != 0 ? "odd" : "even");
    for (int32_t i = 0; i < n; ++i) {
        record.m_aItems.PushBack(SFuzzItem{i, ZString::FromCString(i % 2 != 0 ? "odd" : "item"),
                                           i % 2 != 0 ? eFuzzSmallB : eFuzzSmallA});
        record.m_aNumbers.PushBack(i * i - 3);
    }
    record.m_Held.Set(n % 2 != 0 ? ZVariant(ZString::FromLiteral("held")) : ZVariant(int32_t(n)));
    record.m_aVariants.PushBack(ZVariant(1.25));
    record.m_aVariants.PushBack(ZVariant());
    record.m_aVariants.PushBack(ZVariant(SFuzzItem{7, ZString::FromLiteral("in a variant"), eFuzzSmallB}));
    record.m_pType = n % 2 != 0 ? TypeOf<SFuzzItem>() : TypeOf<TArray<int32_t>>();
    record.m_Names.Insert(ZString::FromLiteral("k"), ZString::FromLiteral("v"));
    record.m_Names.Insert(ZString::FromLiteral("odd"), ZString::FromLiteral("shared"));
    record.m_Values.Insert(ZString::FromLiteral("number"), ZVariant(int32_t(n)));
    record.m_Data.SetEmptyObject();
    ZDynamicObject array = ZDynamicObject::MakeArray();
    array.Append(ZDynamicObject::FromNumber(n));
    array.Append(ZDynamicObject::FromBool(true));
    record.m_Data.Set(ZString::FromLiteral("list"), array);
    return record;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: typed_stream_fuzz_seeds <folder>\n");
        return 2;
    }
    const char* folder = argv[1];
    RegisterTypes();
    bool ok = true;
    ok &= WriteSeed(folder, int32_t(7));
    ok &= WriteSeed(folder, ZString::FromLiteral("a string"));
    ok &= WriteSeed(folder, eFuzzAngry);
    TArray<int32_t> numbers;
    numbers.PushBack(1);
    numbers.PushBack(2);
    ok &= WriteSeed(folder, numbers);
    ok &= WriteSeed(folder, SFuzzItem{3, ZString::FromLiteral("three"), eFuzzSmallB});
    ok &= WriteSeed(folder, MakeRecord(0));
    ok &= WriteSeed(folder, MakeRecord(3));
    TArray<SFuzzRecord> records;
    records.PushBack(MakeRecord(1));
    records.PushBack(MakeRecord(2));
    ok &= WriteSeed(folder, records);
    STestStruct2 test;
    test.arrayField.PushBack(STestStruct{ZString::FromLiteral("x"), 5, 2.5f, STestStruct::eTestValueFive});
    test.variantField.Set(int32_t(9));
    ok &= WriteSeed(folder, test);
    return ok ? 0 : 1;
}
