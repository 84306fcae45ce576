// The survey's query helper over a scripted source: connecting, querying and the typed getters.
#include <gtest/gtest.h>

#include "application/survey/ZWmiQuery.h"
#include "application/survey/tests/SurveyTestSupport.h"

namespace {

using platform::ESurveyNamespace;
using platform::SSurveyValue;
using survey_test::Object;
using survey_test::S;
using survey_test::Str;

TArray<ZString> Names(std::initializer_list<const char*> names) {
    TArray<ZString> list;
    for (const char* name : names) list.PushBack(ZString::FromCString(name));
    return list;
}

class WmiQuery : public testing::Test {
protected:
    platform::ScriptedSurveySource m_Source;
    platform::ScopedSurveySource m_Scope{&m_Source};
};

TEST_F(WmiQuery, ReadsTheRequestedPropertiesOfEveryObject) {
    m_Source.AddObject(ESurveyNamespace::Cimv2, "Win32_Thing",
                       Object({{"Name", Str("  first  ")}, {"Size", SSurveyValue::UInt64(1ull << 40)},
                               {"Count", SSurveyValue::UInt32(7)}, {"Small", SSurveyValue::UInt16(9)},
                               {"Score", SSurveyValue::Real32(7.9f)}, {"CurrentTimeZone", SSurveyValue::SInt16(-300)},
                               {"IPEnabled", SSurveyValue::Boolean(true)},
                               {"ChassisTypes", SSurveyValue::UInt16Array({9, 3})}}));
    m_Source.AddObject(ESurveyNamespace::Cimv2, "Win32_Thing",
                       Object({{"Name", Str("   ")}, {"Size", Str("")}, {"IPEnabled", SSurveyValue::Boolean(false)}}));
    ZWmiQuery query;
    ASSERT_TRUE(query.Connect(0));
    ASSERT_TRUE(query.Query("Win32_Thing", Names({"Name", "Size", "Count", "Small", "Score", "CurrentTimeZone",
                                                  "IPEnabled", "ChassisTypes", "Missing"})));
    ASSERT_EQ(query.GetRowCount(), 2u);

    ZString text;
    EXPECT_TRUE(query.GetString(0, "Name"_zs, text));
    EXPECT_EQ(S(text), "first");
    EXPECT_TRUE(query.GetString(1, "Name"_zs, text)); // only blanks: true with an empty text
    EXPECT_EQ(S(text), "");
    EXPECT_FALSE(query.GetString(0, "Size"_zs, text)); // a 64-bit number is no text...
    EXPECT_TRUE(query.GetString(0, "Size"_zs, text, true)); // ...unless any type is allowed
    EXPECT_EQ(S(text), "1099511627776");
    EXPECT_FALSE(query.GetString(1, "Size"_zs, text, true)); // an empty text
    EXPECT_FALSE(query.GetString(0, "name"_zs, text));       // names are matched exactly
    EXPECT_FALSE(query.GetString(0, "Missing"_zs, text));
    EXPECT_FALSE(query.GetString(2, "Name"_zs, text));       // no such row
    EXPECT_EQ(S(text), "");

    uint32_t count = 0;
    EXPECT_TRUE(query.GetUInt32("Count"_zs, count));
    EXPECT_EQ(count, 7u);
    EXPECT_FALSE(query.GetUInt32("Small"_zs, count)); // the CIM type must match
    EXPECT_EQ(count, 0u);
    uint16_t small = 0;
    EXPECT_TRUE(query.GetUInt16("Small"_zs, small));
    EXPECT_EQ(small, 9);
    float score = 0;
    EXPECT_TRUE(query.GetFloat("Score"_zs, score));
    EXPECT_EQ(score, 7.9f);
    int16_t zone = 0;
    EXPECT_TRUE(query.GetCurrentTimeZone(zone));
    EXPECT_EQ(zone, -300);
    bool enabled = false;
    EXPECT_TRUE(query.GetIPEnabled(0, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(query.GetIPEnabled(1, enabled));
    EXPECT_FALSE(enabled);
    uint16_t chassis = 0;
    EXPECT_TRUE(query.GetChassisType(chassis));
    EXPECT_EQ(chassis, 9); // the first of several
}

TEST_F(WmiQuery, FailuresLeaveTheirMessageAndCode) {
    m_Source.FailConnect(ESurveyNamespace::Storage, int32_t(0x8004100E));
    ZWmiQuery query;
    EXPECT_FALSE(query.Connect(1));
    EXPECT_EQ(S(query.m_sError), "Could not connect to WMI server instance.");
    EXPECT_EQ(query.m_nResult, int32_t(0x8004100E));
    // A query without a connection keeps the connection's code.
    EXPECT_FALSE(query.Query("MSFT_PhysicalDisk", Names({"MediaType"})));
    EXPECT_EQ(S(query.m_sError), "Need to initialize the query first!");
    EXPECT_EQ(query.m_nResult, int32_t(0x8004100E));

    ZWmiQuery unknown;
    ASSERT_TRUE(unknown.Connect(0));
    EXPECT_FALSE(unknown.Query("Win32_Nothing", Names({"Name"})));
    EXPECT_EQ(S(unknown.m_sError), "WMI Query failed");
    EXPECT_EQ(unknown.m_nResult, platform::kSurveyErrorInvalidClass);

    ZWmiQuery empty;
    ASSERT_TRUE(empty.Connect(0));
    EXPECT_FALSE(empty.RunQuery(ZString(), Names({"Name"})));
    EXPECT_EQ(S(empty.m_sError), "");
    EXPECT_EQ(empty.m_nResult, 0);

    m_Source.SetAvailable(false);
    ZWmiQuery none;
    EXPECT_FALSE(none.Connect(0));
    EXPECT_EQ(S(none.m_sError), "Failed to create WMI instance.");
}

TEST_F(WmiQuery, AQueryWithoutObjectsSucceedsAndEveryGetterResets) {
    m_Source.DeclareClass(ESurveyNamespace::Cimv2, "Win32_WinSAT");
    ZWmiQuery query;
    ASSERT_TRUE(query.Connect(0));
    ASSERT_TRUE(query.Query("Win32_WinSAT", Names({"CPUScore", "WinSATAssessmentState"})));
    EXPECT_EQ(query.GetRowCount(), 0u);
    ZString text = "left"_zs;
    uint32_t number = 5;
    float real = 5;
    bool flag = true;
    EXPECT_FALSE(query.GetString(0, "CPUScore"_zs, text));
    EXPECT_FALSE(query.GetUInt32("WinSATAssessmentState"_zs, number));
    EXPECT_FALSE(query.GetFloat("CPUScore"_zs, real));
    EXPECT_FALSE(query.GetIPEnabled(0, flag));
    EXPECT_EQ(S(text), "");
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(real, 0.0f);
    EXPECT_FALSE(flag);
}

} // namespace
