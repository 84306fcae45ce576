// The message thread "C2MessageLoopThread": it makes the main window, pumps the window's
// messages into the window procedure and, once the main loop has ended, takes the window down.
#include <cstdio>

#include "application/ZApplicationWindow.h"
#include "platform/os/DebugOutput.h"
#include "platform/window/WindowMessages.h"
#include "runtime/core/jobs/ZThread.h"

namespace {

// The highest number a window class name may end in.
constexpr int32_t kLastClassNumber = 999;

} // namespace

int64_t MainWindowProc(platform::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    ZApplicationWindow* application = ZApplicationWindow::GetCurrent();
    if (application == nullptr) return platform::DefWindowProc(window, message, wParam, lParam);
    return application->HandleWindowMessage(window, message, wParam, lParam);
}

platform::WindowHandle CreateMainWindow(ZApplicationWindow* application, const platform::SWindowRect& rect,
                                        bool popup, platform::EShowCommand show) {
    (void)application;
    // The class name: "ZSystemClass" and the first three-digit number whose class does not
    // exist yet. Failing to register is not an error of its own: the window creation then
    // fails, or uses the class that exists.
    char className[32];
    int32_t number = 0;
    for (;;) {
        snprintf(className, sizeof className, "ZSystemClass%03d", number);
        if (!platform::IsWindowClassRegistered(className) || number == kLastClassNumber) break;
        ++number;
    }
    if (!platform::RegisterWindowClass(className, &MainWindowProc))
        platform::DebugOutputF("CreateMainWindow: the window class \"%s\" could not be registered\n", className);

    const platform::SWindowRect outer = platform::AdjustWindowRect(rect, popup);
    platform::WindowHandle window = platform::CreateWindow(className, kMainWindowTitle, outer, popup);
    if (window == nullptr) {
        platform::DebugOutputF("CreateMainWindow: the window could not be made\n");
        return nullptr;
    }
    platform::ShowWindow(window, show);
    platform::SetForegroundWindow(window);
    return window;
}

uint32_t MessageThreadMain(void* user) {
    auto* application = static_cast<ZApplicationWindow*>(user);
    SetThreadNameInMap("C2MessageLoopThread"_zs);
    platform::WindowHandle window = CreateMainWindow(application, application->GetWindowRectForCreation(),
                                                     application->GetPopupStyle(), application->GetShowCommand());
    application->SetWindow(window);
    application->GetWindowEvent().Set();

    platform::SWindowMessage message;
    while (platform::GetMessage(&message) > 0) {
        if (application->IsQuitRequested()) break;
        platform::TranslateMessage(message);
        platform::DispatchMessage(message);
    }

    // The main loop has ended (or the window is gone): the window goes with the thread.
    if (platform::IsWindow(window)) platform::DestroyWindow(window);
    application->GetWindowEvent().Set();
    return 0;
}
