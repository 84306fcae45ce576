#include "platform/input/ScriptedInputDevice.h"

#include <algorithm>
#include <cstring>

namespace platform {

ScriptedInputDevice::ScriptedInputDevice(EInputDeviceKind kind, int32_t buttonCount, int32_t axisCount)
    : m_eKind(kind),
      m_aButtons(size_t(std::max(buttonCount, 0)), 0),
      m_aAxes(size_t(std::max(axisCount, 0)), 0.0f),
      m_aRawAxes(size_t(std::max(axisCount, 0)), 0.0f) {}

void ScriptedInputDevice::SetName(const char* name) {
    std::memset(m_szName, 0, sizeof m_szName);
    if (name != nullptr) std::strncpy(m_szName, name, kMaxNameLength);
}

bool ScriptedInputDevice::SetButton(int32_t button, bool down) {
    if (button < 0 || button >= GetButtonCount()) return false;
    m_aButtons[size_t(button)] = down ? 1 : 0;
    return true;
}

bool ScriptedInputDevice::IsButtonDown(int32_t button) const {
    return button >= 0 && button < GetButtonCount() && m_aButtons[size_t(button)] != 0;
}

bool ScriptedInputDevice::SetAxis(int32_t axis, float value, float rawValue) {
    if (axis < 0 || axis >= GetAxisCount()) return false;
    m_aAxes[size_t(axis)] = value;
    m_aRawAxes[size_t(axis)] = rawValue;
    return true;
}

float ScriptedInputDevice::GetAxisValue(int32_t axis) const {
    return axis >= 0 && axis < GetAxisCount() ? m_aAxes[size_t(axis)] : 0.0f;
}

float ScriptedInputDevice::GetAxisRawValue(int32_t axis) const {
    return axis >= 0 && axis < GetAxisCount() ? m_aRawAxes[size_t(axis)] : 0.0f;
}

void ScriptedInputDevice::ReleaseAll() {
    std::fill(m_aButtons.begin(), m_aButtons.end(), uint8_t(0));
    std::fill(m_aAxes.begin(), m_aAxes.end(), 0.0f);
    std::fill(m_aRawAxes.begin(), m_aRawAxes.end(), 0.0f);
}

void ScriptedInputDevice::SetVibration(int32_t motor, float value) {
    if (motor != 0 && motor != 1) return;
    m_afMotors[motor] = value;
    ++m_nVibrationWrites;
}

float ScriptedInputDevice::GetVibration(int32_t motor) const {
    return motor == 0 || motor == 1 ? m_afMotors[motor] : 0.0f;
}

} // namespace platform
