// Templates built from authored "TBLU" and "TEMP" resources: layout, wiring (pins, forwardings,
// aliases, exposed entities and interfaces, subsets), property values and references, removed
// sub-entities, external scenes with their overrides, keep status, and damaged resources.
#include <gtest/gtest.h>

#include "AuthoredSceneTestSupport.h"
#include "platform/os/DebugOutputCapture.h"
#include "runtime/entity/ZTemplateEntityBlueprintFactory.h"
#include "runtime/entity/ZTemplateEntityFactory.h"

using namespace entity_test;

namespace {

constexpr uint32_t kTrigger = Crc32Of("Trigger");

class Templates : public AuthoredSceneTest {
protected:
    void SetUp() override {
        m_Spatial = m_Kit.AddNativeEntity("test/spatial"_zs, TypeOf<ZSpatialEntity>());
        m_Emitter = m_Kit.AddNativeEntity("test/emitter"_zs, TypeOf<ZTestEmitterEntity>(), {Value("m_nPayload", int32_t(7))});
        m_Probe = m_Kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>());
    }

    static ZEntityRef Sub(const ZEntityRef& root, int32_t index) {
        return GetEntityBlueprintFactory(root)->GetSubEntity(root, index);
    }

    // The bricks as a scene's entities, in this order.
    void CreateBricks(std::initializer_list<SAuthoredEntityType> bricks, TArray<SSceneEntityRecord>& records) {
        TArray<ZRuntimeResourceID> ids;
        for (const SAuthoredEntityType& brick : bricks) ids.PushBack(brick.m_Type);
        m_World.Entities().CreateSceneEntities(ids, records);
    }

    SAuthoredEntityType m_Spatial, m_Emitter, m_Probe;
};

