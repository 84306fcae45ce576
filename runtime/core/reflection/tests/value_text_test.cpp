#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/math/SColor.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ValueText.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZString.h"

namespace {

ZTypeInfo* Info(TypeID type) {
    GetTypeRegistry();
    return type->m_pTypeInfo;
}

template <typename T>
std::string Text(const T& value, const char* specification = "") {
    return Info(TypeOf<T>())->ToString(&value, ZString::FromCString(specification)).CStr();
}

template <typename T>
bool Parse(T& value, const char* text) {
    return Info(TypeOf<T>())->Parse(&value, ZString::FromCString(text));
}

// ---- numbers --------------------------------------------------------------------------------------

TEST(ValueText, ParsesIntegersWithinTheirRange) {
    const struct {
        const char* m_pText;
        bool m_bOk;
        uint64_t m_nValue;
    } unsigned8[] = {
        {"255", true, 255}, {"0xff", true, 255}, {"0XFF", true, 255}, {"+7", true, 7}, {"0", true, 0},
        {"256", false, 0},  {"0x100", false, 0}, {"-1", false, 0},    {"0x", false, 0}, {"", false, 0},
        {"0x1g", false, 0}, {"1 ", false, 0},    {" 1", false, 0},    {"++1", false, 0},
    };
    for (const auto& c : unsigned8) {
        uint8_t value = 99;
        EXPECT_EQ(Parse(value, c.m_pText), c.m_bOk) << '"' << c.m_pText << '"';
        EXPECT_EQ(value, c.m_bOk ? c.m_nValue : 99) << '"' << c.m_pText << '"';
    }

    const struct {
        const char* m_pText;
        bool m_bOk;
        int64_t m_nValue;
    } signed8[] = {{"-128", true, -128}, {"127", true, 127}, {"-129", false, 0}, {"128", false, 0}, {"-", false, 0},
                   {"-0x80", true, -128}, {"-+5", true, -5}};
    for (const auto& c : signed8) {
        int8_t value = 99;
        EXPECT_EQ(Parse(value, c.m_pText), c.m_bOk) << c.m_pText;
        if (c.m_bOk) {
            EXPECT_EQ(value, c.m_nValue) << c.m_pText;
        }
    }

    int32_t i32 = 0;
    EXPECT_TRUE(Parse(i32, "0x7fffffff"));
    EXPECT_EQ(i32, 0x7fffffff);
    EXPECT_FALSE(Parse(i32, "0x80000000"));
    EXPECT_TRUE(Parse(i32, "-2147483648"));
    EXPECT_EQ(i32, INT32_MIN);
    int64_t i64 = 0;
    EXPECT_TRUE(Parse(i64, "-9223372036854775808"));
    EXPECT_EQ(i64, INT64_MIN);
    EXPECT_FALSE(Parse(i64, "9223372036854775808"));
    uint64_t u64 = 0;
    EXPECT_TRUE(Parse(u64, "18446744073709551615"));
    EXPECT_EQ(u64, UINT64_MAX);
    EXPECT_FALSE(Parse(u64, "18446744073709551616"));
    uint16_t u16 = 0;
    EXPECT_TRUE(Parse(u16, "65535"));
    EXPECT_FALSE(Parse(u16, "65536"));
}

TEST(ValueText, ParseUnsignedNumberWritesTheValueAsItIsBuilt) {
    uint64_t value = 7;
    EXPECT_FALSE(ParseUnsignedNumber("12x", 3, &value, 1000));
    EXPECT_EQ(value, 12u);
    EXPECT_TRUE(ParseUnsignedNumber("12x", 2, &value, 1000)); // only the given length counts
    EXPECT_EQ(value, 12u);
}

TEST(ValueText, FormatsIntegers) {
    EXPECT_EQ(Text(int8_t(-1)), "-1");
    EXPECT_EQ(Text(uint16_t(65535)), "65535");
    EXPECT_EQ(Text(int32_t(5), "04"), "0005");
    EXPECT_EQ(Text(uint32_t(255), "x"), "ff");
    EXPECT_EQ(Text(uint32_t(255), "#X"), "0XFF");
    EXPECT_EQ(Text(int32_t(-5), "-4"), "-5  ");
    EXPECT_EQ(Text(int64_t(-9000000000)), "-9000000000");
    EXPECT_EQ(Text(uint64_t(UINT64_MAX)), "18446744073709551615");
    // The 64-bit forms put the length modifier before the conversion, where printf reads it.
    EXPECT_EQ(Text(int64_t(5), "04"), "0005");
    EXPECT_EQ(Text(uint64_t(0x1234567890ull), "x"), "1234567890");
    char buffer[16];
    EXPECT_EQ(FormatIntegerWithSpec(buffer, sizeof buffer, 42, "5"_zs), 5);
    EXPECT_STREQ(buffer, "   42");
}

TEST(ValueText, FloatingPoint) {
    EXPECT_EQ(Text(1.5f), "1.500000");
    EXPECT_EQ(Text(1.5f, ".2"), "1.50");
    EXPECT_EQ(Text(2.25, "e"), "2.250000e+00");
    EXPECT_EQ(Text(float4(1, 2, 3, 4)), "1, 2, 3, 4");
    EXPECT_EQ(Text(SVector2{1, 2.5f}), "1,2.5");
    EXPECT_EQ(Text(SVector3{1, 2.5f, 0}), "1,2.5,0");
    EXPECT_EQ(Text(SVector4{1, 2, 3, 4.5f}), "1,2,3,4.5");

    float f = 7;
    EXPECT_TRUE(Parse(f, "2.5"));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(Parse(f, " 3.5abc")); // sscanf reads what it can
    EXPECT_EQ(f, 3.5f);
    EXPECT_FALSE(Parse(f, "abc"));
    EXPECT_FALSE(Parse(f, "")); // no input is no number
    EXPECT_EQ(f, 3.5f);
    double d = 0;
    EXPECT_TRUE(Parse(d, "1e300"));
    EXPECT_EQ(d, 1e300);

    SVector3 v{9, 9, 9};
    EXPECT_TRUE(Parse(v, "1, 2, 3"));
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 3.0f);
    EXPECT_FALSE(Parse(v, "1,2"));
    EXPECT_EQ(v.x, 1.0f); // zeroed first, then read as far as it goes
    EXPECT_EQ(v.z, 0.0f);
    float4 lanes(5, 5, 5, 5);
    EXPECT_FALSE(Parse(lanes, "1,2,3")); // all four required; unchanged otherwise
    EXPECT_EQ(lanes.x, 5.0f);
    EXPECT_TRUE(Parse(lanes, "1,2,3,4"));
    EXPECT_EQ(lanes.w, 4.0f);
}

