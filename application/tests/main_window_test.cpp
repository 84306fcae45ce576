// The main window, its message thread and procedure, and the main loop, with the window layer's
// null back end, a scripted engine object and recording services.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "application/ZApplicationWindow.h"
#include "application/ZMainWindowServices.h"
#include "application/engine/ZEngineAppCommon.h"
#include "platform/os/Clock.h"
#include "platform/os/Event.h"
#include "platform/os/Thread.h"
#include "platform/window/QuitSignal.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/WindowMessages.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/entity/ZGameTimeManager.h"

namespace {

using namespace platform;

// The test application, with properties, as the current application.
using ZTestApplication = ZScopedTestApplication;

struct SDisplayRequest {
    EDisplaySetting m_eSetting;
    float m_fValue;
    bool operator==(const SDisplayRequest&) const = default;
};

// Records what the window and the main loop ask of their neighbours; scripts the game state per
// main-loop pass (the last entry holds on).
class ZRecordingServices : public ZMainWindowServices {
public:
    int32_t GetDisplaySetting(EDisplaySetting setting, bool applied) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (setting == eDisplay_Fullscreen) return m_nFullscreen;
        if (setting == eDisplay_ExclusiveFullscreen) return m_nExclusive;
        return ZMainWindowServices::GetDisplaySetting(setting, applied);
    }
    void QueueDisplayChange(EDisplaySetting setting, float value) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Requests.push_back({setting, value});
    }
    void SetFullscreenUserOption(bool fullscreen) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_FullscreenOptions.push_back(fullscreen);
    }
    // A device change is the sentinel of Flush.
    void RaiseDeviceChange() override { m_Sentinel.Set(); }
    void ForwardKey(uint32_t key, bool down) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Keys.push_back({key, down});
    }
    void SetMutedByWindowState(bool muted) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Mutes.push_back(muted);
    }
    void TickStoreServices() override { ++m_nStoreTicks; }
    int32_t TakeActivationRequests() override {
        ++m_nActivationPolls;
        return Scripted(m_ActivationRequests, 0);
    }
    bool HasPendingResourceRequests() override { return Scripted(m_PendingResources, false); }
    int32_t GetRefreshRate() override { return m_nRefreshRate; }
    EGameLoopState GetGameLoopState() override { return Scripted(m_GameLoopStates, EGameLoopState::Stopped); }
    int32_t GetLevelState() override { return Scripted(m_LevelStates, 0); }
    void AddFocusPauseRequest() override { m_AddedPauses.push_back(m_nPass); }
    void RemoveFocusPauseRequest() override { m_RemovedPauses.push_back(m_nPass); }
    bool RequestUIDeactivation() override {
        m_Deactivations.push_back(m_nPass);
        return true;
    }

    // Called by the scripted engine at each frame: the pass number the scripts index.
    void NextPass() { ++m_nPass; }

    // Waits until the message thread has handled everything injected so far.
    void Flush(WindowHandle window) {
        InjectWindowEvent(window, EWindowEvent::DeviceChange);
        m_Sentinel.Wait();
    }

    std::vector<SDisplayRequest> Requests() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Requests;
    }
    std::vector<bool> Mutes() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Mutes;
    }
    void ClearRecords() {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Requests.clear();
        m_Mutes.clear();
        m_Keys.clear();
        m_FullscreenOptions.clear();
    }

    std::mutex m_Lock;
    int32_t m_nFullscreen = 0;
    int32_t m_nExclusive = 0;
    std::vector<SDisplayRequest> m_Requests;
    std::vector<bool> m_FullscreenOptions;
    std::vector<std::pair<uint32_t, bool>> m_Keys;
    std::vector<bool> m_Mutes;
    std::atomic<int32_t> m_nStoreTicks{0};
    int32_t m_nActivationPolls = 0;
    int32_t m_nRefreshRate = 1000;  // frames as fast as the main loop paces them
    std::vector<int32_t> m_ActivationRequests;
    std::vector<bool> m_PendingResources;
    std::vector<EGameLoopState> m_GameLoopStates;
    std::vector<int32_t> m_LevelStates;
    std::vector<int32_t> m_AddedPauses;
    std::vector<int32_t> m_RemovedPauses;
    std::vector<int32_t> m_Deactivations;
    int32_t m_nPass = 0;
    platform::Event m_Sentinel{platform::EventReset::Auto};

