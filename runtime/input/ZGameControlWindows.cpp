#include "runtime/input/ZGameControlWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/InputGuid.h"

namespace {

// The normalised axis vector's entries: 0 X, 1 Y, 2 Rx, 3 Ry, 4 Z, 5 Rz, 6 the first slider, 7
// a constant 0. The sources of the standard axes by product.
constexpr int32_t kSonyAxisSources[6] = {0, 1, 4, 5, 2, 3};
constexpr int32_t kOtherAxisSources[6] = {0, 1, 2, 3, 4, 5};
// The pad's own button of standard buttons 4-13 (start, back, left_thumb, right_thumb,
// left_bumper, right_bumper, a, b, x, y).
constexpr int32_t kSonyButtonSources[10] = {9, 13, 10, 11, 4, 5, 1, 2, 0, 3};
constexpr int32_t kOtherButtonSources[10] = {7, 6, 8, 9, 4, 5, 0, 1, 2, 3};

ZGameControlWindows::EAxis AxisOf(platform::EJoystickAxis kind) {
    switch (kind) {
    case platform::EJoystickAxis::X: return ZGameControlWindows::eAxis_X;
    case platform::EJoystickAxis::Y: return ZGameControlWindows::eAxis_Y;
    case platform::EJoystickAxis::Z: return ZGameControlWindows::eAxis_Z;
    case platform::EJoystickAxis::Rx: return ZGameControlWindows::eAxis_Rx;
    case platform::EJoystickAxis::Ry: return ZGameControlWindows::eAxis_Ry;
    case platform::EJoystickAxis::Rz: return ZGameControlWindows::eAxis_Rz;
    default: return ZGameControlWindows::eAxis_Slider;
    }
}

} // namespace

bool ZGameControlWindows::IsSonyProduct(const ZGuid& product) {
    uint16_t vendor = 0;
    uint16_t id = 0;
    return platform::GetInputProductIds(ToInputGuid(product), vendor, id) && vendor == 0x054C &&
           (id == 0x05C4 || id == 0x09CC || id == 0x0BA0 || id == 0x0CE6);
}

ZGameControlWindows::ZGameControlWindows(const platform::SInputGuid& instance, const ZGuid& product,
                                         platform::WindowHandle window, const char* instanceName,
                                         const char* productName)
    : ZGameControlDeviceWindows(kButtonCount, kStandardPadAxisCount), m_Device(instance), m_pWindow(window) {
    SetInstanceGuid(ToZGuid(instance));
    SetProductGuid(product);
    if (instanceName != nullptr) std::strncpy(m_szInstanceName, instanceName, sizeof m_szInstanceName - 1);
    if (productName != nullptr) std::strncpy(m_szProductName, productName, sizeof m_szProductName - 1);
    SetName(m_szInstanceName);
    SetButtonNames(IsSonyProduct(product) ? kSonyPadButtonNames : kGenericPadButtonNames);
    SetAxisNames(kStandardPadAxisNames);
}

ZGameControlWindows::~ZGameControlWindows() = default;

bool ZGameControlWindows::Open(bool /*background*/) {
    if (!m_Device.Open()) return false;
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    const int32_t handle = m_Device.GetHandle();
    m_Capabilities = platform::SJoystickCapabilities();
    layer->GetJoystickCapabilities(handle, m_Capabilities);
    m_nSticks = std::min<int32_t>(int32_t(m_Capabilities.m_nAxes / 2), 3);
    if (m_nSticks < 2) return false;
    std::vector<platform::SJoystickAxisObject> axes;
    if (!layer->GetJoystickAxes(handle, axes)) return false;
    for (const platform::SJoystickAxisObject& axis : axes) {
        m_abAxisPresent[AxisOf(axis.m_eKind)] = true;
        if (!layer->SetJoystickAxisRange(handle, axis.m_nId, -kAxisRange, kAxisRange)) break;
    }
    m_nButtonsUsed = std::min<int32_t>(int32_t(m_Capabilities.m_nButtons), 16);
    AssignAxesAndButtons();
    return true;
}

