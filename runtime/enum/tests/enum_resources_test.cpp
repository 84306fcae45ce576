// "ENUM" resources: the installer's reads, failures and releases, the enumeration test entity, and
// the Runtime.Enum module.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/enum/ZEditorEnumTest.h"
#include "runtime/enum/ZEnumTypeInstaller.h"
#include "runtime/enum/ZEnumTypeResource.h"
#include "runtime/enum/ZRuntimeEnumModule.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/serializer/Bin1Format.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"

namespace {

class EnumResources : public testing::Test {
protected:
    void SetUp() override {
        RegisterRuntimeEnumTypes();
        m_Id = m_Kit.AddEnum("test/colours"_zs, "EColour"_zs, {"Red"_zs, "Green"_zs, "Blue"_zs}, {1, 2, 4});
        ASSERT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();
    }
    TArray<uint8_t>& Body() { return m_Kit.FindResource(m_Id)->m_aData; }
    // A reader over a copy of the bytes, without a table entry.
    static ZResourceReader* ReaderOf(const TArray<uint8_t>& bytes) {
        void* copy = MemAlloc(bytes.Size() != 0 ? bytes.Size() : 1);
        std::memcpy(copy, bytes.Data(), bytes.Size());
        ZResourceDataBuffer* buffer = ZResourceDataBuffer::Create(copy, bytes.Size());
        return ZResourceReader::Create(-1, buffer, bytes.Size());
    }

    ZEntityAuthoring m_Kit;
    ZRuntimeResourceID m_Id;
};

TEST_F(EnumResources, AValidBodyInstallsAsABlockOfTheHeadersSizeAndAlignment) {
    // Ask for a larger alignment than the record needs: the block follows the header.
    Body()[5] = 64;
    bin1::SHeader header;
    std::memcpy(&header, Body().Data(), sizeof header);
    ZResourceReader* reader = ReaderOf(Body());
    {
        ZScopedCountingAllocator counter(kRecordLiveBlocks);
        ZEnumTypeResource* holder = ZEnumTypeInstaller::ReadEnumResource(*reader);
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->m_pRecord, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(holder->m_pRecord) % 64, 0u);
        ASSERT_TRUE(counter->IsLive(holder->m_pRecord));
        EXPECT_EQ(counter->SizeOf(holder->m_pRecord), header.GetDataSize());
        EXPECT_EQ(counter->LiveCount(), 2u); // the block and the holder
        EXPECT_EQ(holder->GetItemCount(), 3u);
        ASSERT_NE(holder->FindItemName(4), nullptr);
        EXPECT_EQ(*holder->FindItemName(4), "Blue"_zs);
        EXPECT_EQ(holder->FindItemName(3), nullptr);
        EXPECT_EQ(holder->m_pRecord->m_sTypeName, "EColour"_zs);
        // Releasing the resource frees both.
        ZEnumTypeInstaller installer;
        installer.ReleaseResource(m_Id, holder, ZEnumTypeInstaller::kResourceType);
        EXPECT_EQ(counter->LiveCount(), 0u);
    }
    reader->Release();

    // Installed through the resource manager: Valid with the holder of such a block.
    ZAuthoringTestWorld world;
    world.Install(m_Kit);
    const ZResourcePtr resource = world.Load(m_Id, false);
    ASSERT_EQ(resource.GetState(), RESOURCE_STATE_VALID);
    auto* holder = static_cast<ZEnumTypeResource*>(resource.GetRawPointer());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(holder->m_pRecord) % 64, 0u);
    EXPECT_EQ(holder->GetItemCount(), 3u);
}

