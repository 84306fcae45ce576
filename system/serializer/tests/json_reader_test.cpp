#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "runtime/core/reflection/ZDynamicObject.h"
#include "system/serializer/ZJsonDeserializer.h"

namespace {

// A compact, unambiguous rendering of a parsed tree: numbers with %g, strings quoted as they
// are (no escaping), keys unquoted.
std::string Dump(const ZDynamicObject& value) {
    if (value.IsNull()) return "null";
    if (const ZDynamicObject::Members* members = value.GetMembers()) {
        std::string out = "{";
        bool first = true;
        for (const SDynamicObjectKeyValuePair& pair : *members) {
            if (!first) out += ",";
            first = false;
            out += std::string(pair.sKey.CStr(), pair.sKey.Length()) + ":" + Dump(pair.value);
        }
        return out + "}";
    }
    if (const ZDynamicObject::Elements* elements = value.GetElements()) {
        std::string out = "[";
        bool first = true;
        for (const ZDynamicObject& element : *elements) {
            if (!first) out += ",";
            first = false;
            out += Dump(element);
        }
        return out + "]";
    }
    if (const double* number = value.GetValue().GetValue<double>()) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", *number);
        return text;
    }
    if (const bool* flag = value.GetValue().GetValue<bool>()) return *flag ? "true" : "false";
    if (const ZString* text = value.GetValue().GetValue<ZString>()) {
        return "\"" + std::string(text->CStr(), text->Length()) + "\"";
    }
    return "<other>";
}

struct SParseCase {
    const char* m_pName;
    std::string m_Text;
    const char* m_pExpected;
    bool m_bError;
};

void PrintTo(const SParseCase& c, std::ostream* out) { *out << c.m_pName; }

class JsonReaderCases : public ::testing::TestWithParam<SParseCase> {};

TEST_P(JsonReaderCases, ParsesAsExpected) {
    const SParseCase& c = GetParam();
    bool error = false;
    ZString errorText;
    const ZDynamicObject value = ParseJsonText(c.m_Text.data(), int64_t(c.m_Text.size()), &error, &errorText);
    EXPECT_EQ(Dump(value), c.m_pExpected);
    EXPECT_EQ(error, c.m_bError) << errorText.CStr();
    EXPECT_EQ(errorText.IsEmpty(), !c.m_bError);
}

const SParseCase kParseCases[] = {
    {"Empty", "", "null", false},
    {"OnlyCommentsAndSpace", " \t\r\n// line\n/* block */ ", "null", false},
    {"Nested", R"({"a":1,"b":[true,null,"x"]})", "{a:1,b:[true,null,\"x\"]}", false},
    {"UnquotedKeysAndValues", "{a: hello world , b:2}", "{a:\"hello world\",b:2}", false},
    {"TrailingCommaInArray", "[1,2,]", "[1,2,null]", false},
    {"EmptyArray", "[]", "[]", false},
    {"EmptyObject", "{ }", "{}", false},
    {"MissingColonDropsValue", "{\"a\" 1}", "{a:null}", false},
    {"SimpleEscapes", R"("\/\\\"\q\b\f\n\r\t")", "\"/\\\"q\b\f\n\r\t\"", false},
    {"CommentsBetweenTokens", "[1, // one\n 2 /* two */, 3]", "[1,2,3]", false},
    {"UnterminatedBlockComment", "[1 /* 2, 3]", "[1]", false},
    {"NegativeExponent", "-2.5e3", "-2500", false},
    {"NumberBeforeLineBreak", "{\"n\":5\n}", "{n:5}", false},
    {"RepeatedKeysKept", R"({"k":1,"k":2})", "{k:1,k:2}", false},
    {"LiteralPrefix", "nullx", "null", false},
    {"TextAfterValueIgnored", "1 2", "1", false},
    {"UnterminatedString", "\"abc", "\"abc\"", false},
    {"UnterminatedArray", "[1, [2", "[1,[2]]", false},
    {"ZeroByteEndsString", std::string("[\"a\0b\"]", 7), "[\"a\"]", false},
    {"UnquotedTopLevelToken", "hello ", "\"hello \"", false},
    {"HexNumberAsAtofReadsIt", "0x10", "16", false},
    {"BackslashAtEnd", "\"ab\\", "\"ab\"", true},
    {"ExtraClosingBracketIgnored", "{\"a\":1}}", "{a:1}", false},
    {"StrayCharactersEndArray", "[1 x, 2]", "[1]", false},
    // \u escapes decode to UTF-8.
    {"UnicodeAscii", R"("A\u0041B")", "\"AAB\"", false},
    {"UnicodeTwoBytes", R"("caf\u00e9")", "\"caf\xC3\xA9\"", false},
    {"UnicodeThreeBytes", R"("\u20AC")", "\"\xE2\x82\xAC\"", false},
    {"SurrogatePair", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\"", false},
    {"LoneHighSurrogate", R"("\ud83dx")", "\"\xEF\xBF\xBDx\"", false},
    {"HighSurrogateThenOtherEscape", R"("\ud83d\u0041")", "\"\xEF\xBF\xBD" "A\"", false},
    {"LoneLowSurrogate", R"("\ude00")", "\"\xEF\xBF\xBD\"", false},
    {"EscapedZero", R"("a\u0000b")", "\"a\xEF\xBF\xBD" "b\"", false},
    {"ShortUnicodeEscape", R"(["\u12"])", "[\"\xEF\xBF\xBD\"]", true},
    {"UnicodeInKey", R"({"\u00fc":1})", "{\xC3\xBC:1}", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonReaderCases, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<SParseCase>& info) { return info.param.m_pName; });