TEST(ValueText, MatricesReadOnlyIdentity) {
    SMatrix44 m{};
    EXPECT_FALSE(Parse(m, "Identity"));
    EXPECT_TRUE(Parse(m, "identity"));
    EXPECT_EQ(m.m11, 1.0f);
    EXPECT_EQ(m.m12, 0.0f);
    EXPECT_EQ(m.m44, 1.0f);
    EXPECT_EQ(Text(m), "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1");
    EXPECT_EQ(Text(SMatrix::Identity(), ".1f"), "1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0");

    SMatrix43 m43{};
    std::memset(&m43, 0xFF, sizeof m43);
    EXPECT_TRUE(Parse(m43, "identity"));
    EXPECT_EQ(Text(m43), "1,0,0, 0,1,0, 0,0,1, 0,0,0");
    SMatrix33 m33{};
    EXPECT_TRUE(Parse(m33, "identity"));
    EXPECT_EQ(Text(m33, "3"), "  1,  0,  0,   0,  1,  0,   0,  0,  1");
}

TEST(ValueText, ColoursRoundTrip) {
    const SColorRGB colour{1.0f, 0.5f, 0.0f};
    const std::string text = Text(colour);
    EXPECT_EQ(text, "1.000000, 0.500000, 0.000000");
    SColorRGB back{9, 9, 9};
    EXPECT_TRUE(Parse(back, text.c_str()));
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 0.5f);
    EXPECT_EQ(back.b, 0.0f);
    SColorRGBA rgba{};
    EXPECT_TRUE(Parse(rgba, "0.25, 0.5, 0.75, 1"));
    EXPECT_EQ(Text(rgba), "0.250000, 0.500000, 0.750000, 1.000000");
}

// ---- other core types ----------------------------------------------------------------------------

TEST(ValueText, BoolCharAndStrings) {
    bool b = false;
    EXPECT_TRUE(Parse(b, "TRUE"));
    EXPECT_TRUE(b);
    EXPECT_TRUE(Parse(b, "False"));
    EXPECT_FALSE(b);
    EXPECT_FALSE(Parse(b, "yes"));
    EXPECT_FALSE(Parse(b, "true "));
    EXPECT_EQ(Text(true), "true");

    char c = 0;
    EXPECT_TRUE(Parse(c, "q"));
    EXPECT_EQ(c, 'q');
    EXPECT_FALSE(Parse(c, "ab"));
    EXPECT_EQ(c, 'a'); // stored before failing
    EXPECT_EQ(Text('z'), "z");

    ZString s;
    EXPECT_TRUE(Parse(s, "any text"));
    EXPECT_EQ(s, "any text");
    EXPECT_EQ(Text(s, "10"), "  any text");
    EXPECT_EQ(Text(s, "-10"), "any text  ");
    EXPECT_EQ(Text(s, ".3"), "any");

    uint8_t nothing = 0;
    EXPECT_TRUE(Info(TypeOf<void>())->Parse(&nothing, "x"_zs));
    EXPECT_STREQ(Info(TypeOf<void>())->ToString(nullptr).CStr(), "void");
}

