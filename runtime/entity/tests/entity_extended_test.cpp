// Extended native entities built from authored "ECPB" and "ECPT" resources: the extra properties'
// storage and entries, their setters and the change hook, the extended property registry, and
// damaged resources.
#include <gtest/gtest.h>

#include "AuthoredSceneTestSupport.h"
#include "platform/os/DebugOutputCapture.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"
#include "runtime/entity/ZExtendedCppEntityBlueprintFactory.h"
#include "runtime/entity/ZExtendedCppEntityFactory.h"

using namespace entity_test;

namespace {

SExtendedCppEntityProperty Extra(const char* name, EExtendedPropertyType type, bool editable = false, uint64_t extra = 0) {
    SExtendedCppEntityProperty property;
    property.propertyName = ZString::FromCString(name);
    property.propertyType = type;
    property.rtEditable = editable;
    property.extraData = extra;
    return property;
}

class Extended : public AuthoredSceneTest {
protected:
    void SetUp() override {
        m_Probe = m_Kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>(), {Value("m_nValue", int32_t(6))});
    }
    ZExtendedCppEntityBlueprintFactory* BlueprintOf(const SAuthoredEntityType& type) {
        const ZResourcePtr blueprint = m_World.Load(type.m_Blueprint);
        auto* factory = static_cast<IEntityBlueprintFactory*>(blueprint.GetRawPointer());
        return factory != nullptr ? static_cast<ZExtendedCppEntityBlueprintFactory*>(
                                        factory->QueryInterface(TypeOf<ZExtendedCppEntityBlueprintFactory>()))
                                  : nullptr;
    }

    SAuthoredEntityType m_Probe;
};

TEST_F(Extended, ExtraPropertiesAreLaidOutBehindTheClassAndSetByIdThroughTheirSetters) {
    const SAuthoredEntityType extended = m_Kit.AddExtendedEntity(
        "test/extended"_zs, m_Probe,
        {Extra("Flag", EPT_BOOL), Extra("Ratio", EPT_FLOAT32, true, 77), Extra("Label", EPT_STRING),
         Extra("Any", EPT_VARIANT), Extra("Other", EPT_ENTITYREF, true)});
    InstallAndLoad(extended.m_Type);
    ZExtendedCppEntityBlueprintFactory* blueprint = BlueprintOf(extended);
    ASSERT_NE(blueprint, nullptr);
    const ZTypeInfo* probeType = GetTypeInfo(TypeOf<ZTestProbeEntity>());
    const int64_t reference = 8;
    // The bool right behind the class, the float at the next multiple of 4, the string at the next
    // multiple of 8, and so on.
    const TArray<SEntityPropertyEntry>& entries = blueprint->GetExtendedEntries();
    ASSERT_EQ(entries.Size(), 5u);
    const int64_t boolAt = probeType->m_nSize;
    const int64_t floatAt = (boolAt + 1 + 3) / 4 * 4;
    const int64_t stringAt = (floatAt + 4 + 7) / 8 * 8;
    EXPECT_EQ(entries[0].m_nOffset, boolAt - reference);
    EXPECT_EQ(entries[1].m_nOffset, floatAt - reference);
    EXPECT_EQ(entries[2].m_nOffset, stringAt - reference);
    EXPECT_EQ(entries[1].m_nExtraData, 77u);
    EXPECT_EQ(entries[1].m_nFlags & ENTRY_ENTITY_PROPERTY, ENTRY_ENTITY_PROPERTY);
    EXPECT_EQ(entries[0].m_nFlags & ENTRY_ENTITY_PROPERTY, 0u);
    EXPECT_EQ(entries[4].m_nFlags & (ENTRY_ENTITY_PROPERTY | ENTRY_ENTITY_REFERENCE),
              uint32_t(ENTRY_ENTITY_PROPERTY | ENTRY_ENTITY_REFERENCE));

    ZEntityRef entity = m_World.Spawn(extended.m_Type);
    ASSERT_FALSE(entity.IsEmpty());
    auto* probe = As<ZTestProbeEntity>(entity);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_nValue, 6); // the native entity type's values
    const auto* ratio = static_cast<const float*>(entity.At(entries[1].m_nOffset));
    EXPECT_EQ(*ratio, 0.0f);

    // With notification: stored by the setter, then the entity hears of it.
    const float half = 0.5f;
    const ZVariantRef halfValue(half);
    EXPECT_TRUE(entity.SetProperty(Crc32Of("Ratio"), &halfValue, true));
    EXPECT_EQ(*ratio, 0.5f);
    ASSERT_EQ(probe->m_aChangedProperties.Size(), 1u);
    EXPECT_EQ(probe->m_aChangedProperties[0], Crc32Of("Ratio"));
    // Without (as a factory configures): stored, no hook.
    const ZString text = "written"_zs;
    const ZVariantRef textValue(text);
    EXPECT_TRUE(entity.SetProperty(Crc32Of("Label"), &textValue, false));
    EXPECT_EQ(*static_cast<const ZString*>(entity.At(entries[2].m_nOffset)), "written"_zs);
    EXPECT_EQ(probe->m_aChangedProperties.Size(), 1u);
    m_World.Delete(entity);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(Extended, AnExtraPropertyNamedLikeAMemberGoesFirstAndSettingTheIdWritesBoth) {
    const SAuthoredEntityType extended = m_Kit.AddExtendedEntity(
        "test/shadow"_zs, m_Probe, {Extra("m_nValue", EPT_INT32), Extra("m_nValue", EPT_INT32)});
    ZEntityRef entity = Spawn(extended);
    ASSERT_FALSE(entity.IsEmpty());
    ZExtendedCppEntityBlueprintFactory* blueprint = BlueprintOf(extended);
    const TArray<SEntityPropertyEntry>& entries = blueprint->GetExtendedEntries();
    const SEntityPropertyEntry* first = blueprint->GetEntityType()->FindProperty(Crc32Of("m_nValue"));
    ASSERT_NE(first, nullptr);
    // The later extra property first, then the earlier one, then the class member.
    EXPECT_EQ(first[0].m_nOffset, entries[1].m_nOffset);
    EXPECT_EQ(first[1].m_nOffset, entries[0].m_nOffset);
    EXPECT_EQ(first[2].m_nPropertyID, Crc32Of("m_nValue"));
    const int32_t twelve = 12;
    const ZVariantRef value(twelve);
    EXPECT_TRUE(entity.SetProperty(Crc32Of("m_nValue"), &value, false));
    EXPECT_EQ(As<ZTestProbeEntity>(entity)->m_nValue, 12);
    EXPECT_EQ(*static_cast<const int32_t*>(entity.At(entries[0].m_nOffset)), 12);
    EXPECT_EQ(*static_cast<const int32_t*>(entity.At(entries[1].m_nOffset)), 12);
    m_World.Delete(entity);
}