TEST_F(Templates, AWiredTemplateBuildsFromAuthoredResources) {
    ZTemplateAuthoring scene;
    const int32_t root = scene.AddSubEntity(m_Spatial, "Root"_zs);
    const int32_t parent = scene.AddSubEntity(m_Spatial, "Parent"_zs, root);
    const int32_t child = scene.AddSubEntity(m_Spatial, "Child"_zs, parent);
    const int32_t emitter = scene.AddSubEntity(m_Emitter, "Emitter"_zs, root);
    const int32_t probe = scene.AddSubEntity(m_Probe, "Probe"_zs, root);
    scene.SetValue(parent, "m_mTransform", Translation(0, 2, 0));
    scene.SetReference(parent, "m_eidParent", ZTemplateAuthoring::Own(root));
    scene.SetValue(child, "m_mTransform", Translation(0, 0, 3));
    scene.SetReference(child, "m_eidParent", ZTemplateAuthoring::Own(parent));
    scene.Connect(emitter, "Out"_zs, probe, "Receive"_zs);
    scene.Connect(emitter, "Out"_zs, probe, "Receive"_zs, Constant(int32_t(42)));
    scene.ForwardInput(root, "Trigger"_zs, emitter, "Fire"_zs);
    scene.AddAlias(root, "Value"_zs, probe, "m_fValue"_zs);
    const SAuthoredEntityType authored = m_Kit.AddScene("assembly:/scenes/wired.entity"_zs, scene);

    ZEntityRef entity = Spawn(authored);
    ASSERT_FALSE(entity.IsEmpty());
    auto* rootSpatial = As<ZSpatialEntity>(entity);
    ASSERT_NE(rootSpatial, nullptr);
    // The manager gives the template's root the identity transform; place it now.
    const SMatrix43 placed = Translation(1, 0, 0);
    const ZVariantRef placement(placed);
    ASSERT_TRUE(entity.SetProperty(Crc32Of("m_mTransform"), &placement, true));

    // The child's world translation follows its parents.
    auto* childSpatial = As<ZSpatialEntity>(Sub(entity, child));
    ASSERT_NE(childSpatial, nullptr);
    const float4 position = childSpatial->GetWorldPosition();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);

    // The root's forwarded pin fires the emitter, whose output reaches the probe through both
    // connections, the newest (with the constant) first.
    ZTestProbeEntity* received = As<ZTestProbeEntity>(Sub(entity, probe));
    ASSERT_NE(received, nullptr);
    const ZVariantRef none(TypeOf<void>(), nullptr);
    EXPECT_TRUE(entity.SignalInputPin(kTrigger, &none));
    ASSERT_EQ(received->m_aReceived.Size(), 2u);
    EXPECT_EQ(received->m_aReceived[0].m_nPin, ZTestProbeEntity::kReceivePin);
    ASSERT_EQ(received->m_aReceived[0].m_Argument.GetTypeID(), TypeOf<int32_t>());
    EXPECT_EQ(*static_cast<const int32_t*>(received->m_aReceived[0].m_Argument.GetData()), 42);
    ASSERT_EQ(received->m_aReceived[1].m_Argument.GetTypeID(), TypeOf<int32_t>());
    EXPECT_EQ(*static_cast<const int32_t*>(received->m_aReceived[1].m_Argument.GetData()), 7);

    // The root's alias reaches the probe's float through the int32 converter and its setter.
    const int32_t five = 5;
    const ZVariantRef value(five);
    EXPECT_TRUE(entity.SetProperty(Crc32Of("Value"), &value, true));
    EXPECT_FLOAT_EQ(received->m_fValue, 5.0f);
    EXPECT_EQ(received->m_nValueChanges, 1);

    m_World.Delete(entity);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(Templates, RemovedSubEntitiesGetNothingAndReferencesToThemAreDropped) {
    ZTemplateAuthoring description;
    const int32_t root = description.AddSubEntity(m_Spatial, "Root"_zs);
    const int32_t editorOnly = description.AddSubEntity(m_Probe, "EditorOnly"_zs, root);
    const int32_t child = description.AddSubEntity(m_Probe, "ChildOfEditorOnly"_zs, editorOnly);
    const int32_t emitter = description.AddSubEntity(m_Emitter, "Emitter"_zs, root);
    description.SetEditorOnly(editorOnly);
    description.SetReferences(child, "m_aTargets",
                              {ZTemplateAuthoring::Own(editorOnly), ZTemplateAuthoring::Own(emitter),
                               ZTemplateAuthoring::Own(root)});
    description.SetReferences(child, "m_aProbes", {ZTemplateAuthoring::Own(emitter), ZTemplateAuthoring::Own(child)});
    description.SetReference(child, "m_rSpatial", ZTemplateAuthoring::Own(root));
    description.SetReference(child, "m_rTarget", ZTemplateAuthoring::Own(editorOnly));
    const SAuthoredEntityType authored = m_Kit.AddTemplate("test/removed"_zs, description);
    ZEntityRef entity = Spawn(authored);
    ASSERT_FALSE(entity.IsEmpty());
    IEntityBlueprintFactory* blueprint = GetEntityBlueprintFactory(entity);
    // Only the editor-only sub-entity goes; its logical child stays.
    EXPECT_EQ(blueprint->IsBuildable(), 3);
    EXPECT_FALSE(blueprint->IsSubEntityPresent(editorOnly));
    EXPECT_TRUE(blueprint->IsSubEntityPresent(child));
    EXPECT_TRUE(Sub(entity, editorOnly).IsEmpty());
    EXPECT_EQ(blueprint->GetSubEntityId(editorOnly), ~uint64_t(0));
    EXPECT_EQ(blueprint->FindSubEntityIndex(ZTemplateAuthoring::EntityIdOf("EditorOnly"_zs)), -1);
    EXPECT_EQ(blueprint->FindSubEntityIndex(ZTemplateAuthoring::EntityIdOf("Emitter"_zs)), emitter);
    ASSERT_NE(blueprint->GetSubEntityPresenceMask(), nullptr);
    EXPECT_EQ(blueprint->GetSubEntityPresenceMask()[editorOnly], 0);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 1);

    auto* probe = As<ZTestProbeEntity>(Sub(entity, child));
    ASSERT_NE(probe, nullptr);
    // The array loses the removed entity; the typed array keeps only entities that are probes.
    ASSERT_EQ(probe->m_aTargets.Size(), 2u);
    EXPECT_EQ(probe->m_aTargets[0], Sub(entity, emitter));
    EXPECT_EQ(probe->m_aTargets[1], entity);
    ASSERT_EQ(probe->m_aProbes.Size(), 1u);
    EXPECT_EQ(probe->m_aProbes[0].GetRawPointer(), static_cast<ITestProbe*>(probe));
    EXPECT_EQ(probe->m_rSpatial.GetRawPointer(), As<ZSpatialEntity>(entity));
    EXPECT_TRUE(probe->m_rTarget.IsEmpty());
    m_World.Delete(entity);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(Templates, ATemplateWhoseRootIsRemovedCannotBeBuilt) {
    ZTemplateAuthoring description;
    const int32_t root = description.AddSubEntity(m_Probe, "Root"_zs);
    description.AddSubEntity(m_Probe, "Other"_zs, root);
    description.SetEditorOnly(root);
    const SAuthoredEntityType authored = m_Kit.AddTemplate("test/rootless"_zs, description);
    ASSERT_EQ(InstallAndLoad(authored.m_Type).GetState(), RESOURCE_STATE_VALID);
    IEntityBlueprintFactory* blueprint = static_cast<IEntityBlueprintFactory*>(m_World.Load(authored.m_Blueprint).GetRawPointer());
    EXPECT_EQ(blueprint->IsBuildable(), 0);
    uint32_t size = 0, alignment = 0;
    int64_t rootOffset = 0;
    blueprint->GetMemoryRequirements(size, alignment, rootOffset);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(rootOffset, -1);
    alignas(16) uint8_t memory[64];
    EXPECT_TRUE(blueprint->CreateEntity(memory, nullptr, nullptr, nullptr).IsEmpty());
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(Templates, PlatformSpecificValuesReplaceThePlainValueOnTheirPlatform) {
    struct SCase {
        uint32_t m_nPlatform;
        std::initializer_list<int32_t> m_aCandidates; // platform values, in record order
        int32_t m_nWinner;                            // index, -1 none
    };
    const SCase cases[] = {
        {0x000100, {0x000000, 0x000100, 0x000101}, 1},          // the exact value wins at once
        {0x010101, {0x000000, 0x010100, 0x000101, 0x000001}, 1}, // the greatest partial match
        {0x010101, {0x000200, 0x020000, 0x010102}, -1},          // fields that differ
        {0x000100, {0x010100}, -1},                               // above the platform value
        {0x000100, {}, -1},
    };
    for (const SCase& c : cases) {
        STemplateFactorySubEntity sub;
        int32_t k = 0;
        for (const int32_t platform : c.m_aCandidates) {
            SEntityTemplatePlatformSpecificProperty specific;
            specific.propertyValue = Value("m_nValue", k++);
            specific.platform = EVirtualPlatformID(platform);
            sub.platformSpecificPropertyValues.PushBack(specific);
        }
        const SEntityTemplatePlatformSpecificProperty* found =
            ZTemplateEntityFactory::FindPlatformSpecificValue(sub, Crc32Of("m_nValue"), c.m_nPlatform);
        if (c.m_nWinner < 0) {
            EXPECT_EQ(found, nullptr) << std::hex << c.m_nPlatform;
        } else {
            ASSERT_NE(found, nullptr) << std::hex << c.m_nPlatform;
            EXPECT_EQ(found, &sub.platformSpecificPropertyValues[uint32_t(c.m_nWinner)]) << std::hex << c.m_nPlatform;
        }
    }

    // In a build: the exact platform's value replaces the plain one; a platform value of a
    // property without a plain value is not used; a value no converter takes leaves the default.
    ZTemplateAuthoring description;
    const int32_t probe = description.AddSubEntity(m_Probe, "Probe"_zs);
    description.SetValue(probe, "m_nValue", int32_t(1));
    description.SetPlatformValue(probe, "m_nValue", int32_t(2), VIRTUAL_PLATFORM_ANY);
    description.SetPlatformValue(probe, "m_nValue", int32_t(3), EVirtualPlatformID(ZTemplateEntityFactory::GetCurrentPlatformValue()));
    description.SetPlatformValue(probe, "m_sText", "unused"_zs, VIRTUAL_PLATFORM_ANY);
    description.SetValue(probe, "m_bFlag", Translation(1, 2, 3));
    description.SetValue(probe, "m_fValue", int32_t(8));
    ZEntityRef entity = Spawn(m_Kit.AddTemplate("test/platforms"_zs, description));
    auto* built = As<ZTestProbeEntity>(entity);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->m_nValue, 3);
    EXPECT_TRUE(built->m_sText.IsEmpty());
    EXPECT_FALSE(built->m_bFlag);
    EXPECT_FLOAT_EQ(built->m_fValue, 8.0f); // converted once, written without notification
    EXPECT_EQ(built->m_nValueChanges, 0);
    m_World.Delete(entity);
}