TEST(JsonReader, NumbersAreFloat64AndStringsAreZString) {
    const ZDynamicObject value = ParseJsonText(ZString::FromLiteral(R"({"n":3,"s":"x","b":false})"));
    ASSERT_TRUE(value.IsObject());
    EXPECT_EQ(value.Get(ZString::FromLiteral("n")).GetTypeID(), TypeOf<double>());
    EXPECT_EQ(value.Get(ZString::FromLiteral("s")).GetTypeID(), TypeOf<ZString>());
    EXPECT_EQ(value.Get(ZString::FromLiteral("b")).GetTypeID(), TypeOf<bool>());
}

TEST(JsonReader, ErrorTextShowsWhere) {
    bool error = false;
    ZString text;
    ParseJsonText(ZString::FromLiteral("[\"abc\\"), &error, &text);
    ASSERT_TRUE(error);
    const std::string diagnostic(text.CStr(), text.Length());
    EXPECT_NE(diagnostic.find("ZJsonDeserializer : JSON Parsing error - backslash at the end of the text"),
              std::string::npos)
        << diagnostic;
    // The excerpt, then a caret under the end of the text (position 6).
    EXPECT_NE(diagnostic.find("Context :\n[\"abc\\\n      ^"), std::string::npos) << diagnostic;
}

TEST(JsonReader, LongStringsAreKeptWhole) {
    const std::string big(100000, 'z');
    const std::string key(5000, 'k');
    const std::string text = "{\"" + key + "\":\"" + big + "\", \"u\": " + big + "}";
    const ZDynamicObject value = ParseJsonText(text.data(), int64_t(text.size()));
    ASSERT_TRUE(value.IsObject());
    ASSERT_EQ(value.Size(), 2u);
    const SDynamicObjectKeyValuePair& first = (*value.GetMembers())[0];
    EXPECT_EQ(first.sKey.Length(), key.size());
    EXPECT_EQ(first.value.GetValue().GetValue<ZString>()->Length(), big.size());
    EXPECT_EQ((*value.GetMembers())[1].value.GetValue().GetValue<ZString>()->Length(), big.size());
}

TEST(JsonReader, LongNumbersAreReadWhole) {
    // "%f" text of a large float64 (as the writer makes it) runs to hundreds of characters.
    for (const double number : {1e300, -1.7976931348623157e308, 123456789.125, 1e-7}) {
        char text[400];
        std::snprintf(text, sizeof text, "[%f,7]", number);
        const ZDynamicObject value = ParseJsonText(ZString::FromCString(text));
        ASSERT_EQ(value.Size(), 2u) << text;
        ASSERT_NE(value.At(0).GetValue().GetValue<double>(), nullptr);
        char back[400];
        std::snprintf(back, sizeof back, "%f", *value.At(0).GetValue().GetValue<double>());
        std::snprintf(text, sizeof text, "%f", number);
        EXPECT_STREQ(back, text);
        EXPECT_EQ(*value.At(1).GetValue().GetValue<double>(), 7.0);
    }
}

std::string Nested(uint32_t depth, const char* inner) {
    std::string text;
    for (uint32_t i = 0; i < depth; ++i) text += (i % 2 == 0) ? "[" : "{\"k\":";
    text += inner;
    for (uint32_t i = depth; i-- > 0;) text += (i % 2 == 0) ? "]" : "}";
    return text;
}

TEST(JsonReader, NestingUpToTheLimitIsRead) {
    const std::string text = Nested(ZJsonDeserializer::kMaxDepth, "7");
    bool error = true;
    const ZDynamicObject value = ParseJsonText(text.data(), int64_t(text.size()), &error);
    EXPECT_FALSE(error);
    const ZDynamicObject* at = &value;
    for (uint32_t i = 0; i < ZJsonDeserializer::kMaxDepth; ++i) {
        ASSERT_TRUE(i % 2 == 0 ? at->IsArray() : at->IsObject()) << "level " << i;
        at = i % 2 == 0 ? &at->At(0) : &at->Get(ZString::FromLiteral("k"));
    }
    EXPECT_EQ(Dump(*at), "7");
}

TEST(JsonReader, DeeperNestingIsRefused) {
    for (const uint32_t depth : {ZJsonDeserializer::kMaxDepth + 1, 100000u}) {
        const std::string text = Nested(depth, "1");
        ZJsonDeserializer reader(text.data(), int64_t(text.size()));
        ZDynamicObject value = ZDynamicObject::FromNumber(5);
        reader.ParseValue(ZJsonDeserializer::VALUE_TOP_LEVEL, value);
        EXPECT_TRUE(value.IsNull());
        EXPECT_TRUE(reader.HasError());
        EXPECT_TRUE(reader.IsDepthExceeded());
        EXPECT_NE(std::string(reader.GetErrorText().CStr()).find("nested too deeply"), std::string::npos);
    }
    // Unclosed brackets count the same way.
    const std::string open(50000, '[');
    bool error = false;
    EXPECT_TRUE(ParseJsonText(open.data(), int64_t(open.size()), &error).IsNull());
    EXPECT_TRUE(error);
}

TEST(JsonReader, TextNeedNotBeTerminated) {
    // The reader stops at the given length, not at a zero byte.
    const char text[] = {'[', '1', ',', '2', ']', '9'};
    EXPECT_EQ(Dump(ParseJsonText(text, 2)), "[1]");
    EXPECT_EQ(Dump(ParseJsonText(text, 3)), "[1,null]");
    EXPECT_EQ(Dump(ParseJsonText(text, 5)), "[1,2]");
    EXPECT_EQ(Dump(ParseJsonText(nullptr, 10)), "null");
}

} // namespace
