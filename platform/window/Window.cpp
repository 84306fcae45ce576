#include "platform/window/Window.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/os/Thread.h"
#include "platform/window/MessageBox.h"
#include "platform/window/QuitSignal.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowMessages.h"

namespace platform {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Frees a thread's queue (and forgets the windows it still owns) when the thread ends.
struct SQueueOwner {
    SMessageQueue* m_pQueue = nullptr;
    ~SQueueOwner();
};
thread_local SQueueOwner t_Owner;

SMessageQueue* CurrentQueue() {
    if (t_Owner.m_pQueue != nullptr) return t_Owner.m_pQueue;
    auto* queue = new SMessageQueue();
    queue->m_nThreadId = GetCurrentThreadId();
    queue->m_nWakeHandle = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    system.m_Queues[queue->m_nThreadId] = queue;
    t_Owner.m_pQueue = queue;
    return queue;
}

void Wake(SMessageQueue* queue) {
    if (queue->m_nWakeHandle >= 0) {
        const uint64_t one = 1;
        ssize_t ignored = write(queue->m_nWakeHandle, &one, sizeof one);
        (void)ignored;
    }
    SWindowSystem& system = GetWindowSystem();
    if (system.m_eBackEnd == EWindowBackEnd::Desktop && queue->m_nThreadId == system.m_nDesktopThread) DesktopWake();
}

void Drain(int handle) {
    if (handle < 0) return;
    uint64_t value;
    while (read(handle, &value, sizeof value) > 0) {
    }
}

void Push(SMessageQueue* queue, const SWindowMessage& message) {
    queue->m_Messages.push_back(message);
    Wake(queue);
}

void PushCommand(SMessageQueue* queue, std::function<void()> command) {
    queue->m_Commands.push_back(std::move(command));
    Wake(queue);
}

// With the last window gone no key can be held for a window any more: a key that was down when
// its window went (Alt of Alt+F4) would otherwise still count as held for the next window made.
// The caller holds the lock.
void ReleaseKeysWithoutWindows(SWindowSystem& system) {
    if (!system.m_Windows.empty()) return;
    for (std::atomic<bool>& key : system.m_aKeys) key.store(false, std::memory_order_relaxed);
}

bool OwnsAWindow(const SWindowSystem& system, uint32_t threadId) {
    for (const SWindow* window : system.m_Windows)
        if (window->m_nOwnerThread == threadId) return true;
    return false;
}

// A quit signal not yet seen becomes a close request for the calling thread's first window.
void TakeQuitSignals(SWindowSystem& system, SMessageQueue* queue) {
    const uint64_t count = GetQuitSignalCount();
    if (count == system.m_nSignalsHandled) return;
    for (SWindow* window : system.m_Windows) {
        if (window->m_nOwnerThread != queue->m_nThreadId) continue;
        system.m_nSignalsHandled = count;
        queue->m_Messages.push_back({window, wm::Close, 0, 0});
        return;
    }
}

void RunCommands(SMessageQueue* queue) {
    SWindowSystem& system = GetWindowSystem();
    for (;;) {
        std::function<void()> command;
        {
            Lock guard(system.m_Lock);
            if (queue->m_Commands.empty()) return;
            command = std::move(queue->m_Commands.front());
            queue->m_Commands.pop_front();
        }
        command();
    }
}

// One look at the queue: 1 message, 0 quit, -1 nothing.
int32_t TakeMessage(SMessageQueue* queue, SWindowMessage* message, bool* ownsWindow) {
    RunCommands(queue);
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    TakeQuitSignals(system, queue);
    if (!queue->m_Messages.empty()) {
        *message = queue->m_Messages.front();
        queue->m_Messages.pop_front();
        return 1;
    }
    if (queue->m_bQuit) {
        queue->m_bQuit = false;
        *message = {nullptr, wm::Quit, uint64_t(int64_t(queue->m_nQuitCode)), 0};
        return 0;
    }
    *ownsWindow = OwnsAWindow(system, queue->m_nThreadId);
    return -1;
}

bool IsDesktopThread() {
    SWindowSystem& system = GetWindowSystem();
    return system.m_eBackEnd == EWindowBackEnd::Desktop && system.m_nDesktopThread == GetCurrentThreadId();
}

void Wait(SMessageQueue* queue, bool ownsWindow) {
    if (IsDesktopThread()) {
        // Posters wake the desktop wait directly; signals are noticed at the latest after the
        // time-out, as the signal handler cannot wake the desktop's own event queue.
        DesktopPump(ownsWindow && AreQuitSignalHandlersInstalled() ? 100 : 250);
        Drain(queue->m_nWakeHandle);
        return;
    }
    pollfd handles[2] = {{queue->m_nWakeHandle, POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 1;
    if (ownsWindow && GetQuitSignalWakeHandle() >= 0) {
        handles[1].fd = GetQuitSignalWakeHandle();
        count = 2;
    }
    if (poll(handles, count, -1) > 0) {
        Drain(queue->m_nWakeHandle);
        if (count == 2 && (handles[1].revents & POLLIN) != 0) DrainQuitSignalWakeHandle();
    }
}

void DestroyOnOwner(WindowHandle handle) {
    SWindowSystem& system = GetWindowSystem();
    WindowProcedure procedure = nullptr;
    {
        Lock guard(system.m_Lock);
        SWindow* window = FindLiveWindow(handle);
        if (window == nullptr) return;
        procedure = window->m_pProcedure;
    }
    procedure(handle, wm::Destroy, 0, 0);
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr) return;  // the procedure destroyed it already
    system.m_Windows.erase(std::find(system.m_Windows.begin(), system.m_Windows.end(), window));
    if (system.m_pClipWindow == window) system.m_pClipWindow = nullptr;
    if (window->m_pQueue != nullptr) {
        auto& messages = window->m_pQueue->m_Messages;
        messages.erase(std::remove_if(messages.begin(), messages.end(),
                                      [window](const SWindowMessage& m) { return m.m_pWindow == window; }),
                       messages.end());
    }
    if (window->m_pDesktop != nullptr) DesktopDestroyWindow(window->m_pDesktop);
    delete window;
    ReleaseKeysWithoutWindows(system);
}

void ApplyShow(SWindow* window, EShowCommand command) {
    SWindowSystem& system = GetWindowSystem();
    const bool desktop = window->m_pDesktop != nullptr;
    if (desktop) DesktopShowWindow(window->m_pDesktop, command);
    switch (command) {
    case EShowCommand::Hide:
        if (!desktop && window->m_bFocused) QueueWindowEvent(window, EWindowEvent::FocusLost);
        window->m_bVisible = false;
        break;
    case EShowCommand::Minimised:
        window->m_bVisible = true;
        QueueWindowEvent(window, EWindowEvent::Minimised);
        break;
    case EShowCommand::Maximised:
        window->m_bVisible = true;
        QueueWindowEvent(window, EWindowEvent::Maximised);
        if (!desktop) QueueWindowEvent(window, EWindowEvent::FocusGained);
        break;
    case EShowCommand::Normal:
    case EShowCommand::Restore:
        window->m_bVisible = true;
        QueueWindowEvent(window, EWindowEvent::Restored);
        if (!desktop) QueueWindowEvent(window, EWindowEvent::FocusGained);
        break;
    }
    (void)system;
}

} // namespace

SQueueOwner::~SQueueOwner() {
    if (m_pQueue == nullptr) return;
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    for (auto it = system.m_Windows.begin(); it != system.m_Windows.end();) {
        SWindow* window = *it;
        if (window->m_pQueue != m_pQueue) {
            ++it;
            continue;
        }
        // The owning thread has ended without destroying the window: it can no longer get
        // messages, so it goes without its procedure being called.
        if (system.m_pClipWindow == window) system.m_pClipWindow = nullptr;
        if (window->m_pDesktop != nullptr) DesktopDestroyWindow(window->m_pDesktop);
        delete window;
        it = system.m_Windows.erase(it);
    }
    ReleaseKeysWithoutWindows(system);
    system.m_Queues.erase(m_pQueue->m_nThreadId);
    if (m_pQueue->m_nWakeHandle >= 0) close(m_pQueue->m_nWakeHandle);
    delete m_pQueue;
    m_pQueue = nullptr;
}

SWindowSystem& GetWindowSystem() {
    static SWindowSystem* system = new SWindowSystem();
    return *system;
}

SWindow* FindLiveWindow(WindowHandle window) {
    if (window == nullptr) return nullptr;
    SWindowSystem& system = GetWindowSystem();
    for (SWindow* live : system.m_Windows)
        if (live == window) return live;
    return nullptr;
}

void RunOnDesktopThread(std::function<void()> function) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    if (system.m_eBackEnd != EWindowBackEnd::Desktop) return;
    if (system.m_nDesktopThread == GetCurrentThreadId()) {
        function();
        return;
    }
    auto it = system.m_Queues.find(system.m_nDesktopThread);
    if (it != system.m_Queues.end()) PushCommand(it->second, std::move(function));
}

