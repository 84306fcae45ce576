// The math records as the type registry describes them: every member by name, id, type and
// offset, looked up the ways entity properties and serialized data do.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/core/math/SMatrix.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/statictables/MathTypeProperties.h"

namespace {

struct SExpectedMember {
    const char* m_pName;
    TypeID m_pType;
    int64_t m_nOffset;
    uint32_t m_nID;
};

struct SExpectedType {
    const char* m_pName;
    uint16_t m_nSize;
    uint16_t m_nAlignment;
    std::vector<SExpectedMember> m_aMembers;
};

const std::vector<SExpectedType>& ExpectedTypes() {
    const TypeID f = TypeOf<float>();
    const TypeID f4 = TypeOf<float4>();
    const TypeID v3 = TypeOf<SVector3>();
    static const std::vector<SExpectedType> types = {
        {"float4", 16, 16, {{"x", f, 0, 0x8CDC1683}, {"y", f, 4, 0xFBDB2615}, {"z", f, 8, 0x62D277AF}, {"w", f, 12, 0x1C630B12}}},
        {"SVector2", 8, 4, {{"x", f, 0, 0x8CDC1683}, {"y", f, 4, 0xFBDB2615}}},
        {"SVector3", 12, 4, {{"x", f, 0, 0x8CDC1683}, {"y", f, 4, 0xFBDB2615}, {"z", f, 8, 0x62D277AF}}},
        {"SVector4", 16, 4, {{"x", f, 0, 0x8CDC1683}, {"y", f, 4, 0xFBDB2615}, {"z", f, 8, 0x62D277AF}, {"w", f, 12, 0x1C630B12}}},
        {"SMatrix", 64, 16,
         {{"XAxis", f4, 0, 0xCA3885CF}, {"YAxis", f4, 16, 0xF758AC7F}, {"ZAxis", f4, 32, 0xB0F8D6AF}, {"Trans", f4, 48, 0xB1E031B9}}},
        {"SMatrix33", 36, 4, {{"XAxis", v3, 0, 0xCA3885CF}, {"YAxis", v3, 12, 0xF758AC7F}, {"ZAxis", v3, 24, 0xB0F8D6AF}}},
        {"SMatrix43", 48, 4,
         {{"XAxis", v3, 0, 0xCA3885CF}, {"YAxis", v3, 12, 0xF758AC7F}, {"ZAxis", v3, 24, 0xB0F8D6AF}, {"Trans", v3, 36, 0xB1E031B9}}},
        {"SMatrix44", 64, 4,
         {{"m11", f, 0, 0x28CD86E9}, {"m12", f, 4, 0xB1C4D753}, {"m13", f, 8, 0xC6C3E7C5}, {"m14", f, 12, 0x58A77266},
          {"m21", f, 16, 0x03E0D52A}, {"m22", f, 20, 0x9AE98490}, {"m23", f, 24, 0xEDEEB406}, {"m24", f, 28, 0x738A21A5},
          {"m31", f, 32, 0x1AFBE46B}, {"m32", f, 36, 0x83F2B5D1}, {"m33", f, 40, 0xF4F58547}, {"m34", f, 44, 0x6A9110E4},
          {"m41", f, 48, 0x55BA72AC}, {"m42", f, 52, 0xCCB32316}, {"m43", f, 56, 0xBBB41380}, {"m44", f, 60, 0x25D08623}}},
    };
    return types;
}

// The member of a class with a property id, as stored data addresses it; null when none.
const STypeMember* FindByID(const ZClassTypeInfo* type, uint32_t id) {
    for (uint32_t i = 0; i < type->m_nMemberCount; ++i) {
        if (type->m_pMembers[i].m_nID == id) return &type->m_pMembers[i];
    }
    return nullptr;
}

TEST(MathTypeProperties, TheRegistryKnowsEveryMemberOfTheEightRecords) {
    ZTypeRegistry* registry = GetTypeRegistry();
    for (const SExpectedType& expected : ExpectedTypes()) {
        SCOPED_TRACE(expected.m_pName);
        ZTypeInfo* info = registry->FindType(expected.m_pName);
        ASSERT_NE(info, nullptr);
        const ZClassTypeInfo* type = info->AsClass();
        ASSERT_NE(type, nullptr); // flag 0x4, a reflected record
        EXPECT_EQ(type->m_nSize, expected.m_nSize);
        EXPECT_EQ(type->m_nAlignment, expected.m_nAlignment);
        ASSERT_EQ(type->m_nMemberCount, expected.m_aMembers.size());
        for (size_t i = 0; i < expected.m_aMembers.size(); ++i) {
            const SExpectedMember& want = expected.m_aMembers[i];
            const STypeMember& member = type->m_pMembers[i];
            SCOPED_TRACE(want.m_pName);
            EXPECT_STREQ(member.m_pName, want.m_pName);
            EXPECT_EQ(member.m_nID, want.m_nID);
            EXPECT_EQ(member.m_pType, want.m_pType);
            EXPECT_EQ(member.m_nOffset, want.m_nOffset);
            EXPECT_EQ(member.m_nFlags, 0);
            EXPECT_EQ(member.m_pEntityData, nullptr);
            // Found by name and by id, as properties and stored data look them up.
            EXPECT_EQ(type->FindMember(0, want.m_pName).m_pMember, &member);
            EXPECT_EQ(FindByID(type, want.m_nID), &member);
        }
    }
}

TEST(MathTypeProperties, LookupsOfMembersARecordLacksFindNothing) {
    const ZClassTypeInfo* vector3 = GetTypeRegistry()->FindType("SVector3")->AsClass();
    ASSERT_NE(vector3, nullptr);
    EXPECT_EQ(FindByID(vector3, 0x1C630B12u), nullptr); // "w"
    EXPECT_EQ(vector3->FindMember(0, "w").m_pMember, nullptr);
    EXPECT_EQ(vector3->FindMember(0, "X").m_pMember, nullptr); // names keep their case
    const ZClassTypeInfo* matrix33 = GetTypeRegistry()->FindType("SMatrix33")->AsClass();
    EXPECT_EQ(matrix33->FindMember(0, "Trans").m_pMember, nullptr);
}

TEST(MathTypeProperties, MemberNamesAreSharedBetweenTables) {
    EXPECT_EQ(kVector3Properties[0].m_pName, kFloat4Properties[0].m_pName);
    EXPECT_EQ(kVector2Properties[1].m_pName, kVector4Properties[1].m_pName);
    EXPECT_EQ(kMatrixProperties[3].m_pName, kMatrix43Properties[3].m_pName);
    EXPECT_EQ(kMatrix33Properties[0].m_pName, kMatrix43Properties[0].m_pName);
}

TEST(MathTypeProperties, MemberOffsetsAddressTheValuesOfARecord) {
    SMatrix43 matrix{};
    matrix.Trans = SVector3{4.0f, 5.0f, 6.0f};
    matrix.YAxis.z = -1.5f;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&matrix);
    const ZClassTypeInfo* type = GetTypeRegistry()->FindType("SMatrix43")->AsClass();
    const ZClassTypeInfo* row = GetTypeRegistry()->FindType("SVector3")->AsClass();
    float value = 0.0f;
    std::memcpy(&value, bytes + type->FindMember(0, "Trans").m_pMember->m_nOffset + row->FindMember(0, "y").m_pMember->m_nOffset,
                sizeof value);
    EXPECT_EQ(value, 5.0f);
    std::memcpy(&value, bytes + type->FindMember(0, "YAxis").m_pMember->m_nOffset + row->FindMember(0, "z").m_pMember->m_nOffset,
                sizeof value);
    EXPECT_EQ(value, -1.5f);
}

} // namespace
