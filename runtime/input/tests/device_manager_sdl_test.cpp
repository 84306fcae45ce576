// The device manager on the input layer's SDL2 back end, headless, over frames of the
// application's input step with its enumerations on job workers: two virtual pads are attached,
// removed and attached again while the device indices and names hold, the controller list and
// both virtual pads follow, the controller type the interface assumes comes from the pads'
// products, keys pushed as SDL events reach the combo device, and a stored binding survives a
// restart of the manager.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/input/SdlInputBackEnd.h"
#include "platform/input/testing/VirtualPad.h"
#include "platform/os/tests/TempFolder.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/settings/MemorySettingsStore.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/jobs/tests/JqTestSupport.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/input/ControllerPresentation.h"
#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/InputFrameStep.h"
#include "runtime/input/ZGameControlVirtualWindows.h"
#include "runtime/input/ZGameControlWindowsDualShock4.h"
#include "runtime/input/ZInputDeviceManagerWindows.h"
#include "runtime/input/ZRawDeviceManager.h"
#include "runtime/input/ZVirtualControlWindows.h"

namespace {

using platform::testing::VirtualPad;

class DeviceManagerOnSdl : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::UseHeadlessSdl();
        ASSERT_TRUE(m_Folder.IsValid());
        ASSERT_EQ(JqInit(jqtest::AllQueuesConfig(2)), 2);
        ResetControllerPresentationCache();
        m_State.m_bWindowActive = true;
        m_State.m_bLastWindowActive = true;
    }
    void TearDown() override {
        JqShutdown();
        ResetControllerPresentationCache();
    }

    // One frame of the application's input step.
    void Frame(ZInputDeviceManagerWindows& devices) {
        m_Clock.m_tPrevious = m_Clock.m_tNow;
        m_Clock.m_tNow += 1 << 14;
        m_Clock.m_tRealStep = 1 << 14;
        m_Clock.m_tGameStep = 1 << 14;
        ApplicationInputStep(devices, m_State, m_Clock);
    }
    // Frames until the device change of the last attach or detach has been enumerated and
    // applied: the frame that notices it starts the job, the frame after the job applies it.
    void SettleDevices(ZInputDeviceManagerWindows& devices) {
        const int32_t enumerations = devices.GetEnumerationCount();
        Frame(devices);
        ASSERT_TRUE(devices.IsEnumerationPending());
        JqWaitJob(devices.GetRawDeviceManager()->GetJob());
        Frame(devices);
        ASSERT_FALSE(devices.IsEnumerationPending());
        ASSERT_EQ(devices.GetEnumerationCount(), enumerations + 1);
    }
    void ExpectStableNames(ZInputDeviceManagerWindows& devices) {
        const char* kNames[] = {"gc", "gc1", "cb", "kb", "ms"};
        ASSERT_EQ(devices.GetDeviceCount(), 5);
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(devices.GetDeviceName(i), ZString::FromCString(kNames[i]));
        EXPECT_EQ(devices.FindDeviceByName("gc1"), 1);
        EXPECT_EQ(devices.FindDeviceByName("cb"), 2);
    }
    static void PushKey(SDL_Scancode scancode, bool down) {
        SDL_Event event;
        SDL_zero(event);
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }

    platform_test::TempFolder m_Folder;
    ZScopedTestApplication m_Application;
    SApplicationInputState m_State;
    SInputFrameClock m_Clock;
};

