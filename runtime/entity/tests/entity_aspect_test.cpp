// Aspect entities built from authored "ASEB" and "ASET" resources: the layout of the aspects in one
// block, the merged entity type, the proxy that answers IEntity for the whole, the pairing of
// aspects with their entity types, keep status, and damaged resources.
#include <gtest/gtest.h>

#include "AuthoredSceneTestSupport.h"
#include "platform/os/DebugOutputCapture.h"
#include "runtime/entity/ZAspectEntityBlueprintFactory.h"
#include "runtime/entity/ZAspectEntityFactory.h"

using namespace entity_test;

namespace {

class Aspects : public AuthoredSceneTest {
protected:
    void SetUp() override {
        m_Probe = m_Kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>(), {Value("m_nValue", int32_t(9))});
        m_Wide = m_Kit.AddNativeEntity("test/wide"_zs, TypeOf<ZTestWideAspect>());
        m_Emitter = m_Kit.AddNativeEntity("test/emitter"_zs, TypeOf<ZTestEmitterEntity>(), {Value("m_nPayload", int32_t(4))});
    }

    static ZAspectEntityBlueprintFactory* BlueprintOf(const ZResourcePtr& type) {
        auto* factory = static_cast<IEntityFactory*>(type.GetRawPointer());
        IEntityBlueprintFactory* blueprint = factory != nullptr ? factory->GetBlueprintFactory() : nullptr;
        return blueprint != nullptr ? static_cast<ZAspectEntityBlueprintFactory*>(
                                          blueprint->QueryInterface(TypeOf<ZAspectEntityBlueprintFactory>()))
                                    : nullptr;
    }
    static IEntityBlueprintFactory* Native(const ZResourcePtr& blueprint) {
        return static_cast<IEntityBlueprintFactory*>(blueprint.GetRawPointer());
    }

    SAuthoredEntityType m_Probe, m_Wide, m_Emitter;
};

