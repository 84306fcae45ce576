#include "runtime/input/ZKeyboardDevice.h"

#include <cstring>

ZKeyboardDevice::ZKeyboardDevice() : ZInputDevice(eInputDevice_Keyboard, kKeyCount, 0) {
    std::memset(m_aLastSeenDown, 1, sizeof m_aLastSeenDown);
    std::memset(m_aLastSeenTime, 0, sizeof m_aLastSeenTime);
}

void ZKeyboardDevice::Reset(bool clearStates) {
    ZInputDevice::Reset(clearStates);
    std::memset(m_aLastSeenDown, 1, sizeof m_aLastSeenDown);
    std::memset(m_aLastSeenTime, 0, sizeof m_aLastSeenTime);
}

void ZKeyboardDevice::ResolveModifiers() {
    if (m_bModifiersResolved != 0) return;
    std::memset(m_aLastSeenDown, 0, sizeof m_aLastSeenDown);
    m_nLeftShift = GetButtonId("lshift");
    m_nRightShift = GetButtonId("rshift");
    m_nLeftAlt = GetButtonId("lalt");
    m_nRightAlt = GetButtonId("ralt");
    m_nLeftCtrl = GetButtonId("lctrl");
    m_nRightCtrl = GetButtonId("rctrl");
    m_bModifiersResolved = 1;
}

uint32_t ZKeyboardDevice::GetModifierFlags() {
    ResolveModifiers();
    uint32_t flags = 0;
    if (IsIndexDown(m_nLeftShift)) flags |= eKeyMod_LeftShift;
    if (IsIndexDown(m_nRightShift)) flags |= eKeyMod_RightShift;
    if (IsIndexDown(m_nLeftCtrl)) flags |= eKeyMod_LeftCtrl;
    if (IsIndexDown(m_nRightCtrl)) flags |= eKeyMod_RightCtrl;
    if (IsIndexDown(m_nLeftAlt)) flags |= eKeyMod_LeftAlt;
    if (IsIndexDown(m_nRightAlt)) flags |= eKeyMod_RightAlt;
    return flags;
}

bool ZKeyboardDevice::IsKeyDown(const char* keyName, uint32_t flags) {
    if ((flags & eKeyMod_Ignore) == 0) {
        ResolveModifiers();
        uint32_t state = GetModifierFlags();
        uint32_t want = flags & ~uint32_t(eKeyMode_Mask);
        if ((want & eKeyMod_EitherCtrl) != 0) {
            want |= eKeyMod_LeftCtrl | eKeyMod_RightCtrl;
            if ((state & (eKeyMod_LeftCtrl | eKeyMod_RightCtrl)) != 0) state |= 0x38;
        }
        if ((want & eKeyMod_EitherShift) != 0) {
            want |= eKeyMod_LeftShift | eKeyMod_RightShift;
            if ((state & (eKeyMod_LeftShift | eKeyMod_RightShift)) != 0) state |= 0x07;
        }
        if ((want & eKeyMod_EitherAlt) != 0) {
            want |= eKeyMod_LeftAlt | eKeyMod_RightAlt;
            if ((state & (eKeyMod_LeftAlt | eKeyMod_RightAlt)) != 0) state |= 0x1C0;
        }
        if (state != want) return false;
        if (keyName == nullptr) return true;
    } else if (keyName == nullptr) {
        return false;
    }
    const int32_t key = GetButtonId(keyName);
    if (key < 0 || key >= GetButtonCount() || key >= kKeyCount) return false;
    if ((flags & eKeyMode_Mask) != eKeyMode_PressedSinceAsked) return IsButtonDown(key) != 0;
    const int64_t lastChange = GetButtonTime(key, 0);
    const bool pressed = m_aLastSeenTime[key] < lastChange && m_aLastSeenDown[key] == 0;
    m_aLastSeenDown[key] = uint8_t(IsButtonDown(key) != 0 ? 1 : 0);
    m_aLastSeenTime[key] = lastChange;
    return pressed;
}