TEST_F(EnumResources, AnUnreadableBodyEndsFailedWithNothingInstalledOrLeftAllocated) {
    struct SCase {
        const char* m_pName;
        void (*m_pDamage)(TArray<uint8_t>&);
    };
    const SCase cases[] = {
        {"empty", [](TArray<uint8_t>& bytes) { bytes.Reset(); }},
        {"no signature", [](TArray<uint8_t>& bytes) { bytes[0] = 'X'; }},
        {"cut short", [](TArray<uint8_t>& bytes) { bytes.Resize(bytes.Size() / 2); }},
        {"data size past the body", [](TArray<uint8_t>& bytes) { bytes[8] = 0x7F; }},
        {"alignment not a power of two", [](TArray<uint8_t>& bytes) { bytes[5] = 12; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pName);
        TArray<uint8_t> bytes = Body();
        c.m_pDamage(bytes);
        ZResourceReader* reader = ReaderOf(bytes);
        {
            ZScopedCountingAllocator counter(kRecordLiveBlocks);
            EXPECT_EQ(ZEnumTypeInstaller::ReadEnumResource(*reader), nullptr);
            EXPECT_EQ(counter->LiveCount(), 0u);
        }
        reader->Release();

        ZEntityAuthoring kit;
        kit.AddResource("assembly:/test/damaged.enum"_zs, ZEnumTypeInstaller::kResourceType, bytes,
                        TArray<SAuthoredReference>());
        ZAuthoringTestWorld world;
        world.Install(kit);
        const ZResourcePtr resource = world.Load(ZEntityAuthoring::IdOf("assembly:/test/damaged.enum"_zs), false);
        EXPECT_EQ(resource.GetState(), RESOURCE_STATE_FAILED);
        EXPECT_EQ(resource.GetEntry()->GetInstalledObject(), nullptr);
        // The install answered: nothing is left to try again.
        EXPECT_TRUE(world.Resources().Manager().IsIdle());
    }
}

TEST_F(EnumResources, AReadWithoutATableEntryIsDiscarded) {
    ZEnumTypeInstaller installer;
    ZResourceReader* reader = ReaderOf(Body());
    SResourcePending pending(ZResourcePtr(), reader);
    {
        ZScopedCountingAllocator counter(kRecordLiveBlocks);
        EXPECT_TRUE(installer.Install(pending));
        EXPECT_EQ(counter->LiveCount(), 0u);
    }
    reader->Release();
}

TEST_F(EnumResources, TheTestEntityHoldsItsValuesAndWalksTheResourceWhenReady) {
    SFooStruct foo;
    foo.m_eTest = 2;
    foo.m_sOther = "other"_zs;
    TArray<int32_t> ints;
    ints.PushBack(5);
    SEntityTemplateProperty values[4];
    values[0].nPropertyID = Crc32Of("m_eTest");
    values[0].value.Set(uint32_t(4));
    values[1].nPropertyID = Crc32Of("m_FooThing");
    values[1].value.Set(foo);
    values[2].nPropertyID = Crc32Of("m_nSomeInts");
    values[2].value.Set(ints);
    values[3].nPropertyID = Crc32Of("m_pEnumType");
    values[3].value.Set(m_Id);
    const SAuthoredEntityType type =
        m_Kit.AddNativeEntity("test/enumtest"_zs, TypeOf<ZEditorEnumTest>(), {values[0], values[1], values[2], values[3]});
    ASSERT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();
    ZAuthoringTestWorld world;
    world.Install(m_Kit);
    world.Load(m_Id);
    ZEntityRef entity = world.Spawn(type.m_Type);
    auto* test = entity.QueryInterface<ZEditorEnumTest>();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->m_eTest, 4u);
    EXPECT_EQ(test->m_FooThing.m_eTest, 2u);
    EXPECT_EQ(test->m_FooThing.m_sOther, "other"_zs);
    ASSERT_EQ(test->m_nSomeInts.Size(), 1u);
    EXPECT_EQ(test->m_nSomeInts[0], 5);
    ASSERT_TRUE(test->m_pEnumType.IsValid());
    test->OnResourcesReady();
    EXPECT_EQ(test->GetWalkedItemCount(), 3u);
    world.Delete(entity);
}

TEST_F(EnumResources, SettingAnElementPastTheEndOfAFooArrayGrowsIt) {
    const ZTypeInfo* info = GetTypeInfo(TypeOf<TArray<SFooStruct>>());
    ASSERT_NE(info, nullptr);
    const ZArrayTypeInfo* array = info->AsArray();
    ASSERT_NE(array, nullptr);
    TArray<SFooStruct> foos;
    SFooStruct value;
    value.m_eTest = 9;
    value.m_sOther = "nine"_zs;
    array->m_pContainerOperations->m_pSet(&foos, ZVariantRef(value), 5);
    ASSERT_EQ(foos.Size(), 6u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(foos[i].m_eTest, 0u) << i;
        EXPECT_TRUE(foos[i].m_sOther.IsEmpty()) << i;
    }
    EXPECT_EQ(foos[5].m_eTest, 9u);
    EXPECT_EQ(foos[5].m_sOther, "nine"_zs);
}

TEST(RuntimeEnumModule, RegistersItsTypesAndInstallerAndUnregistersAtShutdown) {
    ZTestResourceSystem resources;
    ZRuntimeEnumModule module;
    ASSERT_TRUE(module.Initialize());
    ZEnumTypeInstaller* installer = ZRuntimeEnumModule::GetInstaller();
    ASSERT_NE(installer, nullptr);
    EXPECT_EQ(resources.Manager().GetInstaller(ZEnumTypeInstaller::kResourceType), installer);
    for (const char* name : {"ZEditorEnumTest", "SFooStruct", "TArray<SFooStruct>", "TArray<int32>",
                             "TResourcePtr<ZEnumTypeResource>"}) {
        EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
    }
    module.Shutdown();
    EXPECT_EQ(ZRuntimeEnumModule::GetInstaller(), nullptr);
    EXPECT_EQ(resources.Manager().GetInstaller(ZEnumTypeInstaller::kResourceType), nullptr);
}

} // namespace