TEST_F(Aspects, AspectsLieAtTheOffsetsOfTheLayoutRuleWithAProxyBehindThem) {
    const SAuthoredEntityType authored = m_Kit.AddAspectEntity("test/aspects"_zs, {m_Probe, m_Wide, m_Emitter});
    const ZResourcePtr type = InstallAndLoad(authored.m_Type);
    ASSERT_EQ(type.GetState(), RESOURCE_STATE_VALID);
    ZAspectEntityBlueprintFactory* blueprint = BlueprintOf(type);
    ASSERT_NE(blueprint, nullptr);

    // The rule, from the aspects' own requirements: each aspect at the position so far raised to
    // its alignment, its reference at its reference offset; the root (the first) gives the root
    // offset; the proxy at the end rounded up to 8.
    uint64_t position = 0;
    uint32_t alignment = 0;
    int64_t expected[3] = {};
    const ZRuntimeResourceID aspects[3] = {m_Probe.m_Blueprint, m_Wide.m_Blueprint, m_Emitter.m_Blueprint};
    for (int k = 0; k < 3; ++k) {
        uint32_t size = 0, subAlignment = 0;
        int64_t reference = 0;
        Native(m_World.Load(aspects[k]))->GetMemoryRequirements(size, subAlignment, reference);
        alignment = alignment > subAlignment ? alignment : subAlignment;
        position = (position + subAlignment - 1) / subAlignment * subAlignment;
        expected[k] = int64_t(position) + reference;
        position += size;
    }
    ASSERT_EQ(alignment, 16u); // the wide aspect's
    const int64_t rootOffset = expected[0];
    const uint64_t proxyAt = (position + 7) / 8 * 8;
    uint32_t size = 0, gotAlignment = 0;
    int64_t gotRoot = 0;
    blueprint->GetMemoryRequirements(size, gotAlignment, gotRoot);
    EXPECT_EQ(gotRoot, rootOffset);
    EXPECT_EQ(gotAlignment, 16u);
    EXPECT_EQ(size, proxyAt + sizeof(ZEntityProxy));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(blueprint->GetSubEntityOffsets()[uint32_t(k)], expected[k] - rootOffset) << k;
    ASSERT_NE(blueprint->GetProxyData(), nullptr);
    EXPECT_EQ(blueprint->GetProxyData()->m_nProxyOffset, int64_t(proxyAt) - rootOffset);

    ZEntityRef entity = m_World.Spawn(authored.m_Type);
    ASSERT_FALSE(entity.IsEmpty());
    auto* probe = As<ZTestProbeEntity>(entity);
    auto* wide = As<ZTestWideAspect>(entity);
    auto* emitter = As<ZTestEmitterEntity>(entity);
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(emitter, nullptr);
    // Each class object lies at its offset (its reference 8 bytes into it), and answers for the
    // whole: every aspect's reference is the first's.
    EXPECT_EQ(static_cast<char*>(entity.GetSlot()) - 8, reinterpret_cast<char*>(probe));
    EXPECT_EQ(reinterpret_cast<char*>(wide) + 8 - static_cast<char*>(entity.GetSlot()), expected[1] - rootOffset);
    EXPECT_EQ(reinterpret_cast<char*>(emitter) + 8 - static_cast<char*>(entity.GetSlot()), expected[2] - rootOffset);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 16, 0u);
    EXPECT_EQ(wide->GetEntityRef(), entity);
    EXPECT_EQ(emitter->GetEntityRef(), entity);
    // The entity's IEntity is the proxy, whose reference is the aspects'.
    auto* proxy = static_cast<IEntity*>(entity.QueryInterface(TypeOf<IEntity>()));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(static_cast<char*>(static_cast<void*>(proxy)), static_cast<char*>(entity.At(blueprint->GetProxyData()->m_nProxyOffset)));
    EXPECT_EQ(proxy->GetEntityRef(), entity);
    // Each aspect received its own entity type's values, and the merged record's properties reach
    // them: the emitter's pin fires into nothing, the probe's value is set by id.
    EXPECT_EQ(probe->m_nValue, 9);
    EXPECT_EQ(emitter->m_nPayload, 4);
    const int32_t three = 3;
    const ZVariantRef value(three);
    EXPECT_TRUE(entity.SetProperty(Crc32Of("m_nPayload"), &value, true));
    EXPECT_EQ(emitter->m_nPayload, 3);
    EXPECT_EQ(probe->m_nInits, 1);
    m_World.Delete(entity);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(Aspects, OneAspectKeepsItsBlockAndInterfacesWithoutAProxy) {
    const SAuthoredEntityType authored = m_Kit.AddAspectEntity("test/single"_zs, {m_Probe});
    const ZResourcePtr type = InstallAndLoad(authored.m_Type);
    ZAspectEntityBlueprintFactory* blueprint = BlueprintOf(type);
    ASSERT_NE(blueprint, nullptr);
    uint32_t size = 0, alignment = 0, nativeSize = 0, nativeAlignment = 0;
    int64_t root = 0, nativeRoot = 0;
    blueprint->GetMemoryRequirements(size, alignment, root);
    IEntityBlueprintFactory* native = Native(m_World.Load(m_Probe.m_Blueprint));
    native->GetMemoryRequirements(nativeSize, nativeAlignment, nativeRoot);
    EXPECT_EQ(size, nativeSize);
    EXPECT_EQ(alignment, nativeAlignment);
    EXPECT_EQ(root, nativeRoot);
    EXPECT_EQ(blueprint->GetProxyData(), nullptr);
    // The aspect's pairs without IEntity and void, then void, then the aspect's IEntity.
    const TArray<SEntityInterfaceEntry>& merged = *blueprint->GetEntityType()->m_pInterfaces;
    const TArray<SEntityInterfaceEntry>& own = *native->GetEntityType()->m_pInterfaces;
    TArray<TypeID> expected;
    for (const SEntityInterfaceEntry& pair : own) {
        if (pair.m_pType != TypeOf<IEntity>() && pair.m_pType != TypeOf<void>()) expected.PushBack(pair.m_pType);
    }
    expected.PushBack(TypeOf<void>());
    expected.PushBack(TypeOf<IEntity>());
    ASSERT_EQ(merged.Size(), expected.Size());
    for (uint32_t i = 0; i < merged.Size(); ++i) EXPECT_EQ(merged[i].m_pType, expected[i]) << i;
    EXPECT_EQ(merged[merged.Size() - 2].m_nOffset, -root);
}