TEST_F(Templates, NestedTemplatesForwardPinsInAndOut) {
    // The inner template: its root forwards "Fire" to two emitters (one forwarder, two
    // connections) and re-signals their "Out" as its own.
    ZTemplateAuthoring inner(1);
    const int32_t innerRoot = inner.AddSubEntity(m_Spatial, "InnerRoot"_zs);
    const int32_t first = inner.AddSubEntity(m_Emitter, "First"_zs, innerRoot);
    const int32_t second = inner.AddSubEntity(m_Emitter, "Second"_zs, innerRoot);
    inner.SetValue(second, "m_nPayload", int32_t(8));
    inner.ForwardInput(innerRoot, "Fire"_zs, first, "Fire"_zs);
    inner.ForwardInput(innerRoot, "Fire"_zs, second, "Fire"_zs);
    inner.ForwardOutput(first, "Out"_zs, innerRoot, "Out"_zs);
    inner.ForwardOutput(second, "Out"_zs, innerRoot, "Out"_zs);
    const SAuthoredEntityType innerType = m_Kit.AddTemplate("test/inner"_zs, inner);

    ZTemplateAuthoring outer;
    const int32_t outerRoot = outer.AddSubEntity(m_Spatial, "OuterRoot"_zs);
    const int32_t nested = outer.AddSubEntity(innerType, "Nested"_zs, outerRoot);
    const int32_t probe = outer.AddSubEntity(m_Probe, "Probe"_zs, outerRoot);
    outer.Connect(nested, "Out"_zs, probe, "Receive"_zs);
    ZEntityRef entity = Spawn(m_Kit.AddTemplate("test/outer"_zs, outer));
    ASSERT_FALSE(entity.IsEmpty());

    const ZEntityRef nestedRoot = Sub(entity, nested);
    const ZEntityType* nestedType = nestedRoot.GetEntityType();
    uint32_t forwarders = 0;
    for (const SEntityPinEntry& pin : *nestedType->m_pInputPins) forwarders += pin.m_nPinID == Crc32Of("Fire") ? 1 : 0;
    EXPECT_EQ(forwarders, 1u);
    const uint32_t fire = Crc32Of("Fire");
    const uint32_t hidden = (fire << 16) | (fire >> 16);
    EXPECT_EQ(nestedType->GetInputPinProxyIndex(fire), int32_t(hidden));
    const SEntityPinEntry* connections = nestedType->FindOutputPinConnections(hidden);
    ASSERT_NE(connections, nullptr);
    EXPECT_EQ(connections[1].m_nPinID, hidden);

    const ZVariantRef none(TypeOf<void>(), nullptr);
    EXPECT_TRUE(nestedRoot.SignalInputPin(fire, &none));
    auto* received = As<ZTestProbeEntity>(Sub(entity, probe));
    ASSERT_NE(received, nullptr);
    ASSERT_EQ(received->m_aReceived.Size(), 2u);
    // Newest connection of the hidden pin first: the second emitter.
    EXPECT_EQ(*static_cast<const int32_t*>(received->m_aReceived[0].m_Argument.GetData()), 8);
    EXPECT_EQ(*static_cast<const int32_t*>(received->m_aReceived[1].m_Argument.GetData()), 7);
    m_World.Delete(entity);
}

