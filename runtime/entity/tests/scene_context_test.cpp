// The scene context: scenes authored with the kit loaded by their paths (template, bricks, external
// scenes) under a scene root, played, restarted in place and unloaded; the scene steps and their
// order; ids, hashes and states; failed loads; the scene entity and the shared value registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneContextTestSupport.h"
#include "platform/os/Clock.h"
#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/entity/ResourceWaitLimit.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZSceneEntity.h"
#include "runtime/entity/ZSceneRootEntityFactory.h"
#include "runtime/entity/ZSharedValueDataManager.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "EntityManagerDoubles.h"

using namespace entity_test;

namespace {

constexpr const char* kScenePath = "assembly:/scenes/test.entity";
constexpr const char* kBrickPath = "assembly:/bricks/one.brick";

std::vector<void*> g_aDeleted;
void RecordDeletion(const ZEntityRef* entity) { g_aDeleted.push_back(entity->GetSlot()); }
int32_t g_nTornDown = 0;
void CountTornDown() { ++g_nTornDown; }

class SceneContext : public SceneContextTest {
protected:
    void SetUp() override {
        g_aDeleted.clear();
        g_nTornDown = 0;
        m_Spatial = m_Kit.AddNativeEntity("test/spatial"_zs, TypeOf<ZSpatialEntity>());
        m_Probe = m_Kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>());
        m_Counter = m_Kit.AddNativeEntity("test/counter"_zs, TypeOf<ZFrameCounterEntity>());
    }

    // A brick: a spatial root with a probe under it.
    SAuthoredEntityType AddBrick(const char* path, std::initializer_list<SAuthoredEntityType> externalScenes = {}) {
        ZTemplateAuthoring brick;
        const int32_t root = brick.AddSubEntity(m_Spatial, "BrickRoot"_zs);
        brick.AddSubEntity(m_Probe, "BrickProbe"_zs, root);
        for (const SAuthoredEntityType& scene : externalScenes) brick.AddExternalScene(scene);
        return m_Kit.AddTemplate(ZString::FromCString(path), brick);
    }
    // The scene's template: a spatial root with a child, a probe and a frame counter.
    SAuthoredEntityType AddScene(const char* path) {
        ZTemplateAuthoring scene;
        const int32_t root = scene.AddSubEntity(m_Spatial, "Root"_zs);
        scene.AddSubEntity(m_Spatial, "Child"_zs, root);
        m_nSceneProbe = scene.AddSubEntity(m_Probe, "Probe"_zs, root);
        m_nSceneCounter = scene.AddSubEntity(m_Counter, "Counter"_zs, root);
        return m_Kit.AddScene(ZString::FromCString(path), scene);
    }
    static ZEntityRef Sub(const ZEntityRef& root, int32_t index) {
        return GetEntityBlueprintFactory(root)->GetSubEntity(root, index);
    }
    ZEntityRef Root() {
        ZEntityRef root;
        return Context().GetSceneEntity(root);
    }
    const TArray<SSceneEntityRecord>& Records() { return *Context().GetSceneEntities(); }

    SAuthoredEntityType m_Spatial, m_Probe, m_Counter;
    int32_t m_nSceneProbe = -1;
    int32_t m_nSceneCounter = -1;
};

// ---- the whole road ----------------------------------------------------------------------------------

