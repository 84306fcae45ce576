// The entity manager: memory blocks and the arena, the lifecycle passes it drives, deletion and
// deferred deletion, ids, dynamic ids and entity paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EntityManagerDoubles.h"
#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/entity/ResourceWaitLimit.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZEntitySceneContext.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace entity_test {
namespace {

using Lines = std::vector<std::string>;

class EntityManagerTest : public SlotTableTest {
protected:
    void SetUp() override {
        SlotTableTest::SetUp();
        m_Manager = std::make_unique<ZEntityManager>();
        m_Manager->m_pSceneContext = &m_Scene;
        m_Scene.m_pLog = &m_Log;
    }
    void TearDown() override {
        m_Manager.reset();
        SlotTableTest::TearDown();
    }
    ZEntityRef Spawn(ZTestEntityFactory& factory, uint64_t id = kInvalidEntityId, const ZEntityRef* parent = nullptr) {
        ZEntityRef out;
        const ZEntityRef none;
        return m_Manager->SpawnEntity(out, &factory, parent != nullptr ? parent : &none, nullptr, id);
    }

    ZScopedTestApplication m_Application;
    ZScopedPageAllocator m_Pages;
    ZTestResourceSystem m_Resources;
    ZGameTimeManager m_Clock;
    ZGameLoopManager m_Loop;
    ZActivationManager m_Activation;
    ZTestSceneContext m_Scene;
    std::unique_ptr<ZEntityManager> m_Manager;
    Lines m_Log;
};

TEST_F(EntityManagerTest, TheBlueprintPointerLiesJustBelowTheObjectWhateverTheAlignment) {
    TTestBlueprint<16> wide(&m_Log);
    TTestBlueprint<4> narrow(&m_Log);
    ZTestEntityFactory wideFactory(&wide);
    ZTestEntityFactory narrowFactory(&narrow);
    for (bool inArena : {false, true}) {
        SCOPED_TRACE(inArena ? "arena" : "heap");
        const ZEntityRef a = m_Manager->CreateEntity(&wideFactory, nullptr, nullptr, inArena);
        const ZEntityRef b = m_Manager->CreateEntity(&narrowFactory, nullptr, nullptr, inArena);
        ASSERT_FALSE(a.IsEmpty());
        ASSERT_FALSE(b.IsEmpty());
        EXPECT_EQ(GetEntityBlueprintFactory(a), &wide);
        EXPECT_EQ(GetEntityBlueprintFactory(b), &narrow);
        // The object starts 16 bytes into a 16-aligned block, 8 bytes into the other.
        EXPECT_EQ(static_cast<char*>(a.GetSlot()) - 8 - static_cast<char*>(GetEntityMemoryBlock(a)), 16);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(GetEntityMemoryBlock(a)) % 16, 0u);
        EXPECT_EQ(static_cast<char*>(b.GetSlot()) - 8 - static_cast<char*>(GetEntityMemoryBlock(b)), 8);
        EXPECT_TRUE(a.GetEntityType()->m_nFlags & ZEntityType::MADE_BY_ENTITY_MANAGER);
        ZEntityRef first = a, second = b;
        m_Manager->DeleteEntity(first);
        m_Manager->DeleteEntity(second);
    }
    // An entity the manager did not make has no blueprint below it.
    ZEntityType record;
    ZPlainEntity foreign(&record);
    EXPECT_EQ(GetEntityBlueprintFactory(foreign.GetEntityRef()), nullptr);
}

