// The scene-authoring kit: resource names, references and their kinds, BIN1 bodies with the
// resource-id segments, and the road to the package writer.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/IEntityFactory.h"
#include "runtime/resource/PackageFiles.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "system/serializer/Bin1Format.h"
#include "tools/entityauthoring/AuthoringTestEntities.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"
#include "tools/packagewriter/tests/PackageTestFolder.h"

namespace {

// A record with every kind of resource field the body writer handles.
struct STestResourceRecord {
    ZRuntimeResourceID m_idDirect;
    ZResourcePtr m_pPointer;
    ZResourcePtr m_pEmpty;
    ZRuntimeResourceID m_idNone;
    TArray<ZVariant> m_aValues;
};

constinit STypeNameBuffer s_RecordName("STestResourceRecord");
constinit STypeMember s_aRecordMembers[] = {
    VANTOR_TYPE_MEMBER(STestResourceRecord, m_idDirect), VANTOR_TYPE_MEMBER(STestResourceRecord, m_pPointer),
    VANTOR_TYPE_MEMBER(STestResourceRecord, m_pEmpty), VANTOR_TYPE_MEMBER(STestResourceRecord, m_idNone),
    VANTOR_TYPE_MEMBER(STestResourceRecord, m_aValues)};
ZClassTypeInfo s_RecordType = MakeClassTypeInfo<STestResourceRecord>(s_RecordName, s_aRecordMembers);

constexpr uint32_t kRecordType = MakeResourceType("TREC");

// Reads "TREC" bodies as the template installers read theirs and keeps the record.
class ZRecordInstaller final : public TResourceInstallerBase<ZRecordInstaller> {
public:
    bool Install(SResourcePending& pending) override {
        ZResourceTable* table = GetResourceTable();
        const ZRuntimeResourceID own = table->GetEntry(pending.GetIndex()).m_ID;
        void* block = ReadEntityResourceRecordBlock(*pending.m_pReader, TypeOf<STestResourceRecord>(), own, "TREC",
                                                    &m_aPointers);
        m_pRecord = static_cast<STestResourceRecord*>(block);
        table->SetInstalledObject(pending.GetIndex(), block);
        table->SetState(pending.GetIndex(), block != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
        return true;
    }
    void ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) override { MemFree(object); }

    STestResourceRecord* m_pRecord = nullptr;
    TArray<ZResourcePtr> m_aPointers;
};

TEST(EntityAuthoring, ScenesAndBricksAreNamedAsTheSceneContextFindsThem) {
    ZEntityAuthoring kit;
    const SAuthoredEntityType spatial = kit.AddNativeEntity("Test/Spatial"_zs, TypeOf<ZSpatialEntity>());
    ZTemplateAuthoring description;
    description.AddSubEntity(spatial, "Root"_zs);
    const SAuthoredEntityType scene = kit.AddScene("Assembly:/Scenes/Test.Entity"_zs, description);
    const SAuthoredEntityType brick = kit.AddTemplate("Assembly:/Scenes/Brick.Brick"_zs, description);
    ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();
    const ZString platform = GetPlatformName();
    EXPECT_EQ(scene.m_Type, ZRuntimeResourceID::FromResourceID(
                                ZResourceID::MakeDerived("assembly:/scenes/test.entity"_zs, "entitytemplate"_zs, ZString(), platform)));
    EXPECT_EQ(kit.FindResource(scene.m_Type)->m_sPath, "[assembly:/scenes/test.entity].pc_entitytemplate"_zs);
    EXPECT_EQ(kit.FindResource(brick.m_Type)->m_sPath, "[assembly:/scenes/brick.brick].pc_entitytype"_zs);
    EXPECT_EQ(kit.FindResource(brick.m_Blueprint)->m_sPath, "[assembly:/scenes/brick.brick].pc_entityblueprint"_zs);
    EXPECT_EQ(kit.FindResource(spatial.m_Type)->m_sPath, "[test/spatial].pc_entitytype"_zs);
}

TEST(EntityAuthoring, EntityTypesAndBlueprintsAreInstallDependencies) {
    ZEntityAuthoring kit;
    const SAuthoredEntityType probe = kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>());
    const SAuthoredEntityType aspect = kit.AddAspectEntity("test/aspect"_zs, {probe, probe});
    ZTemplateAuthoring description;
    const int32_t root = description.AddSubEntity(aspect, "Root"_zs);
    description.SetResourceId(root, "m_idResource", probe.m_Blueprint);
    const SAuthoredEntityType authored = kit.AddTemplate("test/template"_zs, description);
    ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();

