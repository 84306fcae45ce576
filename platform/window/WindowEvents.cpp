#include "platform/window/WindowEvents.h"

#include <unistd.h>

#include "platform/window/WindowInternal.h"
#include "platform/window/WindowMessages.h"

namespace platform {
namespace {

// The generic code of a sided modifier (Shift, Control, Alt), or 0.
uint32_t GenericKey(uint32_t key) {
    switch (key) {
    case vk::LShift:
    case vk::RShift: return vk::Shift;
    case vk::LControl:
    case vk::RControl: return vk::Control;
    case vk::LMenu:
    case vk::RMenu: return vk::Menu;
    default: return 0;
    }
}

// The other side of a sided modifier.
uint32_t OtherSide(uint32_t key) {
    switch (key) {
    case vk::LShift: return vk::RShift;
    case vk::RShift: return vk::LShift;
    case vk::LControl: return vk::RControl;
    case vk::RControl: return vk::LControl;
    case vk::LMenu: return vk::RMenu;
    case vk::RMenu: return vk::LMenu;
    default: return 0;
    }
}

void Append(SWindow* window, uint32_t message, uint64_t wParam, int64_t lParam) {
    window->m_pQueue->m_Messages.push_back({window, message, wParam, lParam});
}

uint64_t SizeKind(const SWindow* window) {
    if (window->m_bMinimised) return sizekind::Minimised;
    if (window->m_bMaximised) return sizekind::Maximised;
    return sizekind::Restored;
}

void AppendSize(SWindow* window) {
    const bool minimised = window->m_bMinimised;
    Append(window, wm::Size, SizeKind(window),
           minimised ? 0 : MakeParam(window->m_nWidth, window->m_nHeight));
}

void TranslateKey(SWindowSystem& system, SWindow* window, uint32_t key, bool down) {
    if (key == 0 || key >= 256) return;
    const uint32_t generic = GenericKey(key);
    const uint32_t reported = generic != 0 ? generic : key;
    const bool wasDown = system.m_aKeys[reported].load(std::memory_order_relaxed);
    system.m_aKeys[key].store(down, std::memory_order_relaxed);
    if (generic != 0)
        system.m_aKeys[generic].store(down || system.m_aKeys[OtherSide(key)].load(std::memory_order_relaxed),
                                      std::memory_order_relaxed);

    const bool alt = system.m_aKeys[vk::Menu].load(std::memory_order_relaxed);
    const bool sys = alt || reported == vk::Menu;
    int64_t lParam = 1;  // repeat count
    if (alt) lParam |= kKeyAltContext;
    if (down) {
        if (wasDown) lParam |= kKeyPreviousState;
        Append(window, sys ? wm::SysKeyDown : wm::KeyDown, reported, lParam);
    } else {
        lParam |= kKeyPreviousState | kKeyTransition;
        Append(window, sys ? wm::SysKeyUp : wm::KeyUp, reported, lParam);
    }
}

void TranslateText(SWindow* window, uint32_t character) {
    if (character >= 0x110000 || (character >= 0xD800 && character <= 0xDFFF)) return;
    if (character >= 0x10000) {
        const uint32_t value = character - 0x10000;
        Append(window, wm::Char, 0xD800 + (value >> 10), 1);
        Append(window, wm::Char, 0xDC00 + (value & 0x3FF), 1);
        return;
    }
    Append(window, wm::Char, character, 1);
}

} // namespace

void QueueWindowEvent(SWindow* window, const SWindowEvent& event) {
    SWindowSystem& system = GetWindowSystem();
    if (window->m_pQueue == nullptr) return;
    const size_t before = window->m_pQueue->m_Messages.size();
    switch (event.m_eKind) {
    case EWindowEvent::Close: Append(window, wm::Close, 0, 0); break;
    case EWindowEvent::FocusGained:
        if (window->m_bFocused) break;
        window->m_bFocused = true;
        window->m_bFlashing = false; // the attention it asked for is given
        Append(window, wm::ActivateApp, 1, 0);
        Append(window, wm::Activate, activation::Active | (window->m_bMinimised ? 0x10000u : 0u), 0);
        break;
    case EWindowEvent::FocusLost:
        if (!window->m_bFocused) break;
        window->m_bFocused = false;
        Append(window, wm::Activate, activation::Inactive | (window->m_bMinimised ? 0x10000u : 0u), 0);
        Append(window, wm::ActivateApp, 0, 0);
        break;
    case EWindowEvent::Minimised:
        if (window->m_bMinimised) break;
        window->m_bMinimised = true;
        AppendSize(window);
        break;
    case EWindowEvent::Maximised:
        if (window->m_bMaximised && !window->m_bMinimised) break;
        window->m_bMinimised = false;
        window->m_bMaximised = true;
        AppendSize(window);
        break;
    case EWindowEvent::Restored:
        if (!window->m_bMinimised && !window->m_bMaximised) break;
        // A minimised window that was maximised before comes back maximised.
        if (!window->m_bMinimised) window->m_bMaximised = false;
        window->m_bMinimised = false;
        AppendSize(window);
        break;
    case EWindowEvent::Resized:
        window->m_nWidth = event.m_nX < 0 ? 0 : event.m_nX;
        window->m_nHeight = event.m_nY < 0 ? 0 : event.m_nY;
        AppendSize(window);
        break;
    case EWindowEvent::Moved:
        window->m_nX = event.m_nX;
        window->m_nY = event.m_nY;
        Append(window, wm::Move, 0, MakeParam(event.m_nX, event.m_nY));
        break;
    case EWindowEvent::KeyDown: TranslateKey(system, window, event.m_nKey, true); break;
    case EWindowEvent::KeyUp: TranslateKey(system, window, event.m_nKey, false); break;
    case EWindowEvent::Text: TranslateText(window, event.m_nCharacter); break;
    case EWindowEvent::MouseMove: Append(window, wm::MouseMove, 0, MakeParam(event.m_nX, event.m_nY)); break;
    case EWindowEvent::MouseButton:
        system.m_aKeys[vk::LButton].store(event.m_bDown, std::memory_order_relaxed);
        Append(window, event.m_bDown ? wm::LButtonDown : wm::LButtonUp, event.m_bDown ? 1 : 0,
               MakeParam(event.m_nX, event.m_nY));
        break;
    case EWindowEvent::MouseWheel:
        Append(window, wm::MouseWheel, uint64_t(uint16_t(int16_t(event.m_nDelta * 120))) << 16,
               MakeParam(event.m_nX + window->m_nX, event.m_nY + window->m_nY));
        break;
    case EWindowEvent::EnterSizeMove: Append(window, wm::EnterSizeMove, 0, 0); break;
    case EWindowEvent::ExitSizeMove: Append(window, wm::ExitSizeMove, 0, 0); break;
    case EWindowEvent::DeviceChange: Append(window, wm::DeviceChange, 0x0007, 0); break;
    case EWindowEvent::Suspend: Append(window, wm::PowerBroadcast, power::Suspend, 0); break;
    case EWindowEvent::Resume: Append(window, wm::PowerBroadcast, power::ResumeSuspend, 0); break;
    case EWindowEvent::SessionLock: Append(window, wm::SessionChange, session::Lock, 0); break;
    case EWindowEvent::SessionUnlock: Append(window, wm::SessionChange, session::Unlock, 0); break;
    }
    if (window->m_pQueue->m_Messages.size() == before) return;
    // Wake the owning thread.
    if (window->m_pQueue->m_nWakeHandle >= 0) {
        const uint64_t one = 1;
        ssize_t ignored = write(window->m_pQueue->m_nWakeHandle, &one, sizeof one);
        (void)ignored;
    }
    if (system.m_eBackEnd == EWindowBackEnd::Desktop && window->m_nOwnerThread == system.m_nDesktopThread)
        DesktopWake();
}

bool InjectWindowEvent(WindowHandle handle, const SWindowEvent& event) {
    SWindowSystem& system = GetWindowSystem();
    std::lock_guard<std::recursive_mutex> guard(system.m_Lock);
    SWindow* window = FindLiveWindow(handle);
    if (window == nullptr) return false;
    QueueWindowEvent(window, event);
    return true;
}

} // namespace platform