private:
    template <typename T>
    T Scripted(const std::vector<T>& script, T otherwise) {
        if (script.empty()) return otherwise;
        return script[size_t(m_nPass) < script.size() ? size_t(m_nPass) : script.size() - 1];
    }
};

// An engine object whose frames answer as scripted: true for the given number of frames, then
// as the real engine does (false once the quit request is set). A hook runs at every frame.
class ZScriptedEngine : public ZEngineAppCommon {
public:
    explicit ZScriptedEngine(ZRecordingServices* services) : m_pServices(services) {}

    bool Boot(const SRenderDestinationDesc& screen) override {
        ++m_nBoots;
        m_Screen = screen;
        return m_bBootAnswer && ZEngineAppCommon::Boot(screen);
    }
    bool Frame() override {
        ++m_nFrames;
        if (m_OnFrame) m_OnFrame(m_nFrames);
        m_pServices->NextPass();
        if (m_nFramesBeforeFalse >= 0 && m_nFrames > m_nFramesBeforeFalse) return false;
        return ZEngineAppCommon::Frame();
    }
    void Teardown() override {
        m_nTeardownAfterFrames = m_nFrames;
        ++m_nTeardowns;
        ZEngineAppCommon::Teardown();
    }

    ZRecordingServices* m_pServices;
    bool m_bBootAnswer = true;
    int32_t m_nFramesBeforeFalse = -1;  // -1: answer like the real engine
    std::function<void(int32_t)> m_OnFrame;
    std::atomic<int32_t> m_nFrames{0};
    int32_t m_nBoots = 0;
    int32_t m_nTeardowns = 0;
    int32_t m_nTeardownAfterFrames = -1;
    SRenderDestinationDesc m_Screen;
};

class MainWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(UseNullWindowBackEnd()); }

    ZTestApplication m_Application;
    ZRecordingServices m_Services;
    ZScriptedEngine m_Engine{&m_Services};
    ZApplicationWindow m_Window{&m_Application, &m_Engine, &m_Services};
};

// ---- message thread and window ----

TEST_F(MainWindow, TheMessageThreadMakesTheWindowMinimisedAndTheScreenDescriptionDescribesIt) {
    m_Window.StartMessageThread();
    WindowHandle window = m_Window.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowClassRegistered("ZSystemClass000"));
    EXPECT_TRUE(IsIconic(window));
    EXPECT_EQ(m_Window.GetShowCommand(), EShowCommand::Minimised);
    const SWindowRect& rect = m_Window.GetWindowRectForCreation();
    EXPECT_EQ(rect.m_nWidth, 1280);  // no display settings yet: the default size
    EXPECT_EQ(rect.m_nHeight, 720);

    const SRenderDestinationDesc screen = m_Window.DescribeScreen();
    EXPECT_FALSE(IsIconic(window));  // the display settings restored it
    EXPECT_EQ(screen.m_sName, "SCREEN_0"_zs);
    EXPECT_EQ(screen.m_nWindow, GetWindowId(window));
    EXPECT_EQ(screen.m_nRenderWidth, 1280);
    EXPECT_EQ(screen.m_nOutputHeight, 720);
    EXPECT_FALSE(screen.m_bFullscreen);
    EXPECT_EQ(screen.m_nPixelFormat, 28);
    EXPECT_EQ(screen.m_nBootValue0, 0);
    EXPECT_EQ(screen.m_nBootValue1, 0);
    EXPECT_EQ(screen.m_nBootValue3, 0x10001u);

    m_Window.CloseWindow();
    EXPECT_EQ(m_Window.GetWindow(), nullptr);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(MainWindow, TheWindowClassTakesTheFirstFreeNumber) {
    char name[32];
    for (int i = 0; i <= 999; ++i) {  // classes stay registered for the process's life
        snprintf(name, sizeof name, "ZSystemClass%03d", i);
        UnregisterWindowClass(name);
    }
    for (int i = 0; i <= 6; ++i) {
        snprintf(name, sizeof name, "ZSystemClass%03d", i);
        ASSERT_TRUE(RegisterWindowClass(name, &DefWindowProc));
    }
    m_Window.StartMessageThread();
    EXPECT_TRUE(IsWindowClassRegistered("ZSystemClass007"));
    EXPECT_FALSE(IsWindowClassRegistered("ZSystemClass008"));
    m_Window.CloseWindow();
}

