// The PC device manager over the scripted input layer: start-up (also without a layer), the
// device array and its names, hot-plugging with synchronous and job enumerations that stop once
// applied, the virtual pads following the controllers, the pad-presence and last-used-device
// events, and the clipboard.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/Clipboard.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/input/ZGameControlVirtualWindows.h"
#include "runtime/input/ZGameControlWindowsX360.h"
#include "runtime/input/ZInputDeviceManagerWindows.h"
#include "runtime/input/ZRawDeviceManager.h"
#include "runtime/input/ZVirtualControlWindows.h"
#include "runtime/input/tests/InputTestSupport.h"

namespace {

using namespace platform;

struct SEventCounts {
    int32_t m_nPadPresence = 0;
    int32_t m_nLastUsed = 0;
    void OnPadPresence() { ++m_nPadPresence; }
    void OnLastUsed() { ++m_nLastUsed; }
};

class DeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ZRawDeviceManager::ForgetApplicationOptions(); }
    void Initialize(bool asynchronous = false) {
        m_Devices.SetAsynchronousEnumeration(asynchronous);
        ASSERT_TRUE(m_Devices.Initialize(nullptr, false));
        m_Devices.AddPadPresenceListener(InputDeviceListener(&m_Events, &SEventCounts::OnPadPresence));
        m_Devices.AddLastUsedDeviceListener(InputDeviceListener(&m_Events, &SEventCounts::OnLastUsed));
    }
    void Frame() { m_Input.RunFrame(m_Devices); }
    ScriptedInputBackEnd& Layer() { return m_Input.Layer(); }
    ZGameControlVirtualWindows* Pad(int32_t i) { return m_Devices.GetVirtualPad(i); }

    ZScopedTestApplication m_Application;
    ZScopedInputLayer m_Input;
    ZInputDeviceManagerWindows m_Devices;
    SEventCounts m_Events;
};

TEST_F(DeviceManagerTest, ALayerThatCannotStartLeavesTheGameRunningWithoutDevices) {
    Layer().SetStartFails(true);
    Initialize();
    EXPECT_TRUE(m_Devices.IsInitialized());
    EXPECT_EQ(m_Devices.GetDeviceCount(), 3) << "the virtual pads and the combo device";
    EXPECT_EQ(m_Devices.FindDeviceByName("kb"), -1);
    EXPECT_FALSE(m_Devices.IsAnyPadConnected());
    EXPECT_TRUE(m_Devices.IsKeyboardAvailable());
    Frame();
    Frame();
    EXPECT_EQ(m_Devices.GetEnumerationCount(), 0);
}

