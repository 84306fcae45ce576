// Native entity types and blueprints installed from "CPPT" and "CBLU" resources: building entities,
// property values, lifecycle passes, streamed and acquired resource properties, and damaged
// resources.
#include <gtest/gtest.h>

#include <vector>

#include "EntityResourceTestSupport.h"
#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityActivationHooks.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZBoxVolumeEntity.h"
#include "runtime/entity/ZCppEntityBlueprintFactory.h"
#include "runtime/entity/ZCppEntityFactory.h"
#include "runtime/entity/ZEntity.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/resource/ZResourceReader.h"

using namespace entity_test;

namespace {

// ---- a probe class with every kind of property ------------------------------------------------

class ZProbeBase : public ZEntityImpl {
public:
    explicit ZProbeBase(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    int32_t m_nShared = 0;
};

class ZProbeEntity : public ZProbeBase {
public:
    explicit ZProbeEntity(const SEntityConstructionArgs& args) : ZProbeBase(args) { ++s_nConstructed; }

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZProbeEntity>(), this); }
    void Init() override {
        m_bBaseHookSeen = IsBaseHookCalled();
        ++m_nInits;
    }
    void PostInit() override { ++m_nPostInits; }
    void Deinit() override { ++m_nDeinits; }
    bool DeferDeinit() override { return m_bDefer; }
    void Reset() override { ++m_nResets; }
    int32_t GetActivationPriority() override { return m_nPriority; }
    void OnWatchedChanged() { ++m_nWatchedCalls; }

    int32_t m_nShared = 0; // the same name as the base's member: one id, two entries
    int32_t m_nCount = 0;
    int32_t m_nWatched = 0;
    uint32_t m_nHidden = 0;
    ZString m_sName;
    ZResourcePtr m_pAcquired;

    int m_nInits = 0, m_nPostInits = 0, m_nDeinits = 0, m_nResets = 0, m_nWatchedCalls = 0;
    bool m_bBaseHookSeen = true;
    bool m_bDefer = false;
    int32_t m_nPriority = 7;
    static inline int s_nConstructed = 0;
};

void SetHidden(void* object, const void* value, int64_t, bool) {
    static_cast<ZProbeEntity*>(object)->m_nHidden = *static_cast<const uint32_t*>(value) * 2;
}
void GetHidden(const void* object, void* value) {
    *static_cast<uint32_t*>(value) = static_cast<const ZProbeEntity*>(object)->m_nHidden;
}

constinit STypeNameBuffer s_ProbeBaseName("ZEntityTestProbeBase");
constinit STypeNameBuffer s_ProbeName("ZEntityTestProbe");
ZClassTypeInfo s_ProbeBaseType, s_ProbeType;

void RegisterProbeTypes() {
    static const bool s_bDone = [] {
        static const SEntityPropertyRecord s_BaseShared = EntityProperty<ZProbeBase, &ZProbeBase::m_nShared>(PROPERTY_ENTITY);
        static STypeMember s_aBaseMembers[] = {MakeEntityMember("m_nShared", s_BaseShared)};
        static const STypeBase s_aBaseBases[] = {{TypeOf<ZEntityImpl>(), 0}};
        DescribeEntityClass<ZProbeBase>(s_ProbeBaseType, s_ProbeBaseName,
                                        {s_aBaseMembers, 1, nullptr, 0, s_aBaseBases, 1, nullptr, 0, nullptr, 0});

        static const SEntityPropertyRecord s_aRecords[] = {
            EntityProperty<ZProbeEntity, &ZProbeEntity::m_nShared>(PROPERTY_ENTITY),
            EntityProperty<ZProbeEntity, &ZProbeEntity::m_nCount>(PROPERTY_ENTITY | PROPERTY_PIN),
            NotifyingEntityProperty<ZProbeEntity, &ZProbeEntity::m_nWatched, &ZProbeEntity::OnWatchedChanged>(PROPERTY_ENTITY),
            AccessorEntityProperty(TypeOf<uint32_t>(), PROPERTY_ENTITY, &SetHidden, &GetHidden),
            EntityProperty<ZProbeEntity, &ZProbeEntity::m_sName>(PROPERTY_ENTITY),
            EntityProperty<ZProbeEntity, &ZProbeEntity::m_pAcquired>(PROPERTY_RESOURCE),
        };
        static STypeMember s_aMembers[] = {
            MakeEntityMember("m_nShared", s_aRecords[0]),  MakeEntityMember("m_nCount", s_aRecords[1]),
            MakeEntityMember("m_nWatched", s_aRecords[2]), MakeEntityMember("m_nHidden", s_aRecords[3]),
            MakeEntityMember("m_sName", s_aRecords[4]),    MakeEntityMember("m_pAcquired", s_aRecords[5]),
        };
        static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZProbeEntity>()};
        static const STypeBase s_aBases[] = {{TypeOf<ZProbeBase>(), 0}};
        static const STypeBase s_aInterfaces[] = {{TypeOf<ZProbeEntity>(), 0}, {TypeOf<IEntity>(), 0}};
        DescribeEntityClass<ZProbeEntity>(s_ProbeType, s_ProbeName,
                                          {s_aMembers, 6, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 2, nullptr, 0});
        return true;
    }();
    (void)s_bDone;
    RegisterTypesOnce({&s_ProbeBaseType, &s_ProbeType});
}