TEST_F(Aspects, EntityTypesArePairedWithTheirAspectsByBlueprintWhenAnAspectIsLeftOut) {
    // The first aspect's class is left out of aspect entities; its entity type still comes first
    // in the "ASET" list. Each kept aspect must take the values of its own entity type.
    const ZRuntimeResourceID excluded =
        m_Kit.AddNativeBlueprint("test/excluded"_zs, TypeOf<ZTestProbeEntity>(), ECPPTYPE_ASPECT_EXCLUDED_1);
    const SAuthoredEntityType left{m_Kit.AddNativeEntityType("test/excluded"_zs, excluded, {Value("m_nValue", int32_t(1)),
                                                                                           Value("m_sText", "left"_zs)}),
                                   excluded};
    const SAuthoredEntityType authored = m_Kit.AddAspectEntity("test/paired"_zs, {left, m_Probe, m_Emitter});
    ZEntityRef entity = Spawn(authored);
    ASSERT_FALSE(entity.IsEmpty());
    auto* probe = As<ZTestProbeEntity>(entity);
    auto* emitter = As<ZTestEmitterEntity>(entity);
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(probe->m_nValue, 9);
    EXPECT_TRUE(probe->m_sText.IsEmpty());
    EXPECT_EQ(emitter->m_nPayload, 4);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 1); // the left-out aspect was not built
    m_World.Delete(entity);
}

TEST_F(Aspects, TheMergedRecordKeepsEntriesOfOneIdTogetherAndMergesSubsetsByName) {
    const SAuthoredEntityType first = m_Kit.AddNativeEntity("test/first"_zs, TypeOf<ZTestProbeEntity>(), {}, 0,
                                                            {{"Group"_zs, SUBSET_INCLUDES_SELF}});
    const SAuthoredEntityType second = m_Kit.AddNativeEntity("test/second"_zs, TypeOf<ZTestProbeEntity>(), {}, 0,
                                                             {{"Group"_zs, SUBSET_JOINS_AS_ITSELF}});
    const SAuthoredEntityType authored = m_Kit.AddAspectEntity("test/twice"_zs, {first, second});
    const ZResourcePtr type = InstallAndLoad(authored.m_Type);
    ZAspectEntityBlueprintFactory* blueprint = BlueprintOf(type);
    ASSERT_NE(blueprint, nullptr);
    const ZEntityType* merged = blueprint->GetEntityType();
    const SEntityPropertyEntry* value = merged->FindProperty(Crc32Of("m_nValue"));
    ASSERT_NE(value, nullptr);
    // The second aspect's entry comes first, the first's right after it.
    const int64_t secondOffset = blueprint->GetSubEntityOffsets()[1];
    EXPECT_EQ(value[0].m_nOffset - value[1].m_nOffset, secondOffset);
    EXPECT_EQ(value[1].m_nPropertyID, value[0].m_nPropertyID);
    const SEntitySubsetEntry* group = merged->FindSubset("Group"_zs);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_nFlags, uint32_t(SUBSET_INCLUDES_SELF | SUBSET_JOINS_AS_ITSELF));
    uint32_t groups = 0;
    for (const SEntitySubsetEntry& subset : *merged->m_pSubsets) groups += subset.m_sName == "Group"_zs ? 1 : 0;
    EXPECT_EQ(groups, 1u);

    // Setting the id writes both aspects.
    ZEntityRef entity = m_World.Spawn(authored.m_Type);
    ASSERT_FALSE(entity.IsEmpty());
    const int32_t eleven = 11;
    const ZVariantRef eleventh(eleven);
    EXPECT_TRUE(entity.SetProperty(Crc32Of("m_nValue"), &eleventh, false));
    auto* a = As<ZTestProbeEntity>(entity);
    auto* b = reinterpret_cast<ZTestProbeEntity*>(static_cast<char*>(entity.At(secondOffset)) - 8);
    EXPECT_EQ(a->m_nValue, 11);
    EXPECT_EQ(b->m_nValue, 11);
    EXPECT_EQ(b->GetEntityRef(), entity);
    m_World.Delete(entity);
}