    // The template: its blueprint, its sub-entity's type (install dependencies), then the id a
    // value names (a load dependency, held by the template).
    const SAuthoredResource* temp = kit.FindResource(authored.m_Type);
    ASSERT_EQ(temp->m_aReferences.Size(), 3u);
    EXPECT_EQ(temp->m_aReferences[0].m_ID, authored.m_Blueprint);
    EXPECT_EQ(temp->m_aReferences[1].m_ID, aspect.m_Type);
    EXPECT_EQ(temp->m_aReferences[2].m_ID, probe.m_Blueprint);
    EXPECT_EQ(temp->m_aReferences[0].m_nFlags, kAuthoredInstallDependency);
    EXPECT_EQ(temp->m_aReferences[1].m_nFlags, kAuthoredInstallDependency);
    EXPECT_EQ(temp->m_aReferences[2].m_nFlags, kAuthoredLoadDependency);
    // The aspect blueprint names its (repeated) aspect once; its body names that position twice.
    const SAuthoredResource* aseb = kit.FindResource(aspect.m_Blueprint);
    ASSERT_EQ(aseb->m_aReferences.Size(), 1u);
    ASSERT_EQ(aseb->m_aData.Size(), 8u);
    EXPECT_EQ(bin1::LoadU32(aseb->m_aData.Data() + 4), 0u);

    // Installed through the resource manager, everything ends Valid in dependency order.
    ZAuthoringTestWorld world;
    world.Install(kit);
    const ZResourcePtr type = world.Load(authored.m_Type);
    ASSERT_EQ(type.GetState(), RESOURCE_STATE_VALID);
    ZEntityRef entity = world.Spawn(authored.m_Type);
    auto* built = entity.QueryInterface<ZTestProbeEntity>();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->m_idResource, probe.m_Blueprint);
    world.Delete(entity);
}