// ---- a resource type the properties refer to ---------------------------------------------------

constexpr uint32_t kHelperType = MakeResourceType("TSTH");

class ZHelperInstaller final : public TResourceInstallerBase<ZHelperInstaller> {
public:
    ZHelperInstaller() { Register(kHelperType); }
    bool Install(SResourcePending& pending) override {
        ZResourceTable* table = GetResourceTable();
        static int s_nObject = 0;
        table->SetInstalledObject(pending.GetIndex(), &s_nObject);
        table->SetState(pending.GetIndex(), RESOURCE_STATE_VALID);
        return true;
    }
    void ReleaseResource(const ZRuntimeResourceID&, void*, uint32_t) override {}
};

// Records the activation registrations.
std::vector<std::pair<IEntity*, int32_t>> g_aRegistered, g_aUnregistered;
void RecordRegister(IEntity* entity, int32_t priority) { g_aRegistered.push_back({entity, priority}); }
void RecordUnregister(IEntity* entity, int32_t priority) { g_aUnregistered.push_back({entity, priority}); }

class NativeResources : public EntityResourcesTest {
protected:
    void SetUp() override {
        EntityResourcesTest::SetUp();
        RegisterProbeTypes();
        g_aRegistered.clear();
        g_aUnregistered.clear();
        SetEntityActivationHooks(&RecordRegister, &RecordUnregister);
    }
    void TearDown() override {
        SetEntityActivationHooks(nullptr, nullptr);
        EntityResourcesTest::TearDown();
    }

    // A "CBLU" of the class and a "CPPT" with the values; the "CPPT" resource loaded.
    ZResourcePtr LoadType(TypeID type, std::initializer_list<SEntityTemplateProperty> values, uint32_t typeFlags = 0,
                          const char* name = "probe") {
        const std::string blueprint = std::string("assembly:/test/") + name + ".cblu";
        const std::string entity = std::string("assembly:/test/") + name + ".cppt";
        Add(blueprint.c_str(), kBlueprintType, BlueprintBody(type, typeFlags));
        Add(entity.c_str(), kEntityType, EntityTypeBody(0, values), {{ResourceId(blueprint.c_str()), kInstallDependency}});
        return Load(entity.c_str());
    }

    ZHelperInstaller m_Helpers;
};

} // namespace

TEST_F(NativeResources, ASpatialEntityIsBuiltFromItsTypeAndBlueprintResources) {
    const SMatrix43 local{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 4, 5}};
    const ZResourcePtr type =
        LoadType(TypeOf<ZSpatialEntity>(), {Value("m_bVisible", false), Value("m_mTransform", local)}, 0, "spatial");
    ASSERT_EQ(type.GetState(), RESOURCE_STATE_VALID);
    IEntityFactory* factory = FactoryOf(type);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetFactoryKind(), ENTITY_FACTORY_NATIVE);
    ZResourcePtr blueprintResource;
    factory->GetBlueprintResource(blueprintResource);
    EXPECT_EQ(blueprintResource.GetRuntimeResourceID(), ResourceId("assembly:/test/spatial.cblu"));

    ZBuiltEntity built(factory);
    auto* spatial = built.As<ZSpatialEntity>();
    ASSERT_NE(spatial, nullptr);
    EXPECT_FALSE(spatial->IsVisible()); // written through the property's setter
    EXPECT_NEAR(spatial->GetWorldPosition().y, 4.0f, 1e-6f);
    EXPECT_EQ(spatial->GetEntityState(), ZEntityImpl::STATE_INITIALIZED | ZEntityImpl::STATE_POST_INITIALIZED);
    EXPECT_EQ(built.Ref().QueryInterface(TypeOf<void>()), built.Object());
    EXPECT_EQ(built.Ref().QueryInterface(TypeOf<ZEntityImpl>()), nullptr); // not listed by the class
    EXPECT_EQ(static_cast<void*>(built.Ref().GetEntityImpl()), built.Object());

    // The class's pins are the entity's: "SetVisible" with a bool.
    const bool on = true;
    const ZVariantRef argument(on);
    EXPECT_TRUE(built.Ref().SignalInputPin(Crc32Of("SetVisible"), &argument));
    EXPECT_TRUE(spatial->IsVisible());
    built.Destroy();
}

