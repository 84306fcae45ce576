// Operations that compare, search, cut, join and convert ZString values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/ZString.h"

namespace {

int32_t RefCountOf(const char* text) {
    return GetStringCollection()->GetRefCount(text, uint32_t(std::strlen(text)));
}

TEST(StringConstruction, FromCStringAndFromCStringN) {
    ZString a = ZString::FromCString("abc");
    EXPECT_TRUE(a.IsOwned());
    EXPECT_EQ(a.Length(), 3u);
    ZString b = ZString::FromCStringN("abcdef", 3);
    EXPECT_EQ(b.CStr(), a.CStr());
    ZString c = ZString::FromCStringN("ab\0cd", 5); // stops at the zero byte
    EXPECT_EQ(c.Length(), 2u);
    EXPECT_STREQ(c.CStr(), "ab");
    ZString withZero = ZString::FromBytes("ab\0cd", 5);
    EXPECT_EQ(withZero.Length(), 5u);
}

TEST(StringConversion, WideRoundTrip) {
    const char16_t wide[] = u"Caf\u00E9 \u65E5\u672C \U0001F600";
    ZString utf8 = ZString::FromWide(wide);
    EXPECT_STREQ(utf8.CStr(), "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
    char16_t* back = utf8.ToWide();
    EXPECT_EQ(std::u16string(back), std::u16string(wide));
    MemFreeAny(back);

    ZString empty = ZString::FromWide(u"");
    EXPECT_TRUE(empty.IsOwned());
    EXPECT_EQ(empty.Length(), 0u);
    char16_t* emptyWide = ZString().ToWide();
    EXPECT_EQ(emptyWide[0], 0);
    MemFreeAny(emptyWide);
}

TEST(StringHash, Fnv1aOverSignedBytes) {
    EXPECT_EQ(ZString().Hash(), 0x811C9DC5u);
    EXPECT_EQ(ZString::FromLiteral("\xE9").Hash(), 0xEBF38B44u);
    EXPECT_EQ(ZString::FromLiteral("a").Hash(), 0xE40C292Cu); // plain FNV-1a below 0x80
    EXPECT_EQ(ZString::FromLiteral("abc").Hash(), ZString::FromCString("abc").Hash());
}

TEST(StringComparison, EqualityAndOrder) {
    ZString a = ZString::FromCString("same-text");
    ZString b = ZString::FromCString("same-text");
    EXPECT_EQ(a.CStr(), b.CStr()); // equal owned texts share one block
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == ZString::FromLiteral("same-text"));
    EXPECT_FALSE(a == ZString::FromLiteral("same-texT"));
    EXPECT_TRUE(a != ZString::FromLiteral("same"));
    EXPECT_TRUE(a.EqualsCString("same-text"));
    EXPECT_FALSE(a.EqualsCString("same-tex"));

    // Byte order on unsigned bytes: a prefix first, upper case before lower case.
    EXPECT_TRUE(ZString::FromLiteral("ab") < ZString::FromLiteral("abc"));
    EXPECT_TRUE(ZString::FromLiteral("B") < ZString::FromLiteral("a"));
    EXPECT_TRUE(ZString::FromLiteral("z") < ZString::FromLiteral("\xE9"));
    EXPECT_FALSE(ZString::FromLiteral("abc") < ZString::FromLiteral("abc"));

    EXPECT_EQ(ZString::FromLiteral("Hello").CompareNoCase(ZString::FromLiteral("hELLO")), 0);
    EXPECT_LT(ZString::FromLiteral("abc").CompareNoCase(ZString::FromLiteral("ABD")), 0);
    EXPECT_GT(ZString::FromLiteral("abcd").CompareNoCase(ZString::FromLiteral("ABC")), 0);
}

TEST(StringSearch, StartsWithFindLastCharFindNoCase) {
    const ZString text = ZString::FromLiteral("Assembly:/Path/File.Entity");
    EXPECT_TRUE(text.StartsWith(ZString::FromLiteral("Assembly:")));
    EXPECT_FALSE(text.StartsWith(ZString::FromLiteral("assembly:")));
    EXPECT_FALSE(ZString::FromLiteral("As").StartsWith(text));
    EXPECT_TRUE(text.StartsWith(ZString()));
    // The same from a C text: case matters, a longer prefix never matches, null is empty.
    EXPECT_TRUE(text.StartsWith("Assembly:/"));
    EXPECT_FALSE(text.StartsWith("ASSEMBLY"));
    EXPECT_FALSE(ZString::FromLiteral("As").StartsWith("Assembly"));
    EXPECT_TRUE(text.StartsWith(static_cast<const char*>(nullptr)));

    EXPECT_EQ(text.FindLastChar('/'), 14);
    EXPECT_EQ(text.FindLastChar('A'), 0);
    EXPECT_EQ(text.FindLastChar('#'), -1);
    EXPECT_EQ(ZString().FindLastChar('a'), -1);

    EXPECT_EQ(text.FindNoCase("path/"), 10);
    EXPECT_EQ(text.FindNoCase("ENTITY"), 20);
    EXPECT_EQ(text.FindNoCase(""), 0);
    EXPECT_EQ(text.FindNoCase("entityx"), -1);
    EXPECT_EQ(ZString().FindNoCase(""), 0);
    EXPECT_EQ(ZString::FromLiteral("aab").FindNoCase("AB"), 1);
}

TEST(StringSearch, Brackets) {
    struct Case {
        const char* text;
        int32_t start;
        int32_t expected;
    };
    const Case matching[] = {
        {"{a{b}c}", 0, 6}, {"a}", 0, -1},     {"x{a}", 0, 3},  {"{a{b}", 0, -1},
        {"{a)", 0, -1},    {"{a}", 3, -1},    {"{a}", 9, -1},  {"{[}]", 0, 2},  
        {"x{a}", 2, -1},   {"", 0, -1},
    };
    for (const Case& c : matching) {
        EXPECT_EQ(ZString::FromCString(c.text).FindMatchingBracket(c.start, "{}"), c.expected) << c.text;
    }
    EXPECT_EQ(ZString::FromLiteral("{[}]").FindMatchingBracket(0, "{}[]"), -1);
    EXPECT_EQ(ZString::FromLiteral("{[]}").FindMatchingBracket(0, "{}[]"), 3);

    EXPECT_EQ(ZString::FromLiteral("x{a.b}.y").FindDotOutsideBrackets("{}"), 6);
    EXPECT_EQ(ZString::FromLiteral("x{a.b}").FindDotOutsideBrackets("{}"), -1);
    EXPECT_EQ(ZString::FromLiteral("x}.y").FindDotOutsideBrackets("{}"), 2); // unmatched close ignored
    EXPECT_EQ(ZString::FromLiteral("x{a.b}.y").FindDotOutsideBrackets(""), 3);
}

TEST(StringCutting, SubstringSharesOrInterns) {
    constexpr ZString literal = ZString::FromLiteral("literal-text");
    ZString whole = literal.Substring(0, -1);
    EXPECT_EQ(whole.LengthWord(), 0x40000000u | 12u);
    EXPECT_EQ(whole.CStr(), literal.CStr());
    ZString tail = literal.Substring(8, 100);
    EXPECT_TRUE(tail.IsBorrowed());
    EXPECT_STREQ(tail.CStr(), "text");
    ZString middle = literal.Substring(2, 3);
    EXPECT_TRUE(middle.IsOwned());
    EXPECT_STREQ(middle.CStr(), "ter");

    ZString owned = ZString::FromCString("owned-sub");
    ZString again = owned.Substring(0, -1);
    EXPECT_EQ(again.CStr(), owned.CStr());
    EXPECT_EQ(RefCountOf("owned-sub"), 2);

    const ZString empties[] = {literal.Substring(12, -1), literal.Substring(3, 0), literal.Substring(20, 2),
                               literal.Substring(-1, 3)};
    for (const ZString& e : empties) EXPECT_EQ(e.LengthWord(), 0x80000000u);
}

TEST(StringJoining, ConcatAndAppend) {
    ZString a = ZString::FromCString("left");
    ZString empty;
    EXPECT_EQ(a.ConcatString(empty).CStr(), a.CStr());
    EXPECT_EQ(empty.ConcatString(a).CStr(), a.CStr());
    EXPECT_STREQ((a + ZString::FromLiteral("-right")).CStr(), "left-right");
    EXPECT_STREQ((a + "-c").CStr(), "left-c");
    EXPECT_EQ(a.Concat("").CStr(), a.CStr());
    ZString fromEmpty = empty.Concat("x");
    EXPECT_TRUE(fromEmpty.IsOwned());
    EXPECT_STREQ(fromEmpty.CStr(), "x");

    ZString built = ZString::FromLiteral("a");
    built += "b";
    built += ZString::FromLiteral("c");
    EXPECT_STREQ(built.CStr(), "abc");
    EXPECT_TRUE(built.IsOwned());

    ZString withZero = ZString::FromLiteral("abc").AppendChar('\0');
    EXPECT_EQ(withZero.Length(), 4u);
    EXPECT_STREQ(ZString::FromLiteral("ab").AppendChar('c').CStr(), "abc");

    // Long texts do not fit the stack scratch.
    char longText[2000];
    std::memset(longText, 'x', sizeof(longText) - 1);
    longText[sizeof(longText) - 1] = '\0';
    ZString longJoined = ZString::FromCString(longText) + longText;
    EXPECT_EQ(longJoined.Length(), 2u * 1999u);
}

TEST(StringEditing, PrependInsertErase) {
    const ZString text = ZString::FromLiteral("world");
    EXPECT_STREQ(text.Prepend("hello ").CStr(), "hello world");
    EXPECT_STREQ(text.PrependString(ZString::FromLiteral(">")).CStr(), ">world");
    EXPECT_STREQ(text.Insert(ZString::FromLiteral("--"), 2).CStr(), "wo--rld");
    EXPECT_STREQ(text.Insert(ZString::FromLiteral("!"), 5).CStr(), "world!");
    EXPECT_STREQ(text.Insert(ZString::FromLiteral("!"), 99).CStr(), "world!");
    EXPECT_STREQ(text.Insert(ZString::FromLiteral("!"), -4).CStr(), "!world");
    EXPECT_STREQ(text.Erase(0, 3).CStr(), "ld");
    EXPECT_STREQ(text.Erase(3, 99).CStr(), "wor");
    EXPECT_STREQ(text.Erase(2, 0).CStr(), "world");
    EXPECT_STREQ(text.Erase(9, 2).CStr(), "world");
    EXPECT_EQ(text.Erase(0, 5).LengthWord(), 0x80000000u);
    EXPECT_EQ(ZString().Prepend("").LengthWord(), 0x80000000u);
}

TEST(StringEditing, ReplaceTrimAndCase) {
    ZString path = ZString::FromCString("a\\b\\c");
    EXPECT_STREQ(path.ReplaceChar('\\', '/').CStr(), "a/b/c");
    EXPECT_EQ(path.ReplaceChar('#', '/').CStr(), path.CStr());

    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case trims[] = {{"  a b \t", "a b"}, {"\n\rx", "x"}, {"x  ", "x"}, {" ", ""}, {"a", "a"}};
    for (const Case& c : trims) EXPECT_STREQ(ZString::FromCString(c.text).Trim().CStr(), c.trimmed) << c.text;
    ZString untouched = ZString::FromCString("no-space");
    EXPECT_EQ(untouched.Trim().CStr(), untouched.CStr());
    EXPECT_EQ(ZString::FromCString(" ").Trim().LengthWord(), 0x80000000u);
    // An empty borrowed string gives an interned empty block, another empty string a copy.
    EXPECT_EQ(ZString::FromBorrowed("", 0).Trim().LengthWord(), 0u);
    EXPECT_EQ(ZString().Trim().LengthWord(), 0x80000000u);

    ZString lower = ZString::FromCString("abc");
    const int32_t before = RefCountOf("abc");
    ZString lowered = lower.ToLower();
    EXPECT_EQ(lowered.CStr(), lower.CStr());
    EXPECT_EQ(RefCountOf("abc"), before + 1);
    EXPECT_STREQ(ZString::FromLiteral("MiXeD \xC9").ToLower().CStr(), "mixed \xC9");
    EXPECT_STREQ(ZString::FromLiteral("MiXeD \xE9").ToUpper().CStr(), "MIXED \xE9");
    constexpr ZString upper = ZString::FromLiteral("UP1");
    EXPECT_EQ(upper.ToUpper().CStr(), upper.CStr());
}

TEST(StringSplitting, PiecesAndSharing) {
    struct Case {
        const char* text;
        std::vector<const char*> pieces;
    };
    const Case cases[] = {
        {",a,,b,", {"", "a", "", "b"}},
        {"a,", {"a"}},
        {"", {}},
        {"abc", {"abc"}},
        {",", {""}},
        {"a,b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        TArray<ZString> pieces = ZString::FromCString(c.text).Split(',');
        ASSERT_EQ(pieces.Size(), c.pieces.size()) << c.text;
        for (uint32_t i = 0; i < pieces.Size(); ++i) EXPECT_STREQ(pieces[i].CStr(), c.pieces[i]) << c.text;
    }

    constexpr ZString literal = ZString::FromLiteral("x.y.tail");
    TArray<ZString> pieces = literal.Split('.');
    ASSERT_EQ(pieces.Size(), 3u);
    EXPECT_TRUE(pieces[2].IsBorrowed());
    EXPECT_EQ(pieces[2].CStr(), literal.CStr() + 4);
    EXPECT_TRUE(pieces[0].IsOwned());
    EXPECT_EQ(pieces[1].LengthWord(), 1u);

    ZString owned = ZString::FromCString("p.q");
    TArray<ZString> ownedPieces = owned.Split('.');
    EXPECT_TRUE(ownedPieces[1].IsOwned());
}

TEST(StringJoining, JoinElements) {
    TArray<ZString> elements;
    EXPECT_EQ(ZString::Join(ZString::FromLiteral(", "), elements).LengthWord(), 0x80000000u);
    elements.PushBack(ZString::FromLiteral("a"));
    EXPECT_STREQ(ZString::Join(ZString::FromLiteral(", "), elements).CStr(), "a");
    elements.PushBack(ZString::FromCString("b"));
    elements.PushBack(ZString());
    EXPECT_STREQ(ZString::Join(ZString::FromLiteral(", "), elements).CStr(), "a, b, ");
    TArray<ZString> empties;
    empties.PushBack(ZString());
    empties.PushBack(ZString());
    EXPECT_EQ(ZString::Join(ZString(), empties).LengthWord(), 0x80000000u);
}

} // namespace
