// Curves, game time and the registrations of "system._shared".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/shared/EntityDescriptors.h"
#include "system/shared/ZCurve.h"
#include "system/shared/ZGameTime.h"
#include "system/shared/ZSystemSharedModule.h"

namespace {

std::string Str(const ZString& s) { return std::string(s.CStr(), s.Length()); }

SCurveKey Key(float x, float value, float c1 = 0.0f, float c0 = 0.0f) {
    return SCurveKey{x, value, 0.0f, 0.0f, 0.0f, 0.0f, c1, c0};
}

} // namespace

// ---- curves --------------------------------------------------------------------------------------

TEST(Curve, OneKeyIsConstant) {
    const SCurveKey key = Key(1.0f, 5.0f, 7.0f, 9.0f);
    ZCurve curve(&key, 1);
    for (float x : {-100.0f, 0.0f, 1.0f, 1.5f, 1e9f}) EXPECT_EQ(curve.Evaluate(x), 5.0f) << x;
    EXPECT_EQ(curve.GetLength(), 0.0f);
}

TEST(Curve, SegmentsEvaluateTheirPolynomial) {
    const SCurveKey keys[] = {Key(0.0f, 2.0f, 3.0f, 2.0f), Key(1.0f, 10.0f)};
    ZCurve curve(keys, 2);
    struct SCase {
        float m_fX;
        float m_fExpected;
    };
    const SCase cases[] = {
        {0.5f, 3.5f},   // c1·t + c0 at t = 0.5
        {0.0f, 2.0f},   // t = 0
        {1.0f, 10.0f},  // at the last key: its value
        {5.0f, 10.0f},  // beyond it
        {-1.0f, 2.0f},  // before the first key: its value
        {std::numeric_limits<float>::quiet_NaN(), 2.0f},
    };
    for (const SCase& c : cases) EXPECT_FLOAT_EQ(curve.Evaluate(c.m_fX), c.m_fExpected) << c.m_fX;
    EXPECT_EQ(curve.GetLength(), 1.0f);

    // A quintic term and a segment that does not start at 0.
    const SCurveKey quintic[] = {SCurveKey{2.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, Key(4.0f, 0.0f)};
    EXPECT_FLOAT_EQ(EvaluateCurve(ZCurve(quintic, 2).GetKeys(), 3.0f), 1.0f / 32.0f);
}

TEST(Curve, NoKeysGiveZero) {
    ZCurve curve;
    EXPECT_EQ(curve.Evaluate(3.0f), 0.0f);
    EXPECT_EQ(curve.GetLength(), 0.0f);
    EXPECT_EQ(curve.GetHash(), 0u);
}

TEST(Curve, HashIsFnv1aOfTheKeyBytes) {
    const SCurveKey key = Key(0.0f, 0.0f);
    // FNV-1a of 32 zero bytes.
    uint32_t expected = 0x811C9DC5u;
    for (int i = 0; i < 32; ++i) expected = (expected ^ 0u) * 16777619u;
    EXPECT_EQ(HashCurveKeys(&key, 1), expected);
    const SCurveKey other = Key(0.0f, 1.0f);
    EXPECT_NE(HashCurveKeys(&other, 1), expected);
    EXPECT_EQ(ZCurve(&key, 1).GetHash(), expected);
}

TEST(Curve, SetKeysCopiesExactlyAndRefusesBadCounts) {
    const SCurveKey keys[] = {Key(0.0f, 1.0f), Key(1.0f, 2.0f), Key(2.0f, 3.0f)};
    TArray<SCurveKey> array;
    ASSERT_TRUE(SetCurveKeys(array, keys, 3));
    EXPECT_EQ(array.Size(), 3u);
    EXPECT_EQ(array.Capacity(), 3u);
    EXPECT_EQ(std::memcmp(array.Data(), keys, sizeof keys), 0);

    EXPECT_TRUE(SetCurveKeys(array, keys, 0)); // nothing changes
    EXPECT_EQ(array.Size(), 3u);
    EXPECT_FALSE(SetCurveKeys(array, nullptr, 2));
    EXPECT_FALSE(SetCurveKeys(array, keys, 0xFFFFFFFFu));
    EXPECT_EQ(array.Size(), 3u);

    // The source may be the array's own keys.
    ASSERT_TRUE(SetCurveKeys(array, array.Data() + 1, 2));
    EXPECT_EQ(array.Size(), 2u);
    EXPECT_EQ(array[0].value, 2.0f);
}

// ---- game time ------------------------------------------------------------------------------------

TEST(GameTime, FormatsHoursMinutesSeconds) {
    struct SCase {
        int64_t m_nTicks;
        const char* m_pExpected;
    };
    const SCase cases[] = {
        {int64_t(3725) << 20, "01:02:05"},
        {0, "00:00:00"},
        {(int64_t(59) << 20) + 1000, "00:00:59"},
        {int64_t(100 * 3600 + 1) << 20, "100:00:01"},
        {INT64_MAX, "FOREVER"},
    };
    for (const SCase& c : cases) EXPECT_EQ(Str(FormatGameTime(ZGameTime{c.m_nTicks})), c.m_pExpected) << c.m_nTicks;
}

TEST(GameTime, TextConversions) {
    struct SCase {
        const char* m_pText;
        bool m_bValid;
        int64_t m_nTicks;
    };
    const SCase cases[] = {
        {"-5", true, -5},
        {"0", true, 0},
        {"1048576", true, 1048576},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"12a", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
    };
    for (const SCase& c : cases) {
        ZGameTime time{77};
        EXPECT_EQ(ParseGameTime(c.m_pText, uint32_t(std::strlen(c.m_pText)), &time), c.m_bValid) << c.m_pText;
        EXPECT_EQ(time.m_nTicks, c.m_bValid ? c.m_nTicks : 77) << c.m_pText;
    }
    EXPECT_EQ(Str(GameTimeToText(ZGameTime{-42})), "-42");
    EXPECT_EQ(ZGameTime::FromSeconds(3).m_nTicks, int64_t(3) << 20);
    EXPECT_EQ(ZGameTime::FromSeconds(0.5f).m_nTicks, int64_t(1) << 19);
    EXPECT_EQ(ZGameTime::FromSeconds(-1.25).m_nTicks, -(int64_t(5) << 18));
    EXPECT_EQ(ZGameTime::FromSeconds(1e300).m_nTicks, INT64_MAX);
}

// ---- registration ---------------------------------------------------------------------------------

class SystemSharedModule : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static ZSystemSharedModule s_module;
        s_module.Initialize();
    }
};