TEST_F(Templates, ExposedInterfacesEntitiesAndSubsetsAnswerForTheRoot) {
    const SAuthoredEntityType member = m_Kit.AddNativeEntity("test/member"_zs, TypeOf<ZTestProbeEntity>(), {}, 0,
                                                             {{"Group"_zs, SUBSET_INCLUDES_SELF}});
    ZTemplateAuthoring group;
    const int32_t root = group.AddSubEntity(m_Spatial, "Root"_zs);
    const int32_t a = group.AddSubEntity(member, "A"_zs, root);
    const int32_t b = group.AddSubEntity(member, "B"_zs, root);
    group.ExposeInterface(root, "ITestProbe"_zs, a);
    group.ExposeEntity(root, "Members"_zs, {ZTemplateAuthoring::Own(b), ZTemplateAuthoring::Own(a)}, true);
    group.AddSubset(root, "Group"_zs, {a, b});
    const SAuthoredEntityType groupType = m_Kit.AddTemplate("test/group"_zs, group);
    // An outer template names the group's exposed entity.
    ZTemplateAuthoring outer;
    const int32_t outerRoot = outer.AddSubEntity(m_Spatial, "OuterRoot"_zs);
    const int32_t nested = outer.AddSubEntity(groupType, "Group"_zs, outerRoot);
    const int32_t reader = outer.AddSubEntity(m_Probe, "Reader"_zs, outerRoot);
    outer.SetReference(reader, "m_rTarget", ZTemplateAuthoring::Own(nested, "Members"_zs));
    outer.SetReferences(reader, "m_aTargets", {ZTemplateAuthoring::Own(nested, "Members"_zs)});
    ZEntityRef entity = Spawn(m_Kit.AddTemplate("test/exposed"_zs, outer));
    ASSERT_FALSE(entity.IsEmpty());
    const ZEntityRef groupRoot = Sub(entity, nested);
    IEntityBlueprintFactory* groupBlueprint = GetEntityBlueprintFactory(entity)->GetSubEntityBlueprint(nested);
    auto inGroup = [&](int32_t index) { return groupBlueprint->GetSubEntity(groupRoot, index); };

    auto* exposedProbe = groupRoot.QueryInterface<ITestProbe>();
    ASSERT_NE(exposedProbe, nullptr);
    EXPECT_EQ(exposedProbe->GetProbe(), As<ZTestProbeEntity>(inGroup(a)));
    // A single reference to an exposed entity with several targets takes the first; an array
    // takes them all.
    auto* read = As<ZTestProbeEntity>(Sub(entity, reader));
    EXPECT_EQ(read->m_rTarget, inGroup(b));
    ASSERT_EQ(read->m_aTargets.Size(), 2u);
    EXPECT_EQ(read->m_aTargets[1], inGroup(a));
    const SEntitySubsetEntry* subset = groupRoot.GetEntityType()->FindSubset("Group"_zs);
    ASSERT_NE(subset, nullptr);
    TArray<ZEntityRef> members;
    CollectSubsetEntities(groupRoot, *subset, true, members);
    ASSERT_EQ(members.Size(), 2u);
    EXPECT_EQ(members[0], inGroup(a));
    EXPECT_EQ(members[1], inGroup(b));
    m_World.Delete(entity);
}

