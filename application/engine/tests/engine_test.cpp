// The engine object as the main loop drives it: the frame's clock and update passes, the quit
// request ending the frames, the input focus flags, the per-frame update of the graphics
// settings, the boot's settings and the choice of the first scene, and an authored first scene
// loaded through the scene context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/engine/ZEngineAppCommon.h"
#include "game/utilities/ZGraphicsSettingsManager.h"
#include "game/utilities/ZMemoryGraphicsSettingsStore.h"
#include "runtime/core/configvars/ConfigCommandText.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZEntitySceneContext.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "tools/entityauthoring/AuthoringTestEntities.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"

namespace {

TEST(EngineObject, FrameRunsUntilTheQuitRequestAndThenAnswersFalseWithoutAFrameBody) {
    ZScopedTestApplication application;
    ZGameTimeManager clock;
    ZEngineAppCommon engine;
    ASSERT_TRUE(engine.Boot(SRenderDestinationDesc()));
    EXPECT_TRUE(engine.Frame());
    EXPECT_TRUE(engine.Frame());
    EXPECT_EQ(engine.GetFrameCount(), 2u);
    EXPECT_GT(clock.m_nRealTime, 0);
    EXPECT_EQ(clock.m_nGameTime, 0); // paused by the boot until the game loop runs
    engine.SetQuitRequested();
    EXPECT_FALSE(engine.Frame());
    EXPECT_EQ(engine.GetFrameCount(), 2u);
    engine.Teardown();
    EXPECT_FALSE(engine.IsBooted());
}

// Records the passes the frame runs.
struct SFramePasses {
    int32_t m_nFrames = 0;
    int32_t m_nFixedSteps = 0;
    int64_t m_nLastGameDelta = -1;
    void Frame(const SGameUpdateEvent& event) {
        ++m_nFrames;
        m_nLastGameDelta = event.m_nGameTimeDelta;
    }
    void Fixed(const SGameUpdateEvent&) { ++m_nFixedSteps; }
};

TEST(EngineObject, EachFrameAdvancesTheGameClockAppliesPauseRequestsAndRunsTheUpdatePasses) {
    ZScopedTestApplication application;
    ZGameTimeManager clock;
    ZGameLoopManager loop;
    SFramePasses passes;
    RegisterFrameUpdate(loop.GetFrameUpdateRegistry(), FrameUpdateDelegate(&passes, &SFramePasses::Frame), 10,
                        eUpdateMode_Always);
    RegisterFrameUpdate(loop.GetFixedStepUpdateRegistry(), FrameUpdateDelegate(&passes, &SFramePasses::Fixed), 10,
                        eUpdateMode_WhilePlaying);
    ZEngineAppCommon engine;
    ASSERT_TRUE(engine.Boot(SRenderDestinationDesc()));
    loop.SetPlayMode(ePlayMode_Playing);
    // Run frames until a fixed step's worth of game time has passed.
    while (clock.m_nGameTime <= loop.m_nFixedStep) engine.RunFrame();
    EXPECT_EQ(passes.m_nFrames, clock.m_nFrameCounter);
    EXPECT_GE(passes.m_nFixedSteps, 1);
    EXPECT_EQ(loop.m_nFixedStepTime / loop.m_nFixedStep, passes.m_nFixedSteps);

    // A pause request takes effect in the next frame (after its clock advance); the frame after
    // that has no game time.
    loop.AddPauseRequest("WindowFocus"_zs);
    engine.RunFrame();
    EXPECT_EQ(loop.GetPlayState(), ePlayMode_Paused);
    engine.RunFrame();
    EXPECT_EQ(passes.m_nLastGameDelta, 0);
}

TEST(EngineObject, EachFrameLetsTheGraphicsSettingsManagerApplyQueuedDisplayChanges) {
    ZScopedTestApplication application;
    ZMemoryGraphicsSettingsStore store;
    ZGraphicsSettingsManager settings(&store);
    ASSERT_EQ(g_pGraphicsSettingsManager, &settings);
    settings.Initialize();
    settings.QueueDisplayChange(eDisplay_WindowHeight, 600);
    ZEngineAppCommon engine;
    engine.RunFrame();
    EXPECT_EQ(settings.GetDisplaySetting(eDisplay_WindowHeight, true), 600);
    EXPECT_EQ(store.Get("WindowHeight"), 600u);  // and stored
}

TEST(EngineObject, BootKeepsTheScreenAndReadsQuitWhenLoaded) {
    ZScopedTestApplication application;
    application.SetOption("QuitWhenLoaded"_zs, "1"_zs);
    ZEngineAppCommon engine(&application);
    SRenderDestinationDesc screen;
    screen.m_sName = "SCREEN_0"_zs;
    screen.m_nWindow = 3;
    ASSERT_TRUE(engine.Boot(screen));
    EXPECT_TRUE(engine.GetQuitWhenLoaded());
    EXPECT_EQ(engine.GetScreenDescription().m_nWindow, 3);
    EXPECT_EQ(engine.GetScreenDescription().m_sName, "SCREEN_0"_zs);
    EXPECT_FALSE(engine.HasRenderDestination());  // no renderer makes one yet
}

struct SLoadedScenes {
    std::string m_sScene;
    std::vector<std::string> m_Bricks;
    int32_t m_nLoads = 0;
    bool m_bAnswer = true;
};
SLoadedScenes g_Loaded;

bool RecordingSceneLoader(const ZString& scene, const TArray<ZString>& bricks) {
    ++g_Loaded.m_nLoads;
    g_Loaded.m_sScene = scene.CStr();
    g_Loaded.m_Bricks.clear();
    for (const ZString& brick : bricks) g_Loaded.m_Bricks.emplace_back(brick.CStr());
    return g_Loaded.m_bAnswer;
}

TEST(EngineObject, BootLoadsTheFirstSceneWithItsBricksAndFailsWhenTheLoadFails) {
    ZScopedTestApplication application;
    ZEngineAppCommon engine(&application);
    SRenderDestinationDesc screen;
    // Without a scene subsystem nothing is loaded and the boot goes on.
    application.SetOption("SCENE_FILE"_zs, "scenes/a.entity"_zs);
    ASSERT_TRUE(engine.Boot(screen));
    EXPECT_EQ(application.GetProperty("Scene"_zs), "scenes/a.entity"_zs);

    g_Loaded = {};
    EXPECT_EQ(ZEngineAppCommon::SetStartSceneLoader(&RecordingSceneLoader), nullptr);
    application.SetOption("SCENE_FILE"_zs, " scenes/b.entity , bricks/one.brick,bricks/two.brick "_zs);
    EXPECT_TRUE(engine.Boot(screen));
    EXPECT_EQ(g_Loaded.m_sScene, "scenes/b.entity");
    EXPECT_EQ(g_Loaded.m_Bricks, (std::vector<std::string>{"bricks/one.brick", "bricks/two.brick"}));
    EXPECT_EQ(application.GetProperty("Scene"_zs), "scenes/b.entity"_zs);

    g_Loaded.m_bAnswer = false;
    ZEngineAppCommon failing(&application);
    EXPECT_FALSE(failing.Boot(screen));
    EXPECT_FALSE(failing.IsBooted());

    // An empty list loads nothing.
    application.SetOption("SCENE_FILE"_zs, ""_zs);
    const int32_t loads = g_Loaded.m_nLoads;
    EXPECT_TRUE(failing.Boot(screen));
    EXPECT_EQ(g_Loaded.m_nLoads, loads);
    ZEngineAppCommon::SetStartSceneLoader(nullptr);
}

TEST(EngineObject, BootLoadsAnAuthoredSceneAndItsBrickThroughTheSceneSubsystemsLoader) {
    ZAuthoringTestWorld world;
    ZEntityAuthoring kit;
    const SAuthoredEntityType spatial = kit.AddNativeEntity("test/spatial"_zs, TypeOf<ZSpatialEntity>());
    const SAuthoredEntityType probe = kit.AddNativeEntity("test/probe"_zs, TypeOf<ZTestProbeEntity>());
    ZTemplateAuthoring brick;
    brick.AddSubEntity(probe, "BrickProbe"_zs);
    const SAuthoredEntityType brickType = kit.AddTemplate("assembly:/bricks/boot.brick"_zs, brick);
    ZTemplateAuthoring scene;
    const int32_t root = scene.AddSubEntity(spatial, "Root"_zs);
    scene.AddSubEntity(probe, "Probe"_zs, root);
    const SAuthoredEntityType sceneType = kit.AddScene("assembly:/scenes/boot.entity"_zs, scene);
    ASSERT_FALSE(kit.HasError()) << kit.GetError().CStr();
    world.Install(kit);

    ZScopedTestApplication application;
    IEntitySceneContext* standIn = world.Entities().m_pSceneContext;
    auto* context = NewObject<ZEntitySceneContext>();
    world.Entities().m_pSceneContext = context;
    const StartSceneLoader previous = ZEngineAppCommon::SetStartSceneLoader(&LoadStartScene);

    application.SetOption("SCENE_FILE"_zs, "Assembly:/Scenes/Boot.entity, assembly:/bricks/boot.brick"_zs);
    ZEngineAppCommon engine(&application);
    EXPECT_TRUE(engine.Boot(SRenderDestinationDesc()));
    EXPECT_TRUE(engine.IsBooted());
    ASSERT_EQ(context->GetSceneEntities()->Size(), 2u);
    EXPECT_EQ((*context->GetSceneEntities())[0].m_FactoryID, brickType.m_Type);
    EXPECT_EQ((*context->GetSceneEntities())[1].m_FactoryID, sceneType.m_Type);
    EXPECT_EQ(context->GetSceneState(), 4);
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 2);

