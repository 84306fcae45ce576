#include "runtime/input/ZGameControlWindowsOculus.h"

#include <algorithm>

#include "platform/vr/VrInput.h"
#include "runtime/input/InputDeviceNames.h"
#include "runtime/render/VRRuntimeState.h"

namespace {

constexpr uint32_t kBothTouchControllers = 3;
constexpr uint32_t kLeftTouch = 1;
constexpr uint32_t kRightTouch = 2;

bool RuntimeRuns() {
    const VRRuntimeState& state = GetVRRuntimeState();
    return state.m_nKind == eVRRuntime_Oculus && state.m_pHandle != nullptr;
}

} // namespace

ZGameControlWindowsOculus::ZGameControlWindowsOculus() : ZGameControlDeviceWindows(kStandardPadButtonCount, 8) {
    SetName("Oculus Touch");
    SetButtonNames(kStandardPadButtonNames);
    SetAxisNames(kStandardPadAxisNames);
}

bool ZGameControlWindowsOculus::Open(bool /*background*/) {
    SetDeadZone(kStickDeadZone);
    return true;
}

bool ZGameControlWindowsOculus::IsActive() const { return ZGameControlDeviceWindows::IsActive() && RuntimeRuns(); }

bool ZGameControlWindowsOculus::IsConnected() const { return RuntimeRuns(); }

void ZGameControlWindowsOculus::SetVibration(int32_t motor, float value) {
    if (motor == 0) m_nAmplitude = uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

float ZGameControlWindowsOculus::GetVibration(int32_t motor) const {
    return motor == 0 ? float(m_nAmplitude) / 255.0f : 0.0f;
}

void ZGameControlWindowsOculus::Poll(bool /*blocked*/) {
    BeginPoll();
    if (!IsActive()) return;
    void* session = GetVRRuntimeState().m_pHandle;
    const platform::OculusRuntimeFunctions& runtime = platform::GetOculusRuntimeFunctions();
    platform::SVrTouchInputState state;
    if (runtime.ovr_GetInputState != nullptr) runtime.ovr_GetInputState(session, kBothTouchControllers, &state);
    SetDeadZone(kStickDeadZone);

    float values[8] = {};
    float raw[8] = {};
    for (int32_t hand = 0; hand < 2; ++hand) {
        ApplyRadialDeadZone(state.m_afThumbstick[hand][0], state.m_afThumbstick[hand][1], kStickDeadZone,
                            values[2 * hand], values[2 * hand + 1]);
        raw[2 * hand] = state.m_afThumbstickRaw[hand][0];
        raw[2 * hand + 1] = state.m_afThumbstickRaw[hand][1];
        values[4 + hand] = state.m_afIndexTrigger[hand];
        raw[4 + hand] = state.m_afIndexTriggerRaw[hand];
    }
    for (int32_t axis = 0; axis < 8; ++axis) SetAxisState(axis, values[axis], raw[axis]);
    for (int32_t i = 0; i < kAnalogValueCount; ++i) m_afAnalogValues[i] = values[i];

    auto bit = [&](int32_t n) { return uint8_t((state.m_nButtons >> n) & 1u); };
    m_aMappedButtons[4] = bit(20);
    m_aMappedButtons[6] = bit(10);
    m_aMappedButtons[7] = bit(2);
    m_aMappedButtons[8] = state.m_afHandTrigger[0] > 0.5f ? 1 : 0;
    m_aMappedButtons[9] = state.m_afHandTrigger[1] > 0.5f ? 1 : 0;
    m_aMappedButtons[10] = bit(0);
    m_aMappedButtons[11] = bit(1);
    m_aMappedButtons[12] = bit(8);
    m_aMappedButtons[13] = bit(9);
    ApplyMappedButtons(kMappedButtonCount);

    if (runtime.ovr_SubmitControllerVibration != nullptr) {
        const uint8_t sample = m_nAmplitude;
        platform::SVrHapticsBuffer buffer;
        buffer.m_pSamples = &sample;
        buffer.m_nSampleCount = 1;
        runtime.ovr_SubmitControllerVibration(session, kLeftTouch, &buffer);
        runtime.ovr_SubmitControllerVibration(session, kRightTouch, &buffer);
    }
}