TEST_F(SceneContext, AnAuthoredSceneLoadsPlaysTenFramesAndUnloadsWithNothingLeft) {
    const SAuthoredEntityType brick = AddBrick(kBrickPath);
    const SAuthoredEntityType scene = AddScene(kScenePath);
    InstallKit();
    Context().AddSceneTornDownListener(ZDelegate<void()>(&CountTornDown));

    ASSERT_TRUE(Context().SetScene(Describe(kScenePath, {kBrickPath})));
    EXPECT_EQ(Context().GetSceneState(), 4);
    EXPECT_FLOAT_EQ(Context().GetSceneProgress(), 0.5f);
    ASSERT_EQ(Records().Size(), 2u);
    EXPECT_EQ(Records()[0].m_FactoryID, brick.m_Type);
    EXPECT_EQ(Records()[1].m_FactoryID, scene.m_Type);
    const ZEntityRef root = Root();
    ASSERT_FALSE(root.IsEmpty());
    EXPECT_NE(root.QueryInterface<ISceneEntity>(), nullptr);
    EXPECT_NE(root.GetEntityType()->m_nFlags & ZEntityType::SCENE_ROOT, 0u);
    EXPECT_EQ(root.GetEntityType()->m_nEntityId, ZEntityPath::kSceneRootStart);
    // The bricks hang under the root, whose tree is in the scene.
    auto* brickRoot = Records()[0].m_Entity.QueryInterface<ZSpatialEntity>();
    ASSERT_NE(brickRoot, nullptr);
    EXPECT_EQ(brickRoot->GetLinkedParent(), root.QueryInterface<ZSpatialEntity>());
    EXPECT_TRUE(brickRoot->HasSpatialFlags(ZSpatialEntity::FLAG_IN_SCENE));
    // The held blueprints; the entity types were let go.
    EXPECT_FALSE(Context().GetTemplateBlueprint().IsNull());
    EXPECT_EQ(Context().GetBrickBlueprints().Size(), 1u);
    EXPECT_TRUE(Context().m_pTemplateFactory.IsNull());

    Context().WaitForSceneResources();
    const ZEntityRef sceneEntity = Records()[1].m_Entity;
    auto* counter = Sub(sceneEntity, m_nSceneCounter).QueryInterface<ZFrameCounterEntity>();
    ASSERT_NE(counter, nullptr);
    const ZAutoNullEntityRef weakRoot(root), weakBrick(Records()[0].m_Entity), weakScene(sceneEntity),
        weakProbe(Sub(sceneEntity, m_nSceneProbe));
    for (const ZEntityRef& entity : {Records()[0].m_Entity, sceneEntity, root}) {
        entity.GetEntityImpl()->AddDeletionListener(EntityDeletionDelegate(&RecordDeletion));
    }
    const std::vector<void*> expectedDeletions = {sceneEntity.GetSlot(), Records()[0].m_Entity.GetSlot(), root.GetSlot()};

    m_World.SetPlaying(true);
    EXPECT_EQ(ZGameLoopManager::GetInstance()->GetPlayState(), ePlayMode_Playing);
    RunFrames(10);
    EXPECT_EQ(counter->m_nFrames, 10);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 2);

    Context().PrepareUnload();
    Context().UnloadScene(false);
    EXPECT_EQ(Context().GetSceneState(), 2);
    EXPECT_EQ(ZGameLoopManager::GetInstance()->GetPlayState(), ePlayMode_Stopped);
    for (const ZAutoNullEntityRef* weak : {&weakRoot, &weakBrick, &weakScene, &weakProbe}) EXPECT_TRUE(weak->IsEmpty());
    EXPECT_EQ(g_aDeleted, expectedDeletions); // reverse creation order, the scene root last
    EXPECT_EQ(g_nTornDown, 1);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
    EXPECT_TRUE(Records().IsEmpty());
    EXPECT_TRUE(Root().IsEmpty());
    EXPECT_FALSE(Context().GetTemplateId().IsValid());
    EXPECT_TRUE(Context().GetBrickIds().IsEmpty());
    EXPECT_TRUE(Context().GetTemplateBlueprint().IsNull());
    EXPECT_TRUE(Context().GetBrickBlueprints().IsEmpty());
}

