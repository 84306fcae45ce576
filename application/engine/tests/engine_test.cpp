// The engine object as the main loop drives it: the clock step, the quit request ending the frames,
// the input focus flags, the per-frame update of the graphics settings, the boot's settings and
// the choice of the first scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/engine/ZEngineAppCommon.h"
#include "game/utilities/ZGraphicsSettingsManager.h"
#include "game/utilities/ZMemoryGraphicsSettingsStore.h"
#include "runtime/core/configvars/ConfigCommandText.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/ZScopedTestApplication.h"

namespace {

constexpr int64_t kFrequency = 1000000000;  // counter ticks a second

SGameClock StartedClock() {
    SGameClock clock;
    clock.m_nCounterFrequency = kFrequency;
    EXPECT_FALSE(clock.TryStep(1000));  // the first call only takes the counter
    return clock;
}

TEST(GameClock, StepsAdvanceRealAndGameTimeWithinTheirLimits) {
    struct SCase {
        const char* m_pName;
        int64_t m_nElapsed;  // counter ticks
        float m_fMultiplier;
        bool m_bPaused;
        int64_t m_nRealDelta;
        int64_t m_nGameDelta;
    };
    const SCase cases[] = {
        {"a sixtieth of a second", kFrequency / 60, 1.0f, false, 17476, 17476},
        {"half a second is cut to a tenth", kFrequency / 2, 1.0f, false, 104857, 104857},
        {"half speed rounds down", kFrequency / 60, 0.5f, false, 17476, 8738},
        {"half speed of an odd delta", kFrequency / 59, 0.5f, false, 17772, 8886},
        {"paused", kFrequency / 60, 1.0f, true, 17476, 0},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.m_pName);
        SGameClock clock = StartedClock();
        clock.m_fTimeMultiplier = test.m_fMultiplier;
        clock.m_bPaused = test.m_bPaused;
        clock.m_nGameTime = 5000;
        ASSERT_TRUE(clock.TryStep(1000 + test.m_nElapsed));
        EXPECT_EQ(clock.m_nRealTimeDelta, test.m_nRealDelta);
        EXPECT_EQ(clock.m_nRealTime, test.m_nRealDelta);
        EXPECT_EQ(clock.m_nPreviousRealTime, 0);
        EXPECT_EQ(clock.m_nGameTimeDelta, test.m_nGameDelta);
        EXPECT_EQ(clock.m_nGameTime, 5000 + test.m_nGameDelta);
        EXPECT_EQ(clock.m_nPreviousGameTime, 5000);
        EXPECT_EQ(clock.m_nFrameNumber, 1);
        EXPECT_EQ(clock.m_nLastCounter, 1000 + test.m_nElapsed);
    }
}

TEST(GameClock, AStepOfAtMostTheMinimumIsNotTakenAndTheTimeCarriesOver) {
    SGameClock clock = StartedClock();
    // 349 ticks of 2^-20 s are 332,832 ns and a little: 333,000 ns give 349, 334,000 give 350.
    EXPECT_FALSE(clock.TryStep(1000 + 333000));
    EXPECT_EQ(clock.m_nFrameNumber, 0);
    EXPECT_EQ(clock.m_nLastCounter, 1000);
    ASSERT_TRUE(clock.TryStep(1000 + 334000));
    EXPECT_EQ(clock.m_nRealTimeDelta, 350);
}

TEST(GameClock, TheRecordCarriesTheFirstMultiplierOnlyWhenMultipliersAreOn) {
    SGameClock clock = StartedClock();
    clock.m_fTimeMultiplier = 0.25f;
    clock.m_fSecondTimeMultiplier = 2.0f;
    ASSERT_TRUE(clock.TryStep(1000 + kFrequency / 60));
    EXPECT_EQ(clock.m_nGameTimeDelta, 8738);  // 0.25 x 2 = half speed
    EXPECT_FLOAT_EQ(clock.GetUpdateRecord().m_fTimeMultiplier, 0.25f);
    clock.m_bMultipliersEnabled = false;
    ASSERT_TRUE(clock.TryStep(1000 + 2 * (kFrequency / 60)));
    EXPECT_EQ(clock.m_nGameTimeDelta, clock.m_nRealTimeDelta);
    EXPECT_FLOAT_EQ(clock.GetUpdateRecord().m_fTimeMultiplier, 1.0f);
}

TEST(EngineObject, FrameRunsUntilTheQuitRequestAndThenAnswersFalseWithoutAFrameBody) {
    ZEngineAppCommon engine;
    ASSERT_TRUE(engine.Boot(SRenderDestinationDesc()));
    EXPECT_TRUE(engine.Frame());
    EXPECT_TRUE(engine.Frame());
    EXPECT_EQ(engine.GetFrameCount(), 2u);
    EXPECT_GT(engine.GetClock().m_nRealTime, 0);
    EXPECT_EQ(engine.GetClock().m_nGameTime, 0);  // paused by the boot until the game loop runs
    engine.SetQuitRequested();
    EXPECT_FALSE(engine.Frame());
    EXPECT_EQ(engine.GetFrameCount(), 2u);
    engine.Teardown();
    EXPECT_FALSE(engine.IsBooted());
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
