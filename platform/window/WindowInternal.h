#pragma once
// Shared by the window layer's sources: the window record, the per-thread queues and the
// process-wide state, and the desktop back end's entry points. Not for use outside the layer.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

struct SMessageQueue;

struct SWindow {
    int32_t m_nId = 0;
    WindowProcedure m_pProcedure = nullptr;
    SMessageQueue* m_pQueue = nullptr;  // of the owning thread
    uint32_t m_nOwnerThread = 0;
    SDL_Window* m_pDesktop = nullptr;
    bool m_bVisible = false;
    bool m_bMinimised = false;
    bool m_bMaximised = false;
    bool m_bFocused = false;
    bool m_bFlashing = false;  // asking for the user's attention (FlashWindow)
    int32_t m_nX = 0;  // client origin on the screen
    int32_t m_nY = 0;
    int32_t m_nWidth = 0;  // client size
    int32_t m_nHeight = 0;
    bool m_bCursorPosSet = false;
    int32_t m_nCursorX = 0;
    int32_t m_nCursorY = 0;
};

struct SMessageQueue {
    uint32_t m_nThreadId = 0;
    std::deque<SWindowMessage> m_Messages;
    std::deque<std::function<void()>> m_Commands;  // run by the owning thread outside the lock
    bool m_bQuit = false;
    int32_t m_nQuitCode = 0;
    int m_nWakeHandle = -1;  // an eventfd written by posters
};

struct SWindowSystem {
    std::recursive_mutex m_Lock;
    bool m_bDecided = false;
    bool m_bForceNull = false;
    EWindowBackEnd m_eBackEnd = EWindowBackEnd::Null;
    uint32_t m_nDesktopThread = 0;  // the thread that started the desktop video system
    uint32_t m_nDesktopWakeEvent = 0;
    std::map<std::string, WindowProcedure> m_Classes;
    std::vector<SWindow*> m_Windows;  // live windows, in creation order
    std::unordered_map<uint32_t, SMessageQueue*> m_Queues;
    int32_t m_nNextId = 1;
    uint64_t m_nSignalsHandled = 0;
    bool m_bCursorVisible = true;
    SWindow* m_pClipWindow = nullptr;
    bool m_bKeepAwake = false;
    uint64_t m_nInvalidateCount = 0;
    std::atomic<bool> m_aKeys[256] = {};
};

// Never destroyed: windows may be touched by threads that outlive static destruction.
SWindowSystem& GetWindowSystem();

// The live window behind a handle, or null; the caller holds the lock.
SWindow* FindLiveWindow(WindowHandle window);

// Appends the messages of an event for the window and updates its state; the caller holds the
// lock. Wakes the owning thread.
void QueueWindowEvent(SWindow* window, const SWindowEvent& event);
inline void QueueWindowEvent(SWindow* window, EWindowEvent kind) {
    SWindowEvent event;
    event.m_eKind = kind;
    QueueWindowEvent(window, event);
}

// Runs the function on the thread that owns the desktop video system: at once when called there,
// else queued for it. Does nothing without a desktop back end.
void RunOnDesktopThread(std::function<void()> function);

// ---- the desktop back end (WindowDesktop.cpp) ----
// Starts the video system on the calling thread; false when it cannot start.
bool DesktopStart();
// Makes the desktop window for the record (hidden) and fills the record's position and size.
SDL_Window* DesktopCreateWindow(SWindow* owner, const char* title, const SWindowRect& rect, bool popup);
void DesktopDestroyWindow(SDL_Window* window);
void DesktopShowWindow(SDL_Window* window, EShowCommand command);
void DesktopRaiseWindow(SDL_Window* window);
// Starts (flash) or stops asking for the user's attention.
void DesktopFlashWindow(SDL_Window* window, bool flash);
void DesktopSetCursorVisible(bool visible);
void DesktopGrab(SDL_Window* window, bool confine);
void DesktopWarp(SDL_Window* window, int32_t x, int32_t y);
void DesktopKeepAwake(bool awake);
// Wakes the desktop thread's wait.
void DesktopWake();
// Waits up to the time for desktop events and turns them into window events (the caller holds
// no lock). Answers whether any event came.
bool DesktopPump(uint32_t milliseconds);

} // namespace platform
