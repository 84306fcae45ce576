#pragma once
// What happens to a window, before it becomes messages.
//
// The desktop back end turns its events into these; tests script them with InjectWindowEvent.
// Either way one translation makes the messages, so a scripted window behaves like a real one:
//  - Close: wm::Close.
//  - FocusGained: wm::ActivateApp(1), then wm::Activate(Active, minimised in the high word).
//    FocusLost: wm::Activate(Inactive), then wm::ActivateApp(0). Each only when the focus changes.
//  - Minimised, Maximised, Restored: wm::Size with the size kind (and the client size), only
//    when the state changes. Resized: wm::Size with the current kind and the new client size.
//  - Moved: wm::Move with the new client origin.
//  - KeyDown, KeyUp: wm::KeyDown/KeyUp, or wm::SysKeyDown/SysKeyUp while Alt is held (Alt itself
//    included; bit 29 of lParam set while Alt is down). The key state of IsKeyDown follows.
//  - Text: one wm::Char per UTF-16 code unit of the character.
//  - MouseMove, MouseButton: wm::MouseMove, wm::LButtonDown/LButtonUp at a client point.
//    MouseWheel: wm::MouseWheel with 120 per notch and the screen point.
//  - EnterSizeMove, ExitSizeMove, DeviceChange: the messages of those names.
//  - Suspend, Resume: wm::PowerBroadcast with power::Suspend, power::ResumeSuspend.
//  - SessionLock, SessionUnlock: wm::SessionChange with session::Lock, session::Unlock.
#include <cstdint>

#include "platform/window/Window.h"

namespace platform {

enum class EWindowEvent {
    Close,
    FocusGained,
    FocusLost,
    Minimised,
    Maximised,
    Restored,
    Resized,       // m_nX, m_nY: new client width and height
    Moved,         // m_nX, m_nY: new client origin on the screen
    KeyDown,       // m_nKey: virtual-key code (sided codes allowed for Shift, Control and Alt)
    KeyUp,
    Text,          // m_nCharacter: a Unicode code point
    MouseMove,     // m_nX, m_nY: client point
    MouseButton,   // m_bDown; m_nX, m_nY: client point (left button)
    MouseWheel,    // m_nDelta: notches (positive away from the user); m_nX, m_nY: client point
    EnterSizeMove,
    ExitSizeMove,
    DeviceChange,
    Suspend,
    Resume,
    SessionLock,
    SessionUnlock,
};

struct SWindowEvent {
    EWindowEvent m_eKind = EWindowEvent::Close;
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    uint32_t m_nKey = 0;
    uint32_t m_nCharacter = 0;
    int32_t m_nDelta = 0;
    bool m_bDown = false;
};

// Queues the event's messages for the window's thread (any thread may call). Messages and state
// changes happen in the order of the calls. False when the window is not live.
bool InjectWindowEvent(WindowHandle window, const SWindowEvent& event);

// Shorthands for the events without data.
inline bool InjectWindowEvent(WindowHandle window, EWindowEvent kind) {
    SWindowEvent event;
    event.m_eKind = kind;
    return InjectWindowEvent(window, event);
}

} // namespace platform