TEST_F(SceneContext, ARestartInPlaceKeepsTheRootTheRecordsAndTheMemory) {
    AddBrick(kBrickPath);
    AddScene(kScenePath);
    InstallKit();
    Context().AddSceneTornDownListener(ZDelegate<void()>(&CountTornDown));
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath, {kBrickPath})));
    const ZEntityRef root = Root();
    const ZEntityRef brick = Records()[0].m_Entity;
    const ZEntityRef scene = Records()[1].m_Entity;
    auto* probe = Sub(scene, m_nSceneProbe).QueryInterface<ZTestProbeEntity>();
    probe->m_nPings = 3;
    ZEntityRef owner = scene;
    ZEntityManager::GetInstance()->MakeDynamicEntityId(owner, 1, 0);
    ASSERT_NE(ZEntityManager::GetInstance()->m_mapDynamicIdCounters.Count(), 0u);
    const uint32_t hash = Context().GetSceneHash();

    Context().PrepareUnload();
    Context().BeginLoading();
    EXPECT_TRUE(Context().IsLoading());
    EXPECT_EQ(Context().GetSceneState(), 2);
    EXPECT_EQ(g_nTornDown, 1);
    EXPECT_EQ(ZEntityManager::GetInstance()->m_mapDynamicIdCounters.Count(), 0u);
    EXPECT_EQ(Root(), root);
    ASSERT_EQ(Records().Size(), 2u);
    Context().EndLoading();
    EXPECT_FALSE(Context().IsLoading());
    EXPECT_EQ(Context().GetSceneState(), 4);
    EXPECT_EQ(Root(), root);
    EXPECT_EQ(Records()[0].m_Entity, brick);
    EXPECT_EQ(Records()[1].m_Entity, scene);
    // The entities were built again in the same memory.
    probe = Sub(scene, m_nSceneProbe).QueryInterface<ZTestProbeEntity>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_nPings, 0);
    EXPECT_EQ(probe->m_nInits, 1);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 2);
    EXPECT_EQ(Context().GetSceneHash(), hash);

    Context().PrepareUnload();
    Context().UnloadScene(false);
    EXPECT_EQ(g_nTornDown, 2);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(SceneContext, BricksSharingAnExternalSceneBuildItOnceBeforeTheFirstThatNeedsItAndTheTemplateLast) {
    const SAuthoredEntityType shared = AddBrick("assembly:/bricks/shared.brick");
    const SAuthoredEntityType a = AddBrick("assembly:/bricks/a.brick", {shared});
    const SAuthoredEntityType b = AddBrick("assembly:/bricks/b.brick", {shared});
    const SAuthoredEntityType scene = AddScene(kScenePath);
    InstallKit();
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath, {"assembly:/bricks/a.brick", "assembly:/bricks/b.brick"})));
    ASSERT_EQ(Records().Size(), 4u);
    EXPECT_EQ(Records()[0].m_FactoryID, shared.m_Type);
    EXPECT_EQ(Records()[1].m_FactoryID, a.m_Type);
    EXPECT_EQ(Records()[2].m_FactoryID, b.m_Type);
    EXPECT_EQ(Records()[3].m_FactoryID, scene.m_Type);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 4);
}

// ---- ids, states and hashes ------------------------------------------------------------------------------

TEST_F(SceneContext, AScenePathInAnyLetterCaseGivesTheSameTemplateAndBrickIds) {
    const SAuthoredEntityType brick = AddBrick(kBrickPath);
    const SAuthoredEntityType scene = AddScene(kScenePath);
    InstallKit();
    EXPECT_EQ(ZEntitySceneContext::MakeTemplateId("Assembly:/Scenes/TEST.entity"_zs), scene.m_Type);
    EXPECT_EQ(ZEntitySceneContext::MakeBrickId("ASSEMBLY:/Bricks/One.Brick"_zs), brick.m_Type);
    EXPECT_NE(ZEntitySceneContext::MakeTemplateId(ZString::FromCString(kBrickPath)), brick.m_Type);

    ASSERT_TRUE(Context().SetScene(Describe("Assembly:/Scenes/TEST.entity", {"ASSEMBLY:/Bricks/One.Brick"})));
    EXPECT_EQ(Context().GetTemplateId(), scene.m_Type);
    ASSERT_EQ(Context().GetBrickIds().Size(), 1u);
    EXPECT_EQ(Context().GetBrickIds()[0], brick.m_Type);
    EXPECT_EQ(Records().Size(), 2u);
    // The description keeps the paths as given.
    EXPECT_EQ(Context().GetSceneDescription()->m_sScenePath, "Assembly:/Scenes/TEST.entity"_zs);
}

