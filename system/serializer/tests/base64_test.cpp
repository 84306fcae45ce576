#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/serializer/Base64.h"

namespace {

TArray<uint8_t> BytesOf(const std::string& text) {
    TArray<uint8_t> bytes;
    for (char c : text) bytes.PushBack(static_cast<uint8_t>(c));
    return bytes;
}

std::string StringOf(const TArray<uint8_t>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

std::string StringOf(const ZString& text) { return std::string(text.CStr(), text.Length()); }

// The test vectors of RFC 4648, section 10, and one that needs the last two letters of the alphabet.
struct SVector {
    std::string m_Bytes;
    const char* m_pText;
};
const SVector kVectors[] = {
    {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},  {"foobar", "Zm9vYmFy"},
    {std::string("\xff\xfe\x00", 3), "//4A"},
};

} // namespace

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    for (const SVector& v : kVectors) {
        EXPECT_EQ(StringOf(BytesToBase64String(BytesOf(v.m_Bytes))), v.m_pText);
        EXPECT_EQ(StringOf(Base64StringToBytes(ZString::FromCString(v.m_pText))), v.m_Bytes) << v.m_pText;
    }
}

TEST(Base64, EmptyInputsGiveEmptyResults) {
    EXPECT_TRUE(BytesToBase64String(TArray<uint8_t>()).IsEmpty());
    EXPECT_TRUE(Base64StringToBytes(ZString()).IsEmpty());
}

TEST(Base64, EveryByteValueRoundTrips) {
    TArray<uint8_t> bytes;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int b = 0; b < 256; ++b) bytes.PushBack(static_cast<uint8_t>(b));
    bytes.PushBack(7); // a length that needs padding

    const ZString text = BytesToBase64String(bytes);
    EXPECT_EQ(text.Length(), (bytes.Size() + 2) / 3 * 4);
    EXPECT_EQ(text.FindLastChar('\n'), -1); // no line breaks
    const TArray<uint8_t> back = Base64StringToBytes(text);
    ASSERT_EQ(back.Size(), bytes.Size());
    EXPECT_EQ(0, memcmp(back.Data(), bytes.Data(), bytes.Size()));
}

TEST(Base64, LineBreaksAreSkipped) {
    TArray<uint8_t> bytes;
    for (int i = 0; i < 200; ++i) bytes.PushBack(static_cast<uint8_t>(i * 37 + 11));
    const std::string plain = StringOf(BytesToBase64String(bytes));

    for (const char* lineBreak : {"\r\n", "\n"}) {
        std::string wrapped;
        for (size_t at = 0; at < plain.size(); at += 76) wrapped += plain.substr(at, 76) + lineBreak;
        const TArray<uint8_t> back = Base64StringToBytes(ZString::FromBytes(wrapped.data(), uint32_t(wrapped.size())));
        EXPECT_EQ(StringOf(back), StringOf(bytes)) << "line break of " << strlen(lineBreak) << " characters";
    }
}

TEST(Base64, RejectedTextsGiveTheEmptyArray) {
    const char* const kBad[] = {
        "Zm9v!mFy",   // a character outside the alphabet
        "Zm=v",       // an alphabet character after '='
        "Zg===",      // more than two '='
        "Zm9v\xc3\xa9", // bytes above 127
        "Zm9v Zm9v",  // a blank inside a line
        "Zm9v\rZm9v", // a carriage return without its line feed
    };
    for (const char* text : kBad) {
        EXPECT_TRUE(Base64StringToBytes(ZString::FromCString(text)).IsEmpty()) << text;
    }
}
