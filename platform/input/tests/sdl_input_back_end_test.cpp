// The input layer's SDL2 back end, headless: keys and mouse events pushed with SDL_PushEvent,
// pads as virtual joysticks with their vendor and product set.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "platform/input/SdlInputBackEnd.h"
#include "platform/input/testing/VirtualPad.h"

namespace {

using namespace platform;
using platform::testing::VirtualPad;

class SdlInputBackEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::UseHeadlessSdl();
        ASSERT_TRUE(m_BackEnd.Start());
    }
    void TearDown() override { m_BackEnd.Stop(); }

    std::vector<SInputDeviceInstance> Devices() {
        std::vector<SInputDeviceInstance> devices;
        EXPECT_TRUE(m_BackEnd.EnumerateDevices(devices));
        return devices;
    }
    const SInputDeviceInstance* FindByProduct(const std::vector<SInputDeviceInstance>& devices, uint16_t vendor,
                                              uint16_t product) {
        for (const SInputDeviceInstance& device : devices)
            if (device.m_ProductGuid == MakeInputProductGuid(vendor, product)) return &device;
        return nullptr;
    }
    static void PushKey(SDL_Scancode scancode, bool down, bool repeat = false) {
        SDL_Event event;
        SDL_zero(event);
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
    }

    SdlInputBackEnd m_BackEnd;
};

TEST_F(SdlInputBackEndTest, KeysArriveAsBufferedEventsByKeyCode) {
    const std::vector<SInputDeviceInstance> devices = Devices();
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(devices[0].m_nType, kInputTypeKeyboard);
    EXPECT_EQ(devices[1].m_nType, kInputTypeMouse);
    const int32_t keyboard = m_BackEnd.OpenDevice(devices[0].m_InstanceGuid);
    ASSERT_GE(keyboard, 0);
    SKeyEvent events[8];
    EXPECT_EQ(m_BackEnd.ReadKeyEvents(keyboard, events, 8), -1) << "not acquired";
    ASSERT_TRUE(m_BackEnd.AcquireDevice(keyboard));

    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, true, true);  // the system's repeat: not an event of its own
    PushKey(SDL_SCANCODE_RCTRL, true);
    EXPECT_TRUE(m_BackEnd.IsKeyDown(0x9D));
    PushKey(SDL_SCANCODE_A, false);
    m_BackEnd.Update();

    ASSERT_EQ(m_BackEnd.ReadKeyEvents(keyboard, events, 8), 3);
    EXPECT_EQ(events[0].m_nKey, 0x1Eu);
    EXPECT_EQ(events[0].m_nData, 0x80u);
    EXPECT_EQ(events[1].m_nKey, 0x9Du);
    EXPECT_EQ(events[2].m_nKey, 0x1Eu);
    EXPECT_EQ(events[2].m_nData, 0u);
    EXPECT_LT(events[0].m_nSequence, events[2].m_nSequence);
    EXPECT_FALSE(m_BackEnd.IsKeyDown(0x1E));
    EXPECT_EQ(m_BackEnd.ReadKeyEvents(keyboard, events, 8), 0);
}

TEST_F(SdlInputBackEndTest, TheMouseSumsMotionAndWheelUntilRead) {
    const int32_t mouse = m_BackEnd.OpenDevice(InputBackEndCommon::MouseInstanceGuid());
    ASSERT_TRUE(m_BackEnd.AcquireDevice(mouse));
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 3;
    event.motion.yrel = -2;
    event.motion.x = 100;
    event.motion.y = 50;
    SDL_PushEvent(&event);
    event.motion.xrel = 4;
    event.motion.x = 104;
    SDL_PushEvent(&event);
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    SDL_PushEvent(&event);
    SDL_zero(event);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&event);

    SMouseState state;
    ASSERT_TRUE(m_BackEnd.ReadMouseState(mouse, state));
    EXPECT_EQ(state.m_nX, 7);
    EXPECT_EQ(state.m_nY, -4);
    EXPECT_EQ(state.m_nWheel, 120);
    EXPECT_EQ(state.m_aButtons[0], 0);
    EXPECT_EQ(state.m_aButtons[1], 0x80);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(m_BackEnd.GetCursorPosition(x, y));
    EXPECT_EQ(x, 104);
    EXPECT_EQ(y, 50);
    ASSERT_TRUE(m_BackEnd.ReadMouseState(mouse, state));
    EXPECT_EQ(state.m_nX, 0);
    EXPECT_EQ(state.m_nWheel, 0);
    EXPECT_EQ(state.m_aButtons[1], 0x80) << "buttons stay as they are";
}