TEST_F(DeviceManagerTest, StartUpBuildsTheDeviceArrayWithStableNames) {
    Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Initialize();
    ASSERT_EQ(m_Devices.GetDeviceCount(), 5);
    const char* kNames[] = {"gc", "gc1", "cb", "kb", "ms"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(m_Devices.GetDeviceName(i), ZString::FromCString(kNames[i]));
    EXPECT_EQ(m_Devices.FindDeviceByName("combodevice"), 2);
    EXPECT_EQ(m_Devices.GetDeviceType(2), eInputDevice_Combo);
    EXPECT_EQ(Pad(0)->GetLinkedPad(), m_Devices.GetRawDeviceManager()->GetGameControllers()[0]);
    EXPECT_EQ(Pad(1)->GetLinkedPad(), nullptr);
    EXPECT_TRUE(m_Devices.IsAnyPadConnected());
    EXPECT_EQ(m_Input.Settings().CountValues(), 128u) << "the combo device opened with its bindings";
    EXPECT_TRUE(m_Devices.GetComboDevice()->IsActive());
    EXPECT_EQ(m_Devices.GetLastUsedDevice(), Pad(0)) << "the first usable device";
    EXPECT_EQ(m_Devices.GetEnumerationCount(), 1);
}

TEST_F(DeviceManagerTest, APadPluggedInIsFoundLinkedAndAnnouncedOnce) {
    Initialize();
    EXPECT_FALSE(m_Devices.IsAnyPadConnected());
    Frame();
    EXPECT_EQ(m_Events.m_nPadPresence, 0);
    Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Frame();
    EXPECT_TRUE(m_Devices.IsAnyPadConnected());
    EXPECT_EQ(m_Events.m_nPadPresence, 1);
    EXPECT_NE(Pad(0)->GetLinkedPad(), nullptr);
    const int32_t enumerations = m_Devices.GetEnumerationCount();
    for (int32_t i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(m_Devices.GetEnumerationCount(), enumerations) << "no enumeration without a change";
    EXPECT_EQ(m_Events.m_nPadPresence, 1);
}

TEST_F(DeviceManagerTest, JobEnumerationsAreAppliedOnTheMainThreadAndDoNotRepeat) {
    Initialize(true);
    Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Frame();
    ASSERT_TRUE(m_Devices.IsEnumerationPending());
    EXPECT_EQ(Pad(0)->GetLinkedPad(), nullptr) << "not before the job finished";
    JqWaitJob(m_Devices.GetRawDeviceManager()->GetJob());
    Frame();
    EXPECT_FALSE(m_Devices.IsEnumerationPending());
    EXPECT_NE(Pad(0)->GetLinkedPad(), nullptr);
    const int32_t enumerations = m_Devices.GetEnumerationCount();
    for (int32_t i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(m_Devices.IsEnumerationPending()) << "a finished job is no change of its own";
    EXPECT_EQ(m_Devices.GetEnumerationCount(), enumerations);

    m_Devices.NotifyDeviceChange();  // the window's device-change message
    Frame();
    EXPECT_TRUE(m_Devices.IsEnumerationPending());
    JqWaitJob(m_Devices.GetRawDeviceManager()->GetJob());
    Frame();
    EXPECT_EQ(m_Devices.GetEnumerationCount(), enumerations + 1);
}

TEST_F(DeviceManagerTest, UnpluggingThePadOfVirtualPadZeroMovesItOnAndStopsTheMotors) {
    const int32_t first = Layer().PlugStandardPad(0x045E, 0x028E, "First");
    const int32_t second = Layer().PlugStandardPad(0x054C, 0x0DF2, "Second");
    Initialize();
    const TArray<ZGameControlDeviceWindows*>& controllers = m_Devices.GetRawDeviceManager()->GetGameControllers();
    ASSERT_EQ(controllers.Size(), 2u);
    EXPECT_EQ(Pad(0)->GetLinkedPad(), controllers[0]);
    EXPECT_EQ(Pad(1)->GetLinkedPad(), controllers[1]);
    EXPECT_EQ(Pad(1)->GetProductGuid(), ZGameControlDevice::MakeProductGuid(0x054C, 0x0DF2));
    Pad(0)->SetVibration(0, 1.0f);
    Frame();
    EXPECT_EQ(Layer().GetRumble(first, 0), 65535);
    m_Devices.UpdateLastUsedDevice();
    const int32_t lastUsedEvents = m_Events.m_nLastUsed;

    Layer().UnplugPad(first);
    Frame();
    EXPECT_FLOAT_EQ(controllers[0]->GetVibration(0), 0.0f) << "the motors of the pad left behind";
    EXPECT_EQ(Pad(0)->GetLinkedPad(), controllers[1]);
    EXPECT_EQ(Pad(0)->GetProductGuid(), ZGameControlDevice::MakeProductGuid(0x054C, 0x0DF2));
    EXPECT_EQ(Pad(1)->GetLinkedPad(), nullptr);
    EXPECT_GT(m_Events.m_nLastUsed, lastUsedEvents) << "another pad model is behind virtual pad 0";

    Layer().UnplugPad(second);
    Frame();
    EXPECT_EQ(Pad(0)->GetLinkedPad(), nullptr);
    EXPECT_EQ(Pad(0)->GetProductGuid(), ZGameControlDevice::MakeProductGuid(0x045E, 0x028E));
    EXPECT_FALSE(m_Devices.IsAnyPadConnected());
    EXPECT_EQ(m_Events.m_nPadPresence, 1) << "the last usable pad went";
}

TEST_F(DeviceManagerTest, TheLastUsedDeviceFollowsInputAndReportsOnlyChangesThatInvolveAPad) {
    const int32_t pad = Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Initialize();
    Layer().AddMouseMotion(5, 0);
    Frame();
    EXPECT_EQ(m_Devices.GetLastUsedDevice(), m_Devices.GetDevice(m_Devices.FindDeviceByName("ms")));
    EXPECT_TRUE(m_Devices.HasLastUsedDeviceChanged()) << "from the pad to the mouse";
    const int32_t events = m_Events.m_nLastUsed;

    Layer().QueueKey(0x1E, true, 0);
    Frame();
    EXPECT_EQ(m_Devices.GetLastUsedDevice(), m_Devices.GetDevice(m_Devices.FindDeviceByName("kb")));
    EXPECT_FALSE(m_Devices.HasLastUsedDeviceChanged()) << "keyboard after mouse is not reported";
    EXPECT_EQ(m_Events.m_nLastUsed, events);
    Layer().QueueKey(0x1E, false, 0);
    Layer().AddMouseMotion(1, -1);
    Layer().SetCursorPosition(300, 300);
    Frame();
    EXPECT_EQ(m_Devices.GetLastUsedDevice(), m_Devices.GetDevice(m_Devices.FindDeviceByName("kb")))
        << "jitter and the cursor do not count";

    SPadSnapshot snapshot;
    snapshot.m_nStandardButtons = 1u << ePadControl_A;
    Layer().SetPadSnapshot(pad, snapshot);
    Frame();
    EXPECT_EQ(m_Devices.GetLastUsedDevice(), Pad(0));
    EXPECT_TRUE(m_Devices.HasLastUsedDeviceChanged());
    EXPECT_EQ(m_Events.m_nLastUsed, events + 1);
}

TEST_F(DeviceManagerTest, HotPluggingOffEnumeratesOnlyAtStartUp) {
    m_Devices.SetHotplugEnabled(false);
    Initialize();
    Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Frame();
    Frame();
    EXPECT_EQ(Pad(0)->GetLinkedPad(), nullptr);
    EXPECT_EQ(m_Devices.GetEnumerationCount(), 1);
}

TEST_F(DeviceManagerTest, ClipboardTextIsCutTo1023Characters) {
    Initialize();
    SetClipboardText(nullptr);
    EXPECT_EQ(m_Devices.GetClipboardText(), nullptr);
    SetClipboardText(std::string(2000, 'x').c_str());
    const char* text = m_Devices.GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), std::string(1023, 'x'));
    SetClipboardText("short");
    EXPECT_STREQ(m_Devices.GetClipboardText(), "short");
    SetClipboardText(nullptr);
}

} // namespace
