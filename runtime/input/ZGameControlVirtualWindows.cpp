#include "runtime/input/ZGameControlVirtualWindows.h"

#include <algorithm>

#include "runtime/input/ControllerPresentation.h"
#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/SInputFrameClock.h"

namespace {

PadCaptureDelegate g_PadCapture;

} // namespace

void ZGameControlVirtualWindows::SetPadCaptureDelegate(const PadCaptureDelegate& capture) { g_PadCapture = capture; }

const PadCaptureDelegate& ZGameControlVirtualWindows::GetPadCaptureDelegate() { return g_PadCapture; }

ZGameControlVirtualWindows::ZGameControlVirtualWindows()
    : ZGameControlDeviceWindows(kVirtualPadButtonCount, kStandardPadAxisCount) {
    SetName("Virtual Pad");
    SetButtonNames(kVirtualPadButtonNames);
    SetAxisNames(kStandardPadAxisNames);
    SetProductGuid(DefaultProductGuid());
    SetInstanceGuid(ZGuid());
    SetDeadZone(kStickDeadZone);
    SetVibrationEnabled(true);
}

void ZGameControlVirtualWindows::Reset(bool clearStates) {
    ZGameControlDeviceWindows::Reset(clearStates);
    if (m_pLinkedPad != nullptr) m_pLinkedPad->Reset(clearStates);
}

void ZGameControlVirtualWindows::SetVibration(int32_t motor, float value) {
    if (motor == 0 || motor == 1) m_afRequested[motor] = std::clamp(value, 0.0f, 1.0f);
}

float ZGameControlVirtualWindows::GetVibration(int32_t motor) const {
    return motor == 0 || motor == 1 ? m_afRequested[motor] : 0.0f;
}

const SInputOriginInfo& ZGameControlVirtualWindows::GetOriginInfo(int32_t slot) const {
    return m_pLinkedPad != nullptr ? m_pLinkedPad->GetOriginInfo(slot) : SInputOriginInfo::Empty();
}

void ZGameControlVirtualWindows::Poll(bool blocked) {
    const int64_t now = GetInputFrameClock().m_tNow;
    SetCurrentTime(now);
    UpdateHaptics();
    if (m_pLinkedPad == nullptr) {
        m_nPendingCapture = -1;
        return;
    }
    m_pLinkedPad->SetVibration(0, m_afRequested[0]);
    m_pLinkedPad->SetVibration(1, m_afRequested[1]);
    m_pLinkedPad->Poll(blocked);

    const uint8_t* mapped = m_pLinkedPad->GetMappedButtons();
    SetAxesWithDeadZones(m_pLinkedPad->GetAnalogValues());

    for (int32_t button = 0; button < kMappedButtonCount; ++button) SetButtonState(button, mapped[button] != 0, now);
    const SPadBindingButton* bindings = GetPadBindingButtons();
    for (int32_t j = 0; j < kPadBindingButtonCount; ++j) {
        const int32_t source = bindings[j].m_nSourceButton;
        const bool down = source >= 0 && source < kMappedButtonCount && mapped[source] != 0;
        SetButtonState(kMappedButtonCount + j, down, now);
    }

    if (g_PadCapture.IsEmpty()) {
        m_nPendingCapture = -1;
        return;
    }
    if (m_nPendingCapture < 0) {
        for (int32_t button = 0; button < kMappedButtonCount; ++button) {
            if (mapped[button] == 0 || button == ePadButton_Start || button == ePadButton_Back) continue;
            m_nPendingCapture = button;
            break;
        }
        return;
    }
    if (mapped[m_nPendingCapture] != 0) return;
    const int32_t captured = m_nPendingCapture;
    const PadCaptureDelegate capture = g_PadCapture;
    g_PadCapture = PadCaptureDelegate();
    m_nPendingCapture = -1;
    capture(captured);
}