TEST_F(NativeResources, ValuesAreCompiledAgainstTheBlueprintsPropertyTable) {
    const ZResourcePtr type = LoadType(TypeOf<ZProbeEntity>(), {
                                                                   Value("m_nCount", 7.75f),        // converted
                                                                   Value("m_nWatched", int32_t(3)), // plain assignment
                                                                   Value("m_nHidden", uint32_t(21)), // through the setter
                                                                   Value("m_nShared", int32_t(9)),  // both members
                                                                   Value("m_sName", "a name"_zs),
                                                                   Value("m_nCount", "twelve"_zs), // no converter
                                                                   Value("m_nMissing", int32_t(1)),
                                                               });
    ASSERT_EQ(type.GetState(), RESOURCE_STATE_VALID);
    auto* factory = static_cast<ZCppEntityFactory*>(FactoryOf(type));
    EXPECT_EQ(factory->GetDirectValues().Size(), 5u);
    EXPECT_EQ(factory->GetSetterValues().Size(), 1u);

    ZBuiltEntity built(factory);
    auto* probe = built.As<ZProbeEntity>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_nCount, 7);
    EXPECT_EQ(probe->m_nWatched, 3);
    EXPECT_EQ(probe->m_nWatchedCalls, 0);
    EXPECT_EQ(probe->m_nHidden, 42u);
    EXPECT_EQ(probe->m_nShared, 9);
    EXPECT_EQ(static_cast<ZProbeBase*>(probe)->m_nShared, 9);
    EXPECT_STREQ(probe->m_sName.CStr(), "a name");

    // The base's entry comes first; the property pin sets m_nCount.
    const ZEntityType* record = built.Blueprint()->GetEntityType();
    const SEntityPropertyEntry* shared = record->FindProperty(Crc32Of("m_nShared"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(built.Ref().At(shared->m_nOffset), static_cast<void*>(&static_cast<ZProbeBase*>(probe)->m_nShared));
    const int32_t two = 2;
    const ZVariantRef argument(two);
    EXPECT_TRUE(built.Ref().SignalInputPin(Crc32Of("m_nCount"), &argument));
    EXPECT_EQ(probe->m_nCount, 2);
}

TEST_F(NativeResources, TheLifecyclePassesCallTheHooksAndTheActivationManager) {
    const ZResourcePtr type = LoadType(TypeOf<ZProbeEntity>(), {});
    IEntityFactory* factory = FactoryOf(type);
    ZBuiltEntity built(factory);
    auto* probe = built.As<ZProbeEntity>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_nInits, 1);
    EXPECT_FALSE(probe->m_bBaseHookSeen); // the flag was cleared before the hook
    EXPECT_EQ(probe->m_nPostInits, 1);
    ASSERT_EQ(g_aRegistered.size(), 1u);
    EXPECT_EQ(g_aRegistered[0].first, static_cast<IEntity*>(probe));
    EXPECT_EQ(g_aRegistered[0].second, 7);

    IEntityBlueprintFactory* blueprint = built.Blueprint();
    blueprint->SetEntityStarted(built.Ref(), true, nullptr);
    blueprint->SetEntityStarted(built.Ref(), true, nullptr);
    EXPECT_TRUE(probe->HasEntityState(ZEntityImpl::STATE_STARTED));
    blueprint->SetEntityStarted(built.Ref(), false, nullptr);
    EXPECT_FALSE(probe->HasEntityState(ZEntityImpl::STATE_STARTED));

    // A native blueprint has no sub-entities.
    EXPECT_EQ(blueprint->GetSubEntityCount(), 0);
    EXPECT_FALSE(blueprint->IsSubEntityPresent(0));
    EXPECT_EQ(blueprint->GetSubEntityPresenceMask(), nullptr);
    EXPECT_EQ(blueprint->GetSubEntityId(0), ~uint64_t(0));
    EXPECT_EQ(blueprint->FindSubEntityIndex(5), -1);
    EXPECT_EQ(blueprint->GetEntityCount(), 1);
    EXPECT_EQ(blueprint->GetRootEntityIndex(), 0);
    EXPECT_EQ(blueprint->IsBuildable(), 1);

    SEntityStatistics statistics;
    statistics.m_bDetailed = true;
    const ZRuntimeResourceID owner = ResourceId("assembly:/owner");
    blueprint->CollectStatistics(statistics, &owner);
    blueprint->CollectStatistics(statistics, &owner);
    EXPECT_EQ(*statistics.m_Counts.FindValue(TypeOf<ZProbeEntity>()), 2u);
    EXPECT_EQ((*statistics.m_Owners.FindValue(TypeOf<ZProbeEntity>()))[0].m_nCount, 2);

    built.Destroy();
    ASSERT_EQ(g_aUnregistered.size(), 1u);
    EXPECT_EQ(g_aUnregistered[0].second, 7);
}

