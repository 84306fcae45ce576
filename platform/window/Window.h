#pragma once
// Windows, window classes and per-thread message queues.
//
// A thread that creates a window owns it: the window's messages are read on that thread with
// GetMessage and handed to its window procedure with DispatchMessage. Any thread may post
// messages (PostMessage, PostThreadMessage); operations that change a window (ShowWindow,
// DestroyWindow) run on the owning thread: called from another thread they are queued for it
// and carried out during its next GetMessage.
//
// Two back ends, chosen once per process when the first window is made:
//  - Desktop: a real window (SDL2) when the environment names a display ($DISPLAY or
//    $WAYLAND_DISPLAY) and the video system starts. Its events become messages: close, focus,
//    minimise/maximise/restore, size, move, keys, text and the left mouse button.
//  - Null: no display. Windows exist as objects with the same state and messages, but nothing is
//    shown, so a program runs headless. Tests select it with UseNullWindowBackEnd and drive the
//    windows with InjectWindowEvent (WindowEvents.h), which works with either back end.
//
// A quit signal (QuitSignal.h) reaches the program as a wm::Close message for the first window
// of the thread that reads messages, as if the user had closed it.
#include <cstdint>

namespace platform {

struct SWindow;
using WindowHandle = SWindow*;

// The window procedure: its result goes back to the sender (0 when the message was handled).
using WindowProcedure = int64_t (*)(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

enum class EWindowBackEnd {
    Desktop,
    Null,
};

// The process's back end once the first window has been made; before that, the one that will be
// tried (Desktop may still fall back to Null when the video system does not start).
EWindowBackEnd GetWindowBackEnd();

// Makes the process use the Null back end even when a display exists. Only effective before the
// back end has been decided; answers whether the Null back end is now in use.
bool UseNullWindowBackEnd();

// How a window is shown.
enum class EShowCommand : int32_t {
    Hide = 0,
    Normal = 1,     // shown, restored and activated
    Minimised = 2,  // shown minimised
    Maximised = 3,
    Restore = 9,    // as Normal
};

// A rectangle given as its origin and size.
struct SWindowRect {
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

// ---- Window classes (process-wide) ----
// False when a class of that name is registered already, or the name or procedure is null.
bool RegisterWindowClass(const char* name, WindowProcedure procedure);
bool IsWindowClassRegistered(const char* name);
// False when no class of that name is registered. Windows made from it keep their procedure.
bool UnregisterWindowClass(const char* name);

// ---- Windows ----
// The outer rectangle a window needs for the given client rectangle. Window frames belong to
// the desktop's window manager here, so the rectangle comes back unchanged.
SWindowRect AdjustWindowRect(const SWindowRect& client, bool popup);

// Makes a hidden window of a registered class on the calling thread, with the title (UTF-8) and
// client rectangle; `popup` asks for a window without frame. Null when the class is unknown or
// the desktop refuses the window.
WindowHandle CreateWindow(const char* className, const char* title, const SWindowRect& rect, bool popup);

// Sends wm::Destroy to the window's procedure, then frees it. From another thread the destruction
// is queued for the owning thread. False when the handle is not a live window.
bool DestroyWindow(WindowHandle window);

// Whether the handle names a window that has not been destroyed.
bool IsWindow(WindowHandle window);

// A small number naming the window (from 1), for records that keep a 32-bit handle; -1 for null.
int32_t GetWindowId(WindowHandle window);

// Shows, hides, minimises, maximises or restores the window. The state changes at once and the
// window gets the wm::Size (and, for a shown window of the Null back end, wm::Activate) messages
// a user's change would give. From another thread it is queued for the owning thread.
bool ShowWindow(WindowHandle window, EShowCommand command);
// Raises the window and asks for the input focus (best effort).
bool SetForegroundWindow(WindowHandle window);

// Asks for the user's attention (invert true: the window flashes until it gets the focus) or
// returns the window to its ordinary state (invert false: any flashing stops). False when the
// handle is not a live window.
bool FlashWindow(WindowHandle window, bool invert);
bool IsWindowFlashing(WindowHandle window);

// The window's state as its owning thread last saw it (any thread may ask).
bool IsIconic(WindowHandle window);
bool IsZoomed(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
bool HasFocus(WindowHandle window);
// Normal, Minimised or Maximised (Hide for a hidden or dead window).
EShowCommand GetWindowPlacement(WindowHandle window);
bool GetClientSize(WindowHandle window, int32_t* width, int32_t* height);
// The window's rectangle on the screen (client origin and size).
bool GetWindowRect(WindowHandle window, SWindowRect* rect);
// Client coordinates to screen coordinates.
bool ClientToScreen(WindowHandle window, int32_t* x, int32_t* y);
bool ScreenToClient(WindowHandle window, int32_t* x, int32_t* y);

// ---- Messages ----
struct SWindowMessage {
    WindowHandle m_pWindow = nullptr;  // null for a message posted to the thread
    uint32_t m_nMessage = 0;
    uint64_t m_nWParam = 0;
    int64_t m_nLParam = 0;
};

// Waits for the next message of the calling thread. 1 with a message; 0 when wm::Quit was taken
// (PostQuitMessage; the exit code is in m_nWParam); -1 when the message argument is null.
int32_t GetMessage(SWindowMessage* message);
// As GetMessage without waiting: false when no message is queued (wm::Quit is taken as well).
bool PeekMessage(SWindowMessage* message);

// Characters arrive as wm::Char messages of their own, so there is nothing to translate; kept so
// that a message loop reads as usual.
inline void TranslateMessage(const SWindowMessage&) {}

// Calls the message's window procedure; 0 for thread messages and dead windows.
int64_t DispatchMessage(const SWindowMessage& message);
// Calls the window procedure at once; only on the owning thread (0 otherwise).
int64_t SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// The default handling: wm::Close destroys the window; everything else answers 0.
int64_t DefWindowProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

// Queues a message for the window's thread. False when the window is not live.
bool PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// Queues a message without a window for a thread (GetCurrentThreadId of platform/os). False when
// that thread has no message queue (it never read messages or made a window).
bool PostThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam, int64_t lParam);
// Queues wm::Quit for the calling thread; GetMessage answers 0 once the queue is otherwise empty.
void PostQuitMessage(int32_t exitCode);
// Asks every window to redraw. Windows here draw nothing of their own, so this only counts.
void InvalidateAllWindows();

// ---- Keyboard and cursor ----
// Whether the key is down as the message threads last saw it (a virtual-key code; the generic
// Shift, Control and Alt codes are down while either side is). Once no window is left, no key
// counts as down.
bool IsKeyDown(uint32_t virtualKey);

// Shows or hides the mouse cursor (process-wide).
void SetCursorVisible(bool visible);
bool IsCursorVisible();
// Keeps the mouse inside the window (confine true) or lets it go; with a null window releases
// whatever window has it.
bool ClipCursor(WindowHandle window, bool confine);
// The window whose client area holds the cursor, or null.
WindowHandle GetCursorClipWindow();
// Moves the cursor to a point of the window's client area.
bool SetCursorPos(WindowHandle window, int32_t x, int32_t y);
// The last position given to SetCursorPos for the window (client coordinates).
bool GetCursorPos(WindowHandle window, int32_t* x, int32_t* y);

// ---- Power ----
// Asks that the display and the system stay awake (true) or lets them sleep again. Best effort:
// the desktop back end lets the screen saver run again only when released.
void SetKeepDisplayAwake(bool awake);
bool IsDisplayKeptAwake();

// How many times InvalidateAllWindows was called (tests).
uint64_t GetInvalidateCount();

} // namespace platform
