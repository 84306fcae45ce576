#include <gtest/gtest.h>

#include <cstring>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/reflection/CoreTypes.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"

namespace {

struct SExpectedType {
    const char* m_pName;
    uint16_t m_nSize;
    uint16_t m_nAlignment;
    uint32_t m_nFlags;
};

// The published layout of every core type.
const SExpectedType kCoreTypes[] = {
    {"void", 0, 0, 0},
    {"char", 1, 1, 0x400},
    {"bool", 1, 1, 0x400},
    {"int8", 1, 1, 0x400},
    {"uint8", 1, 1, 0x400},
    {"int16", 2, 2, 0x400},
    {"uint16", 2, 2, 0x400},
    {"int32", 4, 4, 0x400},
    {"uint32", 4, 4, 0x400},
    {"int64", 8, 8, 0x400},
    {"uint64", 8, 8, 0x400},
    {"float32", 4, 4, 0x400},
    {"float64", 8, 8, 0x400},
    {"ZString", 16, 8, 0},
    {"TStringLiteral", 8, 8, 0},
    {"ZVariant", 16, 8, 0},
    {"float1", 16, 16, 0},
    {"float4", 16, 16, 0x4},
    {"SVector2", 8, 4, 0x4},
    {"SVector3", 12, 4, 0x4},
    {"SVector4", 16, 4, 0x4},
    {"SMatrix", 64, 16, 0x4},
    {"SMatrix33", 36, 4, 0x4},
    {"SMatrix43", 48, 4, 0x4},
    {"SMatrix44", 64, 4, 0x4},
    {"TypeID", 8, 8, 0},
    {"TArray<ZVariant>", 24, 8, 0x30},
    {"TArray<uint8>", 24, 8, 0x30},
    {"TArray<ZString>", 24, 8, 0x30},
    {"TMap<ZString,ZString>", 40, 8, 0x210},
    {"TMap<ZString,ZVariant>", 40, 8, 0x210},
    {"ZBitArray", 32, 8, 0x4},
    {"ZPath", 24, 8, 0x4},
    {"ZStringBuilder", 24, 8, 0x4},
    {"ZComponentCreator", 40, 8, 0x4},
    {"IComponentInterface", 8, 0, 0x4},
    {"ZFilePath", 24, 8, 0x4},
    {"ZDynamicObject", 16, 8, 0x4},
    {"ZEntityPath", 96, 8, 0x4},
    {"ZER64", 24, 8, 0x4},
    {"ZScopedER64", 48, 8, 0x4},
    {"ZGuid", 16, 8, 0x4},
    {"ZGuidString", 32, 8, 0x4},
    {"ZResourceID", 16, 8, 0x4},
    {"ZRuntimePinConDesc", 24, 8, 0x4},
    {"ZScopedRuntimePinConDesc", 48, 8, 0x4},
    {"ZTime", 8, 8, 0x4},
    {"TArray<char>", 24, 8, 0x30},
    {"SColorRGB", 12, 4, 0x4},
    {"SColorRGBA", 16, 4, 0x4},
    {"ZDynamicObject.SArrayTypesRegistrar", 48, 8, 0x4},
    {"TArray<SDynamicObjectKeyValuePair>", 24, 8, 0x30},
    {"TArray<ZDynamicObject>", 24, 8, 0x30},
    {"SDynamicObjectKeyValuePair", 32, 8, 0x4},
    {"TArray<uint64>", 24, 8, 0x30},
};

TEST(CoreTypes, EveryCoreTypeIsFoundWithItsLayout) {
    ZTypeRegistry* registry = GetTypeRegistry();
    for (const SExpectedType& expected : kCoreTypes) {
        ZTypeInfo* type = registry->FindType(expected.m_pName);
        ASSERT_NE(type, nullptr) << expected.m_pName;
        EXPECT_STREQ(type->GetFullName(), expected.m_pName);
        EXPECT_EQ(type->m_nSize, expected.m_nSize) << expected.m_pName;
        EXPECT_EQ(type->m_nAlignment, expected.m_nAlignment) << expected.m_pName;
        EXPECT_EQ(type->m_nFlags, expected.m_nFlags) << expected.m_pName;
        EXPECT_EQ(type->m_pTypeID->m_pTypeInfo, type) << expected.m_pName;
    }
    // The two pairs have a const-qualified argument: never named, never found.
    EXPECT_EQ(registry->FindType("TPair<const ZString,ZString>"), nullptr);
    EXPECT_EQ(registry->FindType("TPair<ZString,ZVariant>"), nullptr);
    ZTypeInfo* pair = TypeOf<TPair<const ZString, ZVariant>>()->m_pTypeInfo;
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->m_nSize, 32);
    ASSERT_NE(pair->AsClass(), nullptr);
    EXPECT_EQ(pair->AsClass()->m_nMemberCount, 2);
    EXPECT_EQ(pair->FindMember(0, "m_value").m_pMember->m_nOffset, 16);
}