TEST(ValueText, AVariantPrintsItsValueWithTheSpecification) {
    const ZVariant text("right"_zs);
    EXPECT_EQ(Text(text, "10"), "     right");
    const ZVariant number(int32_t(7));
    EXPECT_EQ(Text(number, "03"), "007");
    EXPECT_EQ(Text(ZVariant("literal")), "literal");
    EXPECT_EQ(Text(ZVariant()), "void");
    ZVariant parsed(int32_t(1));
    EXPECT_FALSE(Parse(parsed, "5"));
}

TEST(ValueText, LongTextsConvertCompletely) {
    std::string expected(5000, 'x');
    expected[4999] = 'y';
    const ZString text = ZString::FromCString(expected.c_str());
    EXPECT_EQ(Text(text), expected);
    EXPECT_EQ(ZVariantRef(text).ToString().Length(), 5000u);
}

// A format function whose text only fits a buffer of at least g_nNeeded bytes (-1 below that);
// it notes the sizes it is given.
size_t g_nNeeded = 0;
std::vector<size_t> g_aOfferedSizes;
int32_t FormatNeedingRoom(const void*, const ZTypeInfo*, char* buffer, size_t size, const ZString&) {
    g_aOfferedSizes.push_back(size);
    if (size < g_nNeeded) return -1;
    std::memset(buffer, 'r', g_nNeeded - 1);
    buffer[g_nNeeded - 1] = 0;
    return int32_t(g_nNeeded - 1);
}

// The retry with ever larger buffers grows by doubling and ends with an empty text when a buffer
// can't be had (rather than formatting into a null buffer).
TEST(ValueText, TheTextFormRetryGrowsByDoublingAndStopsWhenMemoryRunsOut) {
    static char s_aName[] = "\0SRoomyText";
    ZTypeInfo roomy{nullptr, 1, 1, 0, s_aName + 1, nullptr, nullptr, &FormatNeedingRoom};
    const char value = 0;

    g_nNeeded = 6000;
    g_aOfferedSizes.clear();
    EXPECT_EQ(roomy.ToString(&value).Length(), 5999u);
    EXPECT_EQ(g_aOfferedSizes, (std::vector<size_t>{1024, 2048, 4096, 8192}));

    g_aOfferedSizes.clear();
    ZScopedCountingAllocator counter;
    counter->m_bRefuse = true;
    EXPECT_TRUE(roomy.ToString(&value).IsEmpty());
    EXPECT_EQ(counter->m_nRefused, 1);
    EXPECT_EQ(g_aOfferedSizes, (std::vector<size_t>{1024})); // never asked to write into nothing
}

TEST(ValueText, TypeIdentities) {
    TypeID id = nullptr;
    EXPECT_TRUE(Parse(id, "tarray<zstring>"));
    EXPECT_EQ(id, TypeOf<TArray<ZString>>());
    EXPECT_FALSE(Parse(id, "NoSuchTypeAnywhere"));
    EXPECT_EQ(id, TypeOf<TArray<ZString>>());
    EXPECT_EQ(Text(id), "TArray<ZString>");
    struct SNeverRegistered {};
    const TypeID unregistered = TypeOf<SNeverRegistered>();
    char expected[64];
    std::snprintf(expected, sizeof expected, "<unregistered type : %p>", static_cast<void*>(unregistered));
    EXPECT_EQ(Text(unregistered), expected);
}

