#include "application/ZApplicationWindow.h"

#include <atomic>
#include <cstdio>

#include "application/ZMainWindowServices.h"
#include "application/engine/ZEngineAppCommon.h"
#include "application/services/ApplicationOptions.h"
#include "platform/os/Thread.h"
#include "platform/window/QuitSignal.h"
#include "platform/window/WindowMessages.h"
#include "runtime/core/module/IApplication.h"

namespace {

std::atomic<ZApplicationWindow*> g_pCurrentWindow{nullptr};

// A window of no size is of no use: without display settings the window gets this size.
constexpr int32_t kDefaultWindowWidth = 1280;
constexpr int32_t kDefaultWindowHeight = 720;

// The pixel format of the screen: eight-bit RGBA, unsigned normalised.
constexpr uint16_t kScreenPixelFormat = 28;

void Say(const char* text) {
    fputs(text, stdout);
    fflush(stdout);
}

} // namespace

ZApplicationWindow::ZApplicationWindow(IApplication* application, ZEngineAppCommon* engine,
                                       ZMainWindowServices* services)
    : m_pApplication(application), m_pEngine(engine), m_pServices(services) {}

ZApplicationWindow::~ZApplicationWindow() {
    CloseWindow();
    ZApplicationWindow* self = this;
    g_pCurrentWindow.compare_exchange_strong(self, nullptr);
}

ZApplicationWindow* ZApplicationWindow::GetCurrent() { return g_pCurrentWindow.load(std::memory_order_acquire); }

int32_t ZApplicationWindow::Run(int32_t argc, const char* const* argv) {
    m_nMainThreadId = platform::GetCurrentThreadId();
    m_pServices->PrepareRun(argc, argv);
    m_bHeadless = m_pServices->IsHeadless();
    m_bNewFeatures = GetApplicationOptionBool("PCNewFeatures"_zs, false);

    m_sSceneName = ZEngineAppCommon::GetStartSceneName();
    if (m_pApplication != nullptr) m_pApplication->SetProperty("Scene"_zs, m_sSceneName);

    StartMessageThread();
    Say(GetWindow() == nullptr ? "vantor3: no window could be made; running without one\n"
        : HasDesktopWindow()   ? "vantor3: window open\n"
                               : "vantor3: no display; running headless\n");

    const SRenderDestinationDesc screen = DescribeScreen();
    m_pServices->StartInputDevices(GetWindow());

    // A quit requested while the window was being made (a closed window, a signal) skips the
    // boot; a failed boot skips the main loop. Either way Run returns and the caller's shutdown
    // path ends the process.
    bool booted = false;
    if (!IsQuitRequested() && !m_pEngine->IsQuitRequested()) booted = m_pEngine->Boot(screen);
    if (booted) {
        m_pServices->ApplyDefaultUserOptions();
        m_pServices->PlaceMainThread();
        if (m_sSceneName.IsEmpty()) printf("vantor3: engine booted (no start scene); main loop running\n");
        else printf("vantor3: engine booted (scene \"%s\"); main loop running\n", m_sSceneName.CStr());
        fflush(stdout);
        MainLoop();
        printf("vantor3: main loop ended after %llu frame(s)\n", (unsigned long long)m_pEngine->GetFrameCount());
        fflush(stdout);
        m_pEngine->Teardown();
    } else {
        Say(IsQuitRequested() ? "vantor3: quit requested before the engine booted\n"
                              : "vantor3: the engine could not boot\n");
    }
    CloseWindow();
    return 0;
}