TEST_F(SceneContext, SetSceneWithAnEmptyPathAnswersFalseAndChangesNothing) {
    AddScene(kScenePath);
    InstallKit();
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath)));
    const ZEntityRef root = Root();
    const ZRuntimeResourceID id = Context().GetTemplateId();
    ZSceneStepRecorder steps;
    EXPECT_FALSE(Context().SetScene(Describe("", {kBrickPath})));
    EXPECT_TRUE(steps.Steps().empty());
    EXPECT_EQ(Context().GetSceneState(), 4);
    EXPECT_EQ(Context().GetTemplateId(), id);
    EXPECT_TRUE(Context().GetBrickIds().IsEmpty());
    EXPECT_EQ(Context().GetSceneDescription()->m_sScenePath, ZString::FromCString(kScenePath));
    EXPECT_EQ(Root(), root);
    EXPECT_EQ(Records().Size(), 1u);
}

TEST_F(SceneContext, SetSceneEmptiesTheBrickListAndUnloadsASceneStillLoaded) {
    AddBrick(kBrickPath);
    const SAuthoredEntityType second = AddBrick("assembly:/bricks/two.brick");
    AddScene(kScenePath);
    InstallKit();
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath, {kBrickPath})));
    ASSERT_EQ(ZTestProbeEntity::s_nLive.load(), 2);
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath, {kBrickPath, "assembly:/bricks/two.brick"})));
    ASSERT_EQ(Context().GetBrickIds().Size(), 2u);
    EXPECT_EQ(Context().GetBrickIds()[1], second.m_Type);
    EXPECT_EQ(Records().Size(), 3u);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 3); // the first scene's entities went
}

TEST_F(SceneContext, StatesProgressHashAndAnEndLoadingWithoutBeginLoading) {
    AddBrick(kBrickPath);
    AddScene(kScenePath);
    InstallKit();
    EXPECT_EQ(Context().GetSceneState(), 0);
    Context().SetSceneState(8);
    EXPECT_FLOAT_EQ(Context().GetSceneProgress(), 1.0f);
    Context().SetSceneState(0);

    ASSERT_TRUE(Context().SetScene(Describe(kScenePath, {kBrickPath})));
    // FNV-1a over the folded ids, least significant byte first.
    TArray<uint32_t> words;
    uint32_t expected = 0x811C9DC5u;
    for (const ZRuntimeResourceID& id : {Context().GetTemplateId(), Context().GetBrickIds()[0]}) {
        const uint32_t folded = uint32_t(id.GetID() >> 32) ^ uint32_t(id.GetID());
        for (int shift = 0; shift < 32; shift += 8) expected = (expected ^ ((folded >> shift) & 0xFF)) * 16777619u;
    }
    EXPECT_EQ(Context().GetSceneHash(), expected);
    EXPECT_EQ(Context().ComputeSceneHash(), expected);

    // EndLoading without BeginLoading is a full load: the scene built so far goes first.
    const ZEntityRef root = Root();
    Context().EndLoading();
    EXPECT_EQ(Context().GetSceneState(), 4);
    EXPECT_EQ(Records().Size(), 2u);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 2);
    EXPECT_FALSE(Root().IsEmpty());
    (void)root;
}

TEST_F(SceneContext, TheSpawnQueueGetsTenMillisecondsInLevelStateTenAndThirtyThreeOtherwise) {
    const int64_t perMillisecond = platform::GetPerformanceFrequency() / 1000;
    EXPECT_EQ(ZEntitySceneContext::GetSpawnBudget(10), perMillisecond * 10);
    EXPECT_EQ(ZEntitySceneContext::GetSpawnBudget(0), perMillisecond * 33);
    EXPECT_EQ(ZEntitySceneContext::GetSpawnBudget(7), perMillisecond * 33);
    static int32_t s_nState = 10;
    const SceneLevelStateHook previous = SetSceneLevelStateHook([]() { return s_nState; });
    EXPECT_EQ(GetSceneLevelState(), 10);
    SetSceneLevelStateHook(previous);
    EXPECT_EQ(GetSceneLevelState(), 0);
    // The update is registered at priority 81 in every play state.
    EXPECT_EQ(ZGameLoopManager::GetInstance()->GetFrameUpdateRegistry()->GetRegistrationCount(81, eUpdateMode_Always), 1u);
}

