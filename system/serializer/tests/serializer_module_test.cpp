// The serializer module: its components made by name, and the test types it registers.
#include <gtest/gtest.h>

#include "Bin1TestSupport.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/module/tests/RegisteredModuleTest.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/ZSerializerModule.h"

using namespace bin1_test;

namespace {

using SerializerModule = TRegisteredModuleTest<ZSerializerModule>;

} // namespace

TEST_F(SerializerModule, RegistersTheTestTypesWithTheirMembers) {
    EXPECT_STREQ(m_Module.GetName().CStr(), "System.Serializer");
    struct SCase {
        const char* m_pName;
        uint16_t m_nSize;
        uint16_t m_nAlignment;
    };
    const SCase cases[] = {{"STestStruct", 32, 8},
                           {"STestStruct2", 40, 8},
                           {"SSerializedValue", 1, 1},
                           {"STestStruct.ETestEnum", 4, 4},
                           {"TArray<STestStruct>", 24, 8}};
    for (const SCase& c : cases) {
        ZTypeInfo* type = GetTypeRegistry()->FindType(c.m_pName);
        ASSERT_NE(type, nullptr) << c.m_pName;
        EXPECT_EQ(type->m_nSize, c.m_nSize) << c.m_pName;
        EXPECT_EQ(type->m_nAlignment, c.m_nAlignment) << c.m_pName;
    }
    const ZClassTypeInfo* record = GetTypeRegistry()->FindType("STestStruct")->AsClass();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_nMemberCount, 4);
    EXPECT_STREQ(record->m_pMembers[3].m_pName, "enumField");
    EXPECT_EQ(record->m_pMembers[3].m_nID, 0x63B01C85u);
    EXPECT_EQ(record->m_pMembers[3].m_nOffset, 24);
    const ZEnumTypeInfo* values = GetTypeRegistry()->FindType("STestStruct.ETestEnum")->AsEnum();
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->m_pEndEntry - values->m_pFirstEntry, 2);
    EXPECT_EQ(values->m_pFirstEntry[0].m_nValue, 3);
    EXPECT_EQ(values->m_pFirstEntry[1].m_nValue, 5);
}

TEST_F(SerializerModule, ComponentsMadeByNameWriteAndReadAnImage) {
    TArray<uint8_t> bytes;
    IOutputStream* output = ZMemoryOutputStream::Create(&bytes);
    const int32_t littleEndian = 1;
    const ZVariantRef arguments[] = {ZVariantRef(output), ZVariantRef(littleEndian)};
    auto* serializer = static_cast<ISerializer*>(m_pManager->FindComponent(
        "System.Serializer.BinarySerializer"_zs, ISerializer::StaticTypeID(), 2, arguments));
    ASSERT_NE(serializer, nullptr);
    STestStruct value{ZString::FromCString("by name"), 5, 0.25f, STestStruct::eTestValueFive};
    ASSERT_TRUE(serializer->Serialize(ZVariantRef(value))) << serializer->GetErrorText().CStr();
    serializer->Release();
    output->Release();

    auto* reader = static_cast<ZBinaryDeserializer*>(m_pManager->FindComponent(
        "System.Serializer.BinaryDeserializer"_zs, ZBinaryDeserializer::StaticTypeID()));
    ASSERT_NE(reader, nullptr);
    AlignedImage image(Bytes(bytes.begin(), bytes.end()));
    ZMemoryInputStream input(image.Data(), image.Data() + image.Size());
    ZTypeIDCustomDeserializer types;
    ASSERT_TRUE(reader->SetStream(&input));
    reader->AddCustomDeserializer(&types);
    auto* loaded = static_cast<STestStruct*>(reader->ReadInPlace(TypeOf<STestStruct>()));
    ASSERT_NE(loaded, nullptr) << reader->GetErrorText().CStr();
    EXPECT_TRUE(*loaded == value);
    reader->Release();

    EXPECT_EQ(m_pManager->FindComponent("System.Serializer.JsonDeserializer"_zs, IComponentInterface::StaticTypeID()),
              nullptr);
}

TEST_F(SerializerModule, TheByteOrderArgumentZeroGivesABigEndianImage) {
    TArray<uint8_t> bytes;
    IOutputStream* output = ZMemoryOutputStream::Create(&bytes);
    const int32_t bigEndian = 0;
    const ZVariantRef arguments[] = {ZVariantRef(output), ZVariantRef(bigEndian)};
    auto* serializer = static_cast<ISerializer*>(m_pManager->FindComponent(
        "System.Serializer.BinarySerializer"_zs, ISerializer::StaticTypeID(), 2, arguments));
    ASSERT_NE(serializer, nullptr);
    const uint16_t value = 0x0102;
    ASSERT_TRUE(serializer->Serialize(ZVariantRef(value)));
    serializer->Release();
    output->Release();
    ASSERT_GE(bytes.Size(), 18u);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[16], 0x01);
    EXPECT_EQ(bytes[17], 0x02);
}