EWindowBackEnd GetWindowBackEnd() {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    if (system.m_bDecided) return system.m_eBackEnd;
    return (!system.m_bForceNull && HasDisplay()) ? EWindowBackEnd::Desktop : EWindowBackEnd::Null;
}

bool UseNullWindowBackEnd() {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    if (!system.m_bDecided) system.m_bForceNull = true;
    return !system.m_bDecided || system.m_eBackEnd == EWindowBackEnd::Null;
}

bool RegisterWindowClass(const char* name, WindowProcedure procedure) {
    if (name == nullptr || procedure == nullptr) return false;
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    return system.m_Classes.emplace(name, procedure).second;
}

bool IsWindowClassRegistered(const char* name) {
    if (name == nullptr) return false;
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    return system.m_Classes.count(name) != 0;
}

bool UnregisterWindowClass(const char* name) {
    if (name == nullptr) return false;
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    return system.m_Classes.erase(name) != 0;
}

SWindowRect AdjustWindowRect(const SWindowRect& client, bool) { return client; }

WindowHandle CreateWindow(const char* className, const char* title, const SWindowRect& rect, bool popup) {
    if (className == nullptr) return nullptr;
    SMessageQueue* queue = CurrentQueue();
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    auto found = system.m_Classes.find(className);
    if (found == system.m_Classes.end()) return nullptr;

    if (!system.m_bDecided) {
        system.m_bDecided = true;
        system.m_eBackEnd = EWindowBackEnd::Null;
        if (!system.m_bForceNull && HasDisplay() && DesktopStart()) {
            system.m_eBackEnd = EWindowBackEnd::Desktop;
            system.m_nDesktopThread = queue->m_nThreadId;
        }
    }

    // The desktop's windows all live on the thread that started its video system.
    const bool desktop = system.m_eBackEnd == EWindowBackEnd::Desktop;
    if (desktop && system.m_nDesktopThread != queue->m_nThreadId) return nullptr;

    auto* window = new SWindow();
    window->m_pProcedure = found->second;
    window->m_pQueue = queue;
    window->m_nOwnerThread = queue->m_nThreadId;
    window->m_nX = rect.m_nLeft;
    window->m_nY = rect.m_nTop;
    window->m_nWidth = std::max(rect.m_nWidth, 0);
    window->m_nHeight = std::max(rect.m_nHeight, 0);
    if (desktop) {
        window->m_pDesktop = DesktopCreateWindow(window, title != nullptr ? title : "", rect, popup);
        if (window->m_pDesktop == nullptr) {
            delete window;
            return nullptr;
        }
    }
    window->m_nId = system.m_nNextId++;
    system.m_Windows.push_back(window);
    return window;
}