TEST_F(EntityManagerTest, CreatingFromAFactoryWithoutItsBlueprintFailsClearly) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    factory.m_bInstalled = false;
    platform::DebugOutputCapture capture;
    EXPECT_TRUE(m_Manager->CreateEntity(&factory, nullptr, nullptr, false).IsEmpty());
    EXPECT_TRUE(m_Manager->CreateEntity(nullptr, nullptr, nullptr, true).IsEmpty());
    EXPECT_TRUE(Spawn(factory).IsEmpty());
    EXPECT_NE(capture.Text().find("not installed"), std::string::npos);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(EntityManagerTest, SpawningRunsThePassesInOrderAndActivatesWhileTheManagerIsActive) {
    TTestBlueprint<8> blueprint(&m_Log);
    blueprint.m_nPriority = 3;
    ZTestEntityFactory factory(&blueprint);
    m_Activation.Activate(); // active: new entities are activated as they start
    m_Loop.SetPlayMode(ePlayMode_Playing);
    blueprint.m_nPollsUntilReady = 2; // the start waits, pumping the resource manager
    const ZEntityRef entity = Spawn(factory, 77);
    EXPECT_EQ(m_Log, (Lines{"create:1", "configure:1", "init:1", "configure-subs:1", "postinit:1", "activate:1",
                            "cancel:1", "ready:1"}));
    EXPECT_EQ(blueprint.m_nPollsUntilReady, 0);
    EXPECT_EQ(m_Manager->FindEntityById(77), entity);
    EXPECT_EQ(entity.GetEntityType()->m_nEntityId, 77u);
    EXPECT_TRUE(entity.GetEntityState() & ZEntityImpl::STATE_ACTIVATED);

    // Deleting it: its deinit pass unregisters it from activation (deactivating it), the id goes
    // and its block is freed.
    m_Log.clear();
    ZEntityRef doomed = entity;
    m_Manager->DeleteEntity(doomed);
    EXPECT_TRUE(doomed.IsEmpty());
    EXPECT_EQ(m_Log, (Lines{"deleting:1", "deinit:1", "deactivate:1", "clear:1", "destroy:1", "destroyed:1"}));
    EXPECT_TRUE(m_Manager->FindEntityById(77).IsEmpty());
}

TEST_F(EntityManagerTest, WhileStoppedTheStartNeitherWaitsNorNotifies) {
    TTestBlueprint<8> blueprint(&m_Log);
    blueprint.m_nPollsUntilReady = 5;
    ZTestEntityFactory factory(&blueprint);
    ZEntityRef entity = Spawn(factory);
    EXPECT_EQ(m_Log, (Lines{"create:1", "configure:1", "init:1", "configure-subs:1", "postinit:1"}));
    EXPECT_EQ(blueprint.m_nPollsUntilReady, 5);
    m_Manager->DeleteEntity(entity);
}

TEST_F(EntityManagerTest, DeletionRunsEachPassOverTheWholeArrayLastEntityFirst) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    const ZEntityRef entities[] = {Spawn(factory), Spawn(factory), Spawn(factory)};
    m_Log.clear();
    m_Manager->DeleteEntities(entities, entities + 3, SExternalSceneMap());
    EXPECT_EQ(m_Log, (Lines{"deleting:3", "deleting:2", "deleting:1", "deinit:3", "deinit:2", "deinit:1", "clear:3",
                            "clear:2", "clear:1", "destroy:3", "destroyed:3", "destroy:2", "destroyed:2", "destroy:1",
                            "destroyed:1"}));
}

TEST_F(EntityManagerTest, DeletingAnEntityTheManagerDidNotMakeIsRefused) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    ZEntityType record;
    ZPlainEntity foreign(&record);
    const ZEntityRef mixed[] = {Spawn(factory), foreign.GetEntityRef()};
    m_Log.clear();
    platform::DebugOutputCapture capture;
    m_Manager->DeleteEntities(mixed, mixed + 2, SExternalSceneMap());
    EXPECT_NE(capture.Text().find("did not make"), std::string::npos);
    // The manager's entity went; the foreign one was not touched (its destructor runs at the end
    // of the test as usual).
    EXPECT_EQ(m_Log, (Lines{"deleting:1", "deinit:1", "clear:1", "destroy:1", "destroyed:1"}));
    EXPECT_EQ(foreign.GetEntityState(), 0u);
}