TEST_F(MainWindow, TheFirstMinimiseKeepsTheSoundAndLaterOnesMuteIt) {
    m_Window.StartMessageThread();
    WindowHandle window = m_Window.GetWindow();
    m_Window.DescribeScreen();  // restores the window made minimised
    m_Services.Flush(window);
    EXPECT_EQ(m_Services.Mutes(), (std::vector<bool>{false}));
    EXPECT_FALSE(m_Engine.GetInputFocus().m_bMinimised);

    m_Services.ClearRecords();
    InjectWindowEvent(window, EWindowEvent::Minimised);
    m_Services.Flush(window);
    EXPECT_EQ(m_Services.Mutes(), (std::vector<bool>{true}));
    EXPECT_TRUE(m_Window.IsMutedByWindowState());
    EXPECT_TRUE(m_Engine.GetInputFocus().m_bMinimised);

    InjectWindowEvent(window, EWindowEvent::Restored);
    m_Services.Flush(window);
    EXPECT_EQ(m_Services.Mutes(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(m_Engine.GetInputFocus().m_bMinimised);
    const std::vector<SDisplayRequest> expected = {
        {eDisplay_WindowWidth, 1280.0f},
        {eDisplay_WindowHeight, 720.0f},
        {eDisplay_WindowMaximized, 0.0f},
    };
    EXPECT_EQ(m_Services.Requests(), expected);
    m_Window.CloseWindow();
}

TEST_F(MainWindow, FocusReachesTheEngineTheCursorAndThePauseFlag) {
    m_Application.SetOption("PauseOnFocusLoss"_zs, "1"_zs);
    m_Window.StartMessageThread();
    WindowHandle window = m_Window.GetWindow();
    m_Window.DescribeScreen();  // shown: the null back end gives it the focus
    m_Services.Flush(window);
    EXPECT_TRUE(m_Window.HasFocus());
    EXPECT_TRUE(m_Engine.GetInputFocus().m_bActive);
    EXPECT_FALSE(m_Window.IsCursorShown());  // focused and no mouse device asks for a cursor
    EXPECT_FALSE(IsCursorVisible());
    EXPECT_FALSE(m_Window.IsPausedByFocusLoss());
    EXPECT_FALSE(m_Window.IsDeactivationSeen());

    InjectWindowEvent(window, EWindowEvent::FocusLost);
    m_Services.Flush(window);
    EXPECT_FALSE(m_Window.HasFocus());
    EXPECT_FALSE(m_Engine.GetInputFocus().m_bActive);
    EXPECT_TRUE(m_Engine.GetInputFocus().m_bActivationChanged);
    EXPECT_TRUE(m_Window.IsCursorShown());
    EXPECT_TRUE(IsCursorVisible());
    EXPECT_TRUE(m_Window.IsPausedByFocusLoss());
    EXPECT_TRUE(m_Window.IsDeactivationSeen());  // the application was deactivated
    m_Window.CloseWindow();
}

TEST_F(MainWindow, AltEnterTogglesFullscreenUnlessTheDisplayIsChanging) {
    m_Window.StartMessageThread();
    WindowHandle window = m_Window.GetWindow();
    auto AltEnter = [&] {
        for (uint32_t key : {vk::LMenu, vk::Return}) {
            SWindowEvent event;
            event.m_eKind = EWindowEvent::KeyDown;
            event.m_nKey = key;
            InjectWindowEvent(window, event);
        }
        for (uint32_t key : {vk::Return, vk::LMenu}) {
            SWindowEvent event;
            event.m_eKind = EWindowEvent::KeyUp;
            event.m_nKey = key;
            InjectWindowEvent(window, event);
        }
        m_Services.Flush(window);
    };
    AltEnter();
    EXPECT_EQ(m_Services.Requests(), (std::vector<SDisplayRequest>{{eDisplay_Fullscreen, 1.0f}}));
    EXPECT_EQ(m_Services.m_FullscreenOptions, (std::vector<bool>{true}));
    EXPECT_EQ(m_Services.m_Keys.size(), 4u);

    m_Services.ClearRecords();
    PostMessage(window, mainwindow::kDisplayChange, 1, 0);
    AltEnter();
    EXPECT_TRUE(m_Window.IsDisplayChanging());
    EXPECT_TRUE(m_Services.Requests().empty());
    EXPECT_TRUE(m_Services.m_FullscreenOptions.empty());

    PostMessage(window, mainwindow::kDisplayChange, 0, 0);
    m_Services.Flush(window);
    EXPECT_FALSE(m_Window.IsDisplayChanging());
    m_Window.CloseWindow();
}

TEST_F(MainWindow, TheStereoscopicMessageRequestsOutputAndStrength) {
    m_Window.StartMessageThread();
    WindowHandle window = m_Window.GetWindow();
    PostMessage(window, mainwindow::kStereoscopic, 0xFFFF0001u, 0);
    PostMessage(window, mainwindow::kStereoscopic, 0x00000000u, 0);
    m_Services.Flush(window);
    const auto requests = m_Services.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], (SDisplayRequest{eDisplay_Stereoscopic, 1.0f}));
    EXPECT_EQ(requests[1].m_eSetting, eDisplay_StereoStrength);
    EXPECT_NEAR(requests[1].m_fValue, 0.05f, 1e-6f);
    EXPECT_EQ(requests[2], (SDisplayRequest{eDisplay_Stereoscopic, 0.0f}));
    m_Window.CloseWindow();
}