TEST_F(SceneContext, TheRootIsBuiltFromTheEngineSceneRootTypeWhenOneIsSet) {
    const SAuthoredEntityType rootType = m_Kit.AddNativeEntity("test/sceneroot"_zs, TypeOf<ZSceneEntity>());
    AddScene(kScenePath);
    InstallKit();
    const ZResourcePtr type = m_World.Load(rootType.m_Type);
    ASSERT_EQ(type.GetState(), RESOURCE_STATE_VALID);
    SetSceneRootEntityType(type);
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath)));
    auto* factory = static_cast<IEntityFactory*>(type.GetRawPointer());
    EXPECT_EQ(GetEntityBlueprintFactory(Root()), factory->GetBlueprintFactory());
    Context().PrepareUnload();
    Context().UnloadScene(false);
    SetSceneRootEntityType(ZResourcePtr());
    // Without one, the built-in type builds it.
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath)));
    EXPECT_NE(GetEntityBlueprintFactory(Root()), factory->GetBlueprintFactory());
    EXPECT_NE(Root().QueryInterface<ZSceneEntity>(), nullptr);
}

// ---- failures ------------------------------------------------------------------------------------------

TEST_F(SceneContext, ASceneNoSourceHoldsIsNotBuiltAndLeavesTheContextUnloaded) {
    AddBrick(kBrickPath);
    InstallKit();
    platform::DebugOutputCapture capture;
    EXPECT_FALSE(Context().SetScene(Describe("assembly:/scenes/missing.entity", {kBrickPath})));
    EXPECT_TRUE(Context().HasLoadFailed());
    EXPECT_NE(capture.Text().find("is not installed"), std::string::npos) << capture.Text();
    EXPECT_EQ(Context().GetSceneState(), 2);
    EXPECT_TRUE(Records().IsEmpty());
    EXPECT_TRUE(Root().IsEmpty());
    EXPECT_FALSE(Context().GetTemplateId().IsValid());
    EXPECT_TRUE(Context().GetBrickIds().IsEmpty());
    EXPECT_TRUE(Context().GetSceneDescription()->m_sScenePath.IsEmpty());
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);
}

TEST_F(SceneContext, SceneResourcesThatNeverArriveEndTheWaitAtTheLimitWithAReport) {
    AddScene(kScenePath);
    InstallKit();
    const uint32_t limit = SetResourceWaitLimit(0);
    m_World.Resources().Streamer().Stop(); // every request stays loading
    platform::DebugOutputCapture capture;
    EXPECT_FALSE(Context().SetScene(Describe(kScenePath)));
    SetResourceWaitLimit(limit);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("is still not installed"), std::string::npos) << text;
    EXPECT_NE(text.find(Context().MakeTemplateId(ZString::FromCString(kScenePath)).ToString().CStr()), std::string::npos);
    EXPECT_EQ(Context().GetSceneState(), 2);
    EXPECT_TRUE(Root().IsEmpty());
}

// External scenes naming each other in a cycle: two entity types (test factories) whose collection
// of external scenes leads back to the first.
class ZCyclicFactory final : public IEntityFactory {
public:
    explicit ZCyclicFactory(const ZRuntimeResourceID& next) : m_Next(next) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<IEntityFactory>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }
    void CollectSubFactories(TArray<ZRuntimeResourceID>& ids) override { ids.PushBack(m_Next); }
    void ConfigureEntity(const ZEntityRef&, const SExternalSceneMap*, uint8_t*) override {}
    void ConfigureSubEntities(const ZEntityRef&, const SExternalSceneMap*, uint8_t*) override {}
    IEntityBlueprintFactory* GetBlueprintFactory() override { return nullptr; }
    void GetBlueprintResource(ZResourcePtr& out) override { out = ZResourcePtr(); }
    int32_t GetFactoryKind() override { return ENTITY_FACTORY_TEMPLATE; }

    ZRuntimeResourceID m_Next;
};

