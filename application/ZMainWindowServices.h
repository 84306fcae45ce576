#pragma once
// What the main window, its procedure and the main loop ask of the rest of the program: the
// display settings, the UI's input, the sound's mute by window state, the online services'
// suspend and resume, the input devices, the game loop and level state, and the store's tick.
//
// Every operation is virtual with a plain default, so the window and the main loop run before
// those subsystems exist: the defaults read the display settings from the options (0 when
// absent), forward no input, mute nothing, report no pending resource requests, a stopped game
// loop and level state 0, and tick no store (the offline store needs no tick). A subsystem that
// arrives overrides its part; tests override what they script or record.
#include <cstdint>

#include "platform/window/Window.h"
#include "runtime/core/configvars/GraphicsSettingsTables.h"

// Display settings are addressed by the rows of the display settings table (EDisplaySetting,
// eDisplay_ResolutionWidth ... eDisplay_HDR, runtime/core/configvars/GraphicsSettingsTables.h).

// Game-loop states the main loop tests.
enum class EGameLoopState : int32_t {
    Stopped = 1,
    Paused = 2,
    Playing = 3,
};

// Level state in which the game is being played (deactivation requests wait for it).
inline constexpr int32_t kLevelStatePlaying = 10;

// What the mouse device asks of the cursor.
struct SMouseCursorRequest {
    bool m_bHasMouse = false;         // the input device manager has the mouse device "ms"
    bool m_bWantsVisible = false;     // the device asks for a visible cursor
    bool m_bHasPosition = false;      // a cursor-position requester supplied a position
    float m_fX = 0.0f;                // client coordinates
    float m_fY = 0.0f;
};

class ZMainWindowServices {
public:
    virtual ~ZMainWindowServices() = default;

    // ---- the application ----
    // The engine is hosted by an editor tool (never in the game program): no window requests.
    virtual bool IsHeadless() { return false; }
    // Before the window exists: the project path, the display adapters, the display settings and
    // the INI file's console commands, the store's sign-in arguments.
    virtual void PrepareRun(int32_t argc, const char* const* argv) {
        (void)argc;
        (void)argv;
    }
    // The main thread's priority and processor placement, before the main loop.
    virtual void PlaceMainThread() {}
    // Gives every user option its default and merges the UI's interaction flags (after the boot).
    virtual void ApplyDefaultUserOptions() {}
    // Ticks the store's online services once per main-loop pass.
    virtual void TickStoreServices() {}
    // Requests of later copies of the program to bring this one to the front, taken since the
    // last call (once per main-loop pass). The default takes them from the single-instance lock
    // (ProgramStart.h), which has none unless the program's start-up holds it.
    virtual int32_t TakeActivationRequests();

    // ---- display settings (the graphics settings manager) ----
    // A display setting: the applied value, or the current (requested) one. The default reads the
    // option of the row ("FullScreen", "DXGIFullScreen", "WINDOW_X", ... ; 0 when absent) for both.
    virtual int32_t GetDisplaySetting(EDisplaySetting setting, bool applied);
    // Queues a change of a display setting.
    virtual void QueueDisplayChange(EDisplaySetting setting, float value) {
        (void)setting;
        (void)value;
    }
    virtual int32_t GetRefreshRate() { return -1; }
    // Whether the renderer's present waits for the display, pacing the main loop's frames. Until a
    // renderer does, the main loop waits for each frame's time itself (at the refresh rate); it
    // always does so without a window on a desktop.
    virtual bool PresentPacesFrames() { return false; }
    // The two byte-sized fields of the chosen monitor record (-1 when there is none).
    virtual void GetMonitorFields(int32_t* first, int32_t* second) {
        *first = -1;
        *second = -1;
    }
    // The chosen monitor's rectangle size, for fullscreen that is not exclusive.
    virtual bool GetMonitorSize(int32_t* width, int32_t* height) {
        (void)width;
        (void)height;
        return false;
    }
    // Takes the window and applies the display settings to it (style, placement, position). The
    // default shows it restored, as the window is made minimised.
    virtual void AttachWindow(platform::WindowHandle window) { platform::ShowWindow(window, platform::EShowCommand::Normal); }
    virtual void SetTargetMonitorFromWindow(platform::WindowHandle window) { (void)window; }
    virtual void MarkWindowMovedOrSized() {}
    // Clears the graphics settings manager's loaded mark (at the end of Run with "PCNewFeatures").
    virtual void ClearDisplaySettingsLoaded() {}

    // ---- the UI runtime ----
    virtual void ForwardKey(uint32_t key, bool down) {
        (void)key;
        (void)down;
    }
    virtual void ForwardChar(uint32_t character) { (void)character; }
    virtual void ForwardMouse(uint32_t message, int32_t x, int32_t y, int32_t wheel) {
        (void)message;
        (void)x;
        (void)y;
        (void)wheel;
    }
    // Gives the fullscreen user option its new value and merges the UI's interaction flags.
    virtual void SetFullscreenUserOption(bool fullscreen) { (void)fullscreen; }
    // The UI layer manager's deactivation request: set when the manager exists, has no active
    // layer and the UI lock is clear. Answers whether it was set.
    virtual bool RequestUIDeactivation() { return false; }

    // ---- sound ----
    virtual void SetMutedByWindowState(bool muted) { (void)muted; }

    // ---- online services ----
    virtual void OnSystemSuspend() {}
    virtual bool IsSystemSuspended() { return false; }
    virtual void OnSystemResume() {}

    // ---- input devices ----
    // Starts the input devices with the window (null when there is none), before the boot.
    virtual void StartInputDevices(platform::WindowHandle window) { (void)window; }
    // The window received the system's device-change message (on the message thread).
    virtual void RaiseDeviceChange() {}
    virtual SMouseCursorRequest GetMouseCursorRequest() { return {}; }

    // ---- game state read by the main loop ----
    virtual bool HasPendingResourceRequests() { return false; }
    virtual EGameLoopState GetGameLoopState() { return EGameLoopState::Stopped; }
    // Adds the pause request "WindowFocus" unless it is there already or the active game mode
    // refuses a pause.
    virtual void AddFocusPauseRequest() {}
    virtual void RemoveFocusPauseRequest() {}
    virtual int32_t GetLevelState() { return 0; }
};