    // A scene that no source holds: the boot answers false.
    context->PrepareUnload();
    context->UnloadScene(false);
    application.SetOption("SCENE_FILE"_zs, "assembly:/scenes/nowhere.entity"_zs);
    ZEngineAppCommon failing(&application);
    EXPECT_FALSE(failing.Boot(SRenderDestinationDesc()));
    EXPECT_FALSE(failing.IsBooted());
    EXPECT_EQ(ZTestProbeEntity::s_nLive.load(), 0);

    ZEngineAppCommon::SetStartSceneLoader(previous);
    context->Release();
    world.Entities().m_pSceneContext = standIn;
}

TEST(EngineObject, InputFocusChangesAreAppliedOnce) {
    ZEngineAppCommon engine;
    EXPECT_TRUE(engine.ApplyInputFocus());  // the window became visible (applied values start false)
    EXPECT_FALSE(engine.ApplyInputFocus());
    engine.SetWindowActive(true);
    EXPECT_TRUE(engine.GetInputFocus().m_bActivationChanged);
    EXPECT_TRUE(engine.ApplyInputFocus());
    EXPECT_FALSE(engine.GetInputFocus().m_bActivationChanged);
    EXPECT_FALSE(engine.ApplyInputFocus());
    engine.SetWindowActive(true);  // the same state again changes nothing
    EXPECT_FALSE(engine.GetInputFocus().m_bActivationChanged);
    engine.SetWindowMinimised(true);
    EXPECT_TRUE(engine.ApplyInputFocus());
    EXPECT_FALSE(engine.GetInputFocus().m_bAppliedVisible);
    engine.SetWindowMinimised(false);
    engine.SetSessionLocked(true);
    EXPECT_FALSE(engine.ApplyInputFocus());  // still not visible: nothing changed
    engine.SetSessionLocked(false);
    engine.SetWindowActive(false);
    EXPECT_TRUE(engine.ApplyInputFocus());
    EXPECT_FALSE(engine.GetInputFocus().m_bAppliedActive);
    EXPECT_TRUE(engine.GetInputFocus().m_bAppliedVisible);
}

