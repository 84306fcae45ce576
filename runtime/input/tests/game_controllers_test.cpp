// The PC game controllers over the scripted input layer: the standard pad (dead zones, triggers,
// reconnection, motors and their bounded stop), the generic pad (axis and button tables, the
// fallback layout, the hat), the maker's pad through its records, and the foot controller.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/input/InputGuid.h"
#include "runtime/input/ZGameControlWindows.h"
#include "runtime/input/ZGameControlWindows3dRudder.h"
#include "runtime/input/ZGameControlWindowsDualShock4.h"
#include "runtime/input/ZGameControlWindowsX360.h"
#include "runtime/input/tests/InputTestSupport.h"

namespace {

using namespace platform;

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Input.Layer().Start()); }
    ScriptedInputBackEnd& Layer() { return m_Input.Layer(); }
    SInputDeviceInstance Instance(size_t index) {
        std::vector<SInputDeviceInstance> devices;
        EXPECT_TRUE(Layer().EnumerateDevices(devices));
        return index < devices.size() ? devices[index] : SInputDeviceInstance();
    }

    ZScopedInputLayer m_Input;
};

// ---- standard pad ----

TEST_F(ControllerTest, StandardPadSticksAndTriggersThroughTheirDeadZones) {
    const int32_t id = Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Layer().Update();
    ZGameControlWindowsX360 pad(0);
    ASSERT_TRUE(pad.Open(false));
    pad.Activate();
    const struct {
        int16_t m_nX;
        float m_fExpected;
    } kSticks[] = {{int16_t(32767 * 0.2), 0.0f}, {int16_t(32767 * 0.625), 0.5f}, {32767, 1.0f}};
    for (const auto& stick : kSticks) {
        SPadSnapshot snapshot;
        snapshot.m_anStandardAxes[0] = stick.m_nX;
        snapshot.m_anStandardAxes[5] = 12 * 32767 / 255;  // trigger byte 12: below 0.05
        snapshot.m_anStandardAxes[4] = 32767;
        Layer().SetPadSnapshot(id, snapshot);
        Layer().Update();
        pad.Poll(false);
        EXPECT_NEAR(pad.GetAxisValue(0), stick.m_fExpected, 1e-4f);
        EXPECT_NEAR(pad.GetAxisRawValue(0), float(stick.m_nX) / 32767.0f, 1e-6f);
        EXPECT_FLOAT_EQ(pad.GetAxisValue(5), 0.0f);
        EXPECT_FLOAT_EQ(pad.GetAxisValue(4), 1.0f);
    }
    EXPECT_TRUE(pad.HasInputPresence());
    EXPECT_EQ(pad.GetRank(), 1);
    EXPECT_STREQ(pad.GetName(), "XInput Gamepad");
}

TEST_F(ControllerTest, StandardPadButtonsAndAReconnectionThatStaysNeutralUntilNewInput) {
    const int32_t id = Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Layer().Update();
    ZGameControlWindowsX360 pad(0);
    pad.Open(false);
    pad.Activate();
    SPadSnapshot snapshot;
    snapshot.m_nStandardButtons = (1u << ePadControl_A) | (1u << ePadControl_DpadUp) | (1u << ePadControl_Back);
    Layer().SetPadSnapshot(id, snapshot);
    Layer().Update();
    pad.Poll(false);
    EXPECT_EQ(pad.IsButtonDown(pad.GetButtonId("a")), 1);
    EXPECT_EQ(pad.IsButtonDown(pad.GetButtonId("dpad_up")), 1);
    EXPECT_EQ(pad.GetMappedButtons()[5], 1);

    pad.Reset(true);  // what a relink does to a pad that came back
    pad.Poll(false);
    EXPECT_EQ(pad.IsButtonDown(10), 0) << "held neutral while the packet number stays";
    EXPECT_TRUE(pad.IsResetPending());
    snapshot.m_nStandardButtons = 1u << ePadControl_B;
    Layer().SetPadSnapshot(id, snapshot);
    Layer().Update();
    pad.Poll(false);
    EXPECT_FALSE(pad.IsResetPending());
    EXPECT_EQ(pad.IsButtonDown(11), 1);
}