TEST_F(SceneContext, ExternalScenesThatLeadBackToThemselvesAreRefused) {
    const ZRuntimeResourceID first = ZEntitySceneContext::MakeTemplateId("assembly:/scenes/loop.entity"_zs);
    const ZRuntimeResourceID second = ZEntitySceneContext::MakeBrickId("assembly:/bricks/loop.brick"_zs);
    ZCyclicFactory a(second), b(first);
    ZTestFactoryInstaller installer;
    installer.m_aFactories = {{first, &a}, {second, &b}};
    const uint8_t none[1] = {0};
    m_World.Resources().Source().AddResource(first, ZTestFactoryInstaller::kType, none, 1);
    m_World.Resources().Source().AddResource(second, ZTestFactoryInstaller::kType, none, 1);
    platform::DebugOutputCapture capture;
    EXPECT_FALSE(Context().SetScene(Describe("assembly:/scenes/loop.entity")));
    EXPECT_NE(capture.Text().find("lead back to it"), std::string::npos) << capture.Text();
    EXPECT_TRUE(Root().IsEmpty());
}

// ---- the scene steps -----------------------------------------------------------------------------------

const std::vector<std::string> kPrepareUnload = {
    "WaitForPlayerActionJob", "FinishWaterCollision",   "FinishCollisionQueries",      "ResetReasoningGridUser",
    "BeginCoverUpdateBatch",  "ClearRoomFrameFlag",     "FinishPathfinderWork",        "FinishUIJobs",
    "FinishSaving",           "FinishCrowdUpdates",     "WaitForVolumeTriggerJob",     "WaitForDistanceConditionJob",
    "WaitForActorUpdateJob",  "FinishClothFrame",       "ClearPhysicsPendingList",     "ClearBoolConditions"};

// The unload's steps with keep (a restart) or without (a full unload, with the full-only steps).
std::vector<std::string> UnloadSteps(bool keep) {
    const std::string k = keep ? "+keep" : "";
    std::vector<std::string> steps = {"StopGameLoop", "RequestRoomRebuild", "DeleteActorTags", "DeleteSpawnedItems",
                                      "ResetOutfitStreaming", "ClearMapTrackers", "TearDownSceneEntities",
                                      "ClearSpawnRequests", "ResetDialogueSubtitles", "ResetSubtitles",
                                      "BeginAudioTeardown", "DestroySceneEntities", "EndAudioTeardown",
                                      "ClearPendingParticles", "ClearDynamicIdCounters"};
    if (!keep) steps.push_back("ReleaseSceneResources");
    for (const char* step : {"DeleteMapTrackerEntity", "DeleteMapEntity"}) steps.push_back(step);
    if (!keep) {
        for (const char* step : {"ResetVolumeTriggers", "ResetDistanceConditions", "ClearEventEmitters"}) steps.push_back(step);
    }
    for (const char* step : {"ResetRenderGraph", "ResetRenderEffects", "ClearPageTemplateCache", "RestartUIControls",
                             "FlushSceneMetrics", "ResetGameUI", "CreateMapEntities", "ResetRigidBodyPools",
                             "ResetCollisionQueries"}) {
        steps.push_back(step);
    }
    if (!keep) {
        for (const char* step : {"RecreatePhysicsWorld", "ResetCloth"}) steps.push_back(step);
    }
    for (const char* step : {"ClearAudioEventTable", "ResetPersistentEntities", "EndCoverUpdateBatch", "ClearTimeOfDay",
                             "ResetActorsForScene", "ClearValueEntities", "ClearPathfinder",
                             "ClearAnimationProgramCache"}) {
        steps.push_back(step);
    }
    for (std::string& step : steps) step += k;
    return steps;
}

