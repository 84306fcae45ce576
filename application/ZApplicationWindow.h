#pragma once
// The window half of the game program's application object: the main window on its own message
// thread "C2MessageLoopThread", the window procedure, and the main loop on the main thread.
//
// The application object embeds one (with the engine object and the services it is given) and
// its Run calls Run here, which in order: records the main thread; lets the services prepare
// (display settings, store arguments); sets the property "Scene"; starts the message thread and
// waits until the window exists; hands the window to the display settings; fills the screen
// description; starts the input devices with the window; boots the engine; places the main thread; runs the main loop; tears the engine
// down; closes the window and waits for the message thread to end; answers 0.
//
// Each pass of the main loop first takes the requests of later copies of the program to come to
// the front (ZMainWindowServices::TakeActivationRequests) and raises the window when there is one.
//
// Quitting: the main loop ends when the frame answers false, when "QuitWhenLoaded" finds the
// resources loaded, or when the user closes the window. Closing the window (or SIGINT/SIGTERM,
// which the window layer delivers as a close) only requests the quit: the main loop sees it,
// the engine's last frame answers false, the engine is torn down and Run returns, so whatever
// the shutdown path writes (a save, the settings) is finished before the process ends.
//
// Threads: Run, MainLoop and the frame run on the main thread; CreateMainWindow,
// HandleWindowMessage, OnActivate and UpdateCursor on the message thread. The window-state
// bytes are atomics: quit requested is written by either thread; the focus bytes (has focus,
// paused by focus loss, deactivation seen) by the message thread and read by the main loop,
// which also clears deactivation seen; awake released and in focus pause belong to the main loop.
#include <atomic>
#include <cstdint>

#include "application/engine/SRenderDestinationDesc.h"
#include "platform/os/Event.h"
#include "platform/window/Window.h"
#include "runtime/core/jobs/ZThread.h"
#include "runtime/core/string/ZString.h"

class IApplication;
class ZEngineAppCommon;
class ZMainWindowServices;

// Private messages of the main window.
namespace mainwindow {
inline constexpr uint32_t kQuitWhenLoaded = 0x400;  // to the main thread's queue when "QuitWhenLoaded" ends the loop
inline constexpr uint32_t kUpdateCursorClip = 0x401;
inline constexpr uint32_t kRedrawAll = 0x402;
inline constexpr uint32_t kDisplayChange = 0x403;   // wParam 1 while the display settings change
inline constexpr uint32_t kStereoscopic = 3000;     // wParam low word 1: on; high word: strength
} // namespace mainwindow

// The title and the class name (its last three characters become a number) of the main window.
inline constexpr const char* kMainWindowTitle = "VANTOR 3";
inline constexpr const char* kMainWindowClassName = "ZSystemClass000";

class ZApplicationWindow {
public:
    // None of the pointers is owned; all must outlive the object. The engine object and the
    // services must not be null.
    ZApplicationWindow(IApplication* application, ZEngineAppCommon* engine, ZMainWindowServices* services);
    // Closes a window that is still open and waits for the message thread.
    ~ZApplicationWindow();
    ZApplicationWindow(const ZApplicationWindow&) = delete;
    ZApplicationWindow& operator=(const ZApplicationWindow&) = delete;

    // The whole run (see the top of the file). Always 0; when the boot fails, or the quit was
    // requested before the main loop, the main loop is skipped and Run closes the window and
    // returns, so that the caller's shutdown path ends the process.
    int32_t Run(int32_t argc, const char* const* argv);

    // ---- the steps of Run, for callers that run them on their own ----
    // Makes this object the one the window procedure serves, computes the window rectangle from
    // the display settings and starts the message thread; returns once the window exists (the
    // handle is null when the window could not be made).
    void StartMessageThread();
    // Hands the window to the display settings and fills the screen description.
    SRenderDestinationDesc DescribeScreen();
    void MainLoop();
    // Closes the window (when there is one) and waits for the message thread to end.
    void CloseWindow();

