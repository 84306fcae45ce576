// The VR layer: no headset unless a simulated one is installed, and the poses it reports.
#include <gtest/gtest.h>

#include "platform/vr/VrDevice.h"

namespace {

using namespace platform;

TEST(VrDevice, NoHeadsetWithoutASimulatedDevice) {
    EXPECT_FALSE(IsVrHeadsetPresent());
    SVrPose pose;
    pose.m_afPosition[0] = 42.0f;
    EXPECT_FALSE(GetVrTrackedPose(EVrTrackedDevice::Head, pose));
    EXPECT_EQ(pose.m_afPosition[0], 42.0f);
    SVrExtra extra;
    EXPECT_FALSE(GetVrTrackedExtra(EVrTrackedDevice::FirstController, extra));
}

TEST(VrDevice, TheSimulatedDeviceReportsTrackedDevicesOnly) {
    SimulatedVrDevice device;
    SimulatedVrDevice* previous = InstallSimulatedVrDevice(&device);
    EXPECT_TRUE(IsVrHeadsetPresent());
    SVrPose pose;
    EXPECT_FALSE(GetVrTrackedPose(EVrTrackedDevice::SecondController, pose));
    SVrPose set;
    set.m_afPosition[1] = 2.0f;
    device.SetPose(EVrTrackedDevice::SecondController, set);
    SVrExtra extra;
    extra.m_afSecond[2] = 3.0f;
    device.SetExtra(EVrTrackedDevice::SecondController, extra);
    ASSERT_TRUE(GetVrTrackedPose(EVrTrackedDevice::SecondController, pose));
    EXPECT_EQ(pose.m_afPosition[1], 2.0f);
    SVrExtra read;
    ASSERT_TRUE(GetVrTrackedExtra(EVrTrackedDevice::SecondController, read));
    EXPECT_EQ(read.m_afSecond[2], 3.0f);
    device.ClearPose(EVrTrackedDevice::SecondController);
    EXPECT_FALSE(GetVrTrackedPose(EVrTrackedDevice::SecondController, pose));
    EXPECT_FALSE(GetVrTrackedExtra(EVrTrackedDevice::SecondController, read));
    device.SetPose(EVrTrackedDevice(7), set);  // not a tracked device: ignored
    EXPECT_FALSE(GetVrTrackedPose(EVrTrackedDevice(7), pose));
    EXPECT_EQ(InstallSimulatedVrDevice(previous), &device);
    EXPECT_FALSE(IsVrHeadsetPresent());
}

} // namespace
