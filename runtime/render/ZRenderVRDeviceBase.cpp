#include "runtime/render/ZRenderVRDeviceBase.h"

#include "platform/vr/VrDevice.h"

namespace {

ZRenderVRDeviceBase* g_pRenderVRDevice = nullptr;

struct STrackedDevice {
    platform::EVrTrackedDevice m_eDevice;
    int32_t m_nKind;
};

constexpr STrackedDevice kTrackedDevices[] = {
    {platform::EVrTrackedDevice::Head, eVRTracked_Head},
    {platform::EVrTrackedDevice::FirstController, eVRTracked_FirstController},
    {platform::EVrTrackedDevice::SecondController, eVRTracked_SecondController},
};

float4 ToFloat4(const float (&v)[4]) { return float4(v[0], v[1], v[2], v[3]); }

} // namespace

ZRenderVRDeviceBase* GetRenderVRDevice() { return g_pRenderVRDevice; }

ZRenderVRDeviceBase* SetRenderVRDevice(ZRenderVRDeviceBase* device) {
    ZRenderVRDeviceBase* previous = g_pRenderVRDevice;
    g_pRenderVRDevice = device;
    return previous;
}

ZRenderVRDeviceBase::~ZRenderVRDeviceBase() {
    if (g_pRenderVRDevice == this) g_pRenderVRDevice = nullptr;
}

void ZRenderVRDeviceBase::AddTrackingClient(IVRTrackingClient* client) {
    if (client != nullptr && !m_aClients.Contains(client)) m_aClients.PushBack(client);
}

void ZRenderVRDeviceBase::RemoveTrackingClient(IVRTrackingClient* client) { m_aClients.Remove(client); }

void ZRenderVRDeviceBase::UpdateTracking() {
    // A copy: a client may leave the list while it is called.
    const TArray<IVRTrackingClient*> clients = m_aClients;
    for (const STrackedDevice& tracked : kTrackedDevices) {
        platform::SVrPose pose;
        if (!platform::GetVrTrackedPose(tracked.m_eDevice, pose)) continue;
        const SVRPose record{ToFloat4(pose.m_afRotation), ToFloat4(pose.m_afPosition)};
        for (uint32_t i = 0; i < clients.Size(); ++i) clients[i]->OnTrackedPose(record, tracked.m_nKind);
    }
    for (const STrackedDevice& tracked : kTrackedDevices) {
        platform::SVrExtra extra;
        if (tracked.m_nKind == eVRTracked_Head || !platform::GetVrTrackedExtra(tracked.m_eDevice, extra)) continue;
        const SVRTrackedExtra record{ToFloat4(extra.m_afFirst), ToFloat4(extra.m_afSecond)};
        for (uint32_t i = 0; i < clients.Size(); ++i) clients[i]->OnTrackedExtra(record, tracked.m_nKind);
    }
}