TEST_F(EntityManagerTest, WhileDeferredDeletionsQueueInOrderAndRunAtTheFlush) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    ZEntityRef a = Spawn(factory, 1);
    ZEntityRef b = Spawn(factory, 2);
    m_Log.clear();
    m_Manager->m_bDeferDeletion = true;
    m_Manager->DeleteEntity(a);
    m_Manager->DeleteEntity(b);
    EXPECT_TRUE(a.IsEmpty()); // the caller's reference goes at once
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FALSE(m_Manager->FindEntityById(1).IsEmpty());
    m_Manager->FlushDeferredDeletions(); // nothing while deferral is on
    EXPECT_TRUE(m_Log.empty());
    m_Manager->m_bDeferDeletion = false;
    m_Manager->FlushDeferredDeletions();
    EXPECT_EQ(m_Log, (Lines{"deleting:1", "deinit:1", "clear:1", "destroy:1", "destroyed:1", "deleting:2", "deinit:2",
                            "clear:2", "destroy:2", "destroyed:2"}));
    EXPECT_TRUE(m_Manager->m_aDeferredDeletions.IsEmpty());
}

TEST_F(EntityManagerTest, AnIdGivenTwiceNamesTheNewerEntityAndDeletingTheOlderDropsIt) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    ZEntityRef older = Spawn(factory, 9);
    ZEntityRef newer = Spawn(factory, 9);
    EXPECT_EQ(m_Manager->FindEntityById(9), newer);
    m_Manager->DeleteEntity(older);
    EXPECT_TRUE(m_Manager->FindEntityById(9).IsEmpty());
    m_Manager->DeleteEntity(newer);
}

TEST_F(EntityManagerTest, SceneBricksFillTheArenaFromItsBaseAndAreRebuiltInPlace) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    // An entity made in the arena before the scene: the scene's bricks start again from the base.
    ZEntityRef early = m_Manager->CreateEntity(&factory, nullptr, nullptr, true);
    ASSERT_FALSE(early.IsEmpty());
    EXPECT_EQ(GetEntityMemoryBlock(early), m_Manager->m_EntityArena.m_pBase);
    m_Manager->DeleteEntity(early); // destroyed; its arena memory is not given back one by one

    ZTestFactoryInstaller installer;
    const ZRuntimeResourceID first = ZRuntimeResourceID::FromUInt64(0x0000123400005678ull);
    const ZRuntimeResourceID second = ZRuntimeResourceID::FromUInt64(0x0000222200003333ull);
    installer.m_aFactories = {{first, &factory}, {second, &factory}};
    const char byte = 0;
    m_Resources.Source().AddResource(first, ZTestFactoryInstaller::kType, &byte, 1);
    m_Resources.Source().AddResource(second, ZTestFactoryInstaller::kType, &byte, 1);
    TArray<ZRuntimeResourceID> ids;
    ids.PushBack(first);
    ids.PushBack(second);
    TArray<ZResourcePtr> held;
    m_Resources.Manager().LoadResourcesBlocking(ids, held);

    struct SCreated {
        Lines* m_pLog;
        void OnCreated() { m_pLog->push_back("scene-created"); }
    } created{&m_Log};
    m_Manager->m_evSceneEntitiesCreated.AddListener(ZDelegate<void()>(&created, &SCreated::OnCreated));
    m_Log.clear();
    TArray<SSceneEntityRecord> records;
    m_Manager->CreateSceneEntities(ids, records);
    EXPECT_EQ(m_Log, (Lines{"create:2", "configure:2", "create:3", "configure:3", "scene-created", "init:2",
                            "configure-subs:2", "init:3", "configure-subs:3", "postinit:2", "postinit:3"}));
    ASSERT_EQ(records.Size(), 2u);
    EXPECT_EQ(records[0].m_pMemoryBlock, m_Manager->m_EntityArena.m_pBase);
    EXPECT_EQ(records[0].m_FactoryID, first);
    EXPECT_EQ(records[1].m_nKeepStatusSize, 1);
    EXPECT_EQ(m_Manager->FindEntityById(second.GetID()), records[1].m_Entity);
    EXPECT_EQ(m_Manager->m_EntityArena.m_nNeeded, ZEntityManager::kSceneArenaMinimum);
    EXPECT_GE(m_Manager->m_EntityArena.m_nCommitted, ZEntityManager::kSceneArenaMinimum);

    // The in-place restart keeps every reference and id entry.
    const ZEntityRef before = records[1].m_Entity;
    m_Manager->DestroySceneEntitiesInPlace(records, SExternalSceneMap());
    m_Manager->RecreateSceneEntitiesInPlace(records);
    EXPECT_EQ(records[1].m_Entity, before);
    EXPECT_EQ(m_Manager->FindEntityById(second.GetID()), before);
    EXPECT_EQ(records[1].m_pKeepStatus, nullptr);

    const ZEntityRef bricks[] = {records[0].m_Entity, records[1].m_Entity};
    m_Manager->DeleteEntities(bricks, bricks + 2, SExternalSceneMap());
    EXPECT_EQ(m_Manager->m_EntityArena.m_nNeeded, ZEntityManager::kSceneArenaMinimum);
}

