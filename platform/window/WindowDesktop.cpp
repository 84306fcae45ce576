// The desktop back end of the window layer: SDL2 windows on the thread that started SDL's video
// system, and the translation of SDL's events into window events.
#include <SDL2/SDL.h>

#include <mutex>

#include "platform/window/WindowInternal.h"
#include "platform/window/WindowMessages.h"

namespace platform {
namespace {

const char* const kWindowDataName = "platform.window";

uint32_t VirtualKeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint32_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return vk::F1 + uint32_t(key - SDLK_F1);
    if (key >= SDLK_F13 && key <= SDLK_F24) return vk::F1 + 12 + uint32_t(key - SDLK_F13);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return vk::Numpad0 + 1 + uint32_t(key - SDLK_KP_1);
    switch (key) {
    case SDLK_KP_0: return vk::Numpad0;
    case SDLK_KP_MULTIPLY: return vk::Multiply;
    case SDLK_KP_PLUS: return vk::Add;
    case SDLK_KP_MINUS: return vk::Subtract;
    case SDLK_KP_PERIOD: return vk::Decimal;
    case SDLK_KP_DIVIDE: return vk::Divide;
    case SDLK_KP_ENTER:
    case SDLK_RETURN: return vk::Return;
    case SDLK_BACKSPACE: return vk::Back;
    case SDLK_TAB: return vk::Tab;
    case SDLK_ESCAPE: return vk::Escape;
    case SDLK_SPACE: return vk::Space;
    case SDLK_PAGEUP: return vk::Prior;
    case SDLK_PAGEDOWN: return vk::Next;
    case SDLK_END: return vk::End;
    case SDLK_HOME: return vk::Home;
    case SDLK_LEFT: return vk::Left;
    case SDLK_UP: return vk::Up;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_DOWN: return vk::Down;
    case SDLK_INSERT: return vk::Insert;
    case SDLK_DELETE: return vk::Delete;
    case SDLK_PAUSE: return vk::Pause;
    case SDLK_CAPSLOCK: return vk::Capital;
    case SDLK_LSHIFT: return vk::LShift;
    case SDLK_RSHIFT: return vk::RShift;
    case SDLK_LCTRL: return vk::LControl;
    case SDLK_RCTRL: return vk::RControl;
    case SDLK_LALT: return vk::LMenu;
    case SDLK_RALT: return vk::RMenu;
    default: return 0;
    }
}

// Decodes one UTF-8 sequence; advances the cursor. Answers 0xFFFD for a broken sequence.
uint32_t NextCodePoint(const char*& at) {
    const auto byte = uint8_t(*at++);
    if (byte < 0x80) return byte;
    int more = 0;
    uint32_t value = 0;
    if ((byte & 0xE0) == 0xC0) {
        more = 1;
        value = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
        more = 2;
        value = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
        more = 3;
        value = byte & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < more; ++i) {
        const auto next = uint8_t(*at);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (next & 0x3F);
        ++at;
    }
    return value;
}

SWindow* WindowOf(uint32_t sdlWindowId) {
    SDL_Window* desktop = SDL_GetWindowFromID(sdlWindowId);
    if (desktop == nullptr) return nullptr;
    auto* window = static_cast<SWindow*>(SDL_GetWindowData(desktop, kWindowDataName));
    return FindLiveWindow(window);
}

SWindow* FocusedWindow() {
    SDL_Window* desktop = SDL_GetKeyboardFocus();
    if (desktop == nullptr) return nullptr;
    return FindLiveWindow(static_cast<SWindow*>(SDL_GetWindowData(desktop, kWindowDataName)));
}

void Queue(SWindow* window, EWindowEvent kind, int32_t x = 0, int32_t y = 0) {
    SWindowEvent event;
    event.m_eKind = kind;
    event.m_nX = x;
    event.m_nY = y;
    QueueWindowEvent(window, event);
}

void Translate(const SDL_Event& event) {
    SWindowSystem& system = GetWindowSystem();
    std::lock_guard<std::recursive_mutex> guard(system.m_Lock);
    switch (event.type) {
    case SDL_WINDOWEVENT: {
        SWindow* window = WindowOf(event.window.windowID);
        if (window == nullptr) return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Queue(window, EWindowEvent::Close); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Queue(window, EWindowEvent::FocusGained); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Queue(window, EWindowEvent::FocusLost); break;
        case SDL_WINDOWEVENT_MINIMIZED: Queue(window, EWindowEvent::Minimised); break;
        case SDL_WINDOWEVENT_MAXIMIZED: Queue(window, EWindowEvent::Maximised); break;
        case SDL_WINDOWEVENT_RESTORED: Queue(window, EWindowEvent::Restored); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (event.window.data1 != window->m_nWidth || event.window.data2 != window->m_nHeight)
                Queue(window, EWindowEvent::Resized, event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_MOVED:
            if (event.window.data1 != window->m_nX || event.window.data2 != window->m_nY)
                Queue(window, EWindowEvent::Moved, event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_SHOWN: window->m_bVisible = true; break;
        case SDL_WINDOWEVENT_HIDDEN: window->m_bVisible = false; break;
        default: break;
        }
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SWindow* window = WindowOf(event.key.windowID);
        if (window == nullptr) window = FocusedWindow();
        if (window == nullptr) return;
        SWindowEvent key;
        key.m_eKind = event.type == SDL_KEYDOWN ? EWindowEvent::KeyDown : EWindowEvent::KeyUp;
        key.m_nKey = VirtualKeyFromSdl(event.key.keysym.sym);
        if (key.m_nKey != 0) QueueWindowEvent(window, key);
        return;
    }
    case SDL_TEXTINPUT: {
        SWindow* window = WindowOf(event.text.windowID);
        if (window == nullptr) window = FocusedWindow();
        if (window == nullptr) return;
        for (const char* at = event.text.text; *at != '\0';) {
            SWindowEvent text;
            text.m_eKind = EWindowEvent::Text;
            text.m_nCharacter = NextCodePoint(at);
            QueueWindowEvent(window, text);
        }
        return;
    }
    case SDL_MOUSEMOTION: {
        SWindow* window = WindowOf(event.motion.windowID);
        if (window != nullptr) Queue(window, EWindowEvent::MouseMove, event.motion.x, event.motion.y);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) return;
        SWindow* window = WindowOf(event.button.windowID);
        if (window == nullptr) return;
        SWindowEvent button;
        button.m_eKind = EWindowEvent::MouseButton;
        button.m_bDown = event.type == SDL_MOUSEBUTTONDOWN;
        button.m_nX = event.button.x;
        button.m_nY = event.button.y;
        QueueWindowEvent(window, button);
        return;
    }
    case SDL_MOUSEWHEEL: {
        SWindow* window = WindowOf(event.wheel.windowID);
        if (window == nullptr) return;
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        SWindowEvent wheel;
        wheel.m_eKind = EWindowEvent::MouseWheel;
        wheel.m_nDelta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        wheel.m_nX = x;
        wheel.m_nY = y;
        QueueWindowEvent(window, wheel);
        return;
    }
    default: return;  // the wake event, quit events and the rest carry nothing for the windows
    }
}

} // namespace