TEST_F(SdlInputBackEndTest, AStandardPadTakesASlotAndReportsItsStateUpwards) {
    VirtualPad pad(0x045E, 0x028E, "Test Pad");
    ASSERT_TRUE(pad.Attach());
    const uint32_t changes = m_BackEnd.GetDeviceChangeCount();
    m_BackEnd.Update();
    EXPECT_EQ(m_BackEnd.GetDeviceChangeCount(), changes + 1);

    const std::vector<SInputDeviceInstance> devices = Devices();
    const SInputDeviceInstance* listed = FindByProduct(devices, 0x045E, 0x028E);
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->m_bStandardPad);
    EXPECT_EQ(listed->m_nType, kInputTypeHid | (kInputSubtypeStandard << 8) | kInputTypeGamepad);
    EXPECT_STREQ(listed->m_szProductName, "Test Pad");
    uint16_t vendor = 0, product = 0;
    ASSERT_TRUE(GetInputProductIds(listed->m_ProductGuid, vendor, product));
    EXPECT_EQ(vendor, 0x045E);
    EXPECT_EQ(product, 0x028E);

    SStandardPadCapabilities caps;
    ASSERT_EQ(m_BackEnd.GetStandardPadCapabilities(0, caps), kInputResultOk);
    EXPECT_EQ(caps.m_nSubType, 1);
    EXPECT_EQ(m_BackEnd.GetStandardPadCapabilities(1, caps), kInputResultNotConnected);

    SStandardPadState first;
    ASSERT_EQ(m_BackEnd.GetStandardPadState(0, first), kInputResultOk);
    SStandardPadState same;
    ASSERT_EQ(m_BackEnd.GetStandardPadState(0, same), kInputResultOk);
    EXPECT_EQ(same.m_nPacketNumber, first.m_nPacketNumber) << "no change, no new packet";

    pad.SetControl(ePadControl_A, true);
    pad.SetControl(ePadControl_DpadLeft, true);
    pad.SetAxis(1, -32768);  // left stick fully up
    pad.SetAxis(2, 16384);
    pad.SetTrigger(5, 32767);
    m_BackEnd.Update();
    SStandardPadState state;
    ASSERT_EQ(m_BackEnd.GetStandardPadState(0, state), kInputResultOk);
    EXPECT_NE(state.m_nPacketNumber, first.m_nPacketNumber);
    EXPECT_EQ(state.m_nButtons, eStandardPad_A | eStandardPad_DpadLeft);
    EXPECT_EQ(state.m_nThumbLY, 32767);
    EXPECT_EQ(state.m_nThumbRX, 16384);
    EXPECT_EQ(state.m_nLeftTrigger, 0);
    EXPECT_EQ(state.m_nRightTrigger, 255);

    SStandardPadVibration vibration;
    vibration.m_nLeftMotorSpeed = 1000;
    vibration.m_nRightMotorSpeed = 65535;
    EXPECT_EQ(m_BackEnd.SetStandardPadVibration(0, vibration), kInputResultOk);
    EXPECT_EQ(pad.GetLowRumble(), 1000);
    EXPECT_EQ(pad.GetHighRumble(), 65535);

    pad.Detach();
    m_BackEnd.Update();
    EXPECT_EQ(m_BackEnd.GetDeviceChangeCount(), changes + 2);
    EXPECT_EQ(m_BackEnd.GetStandardPadState(0, state), kInputResultNotConnected);
    EXPECT_EQ(FindByProduct(Devices(), 0x045E, 0x028E), nullptr);
}