void ZGameControlWindows::AssignAxesAndButtons() {
    m_bFallbackLayout = m_nSticks < 3;
    for (int32_t axis = eAxis_X; axis <= eAxis_Rz; ++axis) m_bFallbackLayout |= !m_abAxisPresent[axis];
    const bool sony = IsSonyProduct(GetProductGuid());
    if (m_bFallbackLayout) {
        int32_t next = 0;
        for (int32_t axis = 0; axis < eAxis_Count && next < 6; ++axis)
            if (m_abAxisPresent[axis]) m_anAxisSources[next++] = axis;
        for (; next < 6; ++next) m_anAxisSources[next] = kNoSource;
    } else {
        std::copy(sony ? kSonyAxisSources : kOtherAxisSources, (sony ? kSonyAxisSources : kOtherAxisSources) + 6,
                  m_anAxisSources);
    }
    std::copy(sony ? kSonyButtonSources : kOtherButtonSources, (sony ? kSonyButtonSources : kOtherButtonSources) + 10,
              m_anButtonSources);
}

void ZGameControlWindows::Poll(bool /*blocked*/) {
    BeginPoll();
    if (!m_Device.Exists() || !IsActive()) return;
    if (!m_Device.IsAcquired()) Acquire();
    platform::SJoystickState state;
    if (!platform::GetInputBackEnd()->ReadJoystickState(m_Device.GetHandle(), state)) {
        m_Device.MarkLost();
        return;
    }
    const int64_t now = GetCurrentTime();
    const float scale = 1.0f / float(kAxisRange);
    const float vector[8] = {float(state.m_nX) * scale,  float(state.m_nY) * scale,  float(state.m_nRx) * scale,
                             float(state.m_nRy) * scale, float(state.m_nZ) * scale,  float(state.m_nRz) * scale,
                             float(state.m_anSliders[0]) * scale, 0.0f};
    auto source = [&](int32_t axis) { return vector[std::clamp(m_anAxisSources[axis], 0, 7)]; };
    const float leftX = source(0);
    const float leftY = -source(1);  // the joystick's y grows downwards
    const float rightX = source(2);
    const float rightY = -source(3);
    float leftTrigger = std::max(0.0f, source(4));
    float rightTrigger = std::max(0.0f, source(5));

    const bool twoStickFallback = m_bFallbackLayout && m_nSticks == 2;
    if (twoStickFallback) {
        leftTrigger = m_nButtonsUsed > 10 && state.m_aButtons[10] != 0 ? 1.0f : 0.0f;
        rightTrigger = m_nButtonsUsed > 11 && state.m_aButtons[11] != 0 ? 1.0f : 0.0f;
    }
    float values[kAnalogValueCount];
    ApplyRadialDeadZone(leftX, leftY, kStickDeadZone, values[0], values[1]);
    ApplyRadialDeadZone(rightX, rightY, kStickDeadZone, values[2], values[3]);
    values[4] = ApplyTriggerDeadZone(leftTrigger);
    values[5] = ApplyTriggerDeadZone(rightTrigger);
    const float raw[kAnalogValueCount] = {leftX, leftY, rightX, rightY, leftTrigger, rightTrigger};
    for (int32_t axis = 0; axis < kAnalogValueCount; ++axis) {
        SetAxisState(axis, values[axis], raw[axis]);
        m_afAnalogValues[axis] = values[axis];
    }
    SetDeadZone(kStickDeadZone);

    // The first hat as the d-pad.
    bool up = false, down = false, left = false, right = false;
    switch (state.m_anPov[0]) {
    case 0: up = true; break;
    case 4500: up = right = true; break;
    case 9000: right = true; break;
    case 13500: down = right = true; break;
    case 18000: down = true; break;
    case 22500: down = left = true; break;
    case 27000: left = true; break;
    case 31500: up = left = true; break;
    default: break;
    }
    const bool pad[4] = {up, down, left, right};
    for (int32_t button = 0; button < 4; ++button) {
        m_aMappedButtons[button] = pad[button] ? 1 : 0;
        SetButtonState(button, pad[button], now);
    }
    for (int32_t button = 0; button < m_nButtonsUsed; ++button) {
        if (twoStickFallback && (button == 14 || button == 15)) continue;
        SetButtonState(4 + button, state.m_aButtons[button] != 0, now);
    }
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t from = m_anButtonSources[i];
        m_aMappedButtons[4 + i] = from >= 0 && from < m_nButtonsUsed && state.m_aButtons[from] != 0 ? 1 : 0;
    }
}