TEST_F(Extended, ResourceStorageIsHeldWhileTheEntityLivesAndReleasedWithIt) {
    const SAuthoredEntityType extended =
        m_Kit.AddExtendedEntity("test/holding"_zs, m_Probe, {Extra("Held", EPT_RESOURCEPTR)});
    const SAuthoredEntityType other = m_Kit.AddNativeEntity("test/other"_zs, TypeOf<ZTestEmitterEntity>());
    ZEntityRef entity = Spawn(extended);
    ASSERT_FALSE(entity.IsEmpty());
    const ZResourcePtr held = m_World.Load(other.m_Blueprint);
    const int32_t before = held.GetEntry()->GetRefCount();
    const ZVariantRef value(held);
    EXPECT_TRUE(entity.SetProperty(Crc32Of("Held"), &value, false));
    EXPECT_EQ(held.GetEntry()->GetRefCount(), before + 1);
    m_World.Delete(entity); // destroying the entity destroys the storage
    EXPECT_EQ(held.GetEntry()->GetRefCount(), before);
}

TEST_F(Extended, AcquiredResourcesOfTheNativeValuesLandInTheExtendedBlueprintsHolders) {
    const ZRuntimeResourceID acquired = m_Kit.AddEnum("test/acquired"_zs, "EAcquired"_zs, {"A"_zs}, {1});
    const SAuthoredEntityType holding = m_Kit.AddNativeEntity("test/holdingprobe"_zs, TypeOf<ZTestProbeEntity>(),
                                                              {Value("m_pResource", acquired)});
    const SAuthoredEntityType extended = m_Kit.AddExtendedEntity("test/acquiring"_zs, holding, {Extra("W", EPT_INT32)});
    m_World.Install(m_Kit);
    const ZResourcePtr resource = m_World.Load(acquired);
    ZEntityRef entity = m_World.Spawn(extended.m_Type);
    auto* probe = As<ZTestProbeEntity>(entity);
    ASSERT_NE(probe, nullptr);
    // The post-init pass acquired the resource through the extended blueprint's holder.
    EXPECT_EQ(probe->m_pResource.GetIndex(), resource.GetIndex());
    m_World.Delete(entity);
}