TEST(EngineObject, TheStartSceneIsTheSceneFileOrTheBenchmarkScenes) {
    ZScopedTestApplication application;
    application.SetOption("SCENE_FILE"_zs, "assembly:/_KVL/Scenes/Frontend/Boot.entity"_zs);
    application.SetOption("BENCHMARK_SCENE_02"_zs, "b2"_zs);
    application.SetOption("BENCHMARK_SCENE_02_SIMQUALITY_01"_zs, "b2s"_zs);
    application.SetOption("BENCHMARK_SCENE_03"_zs, "b3"_zs);
    EXPECT_EQ(ZEngineAppCommon::GetStartSceneName(), "assembly:/_KVL/Scenes/Frontend/Boot.entity"_zs);
    application.SetOption("START_BENCHMARK"_zs, "true"_zs);
    application.SetOption("BENCHMARK_SCENE_INDEX"_zs, "2"_zs);
    const int32_t quality = g_aQualitySettings[eQuality_SimulationQuality].m_nValue;
    ASSERT_NE(ExecuteConfigCommandInt("settings_SetSimulationQuality", 0), nullptr);
    EXPECT_EQ(ZEngineAppCommon::GetStartSceneName(), "b2"_zs);
    // The second scene follows the simulation quality the console command sets.
    ASSERT_NE(ExecuteConfigCommandInt("settings_SetSimulationQuality", 1), nullptr);
    EXPECT_EQ(ZEngineAppCommon::GetStartSceneName(), "b2,b2s"_zs);
    g_aQualitySettings[eQuality_SimulationQuality].m_nValue = quality;
    EXPECT_EQ(ZEngineAppCommon::GetBenchmarkScenes(2, 1), "b2,b2s"_zs);
    EXPECT_EQ(ZEngineAppCommon::GetBenchmarkScenes(3, 1), "b3"_zs);
    EXPECT_EQ(ZEngineAppCommon::GetBenchmarkScenes(1, 1), ""_zs);  // no first scene
    EXPECT_EQ(ZEngineAppCommon::GetBenchmarkScenes(4, 0), ""_zs);
}

} // namespace