bool DestroyWindow(WindowHandle handle) {
    SWindowSystem& system = GetWindowSystem();
    {
        Lock guard(system.m_Lock);
        SWindow* window = FindLiveWindow(handle);
        if (window == nullptr) return false;
        if (window->m_nOwnerThread != GetCurrentThreadId()) {
            PushCommand(window->m_pQueue, [handle] { DestroyOnOwner(handle); });
            return true;
        }
    }
    DestroyOnOwner(handle);
    return true;
}

bool IsWindow(WindowHandle window) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    return FindLiveWindow(window) != nullptr;
}

int32_t GetWindowId(WindowHandle handle) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    return window != nullptr ? window->m_nId : -1;
}

bool ShowWindow(WindowHandle handle, EShowCommand command) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr) return false;
    if (window->m_pDesktop != nullptr && window->m_nOwnerThread != GetCurrentThreadId()) {
        PushCommand(window->m_pQueue, [handle, command] {
            SWindowSystem& inner = GetWindowSystem();
            Lock innerGuard(inner.m_Lock);
            if (SWindow* live = FindLiveWindow(handle)) ApplyShow(live, command);
        });
        return true;
    }
    ApplyShow(window, command);
    return true;
}

bool SetForegroundWindow(WindowHandle handle) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr) return false;
    if (window->m_pDesktop != nullptr) {
        RunOnDesktopThread([handle] {
            SWindowSystem& inner = GetWindowSystem();
            Lock innerGuard(inner.m_Lock);
            if (SWindow* live = FindLiveWindow(handle)) DesktopRaiseWindow(live->m_pDesktop);
        });
    }
    return true;
}

