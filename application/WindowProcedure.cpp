// The main window's procedure, on the message thread: window messages become display-setting
// requests, cursor and focus handling, input for the UI, power and session notifications, and
// the request to quit.
#include <cstdio>

#include "application/ZApplicationWindow.h"
#include "application/ZMainWindowServices.h"
#include "application/engine/ZEngineAppCommon.h"
#include "application/services/ApplicationOptions.h"
#include "platform/window/WindowMessages.h"

using namespace platform;

namespace {

// Stereo strength per unit of the message's high word: 0 to 0xFFFF give 0.01 to 0.05.
constexpr float kStereoStrengthScale = 6.1036087e-7f;
constexpr float kStereoStrengthBase = 0.01f;

} // namespace

int64_t ZApplicationWindow::HandleWindowMessage(WindowHandle window, uint32_t message, uint64_t wParam,
                                                int64_t lParam) {
    ZMainWindowServices& services = *m_pServices;
    const bool displayChange = IsDisplayChanging();
    switch (message) {
    case wm::Destroy:
        PostQuitMessage(0);
        return 0;

    case wm::Move:
        if (!displayChange && services.GetDisplaySetting(eDisplay_Fullscreen, true) == 0 &&
            GetWindowPlacement(window) == EShowCommand::Normal) {
            services.QueueDisplayChange(eDisplay_WindowPosX, float(SignedLowWord(uint64_t(lParam))));
            services.QueueDisplayChange(eDisplay_WindowPosY, float(SignedHighWord(uint64_t(lParam))));
        }
        UpdateCursor(false);
        break;

    case wm::Size: HandleSize(wParam, lParam); break;

    case wm::Activate: {
        const bool active = LowWord(wParam) != 0;
        OnActivate(active);
        if (active) {
            if (m_bMuteOnReactivation.exchange(false)) services.SetMutedByWindowState(false);
        } else if (services.GetDisplaySetting(eDisplay_Fullscreen, true) != 0) {
            services.SetMutedByWindowState(true);
            m_bMuteOnReactivation.store(true);
        }
        break;
    }

    case wm::Close:
        if (GetApplicationOptionBool("PCNewFeatures"_zs, false) && IsIconic(window)) {
            ShowWindow(window, services.GetDisplaySetting(eDisplay_WindowMaximized, true) == 1
                                   ? EShowCommand::Maximised
                                   : EShowCommand::Normal);
        }
        // Closing only asks the main loop to end: the last frame, the engine's teardown and the
        // shutdown path still run, so nothing being written (a save, the settings) is cut off.
        // The window stays until the main loop has ended, as the frame may still draw into it.
        if (!IsQuitRequested()) {
            fputs("vantor3: close requested; shutting down\n", stdout);
            fflush(stdout);
        }
        RequestQuit();
        m_MainLoopEvent.Wait();
        return 0;

    case wm::ActivateApp:
        if (wParam == 0 ||
            (IsKeyDown(vk::Tab) && (IsKeyDown(vk::Menu) || IsKeyDown(vk::LMenu) || IsKeyDown(vk::RMenu))))
            m_bDeactivationSeen.store(true, std::memory_order_release);
        break;

    case wm::SetCursor:
        if (IsCursorShown()) break;
        SetCursorVisible(false);
        return 1;

    case wm::SysKeyDown:
        if ((lParam & kKeyAltContext) != 0 && wParam == vk::Return && !displayChange) ToggleFullscreen(window);
        [[fallthrough]];
    case wm::KeyDown:
    case wm::KeyUp:
    case wm::SysKeyUp:
        if (!displayChange) services.ForwardKey(uint32_t(wParam), message == wm::KeyDown || message == wm::SysKeyDown);
        break;

    case wm::Char:
        if (!displayChange) services.ForwardChar(uint32_t(wParam));
        break;

    case wm::SysCommand: {
        const uint64_t command = wParam & 0xFFF0;
        if ((command == syscommand::ScreenSave || command == syscommand::MonitorPower) && !m_bHeadless) return 0;
        break;
    }

    case wm::MenuChar: return 0x10000;

    case wm::MouseMove:
    case wm::LButtonDown:
    case wm::LButtonUp:
        if (!displayChange)
            services.ForwardMouse(message, SignedLowWord(uint64_t(lParam)), SignedHighWord(uint64_t(lParam)), 0);
        break;

    case wm::MouseWheel: {
        int32_t x = SignedLowWord(uint64_t(lParam));
        int32_t y = SignedHighWord(uint64_t(lParam));
        ScreenToClient(window, &x, &y);
        if (!displayChange) services.ForwardMouse(message, x, y, SignedHighWord(wParam));
        break;
    }

    case wm::PowerBroadcast:
        if (wParam == power::Suspend) {
            services.OnSystemSuspend();
        } else if (wParam == power::ResumeCritical) {
            if (!services.IsSystemSuspended()) services.OnSystemSuspend();
            services.OnSystemResume();
        } else if (wParam == power::ResumeSuspend || wParam == power::ResumeAutomatic) {
            services.OnSystemResume();
        }
        break;

    case wm::DeviceChange:
        services.RaiseDeviceChange();
        UpdateCursor(true);
        break;

    case wm::EnterSizeMove: OnActivate(false); break;

    case wm::ExitSizeMove:
        OnActivate(true);
        services.MarkWindowMovedOrSized();
        break;

    case wm::SessionChange:
        if (wParam == session::Lock) {
            m_pEngine->SetSessionLocked(true);
            m_bDeactivationSeen.store(true, std::memory_order_release);
        } else if (wParam == session::Unlock) {
            m_pEngine->SetSessionLocked(false);
        }
        break;

    case mainwindow::kQuitWhenLoaded: UpdateCursor(false); break;

    case mainwindow::kUpdateCursorClip:
        if (m_pEngine->HasRenderDestination() &&
            (m_pEngine->IsRenderDestinationFullscreen() || !IsCursorShown() || HasFocus()))
            ClipCursor(window, true);
        else
            ClipCursor(nullptr, false);
        break;

    case mainwindow::kRedrawAll: InvalidateAllWindows(); break;

    case mainwindow::kDisplayChange: m_bDisplayChange.store(wParam == 1, std::memory_order_release); break;

    case mainwindow::kStereoscopic: {
        const bool on = LowWord(wParam) == 1;
        services.QueueDisplayChange(eDisplay_Stereoscopic, on ? 1.0f : 0.0f);
        if (on)
            services.QueueDisplayChange(eDisplay_StereoStrength,
                                        float(HighWord(wParam)) * kStereoStrengthScale + kStereoStrengthBase);
        break;
    }

    default: break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void ZApplicationWindow::HandleSize(uint64_t kind, int64_t lParam) {
    ZMainWindowServices& services = *m_pServices;
    if (kind == sizekind::Minimised) {
        // The window is made minimised: that first minimise leaves the sound alone.
        if (!m_bFirstMinimise.exchange(false)) {
            services.SetMutedByWindowState(true);
            m_bMutedByWindowState.store(true);
        }
        m_pEngine->SetWindowMinimised(true);
    } else {
        if (!IsDisplayChanging()) {
            const bool fullscreen = services.GetDisplaySetting(eDisplay_Fullscreen, true) != 0;
            if (fullscreen) {
                if (GetApplicationOptionBool("PCNewFeatures"_zs, false))
                    services.QueueDisplayChange(eDisplay_FocusLoss, 0.0f);
            } else if (kind == sizekind::Maximised) {
                services.QueueDisplayChange(eDisplay_WindowMaximized, 1.0f);
            } else if (kind == sizekind::Restored) {
                services.QueueDisplayChange(eDisplay_WindowWidth, float(LowWord(uint64_t(lParam))));
                services.QueueDisplayChange(eDisplay_WindowHeight, float(HighWord(uint64_t(lParam))));
                services.QueueDisplayChange(eDisplay_WindowMaximized, 0.0f);
            }
        }
        services.SetMutedByWindowState(false);
        m_bMutedByWindowState.store(false);
        m_pEngine->SetWindowMinimised(false);
    }
    UpdateCursor(false);
}

void ZApplicationWindow::ToggleFullscreen(WindowHandle window) {
    ZMainWindowServices& services = *m_pServices;
    services.SetTargetMonitorFromWindow(window);
    const bool fullscreen = services.GetDisplaySetting(eDisplay_Fullscreen, true) == 0;
    services.QueueDisplayChange(eDisplay_Fullscreen, fullscreen ? 1.0f : 0.0f);
    services.SetFullscreenUserOption(fullscreen);
}

void ZApplicationWindow::OnActivate(bool active) {
    ZMainWindowServices& services = *m_pServices;
    const bool minimiseOnFocusLoss = GetApplicationOptionBool("PCNewFeatures"_zs, false) &&
                                     !GetApplicationOptionBool("NO_MINIMIZE_FOCUSLOSS"_zs, false) &&
                                     !IsDisplayChanging();
    if (minimiseOnFocusLoss && services.GetDisplaySetting(eDisplay_ExclusiveFullscreen, true) != 0) {
        if (!active)
            services.QueueDisplayChange(eDisplay_FocusLoss, 1.0f);
        else if (services.GetDisplaySetting(eDisplay_Fullscreen, true) == 0)
            services.QueueDisplayChange(eDisplay_FocusLoss, 0.0f);
    }
    m_bHasFocus.store(active, std::memory_order_release);
    m_pEngine->SetWindowActive(active);
    UpdateCursor(false);
    if (GetApplicationOptionBool("PauseOnFocusLoss"_zs, false))
        m_bPausedByFocusLoss.store(!active, std::memory_order_release);
    const WindowHandle window = GetWindow();
    if (active && IsIconic(window) && services.GetDisplaySetting(eDisplay_Fullscreen, true) != 0)
        ShowWindow(window, EShowCommand::Normal);
}

void ZApplicationWindow::UpdateCursor(bool force) {
    const WindowHandle window = GetWindow();
    const SMouseCursorRequest request = m_pServices->GetMouseCursorRequest();
    const bool focus = HasFocus();
    if (focus && request.m_bHasMouse && request.m_bHasPosition)
        SetCursorPos(window, int32_t(request.m_fX), int32_t(request.m_fY));
    if (m_bHeadless || GetApplicationOptionBool("NON_EXCLUSIVE_MOUSE"_zs, false)) return;

    const bool show = (request.m_bHasMouse && request.m_bWantsVisible) || !focus;
    if (show != IsCursorShown() || force) {
        SetCursorVisible(show);
        if (show && focus && !(request.m_bHasMouse && request.m_bHasPosition)) {
            SWindowRect rect;
            if (GetWindowRect(window, &rect)) SetCursorPos(window, rect.m_nWidth / 2, rect.m_nHeight / 2);
        }
        m_bCursorShown.store(show, std::memory_order_release);
    }
    PostMessage(window, mainwindow::kUpdateCursorClip, 0, 0);
}