TEST_F(ControllerTest, StandardPadMotorsAreClampedAndSentEveryPoll) {
    const int32_t id = Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Layer().Update();
    ZGameControlWindowsX360 pad(0);
    pad.Open(false);
    pad.Activate();
    pad.SetVibration(0, 1.5f);
    pad.SetVibration(1, 0.5f);
    pad.SetVibration(2, 1.0f);
    EXPECT_FLOAT_EQ(pad.GetVibration(0), 1.0f);
    EXPECT_NEAR(pad.GetVibration(1), 0.5f, 1e-4f);
    pad.Poll(false);
    pad.Poll(false);
    EXPECT_EQ(Layer().GetRumble(id, 0), 65535);
    EXPECT_EQ(Layer().GetRumble(id, 1), 32767);
    EXPECT_EQ(Layer().GetRumbleCount(id), 2);
}

TEST_F(ControllerTest, DestroyingAStandardPadStopsItsMotorsAndGivesUpOnABusyPad) {
    const int32_t id = Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Layer().Update();
    {
        ZGameControlWindowsX360 pad(0);
        pad.SetVibration(0, 1.0f);
        pad.Poll(false);
        Layer().SetBusyRumbles(2);
    }
    EXPECT_EQ(Layer().GetRumble(id, 0), 0) << "stopped after two busy answers";
    {
        ZGameControlWindowsX360 pad(0);
        Layer().SetBusyRumbles(1000);
    }
    SStandardPadVibration vibration;
    Layer().SetBusyRumbles(0);
    EXPECT_EQ(Layer().SetStandardPadVibration(0, vibration), kInputResultOk);
}

TEST_F(ControllerTest, AStandardPadThatIsGoneIsSilent) {
    const int32_t id = Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Layer().Update();
    ZGameControlWindowsX360 pad(0);
    pad.Activate();
    pad.Poll(false);
    EXPECT_TRUE(pad.HasInputPresence());
    Layer().UnplugPad(id);
    Layer().Update();
    pad.Poll(false);
    EXPECT_FALSE(pad.HasInputPresence());
}

// ---- generic pad ----

TEST_F(ControllerTest, AGenericPadWithXYZRzUsesTheFallbackLayoutWithDigitalTriggers) {
    // Four axes: X, Y, Z, Rx in the layer's order: the fallback gives left X/Y and right Z/Rx.
    const int32_t id = Layer().PlugJoystick(0x1234, 0x0001, "Four Axes", 4, 16, 1);
    Layer().Update();
    const SInputDeviceInstance instance = Instance(2);
    ZGameControlWindows pad(instance.m_InstanceGuid, ToZGuid(instance.m_ProductGuid), nullptr, "Four Axes", "Four Axes");
    ASSERT_TRUE(pad.Open(false));
    pad.Activate();
    EXPECT_EQ(pad.GetStickCount(), 2);
    EXPECT_TRUE(pad.UsesFallbackLayout());
    EXPECT_EQ(pad.GetAxisSource(0), ZGameControlWindows::eAxis_X);
    EXPECT_EQ(pad.GetAxisSource(2), ZGameControlWindows::eAxis_Rx);
    EXPECT_EQ(pad.GetAxisSource(3), ZGameControlWindows::eAxis_Z);

    SPadSnapshot snapshot;
    snapshot.m_anAxes[1] = -32768;  // Y fully up
    snapshot.m_anAxes[3] = 32767;   // Rx fully right: right stick x
    snapshot.m_aButtons[10] = 1;
    snapshot.m_aButtons[14] = 1;
    snapshot.m_aHats[0] = kPadHatUp | kPadHatRight;
    Layer().SetPadSnapshot(id, snapshot);
    Layer().Update();
    pad.Poll(false);
    EXPECT_NEAR(pad.GetAxisValue(1), 1.0f, 1e-3f) << "y points up";
    EXPECT_NEAR(pad.GetAxisValue(2), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pad.GetAxisValue(4), 1.0f) << "button 10 is the left trigger";
    EXPECT_FLOAT_EQ(pad.GetAxisValue(5), 0.0f);
    EXPECT_EQ(pad.IsButtonDown(14), 1);
    EXPECT_EQ(pad.IsButtonDown(18), 0) << "buttons 14 and 15 are not reported";
    EXPECT_EQ(pad.IsButtonDown(0), 1);
    EXPECT_EQ(pad.IsButtonDown(3), 1);
    EXPECT_EQ(pad.IsButtonDown(1), 0);
    EXPECT_EQ(pad.GetMappedButtons()[0], 1);
    EXPECT_EQ(pad.GetMappedButtons()[3], 1);
}