TEST_F(MainWindow, ScreenSaverAndMonitorPowerOffAreRefused) {
    m_Window.StartMessageThread();
    WindowHandle window = m_Window.GetWindow();
    EXPECT_EQ(m_Window.HandleWindowMessage(window, wm::SysCommand, syscommand::ScreenSave, 0), 0);
    EXPECT_EQ(m_Window.HandleWindowMessage(window, wm::SysCommand, syscommand::MonitorPower | 0x2, 0), 0);
    EXPECT_EQ(m_Window.HandleWindowMessage(window, wm::MenuChar, 'x', 0), 0x10000);
    m_Window.CloseWindow();
}

// ---- closing and quitting ----

TEST_F(MainWindow, ClosingTheWindowEndsTheMainLoopInOrderBeforeTheProcessEnds) {
    m_Engine.m_OnFrame = [this](int32_t frame) {
        if (frame == 3) InjectWindowEvent(m_Window.GetWindow(), EWindowEvent::Close);
    };
    EXPECT_EQ(m_Window.Run(0, nullptr), 0);
    // The close was only a request: the frames after it ran until the engine saw the quit, the
    // engine was torn down, and the window went with the message thread.
    EXPECT_GE(m_Engine.m_nFrames.load(), 3);
    EXPECT_TRUE(m_Engine.IsQuitRequested());
    EXPECT_EQ(m_Engine.m_nTeardowns, 1);
    EXPECT_EQ(m_Engine.m_nTeardownAfterFrames, m_Engine.m_nFrames.load());
    EXPECT_EQ(m_Window.GetWindow(), nullptr);
    EXPECT_EQ(m_Application.GetProperty("Scene"_zs), ""_zs);
}

TEST_F(MainWindow, SigtermLeadsToAnOrderlyQuit) {
    m_Engine.m_OnFrame = [](int32_t frame) {
        if (frame == 2) kill(getpid(), SIGTERM);
    };
    EXPECT_EQ(m_Window.Run(0, nullptr), 0);  // the process lives: the handler only asks to quit
    EXPECT_TRUE(AreQuitSignalHandlersInstalled());
    EXPECT_GE(GetQuitSignalCount(), 1u);
    EXPECT_GE(m_Engine.m_nFrames.load(), 2);
    EXPECT_EQ(m_Engine.m_nTeardowns, 1);
    EXPECT_TRUE(m_Window.IsQuitRequested());
}