TEST(CoreTypes, IdentitiesOfTheCoreTypes) {
    GetTypeRegistry();
    EXPECT_TRUE(TypeOf<TypeID>()->IsPointer()); // TypeID's identity is a pointer form
    EXPECT_EQ(TypeOf<TypeID>()->m_pTypeInfo->m_pName, std::string("TypeID"));
    EXPECT_EQ(TypeOf<TStringLiteral>()->m_pTypeInfo->m_pOperations, nullptr);
    EXPECT_EQ(TypeOf<ZDynamicObject>()->m_pTypeInfo->m_pOperations, &g_VariantOperations);
    const ZMapTypeInfo* map = TypeOf<TMap<ZString, ZVariant>>()->m_pTypeInfo->AsMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_pPairType, (TypeOf<TPair<const ZString, ZVariant>>()));
    const ZArrayTypeInfo* array = TypeOf<TArray<uint64_t>>()->m_pTypeInfo->AsArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_pElementType, TypeOf<uint64_t>());
    ASSERT_NE(array->m_pContainerOperations, nullptr);
    ASSERT_NE(array->m_pResize, nullptr);
}

TEST(CoreTypes, MembersOfTheSecondGroup) {
    ZTypeRegistry* registry = GetTypeRegistry();
    const ZClassTypeInfo* guid = registry->FindType("ZGuid")->AsClass();
    ASSERT_NE(guid, nullptr);
    ASSERT_EQ(guid->m_nMemberCount, 11);
    const char* names[] = {"_a", "_b", "_c", "_d", "_e", "_f", "_g", "_h", "_i", "_j", "_k"};
    const int64_t offsets[] = {offsetof(ZGuid, _a), offsetof(ZGuid, _b), offsetof(ZGuid, _c), offsetof(ZGuid, _d),
                               offsetof(ZGuid, _e), offsetof(ZGuid, _f), offsetof(ZGuid, _g), offsetof(ZGuid, _h),
                               offsetof(ZGuid, _i), offsetof(ZGuid, _j), offsetof(ZGuid, _k)};
    for (int i = 0; i < 11; ++i) {
        EXPECT_STREQ(guid->m_pMembers[i].m_pName, names[i]);
        EXPECT_EQ(guid->m_pMembers[i].m_nOffset, offsets[i]);
    }

    const SFoundTypeMember size = registry->FindType("ZBitArray")->FindMember(0, "m_nSize");
    ASSERT_NE(size.m_pMember, nullptr);
    EXPECT_EQ(size.m_pMember->m_nID, 0xDA61D51Du);
    EXPECT_EQ(size.m_pMember->m_nOffset, 24);
    EXPECT_EQ(size.m_pMember->m_pType, TypeOf<uint32_t>());

    // Every member id is the CRC-32 of the member's name (the zlib CRC: check value 0xCBF43926).
    static_assert(TypeMemberID("123456789") == 0xCBF43926u && TypeMemberID("a") == 0xE8B7BE43u);
    for (const SExpectedType& expected : kCoreTypes) {
        const ZClassTypeInfo* type = registry->FindType(expected.m_pName)->AsClass();
        if (type == nullptr) continue;
        for (uint32_t i = 0; i < type->m_nMemberCount; ++i) {
            const STypeMember& member = type->m_pMembers[i];
            EXPECT_EQ(member.m_nID, TypeMemberID(member.m_pName)) << member.m_pName;
        }
    }

    const SFoundTypeMember value = registry->FindType("SDynamicObjectKeyValuePair")->FindMember(0, "value");
    ASSERT_NE(value.m_pMember, nullptr);
    EXPECT_EQ(value.m_pMember->m_pType, TypeOf<ZDynamicObject>());
    EXPECT_EQ(value.m_pMember->m_nOffset, int64_t(offsetof(SDynamicObjectKeyValuePair, value)));
    const SFoundTypeMember alpha = registry->FindType("SColorRGBA")->FindMember(0, "a");
    ASSERT_NE(alpha.m_pMember, nullptr);
    EXPECT_EQ(alpha.m_pMember->m_nOffset, 12);
    for (const char* none : {"IComponentInterface", "ZEntityPath", "ZGuidString"}) {
        EXPECT_EQ(registry->FindType(none)->AsClass()->m_nMemberCount, 0) << none;
    }
}

TEST(CoreTypes, RegisteringTheArraysAgainChangesNothing) {
    ZTypeRegistry* registry = GetTypeRegistry();
    ZTypeInfo* strings = registry->FindType("TArray<ZString>");
    ZTypeInfo* variants = registry->FindType("TArray<ZVariant>");
    const uint32_t named = registry->GetNamedTypeCount();
    const uint32_t unnamed = registry->GetUnnamedTypeCount();
    RegisterStringArrayType();
    RegisterVariantArrayType();
    EXPECT_EQ(registry->GetNamedTypeCount(), named);
    EXPECT_EQ(registry->GetUnnamedTypeCount(), unnamed);
    EXPECT_EQ(registry->FindType("TArray<ZString>"), strings);
    EXPECT_EQ(registry->FindType("TArray<ZVariant>"), variants);
    EXPECT_EQ(TypeOf<TArray<ZString>>()->m_pTypeInfo, strings);
}

} // namespace