TEST_F(ControllerTest, AGenericPadOfTheMakerUsesItsTables) {
    const int32_t id = Layer().PlugJoystick(0x054C, 0x09CC, "Wireless Controller", 6, 14, 1);
    Layer().Update();
    const SInputDeviceInstance instance = Instance(2);
    ZGameControlWindows pad(instance.m_InstanceGuid, ToZGuid(instance.m_ProductGuid), nullptr, "Wireless", "Wireless");
    ASSERT_TRUE(pad.Open(false));
    pad.Activate();
    EXPECT_FALSE(pad.UsesFallbackLayout());
    SPadSnapshot snapshot;
    snapshot.m_aButtons[1] = 1;   // cross
    snapshot.m_aButtons[0] = 1;   // square
    snapshot.m_aButtons[9] = 1;   // options
    snapshot.m_aButtons[13] = 1;  // touch pad click
    snapshot.m_anAxes[3] = 32767; // Rx: the left trigger of this product
    Layer().SetPadSnapshot(id, snapshot);
    Layer().Update();
    pad.Poll(false);
    const uint8_t* mapped = pad.GetMappedButtons();
    EXPECT_EQ(mapped[10], 1);  // a
    EXPECT_EQ(mapped[12], 1);  // x
    EXPECT_EQ(mapped[4], 1);   // start
    EXPECT_EQ(mapped[5], 1);   // back
    EXPECT_EQ(mapped[11], 0);
    EXPECT_NEAR(pad.GetAxisValue(4), 1.0f, 1e-3f);
    EXPECT_EQ(pad.GetButtonId("a"), 5);
}

TEST_F(ControllerTest, AGenericPadWithFewerThanFourAxesIsRefused) {
    Layer().PlugJoystick(0x1234, 0x0002, "Three Axes", 3, 4, 0);
    Layer().Update();
    const SInputDeviceInstance instance = Instance(2);
    ZGameControlWindows pad(instance.m_InstanceGuid, ToZGuid(instance.m_ProductGuid), nullptr, "Three", "Three");
    EXPECT_FALSE(pad.Open(false));
}

// ---- the maker's pad ----