TEST_F(SdlInputBackEndTest, APadKeepsItsInstanceAcrossAReplugAndIdenticalPadsAreToldApart) {
    VirtualPad first(0x045E, 0x028E, "Twin Pad");
    VirtualPad second(0x045E, 0x028E, "Twin Pad");
    ASSERT_TRUE(first.Attach());
    m_BackEnd.Update();
    ASSERT_TRUE(second.Attach());
    m_BackEnd.Update();
    std::vector<SInputDeviceInstance> devices = Devices();
    ASSERT_EQ(devices.size(), 4u);
    const SInputGuid firstGuid = devices[2].m_InstanceGuid;
    const SInputGuid secondGuid = devices[3].m_InstanceGuid;
    EXPECT_NE(firstGuid, secondGuid);

    first.Detach();
    m_BackEnd.Update();
    devices = Devices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[2].m_InstanceGuid, secondGuid) << "the pad still plugged in keeps its identifier";
    SStandardPadCapabilities caps;
    EXPECT_EQ(m_BackEnd.GetStandardPadCapabilities(0, caps), kInputResultNotConnected);
    EXPECT_EQ(m_BackEnd.GetStandardPadCapabilities(1, caps), kInputResultOk) << "and its slot";

    ASSERT_TRUE(first.Attach());
    m_BackEnd.Update();
    devices = Devices();
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[2].m_InstanceGuid, firstGuid) << "listed in slot order, with its identifier again";
    EXPECT_EQ(devices[3].m_InstanceGuid, secondGuid);
}

TEST_F(SdlInputBackEndTest, TheMakersPadsAreReadThroughTheirRecordsByUser) {
    ASSERT_EQ(m_BackEnd.StartSonyPads(), 0);
    const int32_t handle = m_BackEnd.OpenSonyPad(1);
    ASSERT_GE(handle, 0);
    EXPECT_LT(m_BackEnd.OpenSonyPad(5), 0);
    SSonyPadInformation information;
    ASSERT_EQ(m_BackEnd.GetSonyPadInformation(handle, information), 0);
    EXPECT_EQ(information.m_nConnected, 0);
    const uint8_t connections = information.m_nConnectionCount;

    VirtualPad pad(0x054C, 0x09CC, "Test DS4");
    ASSERT_TRUE(pad.Attach());
    m_BackEnd.Update();
    const std::vector<SInputDeviceInstance> devices = Devices();
    const SInputDeviceInstance* listed = FindByProduct(devices, 0x054C, 0x09CC);
    ASSERT_NE(listed, nullptr);
    EXPECT_FALSE(listed->m_bStandardPad);
    SStandardPadCapabilities caps;
    EXPECT_EQ(m_BackEnd.GetStandardPadCapabilities(0, caps), kInputResultNotConnected);
    ASSERT_EQ(m_BackEnd.GetSonyPadInformation(handle, information), 0);
    EXPECT_EQ(information.m_nConnected, 1);
    EXPECT_EQ(information.m_nConnectionCount, uint8_t(connections + 1));

    pad.SetControl(ePadControl_A, true);       // cross
    pad.SetControl(ePadControl_Start, true);   // options
    pad.SetControl(ePadControl_Back, true);    // share clicks as the touch pad
    pad.SetAxis(0, -32768);
    pad.SetAxis(3, 32767);
    pad.SetTrigger(4, 32767);
    m_BackEnd.Update();
    SSonyPadState state;
    ASSERT_EQ(m_BackEnd.ReadSonyPadState(handle, state), 0);
    EXPECT_EQ(state.m_nButtons, eSonyPad_Cross | eSonyPad_Options | eSonyPad_TouchPad | eSonyPad_L2);
    EXPECT_EQ(state.m_nLeftX, 0);
    EXPECT_EQ(state.m_nRightY, 255);
    EXPECT_EQ(state.m_nLeftTrigger, 255);
    EXPECT_EQ(state.m_nConnected, 1);

    SSonyPadVibration vibration;
    vibration.m_nLargeMotor = 255;
    vibration.m_nSmallMotor = 1;
    EXPECT_EQ(m_BackEnd.SetSonyPadVibration(handle, vibration), 0);
    EXPECT_EQ(pad.GetLowRumble(), 65535);
    EXPECT_EQ(pad.GetHighRumble(), 257);

    pad.Detach();
    m_BackEnd.Update();
    ASSERT_EQ(m_BackEnd.ReadSonyPadState(handle, state), 0);
    EXPECT_EQ(state.m_nConnected, 0);
}