TEST_F(NativeResources, AKeptEntityIsNeitherRebuiltNorDeinitialised) {
    const ZResourcePtr type =
        LoadType(TypeOf<ZProbeEntity>(), {Value("m_nCount", int32_t(5))}, ECPPTYPE_KEEP_ON_DEINIT, "kept");
    IEntityFactory* factory = FactoryOf(type);
    ZBuiltEntity built(factory);
    auto* probe = built.As<ZProbeEntity>();
    IEntityBlueprintFactory* blueprint = built.Blueprint();
    EXPECT_EQ(blueprint->GetTypeFlags(), uint32_t(ECPPTYPE_KEEP_ON_DEINIT));

    uint8_t keep = 0;
    EXPECT_TRUE(blueprint->DeinitEntity(built.Ref(), &keep, nullptr));
    EXPECT_EQ(keep, 1);
    EXPECT_EQ(probe->m_nDeinits, 0);

    // With the byte set: no construction, no configuration, no passes, a reset.
    const int constructed = ZProbeEntity::s_nConstructed;
    EXPECT_EQ(blueprint->CreateEntity(built.Object(), nullptr, nullptr, &keep), built.Ref());
    EXPECT_EQ(ZProbeEntity::s_nConstructed, constructed);
    probe->m_nCount = 99;
    factory->ConfigureEntity(built.Ref(), nullptr, &keep);
    blueprint->InitEntity(built.Ref(), nullptr, &keep);
    blueprint->PostInitEntity(built.Ref(), &keep);
    blueprint->DestroyEntity(built.Ref(), nullptr, &keep);
    EXPECT_EQ(probe->m_nCount, 99);
    EXPECT_EQ(probe->m_nInits, 1);
    blueprint->ResetEntity(built.Ref(), &keep, nullptr);
    EXPECT_EQ(probe->m_nResets, 1);
}

TEST_F(NativeResources, AClassThatAsksBeforeBeingKeptIsKeptOnlyWhenItSaysSo) {
    const ZResourcePtr type = LoadType(TypeOf<ZProbeEntity>(), {}, ECPPTYPE_ASK_KEEP_ON_DEINIT, "asking");
    ZBuiltEntity built(FactoryOf(type));
    auto* probe = built.As<ZProbeEntity>();
    uint8_t keep = 0;
    probe->m_bDefer = true;
    EXPECT_TRUE(built.Blueprint()->DeinitEntity(built.Ref(), &keep, nullptr));
    probe->m_bDefer = false;
    EXPECT_FALSE(built.Blueprint()->DeinitEntity(built.Ref(), &keep, nullptr));
    EXPECT_EQ(keep, 0);
    EXPECT_EQ(probe->m_nDeinits, 1);
    EXPECT_TRUE(probe->HasEntityState(ZEntityImpl::STATE_DEINITIALIZED));
}