TEST(ValueText, GuidsResourceIDsAndFilePaths) {
    ZGuid guid(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_TRUE(Parse(guid, "{01234567-89AB-cdef-0123-456789abcdef}"));
    EXPECT_EQ(guid._a, 0x01234567u);
    EXPECT_EQ(guid._k, 0xEF);
    EXPECT_FALSE(Parse(guid, "0123"));
    EXPECT_TRUE(guid.IsNull()); // zeroed first
    EXPECT_EQ(Text(guid), "ZGuid"); // no text form: the type's name

    ZResourceID id;
    EXPECT_TRUE(Parse(id, "[Assembly:/Sound/Global.WwiseSoundBank].pc_wwisebank"));
    EXPECT_EQ(id.GetURI(), "[assembly:/sound/global.wwisesoundbank].pc_wwisebank");
    EXPECT_EQ(Text(id), "[assembly:/sound/global.wwisesoundbank].pc_wwisebank");

    const ZFilePath path("C:\\Game\\data\\"_zs);
    EXPECT_EQ(Text(path), "C:/Game/data");
    EXPECT_EQ(Text(ZFilePath()), "");
}

enum class ETestMode : int32_t { eOff = 0, eOn = 1, eAuto = -2 };
enum class ETestSmall : uint8_t { eLow = 1, eHigh = 200 };
const SEnumEntry s_aTestModeEntries[] = {{"eOff", 0}, {"eOn", 1}, {"eAuto", -2}, {"EON", 5}};
const SEnumEntry s_aTestSmallEntries[] = {{"eLow", 1}, {"eHigh", 200}};
STypeNameBuffer s_TestModeName("ETestMode");
STypeNameBuffer s_TestSmallName("ETestSmall");
ZEnumTypeInfo s_TestModeType = MakeEnumTypeInfo<ETestMode>(s_TestModeName, s_aTestModeEntries);
ZEnumTypeInfo s_TestSmallType = MakeEnumTypeInfo<ETestSmall>(s_TestSmallName, s_aTestSmallEntries);

TEST(ValueText, Enumerations) {
    GetTypeRegistry()->RegisterType(&s_TestModeType);
    GetTypeRegistry()->RegisterType(&s_TestSmallType);
    ETestMode mode = ETestMode::eOff;
    EXPECT_TRUE(Parse(mode, "eAuto"));
    EXPECT_EQ(mode, ETestMode::eAuto);
    EXPECT_TRUE(Parse(mode, "EON")); // the exact pass first: "EON" is its own entry
    EXPECT_EQ(int32_t(mode), 5);
    EXPECT_TRUE(Parse(mode, "eoff")); // then without regard to case
    EXPECT_EQ(mode, ETestMode::eOff);
    EXPECT_FALSE(Parse(mode, "off"));
    EXPECT_EQ(Text(ETestMode::eAuto), "eAuto");
    EXPECT_EQ(Text(ETestMode(7)), "ETestMode(7)");

    ETestSmall small = ETestSmall::eLow;
    EXPECT_TRUE(Parse(small, "eHigh"));
    EXPECT_EQ(small, ETestSmall::eHigh);
    EXPECT_EQ(Text(small), "eHigh"); // 200 read as a signed byte still matches its entry
    EXPECT_EQ(Text(ETestSmall(3)), "ETestSmall(3)");
}

// ---- hostile specifications ------------------------------------------------------------------------

TEST(ValueText, SpecificationsNeverReachPrintfAsTheyStand) {
    // Conversions that would read missing arguments or write memory, length modifiers, '*' and
    // stray text are ignored: the value prints as with no specification.
    for (const char* spec : {"n", "%n", "s%n", "10%s", "*", "*d", "ll", "hhn", "d d", "5$d", "%", "s", "p", "c"}) {
        EXPECT_EQ(Text(int32_t(42), spec), "42") << spec;
        EXPECT_EQ(Text(int64_t(42), spec), "42") << spec;
        EXPECT_EQ(Text(ZString::FromCString("t"), spec), "t") << spec;
        EXPECT_EQ(Text(0.5f, spec), "0.500000") << spec;
    }
    // A conversion of another kind than the value's is ignored too.
    EXPECT_EQ(Text(0.5, "x"), "0.500000");
    EXPECT_EQ(Text(int32_t(3), "f"), "3");
    EXPECT_EQ(Text("abc"_zs, "d"), "abc");
    // Width and precision are capped.
    EXPECT_EQ(Text(int32_t(1), "99999999999").size(), size_t(kMaxFormatWidth));
    EXPECT_EQ(Text(1.0, ".99999").size(), size_t(2 + kMaxFormatWidth));
    char format[32];
    EXPECT_FALSE(BuildFormatFromSpec(format, sizeof format, "%n"_zs, FORMATVALUE_INTEGER, 'd'));
    EXPECT_STREQ(format, "%d");
    EXPECT_TRUE(BuildFormatFromSpec(format, sizeof format, "-+08.3X"_zs, FORMATVALUE_INTEGER, 'd', "ll"));
    EXPECT_STREQ(format, "%-+08.3llX");
}

TEST(ValueText, ReferencesToStringLiteralsAndPointers) {
    const ZVariantRef literal("plain literal");
    const ZString text = literal.ToString();
    EXPECT_STREQ(text.CStr(), "plain literal");
    EXPECT_EQ(text.CStr(), static_cast<const char*>(literal.GetData())); // refers to the literal itself

    int32_t target = 0;
    int32_t* pointer = &target;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(pointer));
    EXPECT_STREQ(ZVariantRef(pointer).ToString().CStr(), expected);
    EXPECT_STREQ(ZVariantRef().ToString().CStr(), "");
}

} // namespace
