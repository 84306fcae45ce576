#include "runtime/input/ZMouseWindows.h"

#include <cstdio>
#include <cstring>

#include "platform/window/WindowMessages.h"
#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/SInputFrameClock.h"

ZMouseWindows::ZMouseWindows(const platform::SInputGuid& instance, platform::WindowHandle window,
                             const char* instanceName, const char* productName)
    : ZMouseDevice(kMouseButtonCount, kMouseAxisCount), m_Device(instance), m_pWindow(window) {
    SetButtonNames(kMouseButtonNames);
    SetAxisNames(kMouseAxisNames);
    if (instanceName != nullptr) std::strncpy(m_szInstanceName, instanceName, sizeof m_szInstanceName - 1);
    if (productName != nullptr) std::strncpy(m_szProductName, productName, sizeof m_szProductName - 1);
    SetName(m_szInstanceName);
}

ZMouseWindows::~ZMouseWindows() = default;

bool ZMouseWindows::Open(bool background) {
    m_bBackground = background;
    return m_Device.Open();
}

const char* ZMouseWindows::GetButtonDisplayName(int32_t button) const {
    static char s_szName[16];
    std::snprintf(s_szName, sizeof s_szName, "mb%d", button + 1);
    return s_szName;
}

void ZMouseWindows::Poll(bool /*blocked*/) {
    const int64_t now = GetInputFrameClock().m_tNow;
    SetCurrentTime(now);
    if (!m_Device.Exists() || !IsActive()) return;
    if (!m_Device.IsAcquired()) AcquireWithRetries(kAcquireRetries);
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    m_State = platform::SMouseState();
    if (!layer->ReadMouseState(m_Device.GetHandle(), m_State)) {
        m_Device.MarkLost();
        return;
    }
    for (int32_t button = 0; button < 8; ++button) SetButtonState(button, (m_State.m_aButtons[button] & 0x80) != 0, now);

    const float motion[3] = {float(m_State.m_nX), float(m_State.m_nY), float(m_State.m_nWheel)};
    for (int32_t axis = 0; axis < 3; ++axis) {
        const float value = GetAxisValue(axis) + motion[axis];
        SetAxisState(axis, value, value);
    }

    int32_t x = 0;
    int32_t y = 0;
    if (layer->GetCursorPosition(x, y)) {
        SetAxisState(3, float(x), float(x));
        SetAxisState(4, float(y), float(y));
    } else {
        SetAxisState(3, GetAxisValue(3), GetAxisRawValue(3));
        SetAxisState(4, GetAxisValue(4), GetAxisRawValue(4));
    }

    SetButtonState(8, m_State.m_nWheel > 0, now);
    SetButtonState(9, m_State.m_nWheel < 0, now);

    if (m_pWindow != nullptr) platform::PostMessage(m_pWindow, platform::wm::User, 0, 0);
}