const std::vector<std::string> kResetGameState = {"ResetTimeMultipliers", "ResetGameTimeScale", "ResetInputActionMaps",
                                                  "ResetInputDevices", "ResetPhysicsSceneState"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(SceneContext, TheStepsOfALoadAnUnloadAndARestartRunInTheirFixedOrder) {
    AddScene(kScenePath);
    InstallKit();
    ZSceneStepRecorder steps;
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath)));
    EXPECT_EQ(steps.Steps(), Join({{"BeginSceneLoad"}, kResetGameState,
                                   {"BeginCoverUpdateBatch", "UpdateCollisionWorldBounds", "EndCoverUpdateBatch"}}));

    steps.Clear();
    Context().PrepareUnload();
    Context().BeginLoading();
    Context().EndLoading();
    EXPECT_EQ(steps.Steps(), Join({kPrepareUnload, {"WaitForFramesInFlight+keep", "BeginSceneLoad+keep"},
                                   UnloadSteps(true), kResetGameState,
                                   {"BeginCoverUpdateBatch", "EndCoverUpdateBatch"}}));

    steps.Clear();
    Context().PrepareUnload();
    Context().UnloadScene(false);
    EXPECT_EQ(steps.Steps(), Join({kPrepareUnload, UnloadSteps(false)}));
}

std::vector<std::string> g_aHookCalls;
void RecordOutfitHook(bool keep) { g_aHookCalls.push_back(keep ? "outfit+keep" : "outfit"); }
void RecordPathfinderHook(bool keep) { g_aHookCalls.push_back(keep ? "pathfinder+keep" : "pathfinder"); }

TEST_F(SceneContext, HookedStepsCallTheirSubsystemsWithTheKeepFlagAndBuiltInStepsTakeNoHook) {
    EXPECT_EQ(SetSceneStepHook(eSceneStep_ClearBoolConditions, &RecordOutfitHook), nullptr);
    EXPECT_EQ(GetSceneStepHook(eSceneStep_ClearBoolConditions), nullptr);
    EXPECT_TRUE(IsBuiltInSceneStep(eSceneStep_DestroySceneEntities));
    EXPECT_FALSE(IsBuiltInSceneStep(eSceneStep_ClearPathfinder));
    EXPECT_EQ(GetSceneStepName(eSceneStep_Count), nullptr);
    EXPECT_STREQ(GetSceneStepName(eSceneStep_UpdateCollisionWorldBounds), "UpdateCollisionWorldBounds");

    AddScene(kScenePath);
    InstallKit();
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath)));
    g_aHookCalls.clear();
    SetSceneStepHook(eSceneStep_ResetOutfitStreaming, &RecordOutfitHook);
    SetSceneStepHook(eSceneStep_ClearPathfinder, &RecordPathfinderHook);
    Context().PrepareUnload();
    Context().BeginLoading();
    Context().EndLoading();
    Context().PrepareUnload();
    Context().UnloadScene(false);
    RemoveSceneStepHook(eSceneStep_ResetOutfitStreaming, &RecordPathfinderHook); // not the installed one: stays
    EXPECT_EQ(GetSceneStepHook(eSceneStep_ResetOutfitStreaming), &RecordOutfitHook);
    RemoveSceneStepHook(eSceneStep_ResetOutfitStreaming, &RecordOutfitHook);
    RemoveSceneStepHook(eSceneStep_ClearPathfinder, &RecordPathfinderHook);
    EXPECT_EQ(g_aHookCalls, (std::vector<std::string>{"outfit+keep", "pathfinder+keep", "outfit", "pathfinder"}));
}