    // ---- the message thread ----
    int64_t HandleWindowMessage(platform::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
    void OnActivate(bool active);
    void UpdateCursor(bool force);

    // Asks the main loop to end (the window's close does this).
    void RequestQuit() { m_bQuitRequested.store(true, std::memory_order_release); }
    bool IsQuitRequested() const { return m_bQuitRequested.load(std::memory_order_acquire); }

    platform::WindowHandle GetWindow() const { return m_pWindow.load(std::memory_order_acquire); }
    // A window the user can see: one exists and the window layer shows it on a desktop (without a
    // display the program runs headless, its window only an object).
    bool HasDesktopWindow() const {
        return GetWindow() != nullptr && platform::GetWindowBackEnd() == platform::EWindowBackEnd::Desktop;
    }
    void SetWindow(platform::WindowHandle window) { m_pWindow.store(window, std::memory_order_release); }
    const platform::SWindowRect& GetWindowRectForCreation() const { return m_WindowRect; }
    bool GetPopupStyle() const { return m_bPopupStyle; }
    platform::EShowCommand GetShowCommand() const { return m_eShowCommand; }
    const ZString& GetSceneName() const { return m_sSceneName; }
    uint32_t GetMainThreadId() const { return m_nMainThreadId; }

    // Window state, for the engine's neighbours and tests.
    bool IsDisplayChanging() const { return m_bDisplayChange.load(std::memory_order_acquire); }
    bool IsCursorShown() const { return m_bCursorShown.load(std::memory_order_acquire); }
    bool HasFocus() const { return m_bHasFocus.load(std::memory_order_acquire); }
    bool IsPausedByFocusLoss() const { return m_bPausedByFocusLoss.load(std::memory_order_acquire); }
    bool IsInFocusPause() const { return m_bInFocusPause; }
    bool IsAwakeReleased() const { return m_bAwakeReleased; }
    bool IsDeactivationSeen() const { return m_bDeactivationSeen.load(std::memory_order_acquire); }
    bool IsMutedOnReactivation() const { return m_bMuteOnReactivation.load(std::memory_order_acquire); }
    bool IsMutedByWindowState() const { return m_bMutedByWindowState.load(std::memory_order_acquire); }

    ZEngineAppCommon* GetEngine() const { return m_pEngine; }
    ZMainWindowServices* GetServices() const { return m_pServices; }
    platform::Event& GetWindowEvent() { return m_WindowEvent; }

    // The object the window procedure serves (set by StartMessageThread, cleared by the
    // destructor).
    static ZApplicationWindow* GetCurrent();

private:
    void ToggleFullscreen(platform::WindowHandle window);
    void HandleSize(uint64_t kind, int64_t lParam);

    IApplication* m_pApplication;
    ZEngineAppCommon* m_pEngine;
    ZMainWindowServices* m_pServices;

    ZString m_sSceneName;
    platform::SWindowRect m_WindowRect;
    platform::EShowCommand m_eShowCommand = platform::EShowCommand::Minimised;
    bool m_bPopupStyle = false;
    bool m_bHeadless = false;
    bool m_bNewFeatures = false;  // "PCNewFeatures"
    uint32_t m_nMainThreadId = 0;

    SThreadDescription m_MessageThread;
    platform::Event m_WindowEvent{platform::EventReset::Auto};    // the window exists / the message loop ended
    platform::Event m_MainLoopEvent{platform::EventReset::Auto};  // the main loop ended
    bool m_bThreadStarted = false;

    std::atomic<platform::WindowHandle> m_pWindow{nullptr};
    std::atomic<bool> m_bDisplayChange{false};
    std::atomic<bool> m_bQuitRequested{false};
    std::atomic<bool> m_bCursorShown{true};
    std::atomic<bool> m_bPausedByFocusLoss{false};
    bool m_bInFocusPause = false;
    bool m_bAwakeReleased = true;
    std::atomic<bool> m_bHasFocus{false};
    std::atomic<bool> m_bMuteOnReactivation{false};
    std::atomic<bool> m_bDeactivationSeen{false};
    std::atomic<bool> m_bFirstMinimise{true};
    std::atomic<bool> m_bMutedByWindowState{false};
};

// The body of the message thread: makes the window, signals the window event, runs the message
// loop until wm::Quit or a message that arrives after the quit was requested, signals the window
// event again.
uint32_t MessageThreadMain(void* application);

// Registers the window class (the first free name of "ZSystemClass000" to "ZSystemClass999") and
// makes the main window with the title "VANTOR 3"; shows it with the show command and brings it
// to the front. Null when it cannot be made.
platform::WindowHandle CreateMainWindow(ZApplicationWindow* application, const platform::SWindowRect& rect,
                                        bool popup, platform::EShowCommand show);

// The main window's procedure: forwards to HandleWindowMessage of the current application window.
int64_t MainWindowProc(platform::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