TEST_F(SystemSharedModule, RegistersTheSharedTypes) {
    for (const char* name : {"ZCurve", "ZGameTime", "SEntityPropertyDescriptor", "SEntityPinDescriptor",
                             "SExposedEntityDescriptor", "SExposedEntityTypeDescriptor", "STypeReference",
                             "SExposedTypeInfo", "SEntityTypeDescriptor", "TArray<SEntityPinDescriptor>",
                             "TMap<ZString,TArray<ZString>>"}) {
        EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
    }
    const ZTypeInfo* descriptor = GetTypeRegistry()->FindType("SEntityTypeDescriptor");
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(descriptor->AsClass(), nullptr);
    const ZClassTypeInfo* info = descriptor->AsClass();
    ASSERT_EQ(info->m_nMemberCount, 14);
    EXPECT_STREQ(info->m_pMembers[0].m_pName, "typeName");
    EXPECT_STREQ(info->m_pMembers[13].m_pName, "exposedEntitiesTypes");
    EXPECT_EQ(info->m_pMembers[13].m_nID, TypeMemberID("exposedEntitiesTypes"));

    const ZClassTypeInfo* curve = GetTypeRegistry()->FindType("ZCurve")->AsClass();
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->m_nMemberCount, 1);
    EXPECT_STREQ(curve->m_pMembers[0].m_pName, "data");
    EXPECT_EQ(curve->m_pMembers[0].m_pType, TypeOf<TArray<SCurveKey>>());
}

TEST_F(SystemSharedModule, GameTimeConvertsFromSecondsAndText) {
    ZGameTime time;
    EXPECT_TRUE(ConvertValue(&time, TypeOf<ZGameTime>(), ZVariantRef(int32_t(2))));
    EXPECT_EQ(time.m_nTicks, int64_t(2) << 20);
    EXPECT_TRUE(ConvertValue(&time, TypeOf<ZGameTime>(), ZVariantRef(1.5f)));
    EXPECT_EQ(time.m_nTicks, int64_t(3) << 19);
    EXPECT_TRUE(ConvertValue(&time, TypeOf<ZGameTime>(), ZVariantRef(0.25)));
    EXPECT_EQ(time.m_nTicks, int64_t(1) << 18);

    const ZTypeInfo* type = GetTypeRegistry()->FindType("ZGameTime");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->Parse(&time, "-5"_zs));
    EXPECT_EQ(time.m_nTicks, -5);
    EXPECT_FALSE(type->Parse(&time, "5x"_zs));
    EXPECT_EQ(Str(type->ToString(&time)), "-5");
}

TEST_F(SystemSharedModule, DescriptorArraysWorkThroughTheirDescriptions) {
    const ZTypeInfo* type = GetTypeRegistry()->FindType("TArray<SEntityPropertyDescriptor>");
    ASSERT_NE(type, nullptr);
    const ZArrayTypeInfo* array = type->AsArray();
    ASSERT_NE(array, nullptr);
    TArray<SEntityPropertyDescriptor> values;
    SEntityPropertyDescriptor property;
    property.sName = "m_fSpeed"_zs;
    property.type = "float32"_zs;
    property.attributes.PushBack("min=0"_zs);
    array->m_pContainerOperations->m_pSet(&values, ZVariantRef(property), 2);
    ASSERT_EQ(values.Size(), 3u);
    EXPECT_TRUE(values[2].sName == "m_fSpeed");
    EXPECT_EQ(values[2].attributes.Size(), 1u);
    EXPECT_TRUE(values[0].sName.IsEmpty());
}
