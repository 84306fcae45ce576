// Runtime resource ids: hashing, the id-path registry and the text forms.
#include <gtest/gtest.h>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/resource/ResourceTypes.h"
#include "runtime/resource/ZRuntimeResourceID.h"

namespace {

TEST(RuntimeResourceID, BootSceneHashesToItsKnownIdAndPrintsAsHex) {
    const ZRuntimeResourceID id =
        ZRuntimeResourceID::FromResourceID("assembly:/_kvl/scenes/frontend/boot.entity"_zs);
    EXPECT_EQ(id.GetID(), 0x0002AD3456C920B4ull);
    EXPECT_EQ(id.m_IDHigh, 0x0002AD34u);
    EXPECT_EQ(id.m_IDLow, 0x56C920B4u);
    EXPECT_STREQ(id.ToHexString().CStr(), "|0002AD3456C920B4|");
    // The registry knows the path now.
    EXPECT_STREQ(id.ToString().CStr(), "assembly:/_kvl/scenes/frontend/boot.entity");
    EXPECT_EQ(ZRuntimeResourceID::FromResourceID(ZResourceID("Assembly:/_KVL/Scenes/Frontend/Boot.entity")), id);
}

TEST(RuntimeResourceID, EmptyPathGivesTheInvalidIdAndRegistersNothing) {
    const uint32_t before = GetRuntimeResourceIDPathRegistry()->Count();
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromResourceID(ZString());
    EXPECT_FALSE(id.IsValid());
    EXPECT_EQ(id, ZRuntimeResourceID());
    EXPECT_EQ(id.m_IDHigh, 0xFFFFFFFFu);
    EXPECT_EQ(id.m_IDLow, 0xFFFFFFFFu);
    EXPECT_EQ(GetRuntimeResourceIDPathRegistry()->Count(), before);
    EXPECT_STREQ(id.ToString().CStr(), "|FFFFFFFFFFFFFFFF|");
}

TEST(RuntimeResourceID, CaseMattersAndComputedIdsKeepTheirTopByteClear) {
    const ZRuntimeResourceID lower = ZRuntimeResourceID::FromResourceID("assembly:/a/b.entity"_zs);
    const ZRuntimeResourceID upper = ZRuntimeResourceID::FromResourceID("assembly:/A/b.entity"_zs);
    EXPECT_NE(lower, upper);
    for (const ZRuntimeResourceID& id : {lower, upper}) {
        EXPECT_EQ(id.m_IDHigh >> 24, 0u);
        EXPECT_TRUE(id.ToHexString().StartsWith("|00"));
    }
}

TEST(RuntimeResourceID, UnregisteredIdPrintsAsBarredHexAndStoredFormRoundTrips) {
    const ZRuntimeResourceID id = ZRuntimeResourceID::FromUInt64(0x00ABCDEF01234567ull);
    EXPECT_EQ(id.m_IDHigh, 0x00ABCDEFu);
    EXPECT_EQ(id.m_IDLow, 0x01234567u);
    EXPECT_EQ(id.GetID(), 0x00ABCDEF01234567ull);
    EXPECT_STREQ(id.ToString().CStr(), "|00ABCDEF01234567|");
    EXPECT_EQ(id.Hash(), 0x00ABCDEFu ^ 0x01234567u);
}

TEST(RuntimeResourceID, OrderIsByHighWordThenLowWord) {
    EXPECT_LT(ZRuntimeResourceID(1, 0xFFFFFFFF), ZRuntimeResourceID(2, 0));
    EXPECT_LT(ZRuntimeResourceID(2, 1), ZRuntimeResourceID(2, 2));
    EXPECT_FALSE(ZRuntimeResourceID(2, 2) < ZRuntimeResourceID(2, 2));
}

TEST(RuntimeResourceID, ListLowerCasesEachPathAndKeepsEmptyOnesInvalid) {
    TArray<ZString> paths;
    paths.PushBack("[Assembly:/X/Y.Entity].PC_EntityTemplate"_zs);
    paths.PushBack(ZString());
    paths.PushBack("assembly:/z.entity"_zs);
    TArray<ZRuntimeResourceID> ids;
    ZRuntimeResourceID::FromResourceIDList(paths, ids);
    ASSERT_EQ(ids.Size(), 3u);
    EXPECT_EQ(ids[0], ZRuntimeResourceID::FromResourceID("[assembly:/x/y.entity].pc_entitytemplate"_zs));
    EXPECT_FALSE(ids[1].IsValid());
    EXPECT_EQ(ids[2], ZRuntimeResourceID::FromResourceID("assembly:/z.entity"_zs));
}

TEST(RuntimeResourceID, ReflectedTypeConvertsTextAndPrintsThePath) {
    RegisterResourceTypes();
    ZTypeInfo* type = GetTypeRegistry()->FindType("ZRuntimeResourceID");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->m_nSize, 8u);
    EXPECT_EQ(type->m_nAlignment, 4u);
    const ZString path = "assembly:/_kvl/scenes/frontend/boot.entity"_zs;
    ZRuntimeResourceID id;
    ASSERT_TRUE(ConvertValue(&id, TypeOf<ZRuntimeResourceID>(), ZVariantRef(path)));
    EXPECT_EQ(id.GetID(), 0x0002AD3456C920B4ull);
    EXPECT_STREQ(type->ToString(&id).CStr(), path.CStr());
}

} // namespace