TEST_F(NativeResources, MemoryLayoutOfAClassWithoutPropertiesAndSubsetsOfTheBlueprint) {
    Add("assembly:/test/plain.cblu", kBlueprintType,
        BlueprintBody(TypeOf<ZEntity>(), 0, {{"group"_zs, SUBSET_INCLUDES_SELF}, {"other"_zs, 0}}));
    const ZResourcePtr blueprint = Load("assembly:/test/plain.cblu");
    IEntityBlueprintFactory* factory = BlueprintOf(blueprint);
    ASSERT_NE(factory, nullptr);
    uint32_t size = 0, alignment = 0;
    int64_t referenceOffset = 0;
    factory->GetMemoryRequirements(size, alignment, referenceOffset);
    EXPECT_EQ(size, sizeof(ZEntity));
    EXPECT_EQ(alignment, alignof(ZEntity));
    EXPECT_EQ(referenceOffset, 8);
    const ZEntityType* record = factory->GetEntityType();
    ASSERT_NE(record->FindSubset("group"_zs), nullptr);
    EXPECT_EQ(record->FindSubset("group"_zs)->m_nFlags, uint32_t(SUBSET_INCLUDES_SELF));
    EXPECT_TRUE(record->FindSubset("other"_zs)->m_aMembers.IsEmpty());
    EXPECT_EQ(record->m_nEntityId, ZEntityType::kNoEntityId);
    EXPECT_EQ(ZEntityBlueprintFactoryBase::GetEntityHeaderSize(16), 16u);
    EXPECT_EQ(ZEntityBlueprintFactoryBase::GetEntityHeaderSize(4), 8u);
}

TEST_F(NativeResources, AStreamedResourcePropertyReachesItsMemberOnceTheResourceIsInstalled) {
    // Installed before the entity is built: the init pass hands it over.
    Add("assembly:/test/helper.bin", kHelperType, Bytes{1, 2, 3});
    const ZResourcePtr helper = Load("assembly:/test/helper.bin");
    ASSERT_TRUE(helper.IsValid());
    const ZResourcePtr type = LoadType(TypeOf<ZBoxVolumeEntity>(),
                                       {Value("m_pHelper", ResourceId("assembly:/test/helper.bin"))}, 0, "box");
    ASSERT_TRUE(type.IsValid());
    {
        ZBuiltEntity built(FactoryOf(type));
        auto* box = built.As<ZBoxVolumeEntity>();
        ASSERT_NE(box, nullptr);
        auto* native = static_cast<ZCppEntityBlueprintFactory*>(built.Blueprint());
        ASSERT_EQ(native->GetStreamedPropertyCount(), 1u);
        EXPECT_EQ(box->m_pHelper, helper);
        EXPECT_TRUE(native->GetResourceRecords(built.Ref())->IsRequested());
        EXPECT_TRUE(built.Blueprint()->AreEntityResourcesReady(built.Ref()));
    }

    // Not installed yet: the record keeps it, the member receives it from the listener.
    Add("assembly:/test/late.bin", kHelperType, Bytes{4});
    const ZResourcePtr type2 = LoadType(TypeOf<ZBoxVolumeEntity>(),
                                        {Value("m_pHelper", ResourceId("assembly:/test/late.bin"))}, 0, "box2");
    ASSERT_TRUE(type2.IsValid());
    ZBuiltEntity built(FactoryOf(type2));
    auto* box = built.As<ZBoxVolumeEntity>();
    ZResourcePtr late = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(ResourceId("assembly:/test/late.bin"));
    EXPECT_TRUE(box->m_pHelper.IsNull());
    ASSERT_TRUE(m_Resources.UpdateUntilIdle());
    EXPECT_TRUE(late.IsValid());
    EXPECT_EQ(box->m_pHelper, late);
    EXPECT_TRUE(built.Blueprint()->AreEntityResourcesReady(built.Ref()));

    // Setting the property by id with notification hands a new resource over at once.
    const ZResourcePtr none;
    const ZVariantRef empty(none);
    EXPECT_TRUE(built.Ref().SetProperty(Crc32Of("m_pHelper"), &empty, true));
    EXPECT_TRUE(box->m_pHelper.IsNull());
}