TEST_F(Templates, AnotherBrickOverridesDeletesAndConnectsIntoItsExternalScene) {
    // Brick A links at its first build, so that brick B's deletes reach it first.
    ZTemplateAuthoring brickA(1);
    const int32_t aRoot = brickA.AddSubEntity(m_Spatial, "ARoot"_zs);
    const int32_t aProbe = brickA.AddSubEntity(m_Probe, "Probe"_zs, aRoot);
    const int32_t aEmitter = brickA.AddSubEntity(m_Emitter, "Emitter"_zs, aRoot);
    const int32_t doomed = brickA.AddSubEntity(m_Spatial, "Doomed"_zs, aRoot);
    const int32_t doomedChild = brickA.AddSubEntity(m_Probe, "DoomedChild"_zs, doomed);
    brickA.Connect(aEmitter, "Out"_zs, aProbe, "Receive"_zs);
    const SAuthoredEntityType a = m_Kit.AddTemplate("assembly:/bricks/a.brick"_zs, brickA);

    ZTemplateAuthoring brickB;
    const int32_t scene = brickB.AddExternalScene(a);
    const int32_t bRoot = brickB.AddSubEntity(m_Spatial, "BRoot"_zs);
    const int32_t bEmitter = brickB.AddSubEntity(m_Emitter, "BEmitter"_zs, bRoot);
    const int32_t attached = brickB.AddSubEntity(m_Spatial, "Attached"_zs);
    const SEntityTemplateReference probeInA = ZTemplateAuthoring::External(scene, ZTemplateAuthoring::EntityIdOf("Probe"_zs));
    brickB.SetLogicalParent(attached, probeInA);
    brickB.DeleteExternalEntity(ZTemplateAuthoring::External(scene, ZTemplateAuthoring::EntityIdOf("Doomed"_zs)));
    brickB.DeletePinConnection(ZTemplateAuthoring::External(scene, ZTemplateAuthoring::EntityIdOf("Emitter"_zs)), "Out"_zs,
                               probeInA, "Receive"_zs);
    brickB.AddPinConnectionOverride(ZTemplateAuthoring::Own(bEmitter), "Out"_zs, probeInA, "ReceiveOther"_zs);
    brickB.OverrideProperty(probeInA, "m_nValue", Constant(int32_t(33)));
    const SAuthoredEntityType b = m_Kit.AddTemplate("assembly:/bricks/b.brick"_zs, brickB);

    ASSERT_EQ(InstallAndLoad(b.m_Type).GetState(), RESOURCE_STATE_VALID);
    TArray<SSceneEntityRecord> records;
    CreateBricks({a, b}, records);
    ASSERT_EQ(records.Size(), 2u);
    const ZEntityRef aEntity = records[0].m_Entity;
    const ZEntityRef bEntity = records[1].m_Entity;
    ASSERT_FALSE(aEntity.IsEmpty());
    ASSERT_FALSE(bEntity.IsEmpty());

    // The deleted entity went with its logical child.
    IEntityBlueprintFactory* aBlueprint = GetEntityBlueprintFactory(aEntity);
    EXPECT_FALSE(aBlueprint->IsSubEntityPresent(doomed));
    EXPECT_FALSE(aBlueprint->IsSubEntityPresent(doomedChild));
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 1);
    auto* probe = As<ZTestProbeEntity>(Sub(aEntity, aProbe));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_nValue, 33);
    // A's own connection is deleted; B's emitter reaches A's probe through the override.
    const ZVariantRef none(TypeOf<void>(), nullptr);
    EXPECT_TRUE(Sub(aEntity, aEmitter).SignalInputPin(ZTestEmitterEntity::kFirePin, &none));
    EXPECT_TRUE(probe->m_aReceived.IsEmpty());
    EXPECT_TRUE(Sub(bEntity, bEmitter).SignalInputPin(ZTestEmitterEntity::kFirePin, &none));
    ASSERT_EQ(probe->m_aReceived.Size(), 1u);
    EXPECT_EQ(probe->m_aReceived[0].m_nPin, ZTestProbeEntity::kReceiveOtherPin);
    // B's sub-entity has A's probe as its logical parent.
    const ZEntityRef attachedEntity = Sub(bEntity, attached);
    EXPECT_EQ(attachedEntity.Offset(attachedEntity.GetEntityType()->m_nLogicalParentOffset), Sub(aEntity, aProbe));

    const SExternalSceneMap none2;
    for (uint32_t i = records.Size(); i-- > 0;) m_World.Entities().DeleteEntity(records[i].m_Entity, none2);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(Templates, DeletingAnEntityWhoseLogicalParentsFormACycleEndsWithTheWholeCycle) {
    // P and Q name each other as logical parent: the cascade that removes P's logical children
    // must end, taking Q with it.
    ZTemplateAuthoring brickA(1);
    const int32_t aRoot = brickA.AddSubEntity(m_Spatial, "ARoot"_zs);
    const int32_t p = brickA.AddSubEntity(m_Probe, "P"_zs);
    const int32_t q = brickA.AddSubEntity(m_Probe, "Q"_zs, p);
    const int32_t kept = brickA.AddSubEntity(m_Probe, "Kept"_zs, aRoot);
    brickA.SetLogicalParent(p, ZTemplateAuthoring::Own(q));
    const SAuthoredEntityType a = m_Kit.AddTemplate("assembly:/bricks/cycle.brick"_zs, brickA);
    ZTemplateAuthoring brickB;
    const int32_t scene = brickB.AddExternalScene(a);
    brickB.AddSubEntity(m_Spatial, "BRoot"_zs);
    brickB.DeleteExternalEntity(ZTemplateAuthoring::External(scene, ZTemplateAuthoring::EntityIdOf("P"_zs)));
    const SAuthoredEntityType b = m_Kit.AddTemplate("assembly:/bricks/deleter.brick"_zs, brickB);

    ASSERT_EQ(InstallAndLoad(b.m_Type).GetState(), RESOURCE_STATE_VALID);
    TArray<SSceneEntityRecord> records;
    CreateBricks({a, b}, records);
    ASSERT_EQ(records.Size(), 2u);
    IEntityBlueprintFactory* aBlueprint = GetEntityBlueprintFactory(records[0].m_Entity);
    EXPECT_FALSE(aBlueprint->IsSubEntityPresent(p));
    EXPECT_FALSE(aBlueprint->IsSubEntityPresent(q));
    EXPECT_TRUE(aBlueprint->IsSubEntityPresent(kept));
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 1);
    const SExternalSceneMap none;
    for (uint32_t i = records.Size(); i-- > 0;) m_World.Entities().DeleteEntity(records[i].m_Entity, none);
}

