// The raw device manager over the scripted input layer: which way serves each instance (standard
// pad slots, the maker's records, the foot controller, the generic joystick, VR), the device type
// rules, objects kept across unplugging and replugging, the order of the controller list, and
// the survey's standard pad marker read whatever the locale.
#include <gtest/gtest.h>

#include "platform/survey/ScriptedSurveySource.h"
#include "platform/vr/VrInput.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/input/ZGameControlWindows.h"
#include "runtime/input/ZGameControlWindows3dRudder.h"
#include "runtime/input/ZGameControlWindowsDualShock4.h"
#include "runtime/input/ZGameControlWindowsOpenVR.h"
#include "runtime/input/ZGameControlWindowsX360.h"
#include "runtime/input/ZKeyboardWindows.h"
#include "runtime/input/ZMouseWindows.h"
#include "runtime/input/ZRawDeviceManager.h"
#include "runtime/input/tests/InputTestSupport.h"
#include "runtime/render/VRRuntimeState.h"

namespace {

using namespace platform;

class RawDeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZRawDeviceManager::ForgetApplicationOptions();
        ASSERT_TRUE(Layer().Start());
    }
    void TearDown() override { ZRawDeviceManager::ForgetApplicationOptions(); }

    ScriptedInputBackEnd& Layer() { return m_Input.Layer(); }
    void Enumerate() {
        Layer().Update();
        ASSERT_TRUE(m_Raw.EnumerateAndApply(false));
    }
    const TArray<ZGameControlDeviceWindows*>& Controllers() { return m_Raw.GetGameControllers(); }
    int32_t ActiveControllers() {
        int32_t count = 0;
        for (ZGameControlDeviceWindows* controller : Controllers()) count += controller->IsActive() ? 1 : 0;
        return count;
    }

    ZScopedTestApplication m_Application;
    ZScopedInputLayer m_Input;
    ZRawDeviceManager m_Raw{nullptr};
};

TEST_F(RawDeviceManagerTest, TheFirstEnumerationFindsTheKeyboardMouseAndPads) {
    Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    m_Raw.StartControllerKits();
    Enumerate();
    ASSERT_EQ(m_Raw.GetKeyboards().Size(), 1u);
    ASSERT_EQ(m_Raw.GetMice().Size(), 1u);
    EXPECT_TRUE(m_Raw.GetKeyboards()[0]->IsConnected());
    EXPECT_TRUE(m_Raw.GetKeyboards()[0]->IsAcquired());
    EXPECT_TRUE(m_Raw.GetMice()[0]->IsActive());
    ASSERT_EQ(Controllers().Size(), 1u);
    auto* pad = dynamic_cast<ZGameControlWindowsX360*>(Controllers()[0]);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetXInputSlot(), 0);
    EXPECT_EQ(pad->GetProductGuid(), ZGameControlDevice::MakeProductGuid(0x045E, 0x028E));
    EXPECT_FALSE(pad->GetInstanceGuid().IsNull());
    EXPECT_TRUE(m_Raw.GetDescriptors().IsEmpty());
}

TEST_F(RawDeviceManagerTest, StandardPadsTakeSlotsInOrderAndOneWithoutASlotIsSkipped) {
    for (int32_t i = 0; i < 5; ++i) Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(dynamic_cast<ZGameControlWindowsX360&>(*Controllers()[i]).GetXInputSlot(), int32_t(i));
}

TEST_F(RawDeviceManagerTest, AReplugReactivatesTheSameObjectWithItsNewSlot) {
    const int32_t first = Layer().PlugStandardPad(0x045E, 0x028E, "First");
    Layer().PlugStandardPad(0x045E, 0x02A1, "Second");
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 2u);
    ZGameControlDeviceWindows* firstObject = Controllers()[0];
    ZGameControlDeviceWindows* secondObject = Controllers()[1];

    Layer().UnplugPad(first);
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 2u) << "objects stay";
    EXPECT_FALSE(firstObject->IsActive());
    EXPECT_TRUE(secondObject->IsActive());
    EXPECT_EQ(dynamic_cast<ZGameControlWindowsX360&>(*secondObject).GetXInputSlot(), 1);

    // Plugged in again, the first pad gets slot 0 back; a third pad took nothing meanwhile.
    Layer().PlugStandardPad(0x045E, 0x028E, "First");
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 2u) << "no second object for the same pad";
    EXPECT_TRUE(firstObject->IsActive());
    EXPECT_EQ(dynamic_cast<ZGameControlWindowsX360&>(*firstObject).GetXInputSlot(), 0);
}

