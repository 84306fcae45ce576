// Member appends, enumeration and number reads of dynamic-object records, and vector texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/core/math/SVector.h"
#include "runtime/core/reflection/DynamicObjectMembers.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"

namespace {

std::string S(const ZString& text) { return std::string(text.CStr(), text.Length()); }

enum class ETestItemType : int32_t { eGun = 4, eKnife = 9 };
STypeNameBuffer s_ItemTypeName("ETestMembersItemType");
const SEnumEntry s_aItemTypeEntries[] = {{"eGun", 4}, {"eKnife", 9}, {"eGun", 77}};
ZEnumTypeInfo s_ItemType =
    MakeEnumTypeInfo<ETestItemType>(s_ItemTypeName, s_aItemTypeEntries, GetEnumTypeOperations(4, true));

class DynamicObjectMembers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterTypesOnce({&s_ItemType}); }
};

TEST_F(DynamicObjectMembers, AppendsAddMembersInCallOrderWithoutLooking) {
    ZDynamicObject report(0u);
    ZDynamicObject::Members& members = *report.GetMembers();
    AppendDynamicBool(members, "Sniper"_zs, true);
    AppendDynamicBool(members, "Sniper"_zs, false);
    AppendDynamicNumber(members, "BodyPartId"_zs, int32_t(7));
    AppendDynamicNumber(members, "TotalDamage"_zs, 12.5f);
    AppendDynamicGuid(members, "SetPieceId"_zs, ZGuid());
    AppendDynamicString(members, "ActorName"_zs, "Agent"_zs);
    EXPECT_EQ(S(report.ToString()), "{\"Sniper\":true,\"Sniper\":false,\"BodyPartId\":7.000000,\"TotalDamage\":12.500000,"
                                    "\"SetPieceId\":\"00000000-0000-0000-0000-000000000000\",\"ActorName\":\"Agent\"}");
    EXPECT_EQ(report.Get("BodyPartId"_zs).GetTypeID(), TypeOf<double>());
    EXPECT_EQ(report.Get("SetPieceId"_zs).GetTypeID(), TypeOf<ZString>());
    // Literal keys are kept as they are, without a copy.
    EXPECT_TRUE(members[0].sKey.IsLiteral());
}

TEST_F(DynamicObjectMembers, TryGetEnumByPathReadsEntryNames) {
    ZDynamicObject record(0u);
    record.SetByPath("item.type"_zs, ZDynamicObject::FromCString("eKnife"));
    record.SetByPath("item.first"_zs, ZDynamicObject::FromCString("eGun"));
    record.SetByPath("item.number"_zs, ZDynamicObject::FromNumber(4));
    record.SetByPath("item.other"_zs, ZDynamicObject::FromCString("eknife"));

    ETestItemType type = ETestItemType::eGun;
    EXPECT_TRUE(TryGetEnumByPath(&record, "item.type"_zs, &type));
    EXPECT_EQ(type, ETestItemType::eKnife);
    int32_t value = -1;
    EXPECT_TRUE(TryGetEnumByPath(&record, "item.first"_zs, &s_ItemType, &value));
    EXPECT_EQ(value, 4); // the first entry of that name

    for (const char* path : {"item.number", "item.other", "item.missing", "item"}) {
        value = -1;
        EXPECT_FALSE(TryGetEnumByPath(&record, ZString::FromCString(path), &s_ItemType, &value)) << path;
        EXPECT_EQ(value, -1) << path;
    }
    EXPECT_FALSE(TryGetEnumByPath(nullptr, "item.type"_zs, &s_ItemType, &value));
    EXPECT_FALSE(TryGetEnumByPath(&record, "item.type"_zs, GetTypeInfo(TypeOf<int32_t>()), &value));
    EXPECT_EQ(value, -1);
}

TEST_F(DynamicObjectMembers, GetUInt64) {
    const uint64_t fallback = 77;
    struct Case {
        double number;
        uint64_t expected;
    };
    const Case cases[] = {
        {9.5, 9},
        {-1.0, 0xFFFFFFFFFFFFFFFFull},
        {0.0, 0},
        {9223372036854775808.0, 0x8000000000000000ull},
        {18446744073709549568.0, 0xFFFFFFFFFFFFF800ull},
        {18446744073709551616.0, 0x8000000000000000ull},
        {std::numeric_limits<double>::quiet_NaN(), 0x8000000000000000ull},
        {-1e30, 0x8000000000000000ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetUInt64(ZVariantRef(c.number), &fallback), c.expected) << c.number;
    }
    const uint64_t stored = 0x123456789ABCDEF0ull;
    EXPECT_EQ(GetUInt64(ZVariantRef(stored), &fallback), stored);
    EXPECT_EQ(GetUInt64(ZVariantRef("5"_zs), &fallback), fallback);
    EXPECT_EQ(GetUInt64(ZVariantRef(), &fallback), fallback);
    EXPECT_EQ(GetUInt64(ZVariantRef(), nullptr), 0u);
}

TEST_F(DynamicObjectMembers, Vector3ToDynamicText) {
    ZDynamicObject out = ZDynamicObject::FromNumber(1);
    EXPECT_EQ(&Vector3ToDynamicText(out, SVector3{1.0f, 0.5f, -2.0f}), &out);
    EXPECT_EQ(out.GetTypeID(), TypeOf<ZString>());
    EXPECT_TRUE(out.EqualsString("1, 0.5, -2"));
    Vector3ToDynamicText(out, SVector3{1e-7f, 123456789.0f, 0.0f});
    EXPECT_TRUE(out.EqualsString("1e-07, 1.23457e+08, 0"));
}

} // namespace
