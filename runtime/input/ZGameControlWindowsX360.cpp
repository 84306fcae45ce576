#include "runtime/input/ZGameControlWindowsX360.h"

#include <algorithm>
#include <cmath>

#include "platform/os/Thread.h"
#include "runtime/input/InputDeviceNames.h"

ZGameControlWindowsX360::ZGameControlWindowsX360(int32_t slot)
    : ZGameControlDeviceWindows(kStandardPadButtonCount, kStandardPadAxisCount), m_nSlot(slot) {
    SetName("XInput Gamepad");
    SetButtonNames(kStandardPadButtonNames);
    SetAxisNames(kStandardPadAxisNames);
}

ZGameControlWindowsX360::~ZGameControlWindowsX360() {
    const platform::SStandardPadVibration stop;
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    for (int32_t attempt = 0; attempt < kStopAttempts; ++attempt) {
        if (layer->SetStandardPadVibration(m_nSlot, stop) != platform::kInputResultBusy) break;
        platform::SleepMilliseconds(10);
    }
}

bool ZGameControlWindowsX360::Open(bool /*background*/) {
    m_Vibration = platform::SStandardPadVibration();
    m_nLastPacket = 0;
    m_bResetPending = false;
    return true;
}

void ZGameControlWindowsX360::Reset(bool clearStates) {
    ZGameControlDeviceWindows::Reset(clearStates);
    m_bResetPending = true;
}

void ZGameControlWindowsX360::SetVibration(int32_t motor, float value) {
    if (motor != 0 && motor != 1) return;
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    m_anRequested[motor] = uint16_t(clamped * 65535.0f);
}

float ZGameControlWindowsX360::GetVibration(int32_t motor) const {
    return motor == 0 || motor == 1 ? float(m_anRequested[motor]) / 65535.0f : 0.0f;
}

void ZGameControlWindowsX360::Poll(bool /*blocked*/) {
    BeginPoll();
    m_bConnected = false;
    if (!IsActive()) return;
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    platform::SStandardPadState state;
    if (layer->GetStandardPadState(m_nSlot, state) != platform::kInputResultOk) return;
    platform::SStandardPadCapabilities caps;
    if (layer->GetStandardPadCapabilities(m_nSlot, caps) != platform::kInputResultOk || caps.m_nSubType != 1) {
        if (!m_bResetPending) Reset(true);
        return;
    }
    m_bConnected = true;
    if (m_bResetPending) {
        if (state.m_nPacketNumber == m_nLastPacket) {
            const uint32_t packet = state.m_nPacketNumber;
            state = platform::SStandardPadState();
            state.m_nPacketNumber = packet;
        } else {
            m_bResetPending = false;
        }
    }
    m_nLastPacket = state.m_nPacketNumber;

    float* raw = m_afAnalogValues;
    raw[0] = float(state.m_nThumbLX) / 32767.0f;
    raw[1] = float(state.m_nThumbLY) / 32767.0f;
    raw[2] = float(state.m_nThumbRX) / 32767.0f;
    raw[3] = float(state.m_nThumbRY) / 32767.0f;
    raw[4] = float(state.m_nLeftTrigger) / 255.0f;
    raw[5] = float(state.m_nRightTrigger) / 255.0f;
    auto magnitude = [](int16_t x, int16_t y) {
        return float(std::sqrt(double(x) * x + double(y) * y) / 32767.0);
    };
    float values[kAnalogValueCount];
    ApplyRadialDeadZone(raw[0], raw[1], kStickDeadZone, values[0], values[1],
                        magnitude(state.m_nThumbLX, state.m_nThumbLY));
    ApplyRadialDeadZone(raw[2], raw[3], kStickDeadZone, values[2], values[3],
                        magnitude(state.m_nThumbRX, state.m_nThumbRY));
    values[4] = ApplyTriggerDeadZone(raw[4]);
    values[5] = ApplyTriggerDeadZone(raw[5]);
    for (int32_t axis = 0; axis < kAnalogValueCount; ++axis) SetAxisState(axis, values[axis], raw[axis]);
    SetDeadZone(kStickDeadZone);

    static constexpr uint16_t kBits[kMappedButtonCount] = {
        platform::eStandardPad_DpadUp,       platform::eStandardPad_DpadDown,  platform::eStandardPad_DpadLeft,
        platform::eStandardPad_DpadRight,    platform::eStandardPad_Start,     platform::eStandardPad_Back,
        platform::eStandardPad_LeftThumb,    platform::eStandardPad_RightThumb, platform::eStandardPad_LeftShoulder,
        platform::eStandardPad_RightShoulder, platform::eStandardPad_A,        platform::eStandardPad_B,
        platform::eStandardPad_X,            platform::eStandardPad_Y,
    };
    for (int32_t button = 0; button < kMappedButtonCount; ++button)
        m_aMappedButtons[button] = (state.m_nButtons & kBits[button]) != 0 ? 1 : 0;
    ApplyMappedButtons(kMappedButtonCount);

    m_Vibration.m_nLeftMotorSpeed = m_anRequested[0];
    m_Vibration.m_nRightMotorSpeed = m_anRequested[1];
    layer->SetStandardPadVibration(m_nSlot, m_Vibration);
}