TEST_F(RawDeviceManagerTest, DeviceTypesDecideWhatIsListed) {
    SPadIdentity limited;
    limited.m_sName = "Limited";
    limited.m_nIdentityHash = 1;
    limited.m_nVendorId = 0x1111;
    limited.m_nAxes = 6;
    limited.m_nButtons = 8;
    limited.m_nType = kInputTypeHid | (kInputSubtypeLimited << 8) | kInputTypeJoystick;
    SPadIdentity joystick = limited;
    joystick.m_sName = "Old Joystick";
    joystick.m_nIdentityHash = 2;
    joystick.m_nType = kInputTypeJoystick;  // not of the human-interface class: never listed
    SPadIdentity gamepad = limited;
    gamepad.m_sName = "Old Gamepad";
    gamepad.m_nIdentityHash = 3;
    gamepad.m_nType = kInputTypeGamepad;
    Layer().PlugPad(limited);
    Layer().PlugPad(joystick);
    Layer().PlugPad(gamepad);
    Layer().PlugJoystick(0x2222, 0x0001, "Generic", 6, 10, 1);
    Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    m_Application.SetOption("DontUseDirectInputGamepads"_zs, "yes"_zs);
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 1u) << "only the limited pad: the others are generic pads";
    EXPECT_STREQ(Controllers()[0]->GetName(), "Limited");
    EXPECT_EQ(m_Raw.GetKeyboards().Size(), 1u);

    ZRawDeviceManager::ForgetApplicationOptions();
    m_Application.SetOption("DontUseDirectInputGamepads"_zs, "no"_zs);
    ZRawDeviceManager other(nullptr);
    ASSERT_TRUE(other.EnumerateAndApply(false));
    EXPECT_EQ(other.GetGameControllers().Size(), 4u) << "all but the old joystick";
}

TEST_F(RawDeviceManagerTest, TheControllerListGoesByRank) {
    Layer().PlugJoystick(0x2222, 0x0001, "Fallback", 4, 10, 1);
    Layer().PlugJoystick(0x2222, 0x0002, "Full", 6, 10, 1);
    Layer().PlugJoystick(0x054C, 0x05C4, "Maker", 6, 14, 1);  // read as a joystick: no standard layout
    Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 4u);
    EXPECT_NE(dynamic_cast<ZGameControlWindowsX360*>(Controllers()[0]), nullptr);
    EXPECT_STREQ(Controllers()[1]->GetName(), "Maker");
    EXPECT_STREQ(Controllers()[2]->GetName(), "Full");
    EXPECT_STREQ(Controllers()[3]->GetName(), "Fallback");

    // VR controllers of the second runtime go ahead of everything.
    SimulatedVrInput runtime;
    runtime.SetTrackedDeviceClass(1, kVrTrackedDeviceClassController);
    SimulatedVrInput* previous = InstallSimulatedVrInput(&runtime);
    VRRuntimeState state;
    state.m_nKind = eVRRuntime_OpenVR;
    state.m_pHandle = &runtime;
    PublishVRRuntimeState(state);
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 5u);
    EXPECT_TRUE(Controllers()[0]->IsOpenVR());
    EXPECT_TRUE(Controllers()[0]->IsActive());
    EXPECT_EQ(m_Raw.GetStoredProbe().m_nOpenVRControllers, 1);
    PublishVRRuntimeState(VRRuntimeState());
    InstallSimulatedVrInput(previous);
    Enumerate();
    EXPECT_FALSE(Controllers()[0]->IsActive()) << "deactivated once the runtime reports none";
}

TEST_F(RawDeviceManagerTest, TheMakersPadsTakeHandlesAndTheProbeSeesThemComeAndGo) {
    m_Raw.StartControllerKits();
    ASSERT_TRUE(m_Raw.IsSonyAvailable());
    const int32_t pad = Layer().PlugStandardPad(0x054C, 0x09CC, "DS4");
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 1u);
    auto* controller = dynamic_cast<ZGameControlWindowsDualShock4*>(Controllers()[0]);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetPadHandle(), m_Raw.GetSonyHandles()[0]);
    EXPECT_TRUE(controller->IsConnected());
    EXPECT_EQ(m_Raw.ReadProbe(), m_Raw.GetStoredProbe());

    Layer().UnplugPad(pad);
    Layer().Update();
    Enumerate();
    EXPECT_FALSE(controller->IsActive());
    Layer().PlugStandardPad(0x054C, 0x09CC, "DS4");
    Layer().Update();
    EXPECT_NE(m_Raw.ReadProbe(), m_Raw.GetStoredProbe()) << "its connection count grew";
    Enumerate();
    EXPECT_TRUE(controller->IsActive());
    EXPECT_EQ(Controllers().Size(), 1u);
}