TEST_F(Aspects, DeinitWithAKeepStatusMarksTheWholeKeptOnlyWhenEveryAspectIsKept) {
    const SAuthoredEntityType kept = m_Kit.AddNativeEntity("test/kept"_zs, TypeOf<ZTestProbeEntity>(), {},
                                                           ECPPTYPE_KEEP_ON_DEINIT);
    const SAuthoredEntityType mixed = m_Kit.AddAspectEntity("test/mixed"_zs, {kept, m_Emitter});
    const SAuthoredEntityType all = m_Kit.AddAspectEntity("test/all"_zs, {kept, kept});
    InstallAndLoad(mixed.m_Type);
    for (const SAuthoredEntityType* authored : {&mixed, &all}) {
        ZEntityRef entity = m_World.Spawn(authored->m_Type);
        ASSERT_FALSE(entity.IsEmpty());
        IEntityBlueprintFactory* blueprint = GetEntityBlueprintFactory(entity);
        uint8_t status[2] = {0, 0};
        const bool everything = blueprint->DeinitEntity(entity, status, nullptr);
        EXPECT_EQ(everything, authored == &all);
        EXPECT_EQ((status[0] & 0x80) != 0, authored == &all);
        EXPECT_EQ(status[0] & 0x7F, 1); // the kept probe's own byte
        if (authored == &all) {
            // Kept whole: building again returns the same entity untouched, destroying does nothing.
            EXPECT_EQ(blueprint->CreateEntity(static_cast<char*>(entity.GetSlot()) - 8, nullptr, nullptr, status), entity);
        }
        // Deleted in the ordinary way afterwards (the probe's Deinit was never called).
        m_World.Delete(entity);
    }
}

TEST_F(Aspects, ResourcesThatNameMissingOrWrongResourcesFailTheirInstall) {
    platform::DebugOutputCapture capture;
    const SAuthoredEntityType good = m_Kit.AddAspectEntity("test/good"_zs, {m_Probe});
    // An "ASEB" naming a reference that is no installed blueprint (weak: never installed), an
    // "ASET" with an empty body, one whose body names a position past its list, and one whose
    // last entry is not an "ASEB".
    TArray<uint8_t> position0;
    position0.Resize(4, uint8_t(0));
    TArray<uint8_t> position5 = position0;
    position5[0] = 5;
    TArray<SAuthoredReference> weak;
    weak.PushBack({ZEntityAuthoring::IdOf("assembly:/test/nowhere.cblu"_zs), kAuthoredWeakReference});
    m_Kit.AddResource("assembly:/test/weak.aseb"_zs, MakeResourceType("ASEB"), position0, weak);
    TArray<SAuthoredReference> toBlueprint;
    toBlueprint.PushBack({good.m_Blueprint, kAuthoredInstallDependency});
    m_Kit.AddResource("assembly:/test/empty.aset"_zs, MakeResourceType("ASET"), TArray<uint8_t>(), toBlueprint);
    m_Kit.AddResource("assembly:/test/beyond.aset"_zs, MakeResourceType("ASET"), position5, toBlueprint);
    TArray<SAuthoredReference> toType;
    toType.PushBack({good.m_Type, kAuthoredInstallDependency});
    m_Kit.AddResource("assembly:/test/notablueprint.aset"_zs, MakeResourceType("ASET"), position0, toType);
    TArray<uint8_t> ragged;
    ragged.Resize(6, uint8_t(0));
    m_Kit.AddResource("assembly:/test/ragged.aseb"_zs, MakeResourceType("ASEB"), ragged, toBlueprint);
    m_World.Install(m_Kit);
    for (const char* path : {"assembly:/test/weak.aseb", "assembly:/test/empty.aset", "assembly:/test/beyond.aset",
                             "assembly:/test/notablueprint.aset", "assembly:/test/ragged.aseb"}) {
        const ZResourcePtr pointer = m_World.Load(ZEntityAuthoring::IdOf(ZString::FromCString(path)));
        EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_FAILED) << path;
        EXPECT_EQ(pointer.GetRawPointer(), nullptr) << path;
    }
    EXPECT_NE(capture.Text().find("is not installed"), std::string::npos);
    EXPECT_NE(capture.Text().find("names no blueprint"), std::string::npos);
    EXPECT_NE(capture.Text().find("no list of 32-bit positions"), std::string::npos);
    EXPECT_EQ(m_World.Load(good.m_Type).GetState(), RESOURCE_STATE_VALID);
}

} // namespace