TEST_F(Templates, AnInPlaceRebuildKeepsTheEntitiesThatChoseToBeKept) {
    const SAuthoredEntityType kept = m_Kit.AddNativeEntity("test/keeper"_zs, TypeOf<ZTestProbeEntity>(), {},
                                                           ECPPTYPE_KEEP_ON_DEINIT);
    ZTemplateAuthoring description;
    const int32_t root = description.AddSubEntity(m_Spatial, "Root"_zs);
    const int32_t keeper = description.AddSubEntity(kept, "Keeper"_zs, root);
    const int32_t plain = description.AddSubEntity(m_Probe, "Plain"_zs, root);
    const SAuthoredEntityType brick = m_Kit.AddTemplate("assembly:/bricks/keep.brick"_zs, description);
    ASSERT_EQ(InstallAndLoad(brick.m_Type).GetState(), RESOURCE_STATE_VALID);
    TArray<ZRuntimeResourceID> bricks;
    bricks.PushBack(brick.m_Type);
    TArray<SSceneEntityRecord> records;
    m_World.Entities().CreateSceneEntities(bricks, records);
    ASSERT_EQ(records.Size(), 1u);
    const ZEntityRef entity = records[0].m_Entity;
    As<ZTestProbeEntity>(Sub(entity, keeper))->m_nPings = 5;
    As<ZTestProbeEntity>(Sub(entity, plain))->m_nPings = 5;

    const SExternalSceneMap none;
    m_World.Entities().DestroySceneEntitiesInPlace(records, none);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 1); // the kept one lives on
    m_World.Entities().RecreateSceneEntitiesInPlace(records);
    EXPECT_EQ(records[0].m_Entity, entity);
    auto* keeperProbe = As<ZTestProbeEntity>(Sub(entity, keeper));
    auto* plainProbe = As<ZTestProbeEntity>(Sub(entity, plain));
    EXPECT_EQ(keeperProbe->m_nPings, 5);
    EXPECT_EQ(keeperProbe->m_nInits, 1);
    EXPECT_EQ(keeperProbe->m_nResets, 1);
    EXPECT_EQ(plainProbe->m_nPings, 0);
    EXPECT_EQ(plainProbe->m_nInits, 1);
    m_World.Entities().DeleteEntity(records[0].m_Entity, none);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(Templates, ALaterSubTypeLinksAndCompilesAtTheFirstBuild) {
    ZTemplateAuthoring description(2);
    const int32_t probe = description.AddSubEntity(m_Probe, "Probe"_zs);
    description.SetValue(probe, "m_nValue", int32_t(4));
    const SAuthoredEntityType authored = m_Kit.AddTemplate("test/later"_zs, description);
    const ZResourcePtr type = InstallAndLoad(authored.m_Type);
    auto* factory = static_cast<ZTemplateEntityFactory*>(
        static_cast<IEntityFactory*>(type.GetRawPointer())->QueryInterface(TypeOf<ZTemplateEntityFactory>()));
    ASSERT_NE(factory, nullptr);
    auto* blueprint = static_cast<ZTemplateEntityBlueprintFactory*>(
        factory->GetBlueprintFactory()->QueryInterface(TypeOf<ZTemplateEntityBlueprintFactory>()));
    EXPECT_FALSE(blueprint->IsLinked());
    EXPECT_FALSE(factory->IsCompiled());
    ZEntityRef entity = m_World.Spawn(authored.m_Type);
    EXPECT_TRUE(blueprint->IsLinked());
    EXPECT_TRUE(factory->IsCompiled());
    EXPECT_EQ(As<ZTestProbeEntity>(entity)->m_nValue, 4);
    m_World.Delete(entity);
}

