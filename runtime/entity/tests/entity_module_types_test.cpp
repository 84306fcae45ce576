// The module's reflected types: the resource records, their arrays and enumerations, and the
// entity value types.
#include <gtest/gtest.h>

#include "EntityResourceTestSupport.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

using namespace entity_test;

namespace {

class ModuleTypes : public SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        RegisterEntityModuleTypes();
    }
};

} // namespace

TEST_F(ModuleTypes, RecordsArraysAndEnumerationsAreFoundByTheirFullNames) {
    const struct {
        const char* m_pName;
        uint16_t m_nSize;
    } cases[] = {{"SCppEntity", 32},
                 {"SCppEntityBlueprint", 40},
                 {"STemplateEntityBlueprint", 200},
                 {"STemplateEntityFactory", 88},
                 {"TArray<SEntityTemplateProperty>", 24},
                 {"TArray<TPair<ZString,SEntityTemplateEntitySubset>>", 24},
                 {"TPair<ZString,int32>", 24},
                 {"EVirtualPlatformID", 4},
                 {"ECppTypeFlags", 4},
                 {"ZSpatialEntity.ERoomBehaviour", 4},
                 {"TEntityRef<ZSpatialEntity>", 16},
                 {"ZEntityRef", 8},
                 {"ZAutoNullEntityRef", 8},
                 {"ZEntityReference", 32}};
    for (const auto& c : cases) {
        ZTypeInfo* type = GetTypeRegistry()->FindType(c.m_pName);
        ASSERT_NE(type, nullptr) << c.m_pName;
        EXPECT_EQ(type->m_nSize, c.m_nSize) << c.m_pName;
    }
    EXPECT_EQ(GetTypeRegistry()->FindType("TEntityRef<ZSpatialEntity>")->m_nFlags, 0x5u);
    EXPECT_EQ(GetTypeRegistry()->FindType("TArray<SEntityTemplateProperty>")->m_nFlags, 0x30u);
    EXPECT_EQ(GetTypeRegistry()->FindType("EVirtualPlatformID")->AsEnum()->m_pEndEntry -
                  GetTypeRegistry()->FindType("EVirtualPlatformID")->AsEnum()->m_pFirstEntry,
              19);
    // Every registered member id is the CRC-32 of its name.
    const ZClassTypeInfo* spatial = GetTypeRegistry()->FindType("ZSpatialEntity")->AsClass();
    ASSERT_EQ(spatial->m_nMemberCount, 8);
    for (uint32_t i = 0; i < spatial->m_nMemberCount; ++i) {
        EXPECT_EQ(spatial->m_pMembers[i].m_nID, Crc32Of(spatial->m_pMembers[i].m_pName));
    }
    EXPECT_EQ(spatial->m_nHandlerCount, 4);
}

TEST_F(ModuleTypes, PinConnectionsCompareFieldByField) {
    SEntityTemplatePinConnection a;
    EXPECT_EQ(a.fromID, -1);
    EXPECT_EQ(a.toID, -1);
    SEntityTemplatePinConnection b;
    b.fromID = 0;
    b.toID = 1;
    EXPECT_NE(a, b);
    a.fromID = 0;
    a.toID = 1;
    a.fromPinName = "Out"_zs;                                 // a literal
    b.fromPinName = ZString::FromCString("Out");               // an owned string
    EXPECT_EQ(a, b);
    a.constantPinValue.Set(int32_t(3));
    EXPECT_NE(a, b);
    b.constantPinValue.Set(int32_t(3));
    EXPECT_EQ(a, b);
    const ZTypeInfo* array = GetTypeRegistry()->FindType("TArray<SEntityTemplatePinConnection>");
    TArray<SEntityTemplatePinConnection> x, y;
    x.PushBack(a);
    y.PushBack(b);
    EXPECT_TRUE(array->m_pOperations->m_pEquals(&x, &y));
}

TEST_F(ModuleTypes, SettingAnElementPastTheEndOfARegisteredArrayGrowsIt) {
    const ZArrayTypeInfo* array = GetTypeRegistry()->FindType("TArray<SEntityTemplateReference>")->AsArray();
    ASSERT_NE(array, nullptr);
    TArray<SEntityTemplateReference> value;
    SEntityTemplateReference element;
    element.entityID = 42;
    array->m_pContainerOperations->m_pSet(&value, ZVariantRef(element), 5);
    ASSERT_EQ(value.Size(), 6u);
    EXPECT_EQ(value[0].entityID, 0u);
    EXPECT_EQ(value[5].entityID, 42u);
}

TEST_F(ModuleTypes, ABodyWithEmptyArraysReadsBack) {
    Bytes image = EntityTypeBody(2, {});
    alignas(16) uint8_t buffer[256];
    ASSERT_LE(image.size(), sizeof buffer);
    std::copy(image.begin(), image.end(), buffer);
    ZBinaryDeserializer reader;
    ZTypeIDCustomDeserializer types;
    ZMemoryInputStream stream(buffer, buffer + image.size());
    ASSERT_TRUE(reader.SetStream(&stream));
    reader.AddCustomDeserializer(&types);
    const auto* record = static_cast<const SCppEntity*>(reader.ReadInPlace(TypeOf<SCppEntity>()));
    ASSERT_NE(record, nullptr) << reader.GetErrorText().CStr();
    EXPECT_EQ(record->blueprintIndexInResourceHeader, 2);
    EXPECT_EQ(record->propertyValues.Size(), 0u);
}

TEST_F(ModuleTypes, WeakHandlesCompareByTheirEntities) {
    const ZTypeInfo* handles = GetTypeRegistry()->FindType("ZAutoNullEntityRef");
    ZAutoNullEntityRef empty;
    ZAutoNullEntityRef gone;
    {
        ZEntityType record;
        ZPlainEntity entity(&record);
        gone = entity.GetEntityRef();
        EXPECT_FALSE(handles->m_pOperations->m_pEquals(&empty, &gone));
    }
    EXPECT_TRUE(handles->m_pOperations->m_pEquals(&empty, &gone));
    // The text form of a typed reference is its debug name.
    const ZTypeInfo* typed = GetTypeRegistry()->FindType("TEntityRef<ZSpatialEntity>");
    const TEntityRef<ZSpatialEntity> none;
    EXPECT_STREQ(typed->ToString(&none).CStr(), "nullptr");
    const ZEntityReference reference(ZEntityID("door"_zs));
    EXPECT_STREQ(GetTypeRegistry()->FindType("ZEntityReference")->ToString(&reference).CStr(), "[door]");
}