TEST(EntityAuthoring, BodiesCarryResourceFieldsAsReferenceNumbersInTheirSegments) {
    GetTypeRegistry()->RegisterTypeOnce(&s_RecordType);
    ZRecordInstaller installer; // outlives the world, which releases the record through it
    ZAuthoringTestWorld world;
    ZEntityAuthoring kit;
    const ZRuntimeResourceID target = kit.AddEnum("test/target"_zs, "ETarget"_zs, {"A"_zs}, {1});
    const ZRuntimeResourceID other = kit.AddEnum("test/other"_zs, "EOther"_zs, {"B"_zs}, {2});
    world.Install(kit);
    const ZResourcePtr targetResource = world.Load(target);
    ASSERT_TRUE(targetResource.IsValid());

    STestResourceRecord record;
    record.m_idDirect = other;
    record.m_pPointer = targetResource;
    record.m_aValues.PushBack(ZVariant(TypeOf<ZRuntimeResourceID>(), &target));
    const int32_t three = 3;
    record.m_aValues.PushBack(ZVariant(TypeOf<int32_t>(), &three));
    const ZRuntimeResourceID id = kit.AddRecordResource("assembly:/test/record.trec"_zs, kRecordType, ZVariantRef(record));
    ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();

    // Two references (other, target: first met first), two segments.
    const SAuthoredResource* resource = kit.FindResource(id);
    ASSERT_EQ(resource->m_aReferences.Size(), 2u);
    EXPECT_EQ(resource->m_aReferences[0].m_ID, other);
    EXPECT_EQ(resource->m_aReferences[1].m_ID, target);
    EXPECT_EQ(resource->m_aData[6], 4u); // pointer fixups, type ids, runtime ids, ids and pointers
    const uint8_t* data = resource->m_aData.Data() + bin1::kHeaderSize;
    EXPECT_EQ(bin1::LoadU32(data + offsetof(STestResourceRecord, m_idDirect) + 4), 0u);
    EXPECT_EQ(bin1::LoadU32(data + offsetof(STestResourceRecord, m_pPointer)), 0x80000000u);
    EXPECT_EQ(bin1::LoadU32(data + offsetof(STestResourceRecord, m_pPointer) + 4), ~1u);
    EXPECT_EQ(bin1::LoadU32(data + offsetof(STestResourceRecord, m_pEmpty) + 4), 0u);
    EXPECT_EQ(bin1::LoadU32(data + offsetof(STestResourceRecord, m_idNone) + 4), 0xFFFFFFFFu);

    // Read as an installer reads it: every field back as it was written.
    installer.Register(kRecordType, &world.Resources().Manager());
    world.Install(kit);
    const ZResourcePtr read = world.Load(id);
    ASSERT_EQ(read.GetState(), RESOURCE_STATE_VALID);
    const STestResourceRecord& back = *installer.m_pRecord;
    EXPECT_EQ(back.m_idDirect, other);
    EXPECT_EQ(back.m_pPointer.GetIndex(), targetResource.GetIndex());
    EXPECT_EQ(back.m_pEmpty.GetIndex(), -1);
    EXPECT_FALSE(back.m_idNone.IsValid());
    ASSERT_EQ(back.m_aValues.Size(), 2u);
    EXPECT_EQ(*static_cast<const ZRuntimeResourceID*>(back.m_aValues[0].GetData()), target);
    ASSERT_EQ(installer.m_aPointers.Size(), 1u);
    EXPECT_EQ(installer.m_aPointers[0], targetResource);
    installer.m_aPointers.Clear();
}

TEST(EntityAuthoring, TheKitsResourcesInstallFromAPackage) {
    ZEntityAuthoring kit;
    const SAuthoredEntityType probe = kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>());
    const SAuthoredEntityType spatial = kit.AddNativeEntity("test/spatial"_zs, TypeOf<ZSpatialEntity>());
    ZTemplateAuthoring description;
    const int32_t root = description.AddSubEntity(spatial, "Root"_zs);
    description.AddSubEntity(probe, "Probe"_zs, root);
    const SAuthoredEntityType scene = kit.AddScene("assembly:/scenes/packaged.entity"_zs, description);
    ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();

    ZPackageTestFolder folder;
    ZPackageWriter writer;
    kit.WriteInto(writer);
    EXPECT_EQ(writer.GetResourceCount(), kit.GetResources().Size());
    folder.Write(writer, "chunk0.rpkg");
    TArray<ZString> packages;
    packages.PushBack(ZString::FromCString(folder.RuntimePath("chunk0.rpkg").c_str()));
    ASSERT_TRUE(MountPackageFiles(packages, ZResourceTable::MOUNT_BASE));
    RegisterEntityResourceInstallers(&folder.Manager());
    {
        const ZResourcePtr pointer = folder.Manager().GetResourcePtrFromRuntimeResourceID(scene.m_Type);
        ASSERT_TRUE(folder.Resources().UpdateUntilIdle());
        ASSERT_EQ(pointer.GetState(), RESOURCE_STATE_VALID);
        auto* factory = static_cast<IEntityFactory*>(pointer.GetRawPointer());
        ASSERT_NE(factory->GetBlueprintFactory(), nullptr);
        EXPECT_EQ(factory->GetBlueprintFactory()->GetSubEntityCount(), 2);
    }
    folder.Resources().UpdateUntilIdle();
    UnregisterEntityResourceInstallers();
}

} // namespace
