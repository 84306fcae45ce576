// ZGuid text form, parsing, order and generation; ZGuidString; the shared locale records.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/core/reflection/LocaleRecords.h"
#include "runtime/core/reflection/ZGuid.h"

namespace {

std::string S(const ZString& text) { return std::string(text.CStr(), text.Length()); }

ZGuid Parse(const char* text) {
    ZGuid guid;
    EXPECT_TRUE(ZGuid::FromString(ZString::FromCString(text), guid)) << text;
    return guid;
}

TEST(Guid, ParsesAnyHexDigitsAndPrintsTheCanonicalForm) {
    const ZGuid guid = Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_EQ(guid._a, 0x01234567u);
    EXPECT_EQ(guid._b, 0x89ABu);
    EXPECT_EQ(guid._c, 0xCDEFu);
    const uint8_t bytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(guid.Bytes()[i], bytes[i]) << i;
    EXPECT_EQ(S(guid.ToString()), "01234567-89ab-cdef-0123-456789abcdef");
    // Other characters are skipped wherever they stand.
    EXPECT_EQ(S(Parse("0123456789abcdef 0123456789ABCDEF").ToString()), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_EQ(S(Parse("x0-1-2-3-4-5-6-7-8-9-a-b-c-d-e-f-0-1-2-3-4-5-6-7-8-9-a-b-c-d-e-fz").ToString()),
              "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_EQ(S(ZGuid().ToString()), "00000000-0000-0000-0000-000000000000");
}

TEST(Guid, AnyOtherDigitCountFailsWithTheNullGuid) {
    for (const char* text : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
                             "not a guid at all"}) {
        ZGuid guid = Parse("ffffffff-ffff-ffff-ffff-ffffffffffff");
        EXPECT_FALSE(ZGuid::FromString(ZString::FromCString(text), guid)) << text;
        EXPECT_TRUE(guid.IsNull()) << text;
    }
}

TEST(Guid, OrdersFieldByFieldUnsigned) {
    EXPECT_TRUE(Parse("00000000-0000-0000-0000-000000000001") < Parse("00000000-0000-0000-0000-000000000002"));
    EXPECT_FALSE(Parse("00000000-0000-0000-0000-000000000002") < Parse("00000000-0000-0000-0000-000000000001"));
    EXPECT_TRUE(Parse("7fffffff-ffff-ffff-ffff-ffffffffffff") < Parse("80000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(Parse("00000000-0001-0000-0000-000000000000") < Parse("00000000-8000-0000-0000-000000000000"));
    EXPECT_TRUE(Parse("00000000-0000-0000-7f00-000000000000") < Parse("00000000-0000-0000-8000-000000000000"));
    EXPECT_FALSE(ZGuid() < ZGuid());
}

TEST(Guid, NewGuidsAreVersionFourWithTheStandardVariant) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const ZGuid guid = ZGuid::CreateNew();
        EXPECT_EQ(guid._c & 0xF000, 0x4000);
        EXPECT_EQ(guid.Bytes()[0] & 0xC0, 0x80);
        EXPECT_FALSE(guid.IsNull());
        seen.insert(S(guid.ToString()));
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(Guid, GuidStringCarriesTheText) {
    const ZGuid guid = Parse("0123456789abcdef0123456789ABCDEF");
    const ZGuidString text(guid);
    EXPECT_EQ(S(text.m_sText), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_EQ(text.m_Guid, guid);
    EXPECT_TRUE(text == ZGuidString(guid));
    EXPECT_TRUE(ZGuidString().m_sText.IsEmpty());
    EXPECT_TRUE(ZGuidString().m_Guid.IsNull());
}

TEST(LocaleRecords, AreParsedOnce) {
    EXPECT_STREQ(GetLocaleEnUS().m_aLanguage, "en");
    EXPECT_STREQ(GetLocaleEnUS().m_aRegion, "US");
    EXPECT_STREQ(GetLocaleZhHans().m_aLanguage, "zh");
    EXPECT_STREQ(GetLocaleZhHans().m_aRegion, "Hans");
    EXPECT_EQ(&GetLocaleEnUS(), &GetLocaleEnUS());
}

} // namespace