TEST_F(DeviceManagerOnSdl, PadsComeGoAndComeBackWhileIndicesNamesAndBindingsHold) {
    platform::FileSettingsStore store(m_Folder / "settings.txt");
    platform::ScopedSettingsStore scopedStore(&store);
    ASSERT_EQ(platform::GetInputBackEnd(), platform::GetSdlInputBackEnd());

    {
        ZInputDeviceManagerWindows devices;
        devices.SetAsynchronousEnumeration(true);
        ASSERT_TRUE(devices.Initialize(nullptr, false));
        ASSERT_TRUE(platform::GetSdlInputBackEnd()->IsStarted());
        ExpectStableNames(devices);
        ZRawDeviceManager& raw = *devices.GetRawDeviceManager();
        EXPECT_EQ(raw.GetGameControllers().Size(), 0u);
        ZGameControlVirtualWindows* pad0 = devices.GetVirtualPad(0);
        ZGameControlVirtualWindows* pad1 = devices.GetVirtualPad(1);
        EXPECT_FALSE(devices.IsAnyPadConnected());

        VirtualPad four(0x054C, 0x09CC, "Wireless Controller");
        VirtualPad five(0x054C, 0x0CE6, "DualSense Wireless Controller");
        ASSERT_TRUE(four.Attach());
        SettleDevices(devices);
        ASSERT_TRUE(five.Attach());
        SettleDevices(devices);
        ExpectStableNames(devices);
        ASSERT_EQ(raw.GetGameControllers().Size(), 2u);
        ZGameControlDeviceWindows* fourObject = raw.GetGameControllers()[0];
        ZGameControlDeviceWindows* fiveObject = raw.GetGameControllers()[1];
        EXPECT_NE(dynamic_cast<ZGameControlWindowsDualShock4*>(fourObject), nullptr);
        EXPECT_EQ(fourObject->GetProductGuid(), ZGameControlDevice::MakeProductGuid(0x054C, 0x09CC));
        EXPECT_EQ(pad0->GetLinkedPad(), fourObject);
        EXPECT_EQ(pad1->GetLinkedPad(), fiveObject);
        EXPECT_EQ(GetUIControllerType(false, pad0), 2);
        EXPECT_EQ(GetUIControllerType(false, pad1), 3);
        EXPECT_EQ(GetUIControllerType(false, fourObject), 2);
        EXPECT_EQ(GetUIControllerType(false, fiveObject), 3);
        EXPECT_TRUE(devices.IsAnyPadConnected());

        // Cross on the first pad is "a" of virtual pad 0 ("gc").
        four.SetControl(platform::ePadControl_A, true);
        Frame(devices);
        int32_t device = -1, button = -1;
        ASSERT_TRUE(devices.FindButton("gc", "a", device, button));
        EXPECT_EQ(device, 0);
        EXPECT_EQ(devices.IsButtonDown(device, button), 1);
        EXPECT_EQ(devices.GetLastUsedDevice(), pad0);
        four.SetControl(platform::ePadControl_A, false);

        // The first pad goes: virtual pad 0 takes the second one, virtual pad 1 none.
        four.Detach();
        SettleDevices(devices);
        ExpectStableNames(devices);
        ASSERT_EQ(raw.GetGameControllers().Size(), 2u) << "the object stays, inactive";
        EXPECT_FALSE(fourObject->IsActive());
        EXPECT_EQ(pad0->GetLinkedPad(), fiveObject);
        EXPECT_EQ(pad1->GetLinkedPad(), nullptr);
        EXPECT_EQ(GetUIControllerType(false, pad0), 3);
        EXPECT_FALSE(pad1->HasInputPresence());

        // It comes back: the same object, first again by its place in the list.
        ASSERT_TRUE(four.Attach());
        SettleDevices(devices);
        ExpectStableNames(devices);
        ASSERT_EQ(raw.GetGameControllers().Size(), 2u);
        EXPECT_EQ(raw.GetGameControllers()[0], fourObject);
        EXPECT_TRUE(fourObject->IsActive());
        EXPECT_EQ(pad0->GetLinkedPad(), fourObject);
        EXPECT_EQ(pad1->GetLinkedPad(), fiveObject);
        five.SetControl(platform::ePadControl_Y, true);
        Frame(devices);
        Frame(devices);
        EXPECT_EQ(pad1->IsButtonDown(pad1->GetButtonId("y")), 1);
        EXPECT_EQ(pad1->IsButtonDown(pad1->GetButtonId("interact_pickup")), 1) << "a binding button of y";

        // Both go and come back once more.
        four.Detach();
        five.Detach();
        SettleDevices(devices);
        EXPECT_FALSE(devices.IsAnyPadConnected());
        ASSERT_TRUE(five.Attach());
        ASSERT_TRUE(four.Attach());
        SettleDevices(devices);
        EXPECT_EQ(raw.GetGameControllers().Size(), 2u);
        EXPECT_EQ(pad0->GetLinkedPad(), fourObject);
        EXPECT_EQ(pad1->GetLinkedPad(), fiveObject);

        // A binding of the key-binding screen, saved.
        ZVirtualControlWindows* combo = devices.GetComboDevice();
        combo->SetBinding(0, 0, SComboBinding::kKeyboard, 200);  // move_up on the Up key
        ASSERT_TRUE(combo->SaveBindings());
        four.Detach();
        five.Detach();
    }
    EXPECT_FALSE(platform::GetSdlInputBackEnd()->IsStarted()) << "the manager stops the layer it started";

    // The restart: the binding is read back, and a key pushed as an SDL event reaches it.
    ZInputDeviceManagerWindows devices;
    devices.SetAsynchronousEnumeration(true);
    ASSERT_TRUE(devices.Initialize(nullptr, false));
    ExpectStableNames(devices);
    ZVirtualControlWindows* combo = devices.GetComboDevice();
    EXPECT_EQ(combo->GetBinding(0).m_nKey0, 200);
    EXPECT_EQ(combo->GetBinding(0).m_nDevice0, SComboBinding::kKeyboard);
    PushKey(SDL_SCANCODE_UP, true);
    Frame(devices);
    EXPECT_EQ(combo->IsButtonDown(combo->GetButtonId("move_up")), 1);
    EXPECT_EQ(devices.GetLastUsedDevice(), devices.GetDevice(devices.FindDeviceByName("kb")));
    PushKey(SDL_SCANCODE_UP, false);
    PushKey(SDL_SCANCODE_W, true);
    Frame(devices);
    EXPECT_EQ(combo->IsButtonDown(combo->GetButtonId("move_up")), 0) << "W no longer moves up";
}