TEST_F(EntityManagerTest, AFullArenaRefusesTheEntityInsteadOfOverflowingItsCounters) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    VirtualRange& arena = m_Manager->m_EntityArena;
    ASSERT_EQ(arena.m_nReserved, ZEntityManager::kArenaReservation);
    // Pretend the arena is used up to just below its end: one more entity does not fit.
    arena.m_nNeeded = arena.m_nReserved - 8;
    platform::DebugOutputCapture capture;
    EXPECT_TRUE(m_Manager->CreateEntity(&factory, nullptr, nullptr, true).IsEmpty());
    EXPECT_NE(capture.Text().find("arena is full"), std::string::npos);
    EXPECT_EQ(arena.m_nNeeded, arena.m_nReserved - 8);
    EXPECT_LE(arena.m_nCommitted, arena.m_nReserved);
    arena.m_nNeeded = 0;
    // The heap still serves.
    ZEntityRef onHeap = m_Manager->CreateEntity(&factory, nullptr, nullptr, false);
    EXPECT_FALSE(onHeap.IsEmpty());
    m_Manager->DeleteEntity(onHeap);
}

// A blueprint whose CreateEntity builds nothing (as an unbuildable template does).
class ZUnbuildableBlueprint final : public ZTestBlueprintBase {
public:
    explicit ZUnbuildableBlueprint(Lines* log) : ZTestBlueprintBase(log) {
        m_nEntitySize = 64;
        m_nEntityAlignment = 8;
        m_nReferenceOffset = 8;
    }
    ZEntityRef CreateEntity(void*, ZEntityType*, const SExternalSceneMap*, uint8_t*) override { return ZEntityRef(); }
    void DestroyEntity(const ZEntityRef&, const SExternalSceneMap*, uint8_t*) override {}
};

TEST_F(EntityManagerTest, AnEntityTheBlueprintDoesNotBuildGivesItsBlockBack) {
    ZUnbuildableBlueprint blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    {
        ZScopedCountingAllocator counter;
        EXPECT_TRUE(m_Manager->CreateEntity(&factory, nullptr, nullptr, false).IsEmpty());
        EXPECT_GT(counter->m_nAllocations.load(), 0);
        EXPECT_EQ(counter->m_nFrees.load(), counter->m_nAllocations.load());
    }
    const uint32_t used = m_Manager->m_EntityArena.m_nNeeded;
    EXPECT_TRUE(m_Manager->CreateEntity(&factory, nullptr, nullptr, true).IsEmpty());
    EXPECT_EQ(m_Manager->m_EntityArena.m_nNeeded, used);
}

TEST_F(EntityManagerTest, WaitsForResourcesThatNeverComeEndAtTheLimitAndSaySo) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    blueprint.m_nPollsUntilReady = 0x7FFFFFFF; // never, as far as a test is concerned
    m_Loop.SetPlayMode(ePlayMode_Playing);
    const uint32_t limit = SetResourceWaitLimit(0);
    platform::DebugOutputCapture capture;

    // An entity started while playing.
    ZEntityRef entity = Spawn(factory);
    ASSERT_FALSE(entity.IsEmpty());
    EXPECT_NE(capture.Text().find("are still missing"), std::string::npos) << capture.Text();
    EXPECT_NE(std::find(m_Log.begin(), m_Log.end(), "ready:1"), m_Log.end()); // it started all the same

    // The scene's bricks.
    capture.Clear();
    auto* context = NewObject<ZEntitySceneContext>();
    SSceneEntityRecord* record = context->m_aSceneEntities.EmplaceBack();
    record->m_Entity = entity;
    record->m_FactoryID = ZEntitySceneContext::MakeBrickId("assembly:/bricks/slow.brick"_zs);
    context->WaitForSceneResources();
    EXPECT_NE(capture.Text().find("[assembly:/bricks/slow.brick].pc_entitytype are still missing"), std::string::npos)
        << capture.Text();
    context->m_aSceneEntities.Clear();
    context->Release();
    SetResourceWaitLimit(limit);
    m_Manager->DeleteEntity(entity);
}