TEST_F(RawDeviceManagerTest, AFootControllerIsReadThroughItsKit) {
    Layer().SetFootControllerKit(true);
    Layer().SetFootController(true, 6, 0.0f, 0.0f, 0.0f);
    m_Raw.StartControllerKits();
    EXPECT_TRUE(Layer().IsFootControllerKitStarted());
    Layer().PlugJoystick(0x2DFA, 0x0001, "3dRudder", 6, 0, 0);
    Enumerate();
    ASSERT_EQ(Controllers().Size(), 1u);
    auto* foot = dynamic_cast<ZGameControlWindows3dRudder*>(Controllers()[0]);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->GetPort(), 0);
    EXPECT_EQ(m_Raw.GetStoredProbe().m_nFootControllers, 1);
}

TEST_F(RawDeviceManagerTest, AMarkedRowWithoutIdsDoesNotTakeTheKeyboardForAStandardPad) {
    ScriptedSurveySource survey;
    SSurveyObject row;
    row.Set("DeviceID", SSurveyValue::Text("HID\\IG_00\\unreadable"));  // reads as vendor 0, product 0
    survey.AddObject(ESurveyNamespace::Cimv2, "Win32_PnPEntity", row);
    ScopedSurveySource scoped(&survey);
    Enumerate();
    EXPECT_EQ(m_Raw.GetKeyboards().Size(), 1u);
    EXPECT_EQ(m_Raw.GetMice().Size(), 1u);
}

TEST_F(RawDeviceManagerTest, WithoutTheLayerNothingIsEnumerated) {
    Layer().Stop();
    EXPECT_FALSE(m_Raw.EnumerateAndApply(false));
    EXPECT_TRUE(m_Raw.GetKeyboards().IsEmpty());
    m_Raw.SetJob(1);
    ASSERT_TRUE(Layer().Start());
    EXPECT_FALSE(m_Raw.EnumerateAndApply(false)) << "not while a job runs";
    m_Raw.SetJob(0);
}

TEST(RawDeviceManagerSurvey, TheStandardPadMarkerAndIdsAreReadInTheCRule) {
    ScriptedSurveySource survey;
    auto row = [](const char* id) {
        SSurveyObject object;
        object.Set("DeviceID", SSurveyValue::Text(id));
        return object;
    };
    survey.AddObject(ESurveyNamespace::Cimv2, "Win32_PnPEntity", row("HID\\VID_045e&PID_02ff&IG_00\\7&1"));
    survey.AddObject(ESurveyNamespace::Cimv2, "Win32_PnPEntity", row("HID\\VID_054C&PID_09CC\\7&2"));
    survey.AddObject(ESurveyNamespace::Cimv2, "Win32_PnPEntity", row("HID\\VID_12&PID_0001&IG_01"));
    ScopedSurveySource scoped(&survey);
    EXPECT_TRUE(ZRawDeviceManager::IsXInputDeviceByWmi(0x02FF045E));
    EXPECT_FALSE(ZRawDeviceManager::IsXInputDeviceByWmi(0x09CC054C)) << "no marker";
    EXPECT_TRUE(ZRawDeviceManager::IsXInputDeviceByWmi(0x00010000)) << "an unreadable vendor reads 0";
    survey.FailClass(ESurveyNamespace::Cimv2, "Win32_PnPEntity", kSurveyErrorFailed);
    EXPECT_FALSE(ZRawDeviceManager::IsXInputDeviceByWmi(0x02FF045E));
}

TEST(RawDeviceManagerIdentifiers, InstanceGuidsInIdentifierForm) {
    ZGameControlWindowsX360 pad(0);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    pad.SetInstanceGuid(ZGuid(0x11223344, 0x5566, 0x7788, bytes));
    const ZGuid identifier = ZRawDeviceManager::GetDeviceInstanceGuid(&pad);
    EXPECT_EQ(identifier._a, 0x11223344u);
    EXPECT_EQ(identifier.Bytes()[0], 8);
    EXPECT_EQ(identifier.Bytes()[7], 1);
    EXPECT_TRUE(ZRawDeviceManager::GetDeviceInstanceGuid(nullptr).IsNull());
}

} // namespace