TEST_F(Extended, TheRegistryTakesNewSlotsThenReusesFreedOnesAndRefusesWhenAllAreLive) {
    const SAuthoredEntityType extended = m_Kit.AddExtendedEntity("test/registered"_zs, m_Probe, {Extra("X", EPT_INT32)});
    InstallAndLoad(extended.m_Type);
    ZExtendedCppEntityBlueprintFactory* blueprint = BlueprintOf(extended);
    ASSERT_NE(blueprint, nullptr);
    EXPECT_EQ(ZExtendedPropertyRegistry::Find(blueprint->GetRegistryIndex()), blueprint);

    // Fill the table; a destroyed factory's slot stays empty and the next one takes a new slot
    // while there are any.
    auto* stand = reinterpret_cast<ZExtendedCppEntityBlueprintFactory*>(uintptr_t(0x1000));
    const int32_t a = ZExtendedPropertyRegistry::Register(stand);
    ZExtendedPropertyRegistry::Unregister(a);
    EXPECT_EQ(ZExtendedPropertyRegistry::Find(a), nullptr);
    const int32_t b = ZExtendedPropertyRegistry::Register(stand);
    EXPECT_EQ(b, a + 1);
    TArray<int32_t> filled;
    while (ZExtendedPropertyRegistry::GetSlotCount() < ZExtendedPropertyRegistry::kCapacity) {
        filled.PushBack(ZExtendedPropertyRegistry::Register(stand));
    }
    // The 16-bit index space is used up: freed slots (a among them, and those of factories other
    // tests destroyed) are taken again, then nothing is left.
    bool reusedA = false;
    for (int32_t index = ZExtendedPropertyRegistry::Register(stand); index != -1;
         index = ZExtendedPropertyRegistry::Register(stand)) {
        EXPECT_LT(uint32_t(index), ZExtendedPropertyRegistry::kCapacity);
        reusedA = reusedA || index == a;
        filled.PushBack(index);
    }
    EXPECT_TRUE(reusedA);
    EXPECT_EQ(ZExtendedPropertyRegistry::GetSlotCount(), ZExtendedPropertyRegistry::kCapacity);

    // An "ECPB" installed now fails clearly.
    platform::DebugOutputCapture capture;
    const SAuthoredEntityType late = m_Kit.AddExtendedEntity("test/late"_zs, m_Probe, {Extra("Y", EPT_INT32)});
    m_World.Install(m_Kit);
    EXPECT_EQ(m_World.Load(late.m_Blueprint).GetState(), RESOURCE_STATE_FAILED);
    EXPECT_NE(capture.Text().find("extended blueprint slots are in use"), std::string::npos);

    for (const int32_t index : filled) ZExtendedPropertyRegistry::Unregister(index);
    ZExtendedPropertyRegistry::Unregister(b);
}

TEST_F(Extended, ResourcesWithMissingOrWrongReferencesFailTheirInstall) {
    platform::DebugOutputCapture capture;
    const SAuthoredEntityType good = m_Kit.AddExtendedEntity("test/good"_zs, m_Probe, {Extra("Z", EPT_UINT32)});
    // An "ECPB" whose base is an entity type, not a blueprint; an "ECPT" with one reference; one
    // whose references are swapped.
    SExtendedCppEntityBlueprint record;
    m_Kit.AddRecordResource("assembly:/test/wrongbase.ecpb"_zs, MakeResourceType("ECPB"), ZVariantRef(record),
                            {{m_Probe.m_Type, kAuthoredInstallDependency}});
    TArray<SAuthoredReference> one;
    one.PushBack({m_Probe.m_Type, kAuthoredInstallDependency});
    m_Kit.AddResource("assembly:/test/one.ecpt"_zs, MakeResourceType("ECPT"), TArray<uint8_t>(), one);
    TArray<SAuthoredReference> swapped;
    swapped.PushBack({good.m_Blueprint, kAuthoredInstallDependency});
    swapped.PushBack({m_Probe.m_Type, kAuthoredInstallDependency});
    m_Kit.AddResource("assembly:/test/swapped.ecpt"_zs, MakeResourceType("ECPT"), TArray<uint8_t>(), swapped);
    m_World.Install(m_Kit);
    for (const char* path : {"assembly:/test/wrongbase.ecpb", "assembly:/test/one.ecpt", "assembly:/test/swapped.ecpt"}) {
        const ZResourcePtr pointer = m_World.Load(ZEntityAuthoring::IdOf(ZString::FromCString(path)));
        EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_FAILED) << path;
        EXPECT_EQ(pointer.GetRawPointer(), nullptr) << path;
    }
    EXPECT_EQ(m_World.Load(good.m_Type).GetState(), RESOURCE_STATE_VALID);
    EXPECT_NE(capture.Text().find("is a CPPT resource"), std::string::npos);
}

} // namespace
