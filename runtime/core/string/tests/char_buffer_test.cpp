// Character buffers, hexadecimal text and XML escaping.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/string/CharBuffer.h"

namespace {

TArray<char> BufferOf(const char* text) {
    TArray<char> buffer;
    AssignCString(buffer, text, -1);
    return buffer;
}

std::string TextOf(const TArray<char>& buffer) { return std::string(buffer.Data(), buffer.Size()); }

TEST(CharBuffer, AssignReservesOnTheHeapAndCopies) {
    TArray<char> buffer;
    AssignCString(buffer, "abc", -1);
    EXPECT_EQ(TextOf(buffer), "abc");
    EXPECT_GE(buffer.Capacity(), 256u);
    EXPECT_FALSE(buffer.IsInline());

    TArray<char> partial;
    AssignCString(partial, "abcdef", 2);
    EXPECT_EQ(TextOf(partial), "ab");
    TArray<char> none;
    AssignCString(none, "abc", 0);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(CharBuffer, AppendPrependInsert) {
    TArray<char> buffer; // starts inline: growth must work from there too
    AppendBytes(buffer, "def", -1);
    PrependBytes(buffer, "abc", -1);
    EXPECT_EQ(TextOf(buffer), "abcdef");
    InsertBytes(buffer, "XY", 3, -1);
    EXPECT_EQ(TextOf(buffer), "abcXYdef");
    InsertBytes(buffer, "!", int32_t(buffer.Size()), -1); // at the count: appends
    EXPECT_EQ(TextOf(buffer), "abcXYdef!");
    AppendBytes(buffer, "ignored", 0);
    PrependBytes(buffer, "ignored", -5);
    InsertBytes(buffer, "ignored", 1, 0);
    EXPECT_EQ(TextOf(buffer), "abcXYdef!");

    // Sources inside the buffer itself.
    AppendBytes(buffer, buffer.Data(), 3);
    EXPECT_EQ(TextOf(buffer), "abcXYdef!abc");
    PrependBytes(buffer, buffer.Data() + 9, 3);
    EXPECT_EQ(TextOf(buffer), "abcabcXYdef!abc");
    InsertBytes(buffer, buffer.Data() + 6, 1, 2);
    EXPECT_EQ(TextOf(buffer), "aXYbcabcXYdef!abc");

    // A long run moves the buffer to the heap and keeps every byte.
    std::string expected = TextOf(buffer);
    for (int i = 0; i < 100; ++i) {
        AppendBytes(buffer, "0123456789", 10);
        expected += "0123456789";
    }
    EXPECT_EQ(TextOf(buffer), expected);
}

TEST(CharBuffer, TrimAndErase) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {{"  a b\t\n", "a b"}, {"", ""}, {" \v\f\r ", ""}, {"x", "x"}, {"\xA0x\xA0", "\xA0x\xA0"}};
    for (const Case& c : cases) {
        TArray<char> buffer = BufferOf(c.text);
        TrimInPlace(buffer);
        EXPECT_EQ(TextOf(buffer), c.trimmed) << c.text;
    }
    TArray<char> buffer = BufferOf("abcdef");
    EraseBytes(buffer, 1, 2);
    EXPECT_EQ(TextOf(buffer), "adef");
    EraseBytes(buffer, 2, 50);
    EXPECT_EQ(TextOf(buffer), "ad");
    EraseBytes(buffer, 5, 1);
    EraseBytes(buffer, 0, -1);
    EXPECT_EQ(TextOf(buffer), "ad");
}

TEST(CharBuffer, Searches) {
    TArray<char> empty;
    EXPECT_EQ(FindLastSlash(empty), -1);
    EXPECT_EQ(FindLastSlash(BufferOf("a/b/c")), 3);
    EXPECT_EQ(FindLastSlash(BufferOf("abc")), -1);

    const TArray<char> text = BufferOf("aab_ab_ab");
    EXPECT_EQ(FindBytes(text, "ab", 2, 0), 1); // starts inside a partial match
    EXPECT_EQ(FindBytes(text, "ab", 2, 2), 4);
    EXPECT_EQ(FindBytes(text, "ab", 2, 8), -1);
    EXPECT_EQ(FindBytes(text, "zz", 2, 0), -1);
    EXPECT_EQ(FindBytes(text, "aab_ab_abX", 10, 0), -1);
    EXPECT_EQ(FindLastBytes(text, "ab", 2), 7);
    EXPECT_EQ(FindLastBytes(text, "aa", 2), 0);
    EXPECT_EQ(FindLastBytes(text, "ba", 2), -1);
    EXPECT_EQ(FindLastBytes(empty, "a", 1), -1);
}

TEST(CharBuffer, ReplaceAll) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    };
    const Case cases[] = {
        {"aa", "a", "aa", "aaaa"}, // replacements are not searched again
        {"a-b-c", "-", "", "abc"},
        {"abcabc", "bc", "X", "aXaX"},
        {"aaa", "aa", "b", "ba"},
        {"nothing", "z", "y", "nothing"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        TArray<char> buffer = BufferOf(c.text);
        ReplaceAll(buffer, c.from, int32_t(strlen(c.from)), c.to, int32_t(strlen(c.to)));
        EXPECT_EQ(TextOf(buffer), c.result) << c.text;
    }
    TArray<char> buffer = BufferOf("abc");
    ReplaceAll(buffer, "", 0, "x", 1); // an empty needle changes nothing and ends
    EXPECT_EQ(TextOf(buffer), "abc");
}

TEST(CharBuffer, ToZString) {
    TArray<char> empty;
    EXPECT_EQ(ToZString(empty).LengthWord(), 0x80000000u);
    TArray<char> buffer = BufferOf("text");
    ZString value = ToZString(buffer);
    EXPECT_TRUE(value.IsOwned());
    EXPECT_STREQ(value.CStr(), "text");
    AppendBytes(buffer, "\0tail", 5);
    EXPECT_STREQ(ToZString(buffer).CStr(), "text"); // stops at a zero byte
}

TEST(HexText, BytesToHex) {
    const unsigned char bytes[] = {0x0F, 0xA0};
    EXPECT_STREQ(ToHexString(bytes, 2).CStr(), "0FA0");
    EXPECT_EQ(ToHexString(bytes, 0).LengthWord(), 0x80000000u);
    unsigned char many[300];
    for (int i = 0; i < 300; ++i) many[i] = static_cast<unsigned char>(i);
    ZString long_ = ToHexString(many, 300); // beyond the stack buffer
    EXPECT_EQ(long_.Length(), 600u);
    EXPECT_EQ(std::string(long_.CStr(), 6), "000102");
    EXPECT_EQ(std::string(long_.CStr() + 594), "292A2B");
}

TEST(XmlText, EscapeAndUnescape) {
    struct Case {
        const char* plain;
        const char* escaped;
    };
    const Case cases[] = {
        {"a<b>&\"c\"'d'", "a&lt;b&gt;&amp;&quot;c&quot;&apos;d&apos;"},
        {"&lt;", "&amp;lt;"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(XmlEscape(ZString::FromCString(c.plain)).CStr(), c.escaped);
        EXPECT_STREQ(XmlUnescape(ZString::FromCString(c.escaped)).CStr(), c.plain);
    }
    EXPECT_STREQ(XmlUnescape(ZString::FromLiteral("&&lt;")).CStr(), "&<");
    EXPECT_EQ(XmlEscape(ZString()).LengthWord(), 0x80000000u);
}

} // namespace