void ZApplicationWindow::StartMessageThread() {
    if (m_bThreadStarted) return;
    g_pCurrentWindow.store(this, std::memory_order_release);
    if (m_nMainThreadId == 0) m_nMainThreadId = platform::GetCurrentThreadId();

    int32_t width = m_pServices->GetDisplaySetting(eDisplay_WindowWidth, true);
    int32_t height = m_pServices->GetDisplaySetting(eDisplay_WindowHeight, true);
    if (width <= 0 || height <= 0) {
        width = kDefaultWindowWidth;
        height = kDefaultWindowHeight;
    }
    const platform::SWindowRect client{m_pServices->GetDisplaySetting(eDisplay_WindowPosX, true),
                                       m_pServices->GetDisplaySetting(eDisplay_WindowPosY, true), width,
                                       height};
    m_WindowRect = platform::AdjustWindowRect(client, false);
    m_bPopupStyle = false;
    m_eShowCommand = platform::EShowCommand::Minimised;

    // From here on SIGINT and SIGTERM close the window instead of ending the process.
    platform::InstallQuitSignalHandlers();

    m_MessageThread.m_Entry = ZThreadEntry(&MessageThreadMain);
    m_MessageThread.m_sName = "C2MessageLoopThread"_zs;
    m_MessageThread.m_nStackSize = 0;
    m_MessageThread.m_nPriority = 0;
    m_MessageThread.m_nThreadClass = 2;
    ZThread::Start(m_MessageThread, this);
    m_bThreadStarted = true;
    m_WindowEvent.Wait();
}

SRenderDestinationDesc ZApplicationWindow::DescribeScreen() {
    const platform::WindowHandle window = GetWindow();
    if (window != nullptr && !m_bHeadless) m_pServices->AttachWindow(window);

    SRenderDestinationDesc screen;
    screen.m_sName = "SCREEN_0"_zs;
    screen.m_bFullscreen = m_pServices->GetDisplaySetting(eDisplay_Fullscreen, true) != 0;
    screen.m_bExclusive = m_pServices->GetDisplaySetting(eDisplay_ExclusiveFullscreen, true) != 0;
    int32_t width = 0;
    int32_t height = 0;
    if (screen.m_bFullscreen) {
        width = m_pServices->GetDisplaySetting(eDisplay_ResolutionWidth, false);
        height = m_pServices->GetDisplaySetting(eDisplay_ResolutionHeight, false);
    } else {
        platform::GetClientSize(window, &width, &height);
    }
    screen.m_nRenderWidth = width;
    screen.m_nRenderHeight = height;
    screen.m_nOutputWidth = width;
    screen.m_nOutputHeight = height;
    int32_t monitorWidth = 0;
    int32_t monitorHeight = 0;
    if (screen.m_bFullscreen && !screen.m_bExclusive && m_pServices->GetMonitorSize(&monitorWidth, &monitorHeight)) {
        screen.m_nOutputWidth = monitorWidth;
        screen.m_nOutputHeight = monitorHeight;
    }
    screen.m_nWindow = platform::GetWindowId(window);
    m_pServices->GetMonitorFields(&screen.m_nMonitorFirst, &screen.m_nMonitorSecond);
    screen.m_nRefreshRate = m_pServices->GetRefreshRate();
    screen.m_nBootValue0 = 0;
    screen.m_bBootFlag = true;
    screen.m_nBootValue1 = 0;
    screen.m_nPixelFormat = kScreenPixelFormat;
    screen.m_nBootValue4 = 0;
    return screen;
}

void ZApplicationWindow::CloseWindow() {
    if (!m_bThreadStarted) return;
    m_bThreadStarted = false;
    if (!m_bHeadless && m_bNewFeatures) m_pServices->ClearDisplaySettingsLoaded();
    // With the quit requested, the message loop stops at the next message without dispatching
    // it; the close posted here is that message.
    RequestQuit();
    // A close handled while the main loop never ran (a failed boot) must not wait for it.
    m_MainLoopEvent.Set();
    const platform::WindowHandle window = GetWindow();
    if (window == nullptr || !platform::PostMessage(window, platform::wm::Close, 0, 0))
        platform::PostThreadMessage(m_MessageThread.m_Thread.GetId(), platform::wm::Close, 0, 0);
    m_WindowEvent.Wait();
    m_MessageThread.m_Thread.Join();
    SetWindow(nullptr);
}