TEST_F(SdlInputBackEndTest, AGenericJoystickReportsRangedAxesHatsAndButtons) {
    VirtualPad stick(0x1234, 0x5678, "Test Stick", 7, 12, 1);
    ASSERT_TRUE(stick.Attach());
    m_BackEnd.Update();
    const std::vector<SInputDeviceInstance> devices = Devices();
    const SInputDeviceInstance* listed = FindByProduct(devices, 0x1234, 0x5678);
    ASSERT_NE(listed, nullptr);
    EXPECT_FALSE(listed->m_bStandardPad);
    EXPECT_EQ(listed->m_nType, kInputTypeHid | (kInputSubtypeStandard << 8) | kInputTypeJoystick);

    const int32_t handle = m_BackEnd.OpenDevice(listed->m_InstanceGuid);
    ASSERT_GE(handle, 0);
    SJoystickCapabilities caps;
    ASSERT_TRUE(m_BackEnd.GetJoystickCapabilities(handle, caps));
    EXPECT_EQ(caps.m_nAxes, 7u);
    EXPECT_EQ(caps.m_nButtons, 12u);
    EXPECT_EQ(caps.m_nPovs, 1u);
    std::vector<SJoystickAxisObject> axes;
    ASSERT_TRUE(m_BackEnd.GetJoystickAxes(handle, axes));
    ASSERT_EQ(axes.size(), 7u);
    EXPECT_EQ(axes[3].m_eKind, EJoystickAxis::Rx);
    EXPECT_EQ(axes[6].m_eKind, EJoystickAxis::Slider);
    for (const SJoystickAxisObject& axis : axes) EXPECT_TRUE(m_BackEnd.SetJoystickAxisRange(handle, axis.m_nId, -999, 999));
    EXPECT_FALSE(m_BackEnd.SetJoystickAxisRange(handle, 7, -999, 999));

    stick.SetAxis(0, 32767);
    stick.SetAxis(1, -32768);
    stick.SetAxis(6, 0);
    stick.SetHat(0, kPadHatUp | kPadHatRight);
    stick.SetControl(11, true);
    m_BackEnd.Update();
    SJoystickState state;
    EXPECT_FALSE(m_BackEnd.ReadJoystickState(handle, state)) << "not acquired";
    ASSERT_TRUE(m_BackEnd.AcquireDevice(handle));
    ASSERT_TRUE(m_BackEnd.ReadJoystickState(handle, state));
    EXPECT_EQ(state.m_nX, 999);
    EXPECT_EQ(state.m_nY, -999);
    EXPECT_EQ(state.m_anSliders[0], 0);
    EXPECT_EQ(state.m_anPov[0], 4500u);
    EXPECT_EQ(state.m_anPov[1], 0xFFFFFFFFu);
    EXPECT_EQ(state.m_aButtons[11], 0x80);
    EXPECT_EQ(state.m_aButtons[10], 0);

    stick.Detach();
    m_BackEnd.Update();
    EXPECT_FALSE(m_BackEnd.ReadJoystickState(handle, state)) << "a pad that went cannot be read";
    EXPECT_FALSE(m_BackEnd.AcquireDevice(handle));
}

TEST_F(SdlInputBackEndTest, StoppingDropsEverything) {
    VirtualPad pad(0x045E, 0x028E, "Test Pad");
    ASSERT_TRUE(pad.Attach());
    m_BackEnd.Update();
    const int32_t keyboard = m_BackEnd.OpenDevice(InputBackEndCommon::KeyboardInstanceGuid());
    ASSERT_GE(keyboard, 0);
    pad.Detach();
    m_BackEnd.Stop();
    std::vector<SInputDeviceInstance> devices;
    EXPECT_FALSE(m_BackEnd.EnumerateDevices(devices));
    EXPECT_TRUE(devices.empty());
    EXPECT_FALSE(m_BackEnd.AcquireDevice(keyboard));
    EXPECT_LT(m_BackEnd.OpenDevice(InputBackEndCommon::KeyboardInstanceGuid()), 0);
    SStandardPadState state;
    EXPECT_EQ(m_BackEnd.GetStandardPadState(0, state), kInputResultNotConnected);
    EXPECT_TRUE(m_BackEnd.Start()) << "and it starts again";
}

} // namespace