TEST_F(MainWindow, AFailedBootSkipsTheMainLoopAndStillClosesTheWindow) {
    m_Engine.m_bBootAnswer = false;
    EXPECT_EQ(m_Window.Run(0, nullptr), 0);
    EXPECT_EQ(m_Engine.m_nBoots, 1);
    EXPECT_EQ(m_Engine.m_nFrames.load(), 0);
    EXPECT_EQ(m_Engine.m_nTeardowns, 0);
    EXPECT_EQ(m_Window.GetWindow(), nullptr);
}

TEST_F(MainWindow, RunSetsTheSceneAndBootsWithTheScreen) {
    m_Application.SetOption("SCENE_FILE"_zs, "assembly:/_KVL/Scenes/Frontend/Boot.entity"_zs);
    m_Engine.m_nFramesBeforeFalse = 2;
    EXPECT_EQ(m_Window.Run(0, nullptr), 0);
    EXPECT_EQ(m_Application.GetProperty("Scene"_zs), "assembly:/_KVL/Scenes/Frontend/Boot.entity"_zs);
    EXPECT_EQ(m_Engine.m_Screen.m_sName, "SCREEN_0"_zs);
    EXPECT_GT(m_Engine.m_Screen.m_nWindow, 0);
    EXPECT_EQ(m_Engine.m_nFrames.load(), 3);
    EXPECT_EQ(m_Engine.m_nTeardowns, 1);
}

// ---- the main loop ----

TEST_F(MainWindow, TheMainLoopEndsAfterTheFrameAnswersFalseAndTicksTheStoreEveryPass) {
    m_Engine.m_nFramesBeforeFalse = 4;
    m_Window.MainLoop();
    EXPECT_EQ(m_Engine.m_nFrames.load(), 5);
    EXPECT_EQ(m_Services.m_nStoreTicks.load(), 5);  // the last pass ticks too
    EXPECT_TRUE(m_Window.IsQuitRequested());
}

TEST_F(MainWindow, EveryPassTakesTheActivationRequestsAndARequestIsAnsweredOncePerPass) {
    m_Window.StartMessageThread();
    m_Services.m_ActivationRequests = {0, 2, 0};  // a later copy asked during the second pass
    m_Engine.m_nFramesBeforeFalse = 3;
    testing::internal::CaptureStdout();
    m_Window.MainLoop();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_Services.m_nActivationPolls, 4);
    // Without a display the window is not on screen: nothing is brought to the front, and the
    // line says so.
    ASSERT_FALSE(m_Window.HasDesktopWindow());
    EXPECT_EQ(out.find("bringing the window to the front"), std::string::npos) << out;
    const std::string line = "another copy was started and has ended; this one keeps running without a window";
    const size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << out;  // once for the one pass
    m_Window.CloseWindow();
}

TEST_F(MainWindow, WithoutAPresentEachFrameWaitsForItsTimeAndTheClockMeasuresIt) {
    // 200 frames a second: frame k starts no sooner than k periods after the first.
    m_Services.m_nRefreshRate = 200;
    constexpr int64_t kPeriod = 1000000000 / 200;
    std::vector<int64_t> starts;
    m_Engine.m_OnFrame = [&](int32_t) { starts.push_back(platform::GetPerformanceCounter()); };
    m_Engine.m_nFramesBeforeFalse = 6;
    ZGameTimeManager clock;
    m_Window.MainLoop();
    ASSERT_EQ(starts.size(), 7u);
    for (size_t k = 1; k < starts.size(); ++k) EXPECT_GE(starts[k] - starts[0], int64_t(k) * kPeriod) << k;
    // The engine clock measured the time that passed between its steps (frames 1 to 6).
    EXPECT_GE(clock.m_nRealTime, 4 * kPeriod * ZGameTimeManager::kTicksPerSecond / 1000000000);
}

TEST_F(MainWindow, AQuitRequestGivesExactlyOneMoreFrame) {
    m_Engine.m_OnFrame = [this](int32_t frame) {
        if (frame == 2) m_Window.RequestQuit();
    };
    m_Window.MainLoop();
    EXPECT_EQ(m_Engine.m_nFrames.load(), 3);
    EXPECT_TRUE(m_Engine.IsQuitRequested());
    EXPECT_EQ(m_Engine.GetFrameCount(), 2u);  // the last frame ran no frame body
}

