// The VR device base: inactive without a headset runtime, the published runtime state, and the
// tracked poses it hands its clients.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vr/VrDevice.h"
#include "runtime/render/VRRuntimeState.h"
#include "runtime/render/ZRenderVRDeviceBase.h"

namespace {

struct SReceived {
    bool m_bExtra;
    int32_t m_nKind;
    float m_fFirst;
};

class ZRecordingClient : public IVRTrackingClient {
public:
    void OnTrackedPose(const SVRPose& pose, int32_t kind) override { m_aReceived.push_back({false, kind, pose.m_vPosition.x}); }
    void OnTrackedExtra(const SVRTrackedExtra& data, int32_t kind) override {
        m_aReceived.push_back({true, kind, data.m_vFirst.x});
    }
    std::vector<SReceived> m_aReceived;
};

TEST(RenderVRDevice, WithoutAHeadsetRuntimeTheDeviceIsInactive) {
    ZRenderVRDeviceBase device;
    EXPECT_FALSE(device.IsActive());
    EXPECT_EQ(device.GetMode(), 0);
    EXPECT_EQ(device.GetEyeEntity(0), nullptr);
    EXPECT_EQ(device.GetEyeEntity(1), nullptr);
    EXPECT_EQ(GetVRRuntimeState().m_nKind, eVRRuntime_None);
    EXPECT_EQ(GetVRRuntimeState().m_pHandle, nullptr);
    EXPECT_EQ(GetRenderVRDevice(), nullptr);
    ZRecordingClient client;
    device.AddTrackingClient(&client);
    device.UpdateTracking();  // no headset: nothing to hand out
    EXPECT_TRUE(client.m_aReceived.empty());
}

TEST(RenderVRDevice, HandsEveryClientThePosesThenTheExtras) {
    platform::SimulatedVrDevice headset;
    platform::SimulatedVrDevice* previous = platform::InstallSimulatedVrDevice(&headset);
    platform::SVrPose pose;
    pose.m_afPosition[0] = 1.0f;
    headset.SetPose(platform::EVrTrackedDevice::Head, pose);
    pose.m_afPosition[0] = 2.0f;
    headset.SetPose(platform::EVrTrackedDevice::SecondController, pose);
    platform::SVrExtra extra;
    extra.m_afFirst[0] = 5.0f;
    headset.SetExtra(platform::EVrTrackedDevice::SecondController, extra);
    headset.SetExtra(platform::EVrTrackedDevice::FirstController, extra);  // not tracked: not handed out

    ZRenderVRDeviceBase device;
    ZRecordingClient first;
    ZRecordingClient second;
    device.AddTrackingClient(&first);
    device.AddTrackingClient(&first);
    device.AddTrackingClient(&second);
    device.AddTrackingClient(nullptr);
    EXPECT_EQ(device.GetTrackingClients().Size(), 2u);
    device.UpdateTracking();
    for (const ZRecordingClient* client : {&first, &second}) {
        ASSERT_EQ(client->m_aReceived.size(), 3u);
        EXPECT_FALSE(client->m_aReceived[0].m_bExtra);
        EXPECT_EQ(client->m_aReceived[0].m_nKind, 16);
        EXPECT_EQ(client->m_aReceived[0].m_fFirst, 1.0f);
        EXPECT_EQ(client->m_aReceived[1].m_nKind, 20);
        EXPECT_EQ(client->m_aReceived[1].m_fFirst, 2.0f);
        EXPECT_TRUE(client->m_aReceived[2].m_bExtra);
        EXPECT_EQ(client->m_aReceived[2].m_nKind, 20);
        EXPECT_EQ(client->m_aReceived[2].m_fFirst, 5.0f);
    }
    device.RemoveTrackingClient(&first);
    device.RemoveTrackingClient(&first);
    EXPECT_EQ(device.GetTrackingClients().Size(), 1u);
    EXPECT_EQ(SetRenderVRDevice(&device), nullptr);
    EXPECT_EQ(GetRenderVRDevice(), &device);
    SetRenderVRDevice(nullptr);
    platform::InstallSimulatedVrDevice(previous);
}

} // namespace
