#include "runtime/input/ZGameControlWindows3dRudder.h"

#include "platform/input/InputBackEnd.h"
#include "runtime/input/InputDeviceNames.h"

ZGameControlWindows3dRudder::ZGameControlWindows3dRudder(int32_t port)
    : ZGameControlDeviceWindows(0, 3), m_nPort(port) {
    SetName("3dRudder");
    SetButtonNames(kNoNames);
    SetAxisNames(kFootControllerAxisNames);
}

bool ZGameControlWindows3dRudder::IsConnected() const {
    return platform::GetInputBackEnd()->IsFootControllerConnected(m_nPort);
}

void ZGameControlWindows3dRudder::Poll(bool /*blocked*/) {
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    if (!IsActive() || layer->GetFootControllerStatus(m_nPort) != kReadableStatus) return;
    BeginPoll();
    float axes[4] = {};
    if (!layer->ReadFootControllerAxes(m_nPort, 0, axes)) return;
    const float values[3] = {axes[0], axes[1], axes[3]};
    for (int32_t axis = 0; axis < 3; ++axis) {
        SetAxisState(axis, values[axis], values[axis]);
        m_afAnalogValues[axis] = values[axis];
    }
}