bool DesktopStart() {
    // The program's own handlers turn SIGINT and SIGTERM into close requests; the screen saver
    // follows SetKeepDisplayAwake; closing the last window must not end anything by itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SWindowSystem& system = GetWindowSystem();
    const Uint32 wake = SDL_RegisterEvents(1);
    system.m_nDesktopWakeEvent = wake == Uint32(-1) ? Uint32(SDL_USEREVENT) : wake;
    return true;
}

SDL_Window* DesktopCreateWindow(SWindow* owner, const char* title, const SWindowRect& rect, bool popup) {
    Uint32 flags = SDL_WINDOW_HIDDEN | (popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
    const int width = rect.m_nWidth > 0 ? rect.m_nWidth : 1;
    const int height = rect.m_nHeight > 0 ? rect.m_nHeight : 1;
    SDL_Window* window = SDL_CreateWindow(title, rect.m_nLeft, rect.m_nTop, width, height, flags);
    if (window == nullptr) return nullptr;
    SDL_SetWindowData(window, kWindowDataName, owner);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &owner->m_nWidth, &owner->m_nHeight);
    owner->m_nX = x;
    owner->m_nY = y;
    return window;
}

void DesktopDestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }

void DesktopShowWindow(SDL_Window* window, EShowCommand command) {
    switch (command) {
    case EShowCommand::Hide: SDL_HideWindow(window); break;
    case EShowCommand::Minimised:
        SDL_ShowWindow(window);
        SDL_MinimizeWindow(window);
        break;
    case EShowCommand::Maximised:
        SDL_ShowWindow(window);
        SDL_MaximizeWindow(window);
        break;
    case EShowCommand::Normal:
    case EShowCommand::Restore:
        SDL_ShowWindow(window);
        SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
        break;
    }
}

void DesktopRaiseWindow(SDL_Window* window) { SDL_RaiseWindow(window); }

void DesktopFlashWindow(SDL_Window* window, bool flash) {
    SDL_FlashWindow(window, flash ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_CANCEL);
}

void DesktopSetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void DesktopGrab(SDL_Window* window, bool confine) { SDL_SetWindowGrab(window, confine ? SDL_TRUE : SDL_FALSE); }

void DesktopWarp(SDL_Window* window, int32_t x, int32_t y) { SDL_WarpMouseInWindow(window, x, y); }

void DesktopKeepAwake(bool awake) {
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void DesktopWake() {
    SDL_Event event;
    SDL_zero(event);
    event.type = GetWindowSystem().m_nDesktopWakeEvent;
    SDL_PushEvent(&event);
}

bool DesktopPump(uint32_t milliseconds) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(milliseconds)) == 0) return false;
    Translate(event);
    while (SDL_PollEvent(&event) != 0) Translate(event);
    return true;
}

} // namespace platform
