#include "platform/vr/VrDevice.h"

namespace platform {

namespace {

SimulatedVrDevice* g_pSimulatedDevice = nullptr;

} // namespace

void SimulatedVrDevice::SetPose(EVrTrackedDevice device, const SVrPose& pose) {
    if (!IsValid(device)) return;
    m_aPoses[int32_t(device)] = pose;
    m_abTracked[int32_t(device)] = true;
}

void SimulatedVrDevice::SetExtra(EVrTrackedDevice device, const SVrExtra& extra) {
    if (!IsValid(device)) return;
    m_aExtras[int32_t(device)] = extra;
    m_abHasExtra[int32_t(device)] = true;
}

void SimulatedVrDevice::ClearPose(EVrTrackedDevice device) {
    if (IsValid(device)) m_abTracked[int32_t(device)] = false;
}

bool SimulatedVrDevice::GetPose(EVrTrackedDevice device, SVrPose& out) const {
    if (!IsValid(device) || !m_abTracked[int32_t(device)]) return false;
    out = m_aPoses[int32_t(device)];
    return true;
}

bool SimulatedVrDevice::GetExtra(EVrTrackedDevice device, SVrExtra& out) const {
    if (!IsValid(device) || !m_abTracked[int32_t(device)] || !m_abHasExtra[int32_t(device)]) return false;
    out = m_aExtras[int32_t(device)];
    return true;
}

SimulatedVrDevice* InstallSimulatedVrDevice(SimulatedVrDevice* device) {
    SimulatedVrDevice* previous = g_pSimulatedDevice;
    g_pSimulatedDevice = device;
    return previous;
}

bool IsVrHeadsetPresent() { return g_pSimulatedDevice != nullptr; }

bool GetVrTrackedPose(EVrTrackedDevice device, SVrPose& out) {
    return g_pSimulatedDevice != nullptr && g_pSimulatedDevice->GetPose(device, out);
}

bool GetVrTrackedExtra(EVrTrackedDevice device, SVrExtra& out) {
    return g_pSimulatedDevice != nullptr && g_pSimulatedDevice->GetExtra(device, out);
}

} // namespace platform
