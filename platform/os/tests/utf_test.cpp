#include <gtest/gtest.h>

#include <string>

#include "platform/os/Utf.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr char16_t R = u'\uFFFD';

TEST(Utf, WellFormedTextConvertsBothWays) {
    struct SCase {
        std::string utf8;
        std::u16string utf16;
    };
    const SCase cases[] = {
        {"", u""},
        {"plain ASCII", u"plain ASCII"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},   // zero is a character
        {"\xC2\x80\xDF\xBF", u"\u0080\u07FF"},                   // two-byte bounds
        {"\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},           // three-byte bounds
        {"\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},           // either side of the surrogates
        {"\xF0\x90\x80\x80", u"\U00010000"},                     // four-byte lower bound
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},                     // the last code point
        {"Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xF0\x9F\x98\x80", u"Grüße 日😀"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(Utf, IllFormedUtf8BecomesOneReplacementPerMaximalPart) {
    struct SCase {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    const SCase cases[] = {
        {"overlong two-byte NUL", "\xC0\x80", {R, R}},
        {"overlong two-byte", "\xC1\xBF" "a", {R, R, u'a'}},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        {"encoded high surrogate", "\xED\xA0\x80", {R, R, R}},
        {"encoded low surrogate", "\xED\xBF\xBF", {R, R, R}},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"lead F5", "\xF5\x80\x80\x80", {R, R, R, R}},
        {"bytes F8 to FF", "\xF8\xFC\xFE\xFF", {R, R, R, R}},
        {"stray continuation", "a\x80" "b\xBF", {u'a', R, u'b', R}},
        {"two-byte cut by the end", "a\xC3", {u'a', R}},
        {"three-byte cut by the end", "\xE6\x97", {R}},
        {"four-byte cut by the end", "\xF0\x9F\x98", {R}},
        {"three-byte cut by ASCII", "\xE6\x97" "x", {R, u'x'}},
        {"four-byte cut by a new lead", "\xF0\x9F\xC3\xA4", {R, u'ä'}},
        {"lead after lead", "\xC3\xC3\xA4", {R, u'ä'}},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
    }
}

TEST(Utf, UnpairedSurrogatesInUtf16BecomeReplacements) {
    const std::string r = "\xEF\xBF\xBD";
    struct SCase {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    };
    const SCase cases[] = {
        {"high at the end", {u'a', 0xD83D}, "a" + r},
        {"high before a non-surrogate", {0xD83D, u'b'}, r + "b"},
        {"high before another high", {0xD83D, 0xD83D, 0xDE00}, r + "\xF0\x9F\x98\x80"},
        {"lone low", {u'a', 0xDE00, u'b'}, "a" + r + "b"},
        {"reversed pair", {0xDE00, 0xD83D}, r + r},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
    }
}

TEST(Utf, EveryCodePointRoundTrips) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        char bytes[4];
        const size_t n = platform::EncodeUtf8(c, bytes);
        size_t used = 0;
        ASSERT_EQ(platform::DecodeUtf8(bytes, n, &used), c);
        ASSERT_EQ(used, n);
        const std::u16string utf16 = Utf8ToUtf16(std::string(bytes, n));
        ASSERT_EQ(utf16.size(), c >= 0x10000 ? 2u : 1u);
        ASSERT_EQ(Utf16ToUtf8(utf16), std::string(bytes, n));
    }
    char bytes[4];
    EXPECT_EQ(platform::EncodeUtf8(0xD800, bytes), 3u); // surrogates are written as U+FFFD
    EXPECT_EQ(std::string(bytes, 3), "\xEF\xBF\xBD");
}

TEST(Utf, BufferFormsReportTheNeededSizeAndNeverSplitACharacter) {
    const std::string text = "a\xF0\x9F\x98\x80" "b"; // a, U+1F600 (a surrogate pair), b
    EXPECT_EQ(platform::Utf8ToUtf16(text.data(), text.size(), nullptr, 0), 4u);
    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    // Room for 2: the pair does not fit whole, so only 'a' is written.
    EXPECT_EQ(platform::Utf8ToUtf16(text.data(), text.size(), out, 2), 4u);
    EXPECT_EQ(out[0], u'a');
    EXPECT_EQ(out[1], u'#');
    EXPECT_EQ(platform::Utf8ToUtf16(text.data(), text.size(), out, 4), 4u);
    EXPECT_EQ(std::u16string(out, 4), u"a😀b");

    const std::u16string wide = u"x日y";
    EXPECT_EQ(platform::Utf16ToUtf8(wide.data(), wide.size(), nullptr, 0), 5u);
    char bytes[5] = {'#', '#', '#', '#', '#'};
    EXPECT_EQ(platform::Utf16ToUtf8(wide.data(), wide.size(), bytes, 3), 5u);
    EXPECT_EQ(bytes[0], 'x');
    EXPECT_EQ(bytes[1], '#'); // the three bytes of 日 did not fit in the two left
    EXPECT_EQ(platform::Utf16ToUtf8(wide.data(), wide.size(), bytes, 5), 5u);
    EXPECT_EQ(std::string(bytes, 5), "x\xE6\x97\xA5y");
}

} // namespace