TEST_F(EntityManagerTest, DynamicIdsCountPerOwnerKindAndFlags) {
    TTestBlueprint<8> blueprint(&m_Log);
    ZTestEntityFactory factory(&blueprint);
    ZEntityRef owner = Spawn(factory, 0x5FFFF);
    struct SCase {
        int32_t m_nKind;
        uint8_t m_nFlags;
        uint64_t m_nExpected;
    };
    const SCase cases[] = {
        {3, 1, 0x50003}, {3, 1, 0x50013}, {3, 1, 0x50023}, {3, 2, 0x60003}, {3, 2, 0x60013}, {4, 1, 0x50004},
    };
    for (const SCase& test : cases) {
        ZEntityRef copy = owner;
        EXPECT_EQ(m_Manager->MakeDynamicEntityId(copy, test.m_nKind, test.m_nFlags), test.m_nExpected);
        EXPECT_TRUE(copy.IsEmpty());
    }
    // The counter field never holds 0xFFF: the 4096th id of a key repeats the first.
    uint64_t first = m_Manager->MakeDynamicEntityIdFromBase(0x123450000ull, 7);
    EXPECT_EQ(first, 0x123450007ull);
    uint64_t id = 0;
    for (int32_t i = 1; i < 4095; ++i) id = m_Manager->MakeDynamicEntityIdFromBase(0x123450000ull, 7);
    EXPECT_EQ(id, 0x123450007ull | (4094ull << 4));
    EXPECT_EQ(m_Manager->MakeDynamicEntityIdFromBase(0x123450000ull, 7), first);
    m_Manager->DeleteEntity(owner);
}

// Paths over composites: a brick whose second child is itself a composite.
class EntityPathTest : public EntityManagerTest {
protected:
    void SetUp() override {
        EntityManagerTest::SetUp();
        m_pLeaf = std::make_unique<TTestBlueprint<8>>(nullptr);
        m_pInner = std::make_unique<ZTestCompositeBlueprint>(nullptr, std::vector<ZTestBlueprintBase*>{
                                                                          m_pLeaf.get(), m_pLeaf.get(), m_pLeaf.get()});
        m_pOuter = std::make_unique<ZTestCompositeBlueprint>(
            nullptr, std::vector<ZTestBlueprintBase*>{m_pLeaf.get(), m_pInner.get(), m_pLeaf.get()});
        m_pFactory = std::make_unique<ZTestEntityFactory>(m_pOuter.get());
        m_Scene.m_pLog = nullptr;
    }
    void TearDown() override {
        m_pFactory.reset();
        m_pOuter.reset();
        m_pInner.reset();
        m_pLeaf.reset();
        EntityManagerTest::TearDown();
    }

    std::unique_ptr<TTestBlueprint<8>> m_pLeaf;
    std::unique_ptr<ZTestCompositeBlueprint> m_pInner;
    std::unique_ptr<ZTestCompositeBlueprint> m_pOuter;
    std::unique_ptr<ZTestEntityFactory> m_pFactory;
};