TEST_F(SceneContext, PrepareUnloadDropsEveryConditionListenerAndResetGameStateRestoresTheTimeScale) {
    ZBoolConditionManager conditions;
    int32_t key = 0; // the registry is keyed by the condition's interface
    TEntityRef<IBoolCondition> condition;
    condition.m_pInterfaceRef = reinterpret_cast<IBoolCondition*>(&key);
    conditions.AddListener(condition, TEntityRef<IBoolConditionListener>());
    ASSERT_EQ(conditions.GetConditionCount(), 1u);
    Context().PrepareUnload();
    EXPECT_EQ(conditions.GetConditionCount(), 0u);

    ZGameTimeManager::GetInstance()->m_fTimeScale = 0.25f;
    Context().ResetGameState();
    EXPECT_EQ(ZGameTimeManager::GetInstance()->m_fTimeScale, 1.0f);
}

// ---- memory ------------------------------------------------------------------------------------------------

TEST(SceneContextMemory, ReleaseRunsTheCleanUpAndFreesThroughTheAllocatorThatOwnsTheContext) {
    // Made before the count: the interned text and the id (the process keeps both).
    SSceneDescription description;
    for (int i = 0; i < 4; ++i) description.m_aBrickPaths.PushBack("assembly:/bricks/a.brick"_zs);
    const ZRuntimeResourceID brick = ZEntitySceneContext::MakeBrickId("assembly:/bricks/a.brick"_zs);

    ZScopedCountingAllocator counter;
    auto* context = NewObject<ZEntitySceneContext>();
    context->m_Description = description;
    for (int i = 0; i < 4; ++i) context->m_aBrickIds.PushBack(brick); // past the arrays' inline storage
    EXPECT_EQ(context->AddRef(), -1);
    EXPECT_EQ(context->Release(), 0);
    // Its containers went first, its own block last, all to the allocator that made them.
    EXPECT_GT(counter->m_nAllocations.load(), 1);
    EXPECT_EQ(counter->m_nFrees.load(), counter->m_nAllocations.load());
    EXPECT_EQ(counter->m_pLastFreed, static_cast<void*>(context));
}

// ---- the scene entity and the shared values -----------------------------------------------------------------

TEST_F(SceneContext, TheSceneRootAnswersItsSceneInterfaceAtItsPart) {
    AddScene(kScenePath);
    InstallKit();
    ASSERT_TRUE(Context().SetScene(Describe(kScenePath)));
    auto* scene = Root().QueryInterface<ZSceneEntity>();
    ASSERT_NE(scene, nullptr);
    void* part = scene->QueryInterface(TypeOf<ISceneEntity>());
    EXPECT_EQ(part, static_cast<void*>(static_cast<ISceneEntity*>(scene)));
    EXPECT_EQ(scene->QueryInterface(TypeOf<IEntity>()), static_cast<void*>(scene));
    EXPECT_EQ(scene->QueryInterface(TypeOf<ZBoundedEntity>()), nullptr);
    // Through its marker interface too.
    EXPECT_EQ(static_cast<ISceneEntity*>(scene)->QueryInterface(TypeOf<ZSceneEntity>()), static_cast<void*>(scene));
}

TEST(SharedValueDataManager, ALookupAfterTheFirstFindsTheSameDataAndARemovedKeyStartsAgain) {
    ZSharedValueDataManager manager;
    int first = 1, second = 2, other = 3;
    EXPECT_EQ(manager.Find(TypeOf<int32_t>()), nullptr);
    manager.Add(TypeOf<int32_t>(), &first);
    manager.Add(TypeOf<float>(), &other);
    EXPECT_EQ(manager.Find(TypeOf<int32_t>()), &first);
    EXPECT_EQ(manager.Find(TypeOf<int32_t>()), &first);
    EXPECT_TRUE(manager.Remove(TypeOf<int32_t>()));
    EXPECT_FALSE(manager.Remove(TypeOf<int32_t>()));
    EXPECT_EQ(manager.Find(TypeOf<int32_t>()), nullptr);
    EXPECT_EQ(manager.m_aValues.Size(), 1u); // the later pair moved down
    manager.Add(TypeOf<int32_t>(), &second);
    EXPECT_EQ(manager.Find(TypeOf<int32_t>()), &second);
    EXPECT_EQ(manager.Find(TypeOf<float>()), &other);
}

} // namespace