TEST_F(ControllerTest, TheMakersPadReadsSticksTriggersAndButtonsFromItsRecords) {
    ASSERT_EQ(Layer().StartSonyPads(), 0);
    const int32_t id = Layer().PlugStandardPad(0x054C, 0x0CE6, "DualSense");
    Layer().Update();
    const int32_t handle = Layer().OpenSonyPad(1);
    ZGameControlWindowsDualShock4 pad(handle);
    ASSERT_TRUE(pad.Open(false));
    pad.Activate();
    EXPECT_TRUE(pad.IsConnected());
    EXPECT_FLOAT_EQ(pad.GetDeadZone(), 0.0f);

    SPadSnapshot snapshot;
    snapshot.m_anStandardAxes[0] = -32768;  // byte 0: the lower bound
    snapshot.m_anStandardAxes[1] = 32767;   // byte 255: the upper bound, downwards
    snapshot.m_anStandardAxes[4] = 127 * 32767 / 255 + 1;
    snapshot.m_nStandardButtons = (1u << ePadControl_A) | (1u << ePadControl_Start);
    Layer().SetPadSnapshot(id, snapshot);
    Layer().Update();
    pad.Poll(false);
    EXPECT_FLOAT_EQ(pad.GetAxisValue(0), -1.0f);
    EXPECT_FLOAT_EQ(pad.GetAxisValue(1), -1.0f);
    EXPECT_NEAR(pad.GetAxisValue(4), (127.0f - 12.0f) / 231.0f, 1e-4f);
    EXPECT_EQ(pad.IsButtonDown(10), 1);
    EXPECT_EQ(pad.IsButtonDown(4), 1);

    pad.SetVibration(0, 0.5f);
    EXPECT_FLOAT_EQ(pad.GetVibration(0), 127.0f / 255.0f);
    pad.Poll(false);
    EXPECT_EQ(Layer().GetRumble(id, 0), 127 * 257);

    Layer().UnplugPad(id);
    Layer().Update();
    pad.Poll(false);
    EXPECT_FALSE(pad.IsConnected());
    EXPECT_EQ(pad.IsButtonDown(10), 0) << "an unplugged pad resets its buttons";
}

TEST_F(ControllerTest, TheMakersPadWithoutInformationKeepsItsDefaultBounds) {
    ZGameControlWindowsDualShock4 pad(-1);
    EXPECT_TRUE(pad.Open(false)) << "always kept";
    EXPECT_FALSE(pad.IsConnected());
    EXPECT_EQ(pad.GetStickLowerBound(), 0);
    EXPECT_EQ(pad.GetStickUpperBound(), 255);
}

// ---- the foot controller ----

TEST_F(ControllerTest, TheFootControllerIsReadOnlyInStatusSix) {
    Layer().SetFootControllerKit(true);
    ASSERT_EQ(Layer().LoadFootControllerKit(512), 0);
    Layer().StartFootControllerKit();
    ZGameControlWindows3dRudder pad(0);
    pad.Activate();
    Layer().SetFootController(true, 6, 0.25f, 1.0f, -0.5f);
    pad.Poll(false);
    EXPECT_TRUE(pad.IsConnected());
    EXPECT_FLOAT_EQ(pad.GetAxisValue(1), 1.0f);
    EXPECT_FLOAT_EQ(pad.GetAxisValue(2), -0.5f);
    EXPECT_FLOAT_EQ(pad.GetAnalogValues()[1], 1.0f);
    Layer().SetFootController(true, 3, 0.0f, 0.0f, 0.0f);
    pad.Poll(false);
    EXPECT_FLOAT_EQ(pad.GetAxisValue(1), 1.0f) << "the axes keep their last values";
    EXPECT_EQ(pad.GetButtonCount(), 0);
    EXPECT_EQ(pad.GetAxisId("rightx"), 2);
}

// ---- dead-zone rules ----

TEST(DeadZones, RadialAndTrigger) {
    float x = 0.0f, y = 0.0f;
    ZGameControlDeviceWindows::ApplyRadialDeadZone(0.2f, 0.0f, 0.25f, x, y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    ZGameControlDeviceWindows::ApplyRadialDeadZone(0.0f, 0.625f, 0.25f, x, y);
    EXPECT_FLOAT_EQ(y, 0.5f);
    ZGameControlDeviceWindows::ApplyRadialDeadZone(2.0f, 0.0f, 0.25f, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    ZGameControlDeviceWindows::ApplyRadialDeadZone(NAN, 0.0f, 0.25f, x, y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(ZGameControlDeviceWindows::ApplyTriggerDeadZone(0.04f), 0.0f);
    EXPECT_FLOAT_EQ(ZGameControlDeviceWindows::ApplyTriggerDeadZone(-2.0f), -1.0f);
    EXPECT_NEAR(ZGameControlDeviceWindows::ApplyTriggerDeadZone(0.525f), 0.5f, 1e-6f);
}

} // namespace