TEST_F(DeviceManagerOnSdl, AStandardPadGoesAheadOfAGenericJoystick) {
    platform::MemorySettingsStore store;
    platform::ScopedSettingsStore scopedStore(&store);
    ZInputDeviceManagerWindows devices;
    devices.SetAsynchronousEnumeration(true);
    ASSERT_TRUE(devices.Initialize(nullptr, false));
    VirtualPad stick(0x1234, 0x5678, "Flight Stick", 6, 12, 1);
    VirtualPad pad(0x045E, 0x028E, "Xbox Pad");
    ASSERT_TRUE(stick.Attach());
    SettleDevices(devices);
    ASSERT_TRUE(pad.Attach());
    SettleDevices(devices);
    const TArray<ZGameControlDeviceWindows*>& controllers = devices.GetRawDeviceManager()->GetGameControllers();
    ASSERT_EQ(controllers.Size(), 2u);
    EXPECT_TRUE(controllers[0]->IsXInput());
    EXPECT_STREQ(controllers[1]->GetName(), "Flight Stick");
    EXPECT_EQ(devices.GetVirtualPad(0)->GetLinkedPad(), controllers[0]);
    EXPECT_EQ(GetUIControllerType(false, devices.GetVirtualPad(0)), 8);

    // The virtual pad's mixer drives the motors, through the physical pad, to the device.
    EXPECT_EQ(devices.GetLastUsedDevice(), devices.GetVirtualPad(0));
    devices.GetVirtualPad(0)->SetHapticsFloor(0.5f, 0.0f);
    Frame(devices);
    EXPECT_EQ(pad.GetLowRumble(), 32767);
    pad.Detach();
    stick.Detach();
}

} // namespace
