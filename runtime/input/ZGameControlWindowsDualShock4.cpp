#include "runtime/input/ZGameControlWindowsDualShock4.h"

#include <algorithm>

#include "runtime/input/InputDeviceNames.h"

ZGameControlWindowsDualShock4::ZGameControlWindowsDualShock4(int32_t handle)
    : ZGameControlDeviceWindows(kStandardPadButtonCount, 8), m_nHandle(handle) {
    SetName("Wireless Controller");
    SetButtonNames(kStandardPadButtonNames);
    SetAxisNames(kStandardPadAxisNames);
}

bool ZGameControlWindowsDualShock4::Open(bool /*background*/) {
    m_nConnected = 0;
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    platform::SSonyPadInformation information;
    if (m_nHandle >= 0 && layer->GetSonyPadInformation(m_nHandle, information) == 0) {
        layer->SetSonyPadVibrationMode(m_nHandle, 2);
        m_nConnected = information.m_nConnected;
        m_nLower = information.m_nLeftStickDeadBand;
        m_nUpper = uint8_t(255 - information.m_nRightStickDeadBand);
        SetDeadZone(0.0f);
    }
    return true;
}

void ZGameControlWindowsDualShock4::SetVibration(int32_t motor, float value) {
    const uint8_t byte = uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
    if (motor == 0) m_Vibration.m_nLargeMotor = byte;
    if (motor == 1) m_Vibration.m_nSmallMotor = byte;
}

float ZGameControlWindowsDualShock4::GetVibration(int32_t motor) const {
    if (motor == 0) return float(m_Vibration.m_nLargeMotor) / 255.0f;
    if (motor == 1) return float(m_Vibration.m_nSmallMotor) / 255.0f;
    return 0.0f;
}

void ZGameControlWindowsDualShock4::Poll(bool /*blocked*/) {
    if (!IsActive()) return;
    BeginPoll();
    m_nConnected = 0;
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    platform::SSonyPadState state;
    if (layer->ReadSonyPadState(m_nHandle, state) != 0 || state.m_nConnected == 0) {
        Reset(true);
        return;
    }
    m_nConnected = state.m_nConnected;

    // Sticks between the bounds (bounds that leave no room read as centred).
    const float low = float(m_nLower);
    const float span = float(m_nUpper) - low;
    auto normalised = [&](uint8_t value) {
        if (span <= 0.0f) return 0.5f;
        return (std::clamp(float(value), low, float(m_nUpper)) - low) / span;
    };
    const uint8_t sticks[4] = {state.m_nLeftX, state.m_nLeftY, state.m_nRightX, state.m_nRightY};
    for (int32_t axis = 0; axis < 4; ++axis) {
        const bool isY = (axis & 1) != 0;
        const float value = isY ? 1.0f - normalised(sticks[axis]) * 2.0f : normalised(sticks[axis]) * 2.0f - 1.0f;
        const float raw = isY ? 1.0f - float(sticks[axis]) * 2.0f / 255.0f : float(sticks[axis]) / 255.0f * 2.0f - 1.0f;
        SetAxisState(axis, value, raw);
        m_afAnalogValues[axis] = value;
    }
    const uint8_t triggers[2] = {state.m_nLeftTrigger, state.m_nRightTrigger};
    for (int32_t i = 0; i < 2; ++i) {
        const float value = float(std::clamp<int32_t>(triggers[i], 12, 243) - 12) / 231.0f;
        SetAxisState(4 + i, value, float(triggers[i]) / 255.0f);
        m_afAnalogValues[4 + i] = value;
    }
    SetAxisState(6, 0.0f, 0.0f);
    SetAxisState(7, 0.0f, 0.0f);

    static constexpr uint32_t kBits[kMappedButtonCount] = {
        platform::eSonyPad_Up,       platform::eSonyPad_Down,   platform::eSonyPad_Left,   platform::eSonyPad_Right,
        platform::eSonyPad_Options,  platform::eSonyPad_TouchPad, platform::eSonyPad_L3,   platform::eSonyPad_R3,
        platform::eSonyPad_L1,       platform::eSonyPad_R1,     platform::eSonyPad_Cross,  platform::eSonyPad_Circle,
        platform::eSonyPad_Square,   platform::eSonyPad_Triangle,
    };
    for (int32_t button = 0; button < kMappedButtonCount; ++button)
        m_aMappedButtons[button] = (state.m_nButtons & kBits[button]) != 0 ? 1 : 0;
    ApplyMappedButtons(kMappedButtonCount);
    layer->SetSonyPadVibration(m_nHandle, m_Vibration);
}
