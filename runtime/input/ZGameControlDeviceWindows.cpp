#include "runtime/input/ZGameControlDeviceWindows.h"

#include <cmath>
#include <cstring>

#include "runtime/input/SInputFrameClock.h"

ZGameControlDeviceWindows::ZGameControlDeviceWindows(int32_t buttonCount, int32_t axisCount)
    : ZGameControlDevice(buttonCount, axisCount) {
    SetDeadZone(kStickDeadZone);
}

void ZGameControlDeviceWindows::ApplyRadialDeadZone(float x, float y, float threshold, float& outX, float& outY,
                                                    float magnitude) {
    const float m = magnitude >= 0.0f ? magnitude : std::sqrt(x * x + y * y);
    if (!(m >= threshold) || m <= 0.0f) {
        outX = 0.0f;
        outY = 0.0f;
    } else if (m >= 1.0f) {
        outX = x / m;
        outY = y / m;
    } else {
        const float scale = (m - threshold) / ((1.0f - threshold) * m);
        outX = x * scale;
        outY = y * scale;
    }
}

float ZGameControlDeviceWindows::ApplyTriggerDeadZone(float value, float threshold) {
    const float a = std::fabs(value);
    if (!(a >= threshold) || a <= 0.0f) return 0.0f;
    if (a >= 1.0f) return value / a;
    return value * (a - threshold) / ((1.0f - threshold) * a);
}

void ZGameControlDeviceWindows::BeginPoll() {
    SetCurrentTime(GetInputFrameClock().m_tNow);
    std::memset(m_aMappedButtons, 0, sizeof m_aMappedButtons);
    std::memset(m_afAnalogValues, 0, sizeof m_afAnalogValues);
}

void ZGameControlDeviceWindows::ApplyMappedButtons(int32_t count) {
    for (int32_t button = 0; button < count && button < kMappedButtonCount; ++button)
        SetButtonState(button, m_aMappedButtons[button] != 0, GetCurrentTime());
}

void ZGameControlDeviceWindows::SetAxesWithDeadZones(const float* raw) {
    float values[kAnalogValueCount];
    ApplyRadialDeadZone(raw[0], raw[1], kStickDeadZone, values[0], values[1]);
    ApplyRadialDeadZone(raw[2], raw[3], kStickDeadZone, values[2], values[3]);
    values[4] = ApplyTriggerDeadZone(raw[4]);
    values[5] = ApplyTriggerDeadZone(raw[5]);
    for (int32_t axis = 0; axis < kAnalogValueCount; ++axis) SetAxisState(axis, values[axis], raw[axis]);
    SetDeadZone(kStickDeadZone);
}
