// ZString formatting: placeholders, braces, argument kinds, specifications and the two routes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZStringFormat.h"

namespace {

struct SNeverRegistered {
    int32_t m_nValue;
};

std::string S(const ZString& text) { return std::string(text.CStr(), text.Length()); }

class StringFormat : public ::testing::Test {
protected:
    void SetUp() override { GetTypeRegistry(); }
};

TEST_F(StringFormat, NumberedPlaceholdersTakeTheirArguments) {
    EXPECT_EQ(S(ZString::FormatArgs("{0} + {1} = {2}"_zs, 1, 2, 3)), "1 + 2 = 3");
    EXPECT_EQ(S(ZString::FormatArgs("{2}{1}{0}{1}"_zs, 'a', 'b', 'c')), "cbab");
    EXPECT_EQ(S(ZString::FormatArgs("{ 0} and {+1}"_zs, 7, 8)), "7 and 8");
}

TEST_F(StringFormat, SpecificationsShapeNumbers) {
    struct Case {
        const char* pattern;
        ZVariantRef argument;
        const char* expected;
    };
    const int32_t five = 5;
    const uint32_t byte = 255;
    const int64_t big = -1234567890123;
    const float half = 1.5f;
    const double third = 1.0 / 3.0;
    const Case cases[] = {
        {"{0,04}", five, "0005"},      {"{0,x}", byte, "ff"},        {"{0,-4}|", five, "5   |"},
        {"{0,.2}", half, "1.50"},      {"{0,.3e}", third, "3.333e-01"}, {"{0,20}", big, "      -1234567890123"},
        {"{0,08.3}", third, "0000.333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(ZString::FormatArgs(ZString::FromCString(c.pattern), c.argument)), c.expected) << c.pattern;
    }
}

// A specification never reaches printf as it stands: conversions that don't suit the value
// ("%n" writes to memory, "%s" reads one) are dropped and the value printed plainly; widths are
// capped.
TEST_F(StringFormat, SpecificationsThatDoNotSuitTheValueAreDropped) {
    const int32_t five = 5;
    const char* text = "ab";
    for (const char* pattern : {"{0,n}", "{0,s}", "{0,p}", "{0,lld}", "{0,*d}", "{0,%n}", "{0,5n}", "{0,hhn}"}) {
        EXPECT_EQ(S(ZString::FormatArgs(ZString::FromCString(pattern), five)), "5") << pattern;
        // The general route prints character pointers with the format specification itself.
        const ZVariantRef argument(text);
        const ZString spec = ZString::FromCString(pattern);
        EXPECT_EQ(S(ZString::FormatPlaceholder(spec.CStr() + 1, spec.Length() - 2, &argument, 1)), "ab") << pattern;
    }
    const ZString wide = ZString::FormatArgs("{0,999999999}"_zs, five);
    EXPECT_LE(wide.Length(), 1024u);
    EXPECT_EQ(wide[wide.Length() - 1], '5');
}

TEST_F(StringFormat, DoubledBracesStandForBraces) {
    const int32_t one = 1;
    EXPECT_EQ(S(ZString::FormatArgs("{{x}}"_zs, one)), "{x}");
    EXPECT_EQ(S(ZString::FormatArgs("}}{{{0}}}"_zs, one)), "}{1}");
    EXPECT_EQ(S(ZString::FormatArgs("a}b"_zs, one)), "a}b");
    EXPECT_EQ(S(ZString::FormatArgs("{0} {"_zs, one)), "1 {");       // no "}" after it
    EXPECT_EQ(S(ZString::FormatArgs("end {"_zs, one)), "end {");
    // Without arguments the pattern comes back as it is, braces and all.
    EXPECT_EQ(S(ZString::FormatArgs("{{x}} {0}"_zs)), "{{x}} {0}");
    // AssignFormat formats even then.
    ZString target = "old"_zs;
    ZString::AssignFormat(target, "{{x}}"_zs);
    EXPECT_EQ(S(target), "{x}");
}

TEST_F(StringFormat, PlaceholdersOutsideTheArgumentsProduceNothing) {
    const int32_t one = 1;
    EXPECT_EQ(S(ZString::FormatArgs("a{1}b{-1}c{99999999999}d"_zs, one)), "abcd");
    // The general route shows the placeholder's text instead.
    EXPECT_EQ(S(ZString::FormatGeneral("a{1}b{0}"_zs, nullptr, 0)), "a1b0");
}

TEST_F(StringFormat, APlaceholderWithoutANumberStopsFormatting) {
    const int32_t one = 1;
    EXPECT_TRUE(ZString::FormatArgs("x {name} {0}"_zs, one).IsEmpty());
    ZString target = "kept"_zs;
    const ZVariantRef argument(one);
    ZString::Format(target, "{0} {name}"_zs, &argument, 1);
    EXPECT_EQ(S(target), "kept");
    EXPECT_EQ(S(ZString::FormatGeneral("{name}={0}"_zs, &argument, 1)), "name=1");
}

TEST_F(StringFormat, EmptyReferencesAreSkippedAndShiftTheNumbers) {
    const int32_t one = 1;
    const int32_t two = 2;
    EXPECT_EQ(S(ZString::FormatArgs("{0}{1}"_zs, ZVariantRef(), one, ZVariantRef(TypeOf<void>(), nullptr), two)), "12");
}

TEST_F(StringFormat, ArgumentKinds) {
    const ZString text = ZString::FromCString("caf\xC3\xA9 \x80\xFF");
    const char* characters = "chars";
    const char* nothing = nullptr;
    const SNeverRegistered unregistered{3};
    const void* pointer = reinterpret_cast<const void*>(uintptr_t(0x1234));
    char expectedPointer[32];
    std::snprintf(expectedPointer, sizeof expectedPointer, "%p", pointer);

    EXPECT_EQ(S(ZString::FormatArgs("[{0}]"_zs, text)), "[caf\xC3\xA9 \x80\xFF]");
    EXPECT_EQ(S(ZString::FormatArgs("[{0}]"_zs, "literal")), "[literal]");
    EXPECT_EQ(S(ZString::FormatArgs("[{0}]"_zs, characters)), "[chars]");
    EXPECT_EQ(S(ZString::FormatArgs("[{0,10}]"_zs, characters)), "[chars]"); // the format is not used
    EXPECT_EQ(S(ZString::FormatArgs("[{0}]"_zs, nothing)), "[]");
    EXPECT_EQ(S(ZString::FormatArgs("[{0}]"_zs, unregistered)), "[<unregistered type>]");
    EXPECT_EQ(S(ZString::FormatArgs("[{0}]"_zs, pointer)), std::string("[") + expectedPointer + "]");
    EXPECT_EQ(S(ZString::FormatArgs("[{0,6}]"_zs, text)).size(), 2 + text.Length() + 0u);
    EXPECT_EQ(S(ZString::FormatArgs("[{0,8}]"_zs, "ab"_zs)), "[      ab]");
    EXPECT_EQ(S(ZString::FormatArgs("[{0}]"_zs, true)), "[true]");
    // A variant prints the value it holds.
    const ZVariant held(int32_t(42));
    EXPECT_EQ(S(ZString::FormatArgs("[{0,4}]"_zs, held)), "[  42]");
}

TEST_F(StringFormat, TheGeneralRouteExpandsPlaceholders) {
    const char* characters = "ab";
    const ZString literal = "lit"_zs;
    const int32_t five = 5;
    const ZVariantRef arguments[] = {ZVariantRef(characters), ZVariantRef("x"), ZVariantRef(literal), ZVariantRef(five)};
    EXPECT_EQ(S(ZString::FormatGeneral("{0,5}|{0,-4}|{1,9}|{2}|{3,03}|{{}}"_zs, arguments, 4)), "   ab|ab  |x|lit|005|{}");
    // A character pointer printed with a specification keeps at most 255 characters.
    const std::string longText(400, 'q');
    const char* longCharacters = longText.c_str();
    const ZVariantRef longArgument(longCharacters);
    EXPECT_EQ(ZString::FormatPlaceholder("0,3", 3, &longArgument, 1).Length(), 255u);
    EXPECT_EQ(ZString::FormatPlaceholder("0", 1, &longArgument, 1).Length(), 400u);
}

// Patterns beyond the fixed limits of the fast route give the same text through the general
// route: more than 64 runs, more than 128 pieces, a run of 32 KiB, converted text beyond 1 KiB.
TEST_F(StringFormat, LargePatternsFallBackToTheGeneralRoute) {
    const int32_t seven = 7;
    std::string pattern;
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        pattern += "{0}-";
        expected += "7-";
    }
    EXPECT_EQ(S(ZString::FormatArgs(ZString::FromCString(pattern.c_str()), seven)), expected);

    std::string braces(300, '}');
    EXPECT_EQ(S(ZString::FormatArgs(ZString::FromCString((braces + "{0}").c_str()), seven)), std::string(150, '}') + "7");

    const std::string longRun(40000, 'r');
    EXPECT_EQ(S(ZString::FormatArgs(ZString::FromCString((longRun + "{0}").c_str()), seven)), longRun + "7");

    const ZString longString = ZString::FromCString(std::string(5000, 's').c_str());
    EXPECT_EQ(ZString::FormatArgs("<{0,s}>"_zs, longString).Length(), 5002u);
    EXPECT_EQ(ZString::FormatArgs("<{0}>"_zs, longString).Length(), 5002u);
}

TEST_F(StringFormat, TheResultIsInterned) {
    const int32_t one = 1;
    const ZString a = ZString::FormatArgs("n={0}"_zs, one);
    const ZString b = ZString::FromCString("n=1");
    EXPECT_TRUE(a.IsOwned());
    EXPECT_EQ(a.CStr(), b.CStr());
    const ZString empty = ZString::FormatArgs("{1}"_zs, one);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(StringFormat, FormattingIntoItsOwnPattern) {
    ZString text = ZString::FromCString("<{0}>");
    const ZVariantRef argument(text);
    ZString::Format(text, text, &argument, 1);
    EXPECT_EQ(S(text), "<<{0}>>");
}

} // namespace
