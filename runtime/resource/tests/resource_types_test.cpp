// The reflected resource pointer types and their conversion from runtime ids.
#include <gtest/gtest.h>

#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "runtime/resource/tests/ResourceTestInstaller.h"

struct STestResourcePayload {
    int32_t m_nValue;
};

namespace {

constinit STypeNameBuffer s_PayloadName("STestResourcePayload");
constinit STypeMember s_aPayloadMembers[] = {VANTOR_TYPE_MEMBER(STestResourcePayload, m_nValue)};
ZClassTypeInfo s_PayloadType = MakeClassTypeInfo<STestResourcePayload>(s_PayloadName, s_aPayloadMembers);

constexpr uint32_t kType = MakeResourceType("TSTP");

TEST(ResourceTypes, ResourcePtrTypesAreEightByteClassesWithOneConstructor) {
    RegisterResourceTypes();
    GetTypeRegistry()->RegisterTypeOnce(&s_PayloadType);
    RegisterResourcePtrType<STestResourcePayload>();
    ZTypeInfo* plain = GetTypeRegistry()->FindType("ZResourcePtr");
    ZTypeInfo* typed = GetTypeInfo(TypeOf<TResourcePtr<STestResourcePayload>>());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(typed, nullptr);
    for (ZTypeInfo* type : {plain, typed}) {
        EXPECT_EQ(type->m_nSize, 8u);
        EXPECT_EQ(type->m_nAlignment, 4u);
        EXPECT_EQ(type->m_nFlags, 0x6u);
        ASSERT_NE(type->AsClass(), nullptr);
        EXPECT_EQ(type->AsClass()->m_nConstructorCount, 1u);
    }
    EXPECT_STREQ(typed->GetFullName(), "TResourcePtr<STestResourcePayload>");
    EXPECT_EQ(GetTypeRegistry()->FindType("TResourcePtr<STestResourcePayload>"), typed);
}

TEST(ResourceTypes, ConversionFromARuntimeIdRequestsTheResource) {
    ZTestResourceSystem resources;
    ZRecordingInstaller installer(kType);
    RegisterResourcePtrType<STestResourcePayload>();
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID("assembly:/converted"_zs);
    resources.Source().AddResource(id, kType, "abc", 3);
    for (TypeID type : {TypeOf<ZResourcePtr>(), TypeOf<TResourcePtr<STestResourcePayload>>()}) {
        alignas(4) unsigned char storage[8];
        ASSERT_TRUE(ConvertValue(storage, type, ZVariantRef(id)));
        ZResourcePtr* pointer = reinterpret_cast<ZResourcePtr*>(storage);
        EXPECT_EQ(pointer->GetRuntimeResourceID(), id);
        ASSERT_TRUE(resources.UpdateUntilIdle());
        EXPECT_EQ(pointer->GetEntry()->GetRefCount(), 1);
        EXPECT_EQ(InstalledBytes(*pointer), "abc");
        pointer->~ZResourcePtr();
    }
    // The invalid id gives index -1 and takes no reference.
    alignas(4) unsigned char storage[8];
    ASSERT_TRUE(ConvertValue(storage, TypeOf<TResourcePtr<STestResourcePayload>>(),
                             ZVariantRef(ZRuntimeResourceID::Invalid())));
    EXPECT_EQ(reinterpret_cast<ZResourcePtr*>(storage)->GetIndex(), -1);
    EXPECT_EQ(resources.Table().CountReferenced(), 0);
}

} // namespace