namespace {

// Runs read(window) on the live window behind the handle under the lock and answers its result;
// answers `otherwise` when the handle names no live window.
template <typename Result, typename Read>
Result WithLiveWindow(WindowHandle handle, Result otherwise, Read read) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    return window != nullptr ? read(*window) : otherwise;
}

} // namespace

bool IsIconic(WindowHandle handle) {
    return WithLiveWindow(handle, false, [](const SWindow& window) { return window.m_bMinimised; });
}

bool IsZoomed(WindowHandle handle) {
    return WithLiveWindow(handle, false,
                          [](const SWindow& window) { return window.m_bMaximised && !window.m_bMinimised; });
}

bool IsWindowVisible(WindowHandle handle) {
    return WithLiveWindow(handle, false, [](const SWindow& window) { return window.m_bVisible; });
}

bool HasFocus(WindowHandle handle) {
    return WithLiveWindow(handle, false, [](const SWindow& window) { return window.m_bFocused; });
}

EShowCommand GetWindowPlacement(WindowHandle handle) {
    return WithLiveWindow(handle, EShowCommand::Hide, [](const SWindow& window) {
        if (!window.m_bVisible) return EShowCommand::Hide;
        if (window.m_bMinimised) return EShowCommand::Minimised;
        if (window.m_bMaximised) return EShowCommand::Maximised;
        return EShowCommand::Normal;
    });
}

bool GetClientSize(WindowHandle handle, int32_t* width, int32_t* height) {
    return WithLiveWindow(handle, false, [&](const SWindow& window) {
        if (width != nullptr) *width = window.m_nWidth;
        if (height != nullptr) *height = window.m_nHeight;
        return true;
    });
}

bool GetWindowRect(WindowHandle handle, SWindowRect* rect) {
    if (rect == nullptr) return false;
    return WithLiveWindow(handle, false, [&](const SWindow& window) {
        *rect = {window.m_nX, window.m_nY, window.m_nWidth, window.m_nHeight};
        return true;
    });
}

bool ClientToScreen(WindowHandle handle, int32_t* x, int32_t* y) {
    if (x == nullptr || y == nullptr) return false;
    return WithLiveWindow(handle, false, [&](const SWindow& window) {
        *x += window.m_nX;
        *y += window.m_nY;
        return true;
    });
}

bool ScreenToClient(WindowHandle handle, int32_t* x, int32_t* y) {
    if (x == nullptr || y == nullptr) return false;
    return WithLiveWindow(handle, false, [&](const SWindow& window) {
        *x -= window.m_nX;
        *y -= window.m_nY;
        return true;
    });
}

bool FlashWindow(WindowHandle handle, bool invert) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr) return false;
    window->m_bFlashing = invert;
    if (window->m_pDesktop != nullptr) {
        RunOnDesktopThread([handle, invert] {
            SWindowSystem& inner = GetWindowSystem();
            Lock innerGuard(inner.m_Lock);
            if (SWindow* live = FindLiveWindow(handle)) DesktopFlashWindow(live->m_pDesktop, invert);
        });
    }
    return true;
}

bool IsWindowFlashing(WindowHandle handle) {
    return WithLiveWindow(handle, false, [](const SWindow& window) { return window.m_bFlashing; });
}

int32_t GetMessage(SWindowMessage* message) {
    if (message == nullptr) return -1;
    SMessageQueue* queue = CurrentQueue();
    for (;;) {
        bool ownsWindow = false;
        const int32_t result = TakeMessage(queue, message, &ownsWindow);
        if (result >= 0) return result;
        Wait(queue, ownsWindow);
    }
}