TEST_F(Templates, TemplatesWhoseRecordsOrDependenciesDoNotHoldFailTheirInstall) {
    platform::DebugOutputCapture capture;
    ZTemplateAuthoring description;
    const int32_t probe = description.AddSubEntity(m_Probe, "Probe"_zs);
    description.SetValue(probe, "m_nValue", int32_t(1));
    STemplateEntityBlueprint blueprint;
    STemplateEntityFactory factory;
    TArray<SAuthoredReference> blueprintReferences, factoryReferences;
    const ZRuntimeResourceID blueprintId = ZEntityAuthoring::IdOf("assembly:/test/good.tblu"_zs);
    ZString error;
    ASSERT_TRUE(description.Build(blueprint, blueprintReferences, factory, factoryReferences, blueprintId, error));
    m_Kit.AddRecordResource("assembly:/test/good.tblu"_zs, MakeResourceType("TBLU"), ZVariantRef(blueprint),
                            {blueprintReferences[0]});

    // A root index past the sub-entities.
    STemplateEntityBlueprint badRoot = blueprint;
    badRoot.rootEntityIndex = 4;
    m_Kit.AddRecordResource("assembly:/test/badroot.tblu"_zs, MakeResourceType("TBLU"), ZVariantRef(badRoot),
                            {blueprintReferences[0]});
    // A sub-entity blueprint that is never installed (a weak reference).
    m_Kit.AddRecordResource("assembly:/test/weak.tblu"_zs, MakeResourceType("TBLU"), ZVariantRef(blueprint),
                            {{ZEntityAuthoring::IdOf("assembly:/test/nothing.cblu"_zs), kAuthoredWeakReference}});
    // A template whose blueprint position names no reference, and one whose blueprint has another
    // number of sub-entities.
    STemplateEntityFactory beyond = factory;
    beyond.blueprintIndexInResourceHeader = 9;
    m_Kit.AddRecordResource("assembly:/test/beyond.temp"_zs, MakeResourceType("TEMP"), ZVariantRef(beyond),
                            {{blueprintId, kAuthoredInstallDependency}, factoryReferences[1]});
    STemplateEntityFactory extra = factory;
    extra.subEntities.PushBack(factory.subEntities[0]);
    m_Kit.AddRecordResource("assembly:/test/extra.temp"_zs, MakeResourceType("TEMP"), ZVariantRef(extra),
                            {{blueprintId, kAuthoredInstallDependency}, factoryReferences[1]});
    m_Kit.AddRecordResource("assembly:/test/good.temp"_zs, MakeResourceType("TEMP"), ZVariantRef(factory),
                            {{blueprintId, kAuthoredInstallDependency}, factoryReferences[1]});
    // A body cut short.
    SAuthoredResource cut = *m_Kit.FindResource(ZEntityAuthoring::IdOf("assembly:/test/good.temp"_zs));
    cut.m_aData.Resize(cut.m_aData.Size() / 2);
    m_Kit.AddResource("assembly:/test/cut.temp"_zs, MakeResourceType("TEMP"), cut.m_aData, cut.m_aReferences);
    ASSERT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();
    m_World.Install(m_Kit);

    for (const char* path : {"assembly:/test/badroot.tblu", "assembly:/test/weak.tblu", "assembly:/test/beyond.temp",
                             "assembly:/test/extra.temp", "assembly:/test/cut.temp"}) {
        const ZResourcePtr pointer = m_World.Load(ZEntityAuthoring::IdOf(ZString::FromCString(path)));
        EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_FAILED) << path;
        EXPECT_EQ(pointer.GetRawPointer(), nullptr) << path;
    }
    for (const char* text : {"names none of its", "is not installed", "names no reference", "sub-entities, and its blueprint",
                             "the body does not read"}) {
        EXPECT_NE(capture.Text().find(text), std::string::npos) << text;
    }
    ZEntityRef entity = m_World.Spawn(ZEntityAuthoring::IdOf("assembly:/test/good.temp"_zs));
    ASSERT_FALSE(entity.IsEmpty());
    EXPECT_EQ(As<ZTestProbeEntity>(entity)->m_nValue, 1);
    m_World.Delete(entity);
}

} // namespace
