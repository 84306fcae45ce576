#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/core/memory/testing/HexText.h"
#include "runtime/core/reflection/Hashes.h"
#include "runtime/core/reflection/SLocaleTag.h"

namespace {

std::string Bytes(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(i);
    return s;
}

// Expected values worked out from the algorithms' definitions; the tails of 1 to 3 (MurmurHash2)
// and 1 to 15 bytes (MurmurHash3) each take their own path.
TEST(HashMurmur2, KnownValues) {
    struct Case { std::string bytes; uint32_t seed; uint32_t hash; };
    const Case cases[] = {
        {"", 0, 0x00000000u},
        {"", kStringCollectionHashSeed, 0x0478224Fu},
        {"a", 0, 0x92685F5Eu},
        {"ab", 0, 0x1AA14063u},
        {"abc", 0, 0x13577C9Bu},
        {"abcd", 0, 0x26873021u},
        {"hello", 0, 0xE56129CBu},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28Cu, 0x1D84D036u},
        {"ts_Quality", kStringCollectionHashSeed, 0xAE7A0E67u},
        {"abc", kStringCollectionHashSeed, 0x727FC2BEu}, // as the string collection hashes it
    };
    for (const Case& c : cases) EXPECT_EQ(HashMurmur2(c.bytes.data(), c.bytes.size(), c.seed), c.hash) << c.bytes;
    EXPECT_EQ(HashMurmur2(nullptr, 0, 0), 0u);
}

TEST(HashMurmur3_128, KnownValues) {
    struct Case { std::string bytes; uint32_t seed; const char* hash; };
    const Case cases[] = {
        {"", 0, "00000000000000000000000000000000"},
        {"", 1, "b55cff6ee5ab10468335f878aa2d6251"},
        {"a", 0, "897859f6655555855a890e51483ab5e6"},
        {"hello", 0, "029bbd41b3a7d8cb191dae486a901e5b"},
        {"The quick brown fox jumps over the lazy dog", 0, "6c1b07bc7bbc4be347939ac4a93c437a"},
        {Bytes(9), 7, "1c3c54bcf66623dc17825f8fba8d32f9"},
        {Bytes(16), 42, "29de86174ffab552401e4260c55b4d3c"},
        {Bytes(31), 0x9747B28Cu, "678760b094204011070d7594db137616"},
    };
    for (const Case& c : cases) {
        uint8_t out[16];
        HashMurmur3_128(c.bytes.data(), c.bytes.size(), c.seed, out);
        EXPECT_EQ(HexText(out, 16), c.hash) << c.bytes.size() << " bytes";
    }
}

TEST(CompareNoCase, FoldsAsciiCapitalsAndOrdersByTheFirstDifference) {
    struct Case { const char* a; const char* b; int32_t result; };
    const Case cases[] = {
        {"abc", "ABD", 'c' - 'd'},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {"ABC", "abc", 0},
        {"", "", 0},
        {"Zeta", "alpha", 'z' - 'a'},
        {"a\xE9", "a\xC9", static_cast<int8_t>('\xE9') - static_cast<int8_t>('\xC9')}, // no folding beyond ASCII
        {"a", "\x80", 'a' - static_cast<int8_t>('\x80')},                                // signed bytes
        {"[", "a", '[' - 'a'},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareNoCase(c.a, c.b), c.result) << c.a << " / " << c.b;
    EXPECT_EQ(CompareNoCase(nullptr, ""), 0);
    EXPECT_EQ(CompareNoCase(nullptr, "a"), -1);
}

TEST(ParseLocaleTag, LanguageAndRegion) {
    struct Case { const char* text; const char* language; const char* region; };
    const Case cases[] = {
        {"en-US", "en", "US"},
        {"zh-Hans", "zh", "Hans"},
        {" de \t_ AT\r\n", "de", "AT"},
        {"pt/BR", "pt", "BR"},
        {"eng-US", "", ""},       // language of three letters
        {"e-US", "", ""},
        {"e n-US", "", ""},
        {"fr", "fr", ""},
        {"fr-", "fr", ""},
        {"fr- ", "fr", ""},
        {"fr-C@", "fr", ""},      // region of anything but letters and digits
        {"sr-Latn-RS", "sr", "Latn"},
        {"es-419", "es", "419"},
        {"zh-Hantxyz", "zh", "Hant"}, // first four characters kept
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SLocaleTag tag;
        memset(&tag, 0x55, sizeof tag);
        ParseLocaleTag(tag, c.text);
        EXPECT_STREQ(tag.m_aLanguage, c.language) << c.text;
        EXPECT_STREQ(tag.m_aRegion, c.region) << c.text;
        // The unused characters stay zero, so records compare as bytes.
        SLocaleTag expected;
        memset(&expected, 0, sizeof expected);
        memcpy(expected.m_aLanguage, c.language, strlen(c.language));
        memcpy(expected.m_aRegion, c.region, strlen(c.region));
        EXPECT_EQ(memcmp(&tag, &expected, sizeof tag), 0) << c.text;
    }
    SLocaleTag tag;
    ParseLocaleTag(tag, nullptr);
    EXPECT_EQ(tag.m_aLanguage[0], '\0');
    ParseLocaleTag(tag, "en-USxx", 5); // the length bounds the text
    EXPECT_STREQ(tag.m_aRegion, "US");
}

} // namespace