TEST_F(NativeResources, AnAcquiredResourcePropertyHoldsItsIdUntilPostInit) {
    Add("assembly:/test/acquired.bin", kHelperType, Bytes{9});
    const ZResourcePtr type = LoadType(TypeOf<ZProbeEntity>(),
                                       {Value("m_pAcquired", ResourceId("assembly:/test/acquired.bin"))}, 0, "acquiring");
    ASSERT_TRUE(type.IsValid());
    IEntityFactory* factory = FactoryOf(type);
    IEntityBlueprintFactory* blueprint = factory->GetBlueprintFactory();
    auto* native = static_cast<ZCppEntityBlueprintFactory*>(blueprint);
    EXPECT_EQ(native->GetAcquiredPropertyCount(), 1u);

    uint32_t size = 0, alignment = 0;
    int64_t referenceOffset = 0;
    blueprint->GetMemoryRequirements(size, alignment, referenceOffset);
    uint8_t* block = static_cast<uint8_t*>(MemAllocAligned(size + 16, 16));
    const ZEntityRef ref = blueprint->CreateEntity(block + 16, nullptr, nullptr, nullptr);
    factory->ConfigureEntity(ref, nullptr, nullptr);
    auto* probe = ref.QueryInterface<ZProbeEntity>();
    const SEntityPropertyEntry* entry = blueprint->GetEntityType()->FindProperty(Crc32Of("m_pAcquired"));
    SAcquiredResourceHolder* holder = native->FindHolder(ref, *entry);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->m_nState, 0);
    EXPECT_EQ(*holder->GetId(), ResourceId("assembly:/test/acquired.bin"));
    EXPECT_TRUE(probe->m_pAcquired.IsNull()); // only the id is stored

    blueprint->InitEntity(ref, nullptr, nullptr);
    blueprint->PostInitEntity(ref, nullptr);
    EXPECT_EQ(holder->m_nState, 1);
    EXPECT_EQ(probe->m_pAcquired.GetRuntimeResourceID(), ResourceId("assembly:/test/acquired.bin"));

    EXPECT_FALSE(blueprint->DeinitEntity(ref, nullptr, nullptr));
    EXPECT_EQ(holder->m_nState, 0);
    EXPECT_EQ(*holder->GetId(), ResourceId("assembly:/test/acquired.bin"));
    EXPECT_TRUE(probe->m_pAcquired.IsNull());
    blueprint->ClearEntityReferences(ref, nullptr, false);
    blueprint->DestroyEntity(ref, nullptr, nullptr);
    MemFree(block);
}

TEST_F(NativeResources, DamagedResourcesFailTheirInstallInsteadOfTheProgram) {
    platform::DebugOutputCapture capture;
    Add("assembly:/test/good.cblu", kBlueprintType, BlueprintBody(TypeOf<ZProbeEntity>()));
    const auto reference = {ZMemoryResourceSource::SReference{ResourceId("assembly:/test/good.cblu"), kInstallDependency}};

    // Blueprint positions outside the reference list.
    Add("assembly:/test/beyond.cppt", kEntityType, EntityTypeBody(3, {}), reference);
    Add("assembly:/test/negative.cppt", kEntityType, EntityTypeBody(-1, {}), reference);
    // A blueprint naming a class that is no entity, and one naming no registered type.
    Add("assembly:/test/record.cblu", kBlueprintType, BlueprintBody(TypeOf<SCppEntity>()));
    Bytes unknown = BlueprintBody(TypeOf<ZProbeEntity>());
    const std::string name = "ZEntityTestProbe";
    const auto at = std::search(unknown.begin(), unknown.end(), name.begin(), name.end());
    ASSERT_NE(at, unknown.end());
    at[0] = 'Q'; // the type name no longer names a registered type
    Add("assembly:/test/unknown.cblu", kBlueprintType, unknown);
    // A type resource whose blueprint failed.
    Add("assembly:/test/orphan.cppt", kEntityType, EntityTypeBody(0, {}),
        {{ResourceId("assembly:/test/record.cblu"), kInstallDependency}});
    // Bodies cut short and with a pointer offset out of range.
    Bytes truncated = EntityTypeBody(0, {Value("m_nCount", int32_t(1))});
    truncated.resize(truncated.size() / 2);
    Add("assembly:/test/truncated.cppt", kEntityType, truncated, reference);
    Bytes wild = EntityTypeBody(0, {Value("m_nCount", int32_t(1))});
    wild[16 + 8] = 0xF0; // the property array's begin offset points far outside the data block
    Add("assembly:/test/wild.cppt", kEntityType, wild, reference);
    Add("assembly:/test/empty.cppt", kEntityType, Bytes{}, reference);

    for (const char* path : {"assembly:/test/beyond.cppt", "assembly:/test/negative.cppt", "assembly:/test/record.cblu",
                             "assembly:/test/unknown.cblu", "assembly:/test/orphan.cppt",
                             "assembly:/test/truncated.cppt", "assembly:/test/wild.cppt", "assembly:/test/empty.cppt"}) {
        const ZResourcePtr pointer = Load(path);
        EXPECT_EQ(pointer.GetState(), RESOURCE_STATE_FAILED) << path;
        EXPECT_EQ(pointer.GetRawPointer(), nullptr) << path;
    }
    EXPECT_NE(capture.Text().find("names no reference"), std::string::npos);
    // The good blueprint is still fine.
    EXPECT_TRUE(Load("assembly:/test/good.cblu").IsValid());
}