bool PeekMessage(SWindowMessage* message) {
    if (message == nullptr) return false;
    SMessageQueue* queue = CurrentQueue();
    if (IsDesktopThread()) DesktopPump(0);
    bool ownsWindow = false;
    return TakeMessage(queue, message, &ownsWindow) >= 0;
}

int64_t DispatchMessage(const SWindowMessage& message) {
    WindowProcedure procedure = nullptr;
    {
        SWindowSystem& system = GetWindowSystem();
        Lock guard(system.m_Lock);
        SWindow* window = FindLiveWindow(message.m_pWindow);
        if (window == nullptr) return 0;
        procedure = window->m_pProcedure;
    }
    return procedure(message.m_pWindow, message.m_nMessage, message.m_nWParam, message.m_nLParam);
}

int64_t SendMessage(WindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    WindowProcedure procedure = nullptr;
    {
        SWindowSystem& system = GetWindowSystem();
        Lock guard(system.m_Lock);
        SWindow* window = FindLiveWindow(handle);
        if (window == nullptr || window->m_nOwnerThread != GetCurrentThreadId()) return 0;
        procedure = window->m_pProcedure;
    }
    return procedure(handle, message, wParam, lParam);
}

int64_t DefWindowProc(WindowHandle window, uint32_t message, uint64_t, int64_t) {
    if (message == wm::Close) DestroyWindow(window);
    return 0;
}

bool PostMessage(WindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr || window->m_pQueue == nullptr) return false;
    Push(window->m_pQueue, {window, message, wParam, lParam});
    return true;
}

bool PostThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam, int64_t lParam) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    auto it = system.m_Queues.find(threadId);
    if (it == system.m_Queues.end()) return false;
    Push(it->second, {nullptr, message, wParam, lParam});
    return true;
}

void PostQuitMessage(int32_t exitCode) {
    SMessageQueue* queue = CurrentQueue();
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    queue->m_bQuit = true;
    queue->m_nQuitCode = exitCode;
    Wake(queue);
}

void InvalidateAllWindows() {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    ++system.m_nInvalidateCount;
}

uint64_t GetInvalidateCount() {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    return system.m_nInvalidateCount;
}

bool IsKeyDown(uint32_t virtualKey) {
    if (virtualKey >= 256) return false;
    return GetWindowSystem().m_aKeys[virtualKey].load(std::memory_order_relaxed);
}

void SetCursorVisible(bool visible) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    system.m_bCursorVisible = visible;
    RunOnDesktopThread([visible] { DesktopSetCursorVisible(visible); });
}

bool IsCursorVisible() {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    return system.m_bCursorVisible;
}

bool ClipCursor(WindowHandle handle, bool confine) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr) {
        if (handle != nullptr) return false;
        window = system.m_pClipWindow;
        confine = false;
        if (window == nullptr) return true;
    }
    SWindow* previous = system.m_pClipWindow;
    system.m_pClipWindow = confine ? window : (previous == window ? nullptr : previous);
    SDL_Window* desktop = window->m_pDesktop;
    if (desktop != nullptr) RunOnDesktopThread([desktop, confine] { DesktopGrab(desktop, confine); });
    return true;
}

WindowHandle GetCursorClipWindow() {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    return system.m_pClipWindow;
}

bool SetCursorPos(WindowHandle handle, int32_t x, int32_t y) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr) return false;
    window->m_bCursorPosSet = true;
    window->m_nCursorX = x;
    window->m_nCursorY = y;
    SDL_Window* desktop = window->m_pDesktop;
    if (desktop != nullptr) RunOnDesktopThread([desktop, x, y] { DesktopWarp(desktop, x, y); });
    return true;
}

bool GetCursorPos(WindowHandle handle, int32_t* x, int32_t* y) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr || !window->m_bCursorPosSet || x == nullptr || y == nullptr) return false;
    *x = window->m_nCursorX;
    *y = window->m_nCursorY;
    return true;
}

void SetKeepDisplayAwake(bool awake) {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    if (system.m_bKeepAwake == awake) return;
    system.m_bKeepAwake = awake;
    RunOnDesktopThread([awake] { DesktopKeepAwake(awake); });
}

bool IsDisplayKeptAwake() {
    SWindowSystem& system = GetWindowSystem();
    Lock guard(system.m_Lock);
    return system.m_bKeepAwake;
}

} // namespace platform