TEST_F(MainWindow, QuitWhenLoadedEndsOnTheFirstPassWithNothingPendingWithoutAFrame) {
    m_Application.SetOption("QuitWhenLoaded"_zs, "1"_zs);
    m_Services.m_PendingResources = {true, true, false};
    m_Window.MainLoop();
    EXPECT_EQ(m_Engine.m_nFrames.load(), 2);
    EXPECT_EQ(m_Services.m_nStoreTicks.load(), 2);
    EXPECT_TRUE(m_Window.IsQuitRequested());
}

TEST_F(MainWindow, QuitWhenLoadedRunsWholeProgramToExitPromptly) {
    m_Application.SetOption("QuitWhenLoaded"_zs, "1"_zs);
    EXPECT_EQ(m_Window.Run(0, nullptr), 0);
    EXPECT_EQ(m_Engine.m_nBoots, 1);
    EXPECT_EQ(m_Engine.m_nFrames.load(), 0);  // nothing to load: no frame at all
    EXPECT_EQ(m_Engine.m_nTeardowns, 1);
}

TEST_F(MainWindow, FocusPauseIsEnteredOnlyWhilePlayingAndLeftAsTheStateAllows) {
    struct SCase {
        const char* m_pName;
        std::vector<EGameLoopState> m_States;  // per pass
        int32_t m_nRegainAt;                   // pass at which the focus comes back
        std::vector<int32_t> m_Added;
        std::vector<int32_t> m_Removed;
    };
    using E = EGameLoopState;
    const std::vector<SCase> cases = {
        {"playing, then paused when the focus returns", {E::Playing, E::Playing, E::Paused}, 2, {0}, {2}},
        {"stopped at first: the pause waits for play", {E::Stopped, E::Stopped, E::Playing, E::Playing}, 4, {2}, {}},
        {"regained while stopped only leaves the pause", {E::Playing, E::Stopped}, 1, {0}, {}},
    };
    m_Application.SetOption("PauseOnFocusLoss"_zs, "true"_zs);
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.m_pName);
        ZRecordingServices services;
        ZScriptedEngine engine(&services);
        ZApplicationWindow window(&m_Application, &engine, &services);
        services.m_GameLoopStates = test.m_States;
        window.OnActivate(false);
        engine.m_nFramesBeforeFalse = 6;
        engine.m_OnFrame = [&](int32_t frame) {
            if (frame == test.m_nRegainAt) window.OnActivate(true);
        };
        window.MainLoop();
        EXPECT_EQ(services.m_AddedPauses, test.m_Added);
        EXPECT_EQ(services.m_RemovedPauses, test.m_Removed);
        EXPECT_FALSE(window.IsInFocusPause());
    }
}

TEST_F(MainWindow, ADeactivationWaitsForTheLevelToBePlayed) {
    m_Window.HandleWindowMessage(nullptr, wm::SessionChange, session::Lock, 0);
    EXPECT_TRUE(m_Engine.GetInputFocus().m_bSessionLocked);
    EXPECT_TRUE(m_Window.IsDeactivationSeen());
    m_Services.m_LevelStates = {3, 7, kLevelStatePlaying};
    m_Engine.m_nFramesBeforeFalse = 4;
    m_Window.MainLoop();
    EXPECT_EQ(m_Services.m_Deactivations, (std::vector<int32_t>{2}));
    EXPECT_FALSE(m_Window.IsDeactivationSeen());
    m_Window.HandleWindowMessage(nullptr, wm::SessionChange, session::Unlock, 0);
    EXPECT_FALSE(m_Engine.GetInputFocus().m_bSessionLocked);
}

TEST_F(MainWindow, TheDisplayIsHeldAwakeOnlyWhileTheGameRunsUnpaused) {
    EXPECT_TRUE(m_Window.IsAwakeReleased());
    std::vector<bool> awake;
    m_Services.m_GameLoopStates = {EGameLoopState::Playing, EGameLoopState::Paused, EGameLoopState::Playing};
    m_Engine.m_nFramesBeforeFalse = 3;
    m_Engine.m_OnFrame = [&](int32_t) { awake.push_back(IsDisplayKeptAwake()); };
    m_Window.MainLoop();
    EXPECT_EQ(awake, (std::vector<bool>{true, false, true, true}));
}

} // namespace
