// The main loop, on the main thread: one engine frame per pass until the frame, the user or
// "QuitWhenLoaded" ends it. Without a present to wait on, each pass waits for its frame's time
// (FramePacer.h) instead of spinning.
#include <cstdio>

#include "application/FramePacer.h"
#include "application/ZApplicationWindow.h"
#include "application/ZMainWindowServices.h"
#include "application/engine/ZEngineAppCommon.h"
#include "application/services/ApplicationOptions.h"
#include "platform/os/Clock.h"
#include "platform/os/Thread.h"
#include "runtime/core/io/FrameTimer.h"

namespace {

// A minimised or focus-paused game sleeps this long in every pass.
constexpr uint32_t kIdleSleepMilliseconds = 10;

void Say(const char* text) {
    fputs(text, stdout);
    fflush(stdout);
}

} // namespace

void ZApplicationWindow::MainLoop() {
    ZMainWindowServices& services = *m_pServices;
    const bool quitWhenLoaded = GetApplicationOptionBool("QuitWhenLoaded"_zs, false);
    bool loadedMark = false;
    int32_t loadedCount = 0;
    const int64_t frequency = platform::GetPerformanceFrequency();
    SFramePacer pacer;
    pacer.SetFrameRate(services.GetRefreshRate(), frequency);

    for (;;) {
        GetFrameTimer().Poll();

        // A later copy of the program asked this one to come to the front (it ends by itself).
        if (services.TakeActivationRequests() > 0) {
            if (HasDesktopWindow()) {
                Say("vantor3: another copy was started; bringing the window to the front\n");
                platform::SetForegroundWindow(GetWindow());
            } else {
                Say("vantor3: another copy was started and has ended; this one keeps running without a window\n");
            }
        }

        if (quitWhenLoaded && GetApplicationOptionBool("QuitWhenLoaded"_zs, false)) {
            const bool loaded = !services.HasPendingResourceRequests();
            if (loaded != loadedMark) {
                if (loaded) {
                    if (++loadedCount == 1) {
                        // Everything is loaded: end at once, without a frame in this pass.
                        RequestQuit();
                        platform::PostThreadMessage(m_nMainThreadId, mainwindow::kQuitWhenLoaded, 0, 0);
                        break;
                    }
                } else {
                    loadedMark = loaded;
                }
            }
        }

        if (IsQuitRequested()) m_pEngine->SetQuitRequested();

        const bool minimised = platform::IsIconic(GetWindow());
        const EGameLoopState state = services.GetGameLoopState();

        // Pause the game while the window has lost the focus ("PauseOnFocusLoss"); the pause is
        // only entered while the game is being played, and taken back only if it is still paused.
        const bool pausedByFocusLoss = IsPausedByFocusLoss();
        if (pausedByFocusLoss && !m_bInFocusPause) {
            if (state == EGameLoopState::Playing) {
                services.AddFocusPauseRequest();
                m_bInFocusPause = true;
            }
        } else if (m_bInFocusPause && !pausedByFocusLoss) {
            if (state == EGameLoopState::Paused) services.RemoveFocusPauseRequest();
            m_bInFocusPause = false;
        }

        // Alt+Tab or a locked session is acted on once the level is being played.
        if (IsDeactivationSeen() && services.GetLevelState() == kLevelStatePlaying) {
            services.RequestUIDeactivation();
            m_bDeactivationSeen.store(false, std::memory_order_release);
        }

        if (m_bInFocusPause || minimised) platform::SleepMilliseconds(kIdleSleepMilliseconds);

        // Hold the display awake only while the game runs unpaused in a visible window.
        const bool idle = state == EGameLoopState::Paused || minimised;
        if (idle && !m_bAwakeReleased) {
            if (!m_bHeadless) platform::SetKeepDisplayAwake(false);
            m_bAwakeReleased = true;
        } else if (!idle && m_bAwakeReleased) {
            if (!m_bHeadless) platform::SetKeepDisplayAwake(true);
            m_bAwakeReleased = false;
        }

        // Without a present to wait on, wait for the frame's time rather than spin.
        if (!HasDesktopWindow() || !services.PresentPacesFrames()) {
            const uint32_t wait = WaitInMilliseconds(pacer.TakeWait(platform::GetPerformanceCounter()), frequency);
            if (wait > 0) platform::SleepMilliseconds(wait);
        }

        const bool goOn = m_pEngine->Frame();
        if (!goOn) RequestQuit();
        services.TickStoreServices();
        if (!goOn) break;
    }
    m_MainLoopEvent.Set();
}