TEST_F(EntityPathTest, ASubEntityTwoLevelsDownIsNamedByItsBrickAndTwoIdsAndResolvesAgain) {
    ZEntityRef brick = Spawn(*m_pFactory, 0xABCD);
    const ZEntityRef inner = m_pOuter->GetSubEntity(brick, 1);
    const ZEntityRef leaf = m_pInner->GetSubEntity(inner, 2);

    ZEntityPath path;
    m_Manager->GetEntityPath(path, leaf);
    EXPECT_EQ(path.m_nRootId, 0xABCDu);
    ASSERT_EQ(path.m_nCount, 2);
    EXPECT_EQ(path.m_aIds[0], 101u);
    EXPECT_EQ(path.m_aIds[1], 102u);
    ZEntityRef resolved;
    EXPECT_EQ(m_Manager->ResolveEntityPath(resolved, path), leaf);

    // The brick itself: its id and no sub-entity ids.
    m_Manager->GetEntityPath(path, brick);
    EXPECT_EQ(path.m_nRootId, 0xABCDu);
    EXPECT_EQ(path.m_nCount, 0);
    EXPECT_EQ(m_Manager->ResolveEntityPath(resolved, path), brick);

    // No resolution while the scene loads, nor for an id the map does not hold.
    m_Scene.BeginLoading();
    EXPECT_TRUE(m_Manager->ResolveEntityPath(resolved, path).IsEmpty());
    m_Scene.EndLoading();
    path.m_nRootId = 0xDEAD;
    EXPECT_TRUE(m_Manager->ResolveEntityPath(resolved, path).IsEmpty());
    m_Manager->DeleteEntity(brick);
}

TEST_F(EntityPathTest, TheSceneRootAndEntitiesWithoutAnIdHaveTheirOwnPaths) {
    ZEntityRef root = Spawn(*m_pFactory);
    m_Scene.m_Root = root;
    ZEntityPath path;
    m_Manager->GetEntityPath(path, root);
    EXPECT_EQ(path.m_nRootId, ZEntityPath::kSceneRootId);
    EXPECT_EQ(path.m_nCount, 0);
    ZEntityRef resolved;
    path.m_nCount = 3; // the scene root whatever the count
    EXPECT_EQ(m_Manager->ResolveEntityPath(resolved, path), root);

    m_Scene.m_Root = ZEntityRef();
    ZEntityRef anonymous = Spawn(*m_pFactory); // spawned without an id
    m_Manager->GetEntityPath(path, m_pOuter->GetSubEntity(anonymous, 0));
    EXPECT_TRUE(path.IsEmpty());
    m_Manager->GetEntityPath(path, ZEntityRef());
    EXPECT_TRUE(path.IsEmpty());
    m_Manager->DeleteEntity(anonymous);
    m_Manager->DeleteEntity(root);
}

TEST(EntityPathDepth, AnEntityDeeperThanTenIdsIsRefusedNotOverrun) {
    // Eleven nested composites: the innermost leaf needs eleven ids.
    ASSERT_TRUE(CreateEntitySlotTable());
    {
        ZScopedTestApplication application;
        ZScopedPageAllocator pages;
        ZEntityManager manager;
        TTestBlueprint<8> leaf(nullptr);
        std::vector<std::unique_ptr<ZTestCompositeBlueprint>> levels;
        ZTestBlueprintBase* below = &leaf;
        for (int32_t i = 0; i < 11; ++i) {
            levels.push_back(std::make_unique<ZTestCompositeBlueprint>(nullptr, std::vector<ZTestBlueprintBase*>{below}));
            below = levels.back().get();
        }
        ZTestEntityFactory factory(levels.back().get());
        ZEntityRef out;
        const ZEntityRef none;
        manager.SpawnEntity(out, &factory, &none, nullptr, 5);
        ZEntityRef deepest = out;
        for (size_t i = levels.size(); i > 0; --i) deepest = levels[i - 1]->GetSubEntity(deepest, 0);
        ZEntityPath path;
        manager.GetEntityPath(path, deepest);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_EQ(path.m_nCount, 0);
        // Ten levels still fit.
        ZEntityRef tenth = out;
        for (size_t i = levels.size(); i > 1; --i) tenth = levels[i - 1]->GetSubEntity(tenth, 0);
        manager.GetEntityPath(path, tenth);
        EXPECT_EQ(path.m_nCount, 10);
        // The scratch walk has no limit.
        GetEntityIdScratch().Clear();
        EXPECT_TRUE(AppendSubEntityIdsToScratch(deepest, out, levels.back().get(), ZEntityPath::kNoFirstId));
        EXPECT_EQ(GetEntityIdScratch().Size(), 11u);
        GetEntityIdScratch().Clear();
        manager.DeleteEntity(out);
    }
    DestroyEntitySlotTable();
}

} // namespace
} // namespace entity_test
