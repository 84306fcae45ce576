// What the input layer's back ends share, through the scripted back end: a start that fails,
// slots and users as pads come and go, busy motors, the foot controller kit, product ids and the
// text of keys.
#include <gtest/gtest.h>

#include "platform/input/ScriptedInputBackEnd.h"
#include "platform/window/KeyboardLayout.h"

namespace {

using namespace platform;

TEST(InputBackEnd, ALayerThatCannotStartGivesNoDevices) {
    ScriptedInputBackEnd backEnd;
    backEnd.PlugStandardPad(0x045E, 0x028E, "Pad");
    backEnd.SetStartFails(true);
    EXPECT_FALSE(backEnd.Start());
    std::vector<SInputDeviceInstance> devices;
    EXPECT_FALSE(backEnd.EnumerateDevices(devices));
    EXPECT_TRUE(devices.empty());
    EXPECT_LT(backEnd.OpenDevice(ScriptedInputBackEnd::KeyboardInstanceGuid()), 0);
    EXPECT_NE(backEnd.StartSonyPads(), 0);
    SStandardPadCapabilities caps;
    EXPECT_EQ(backEnd.GetStandardPadCapabilities(0, caps), kInputResultNotConnected);
}

TEST(InputBackEnd, StandardSlotsGoLowestFirstAndAFifthPadWaitsForOne) {
    ScriptedInputBackEnd backEnd;
    ASSERT_TRUE(backEnd.Start());
    int32_t pads[5];
    for (int32_t& pad : pads) pad = backEnd.PlugStandardPad(0x045E, 0x028E, "Pad");
    backEnd.Update();
    SStandardPadCapabilities caps;
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(backEnd.GetStandardPadCapabilities(slot, caps), kInputResultOk);

    SPadSnapshot snapshot;
    snapshot.m_nStandardButtons = 1u << ePadControl_Y;
    backEnd.SetPadSnapshot(pads[4], snapshot);
    backEnd.UnplugPad(pads[1]);
    backEnd.Update();
    SStandardPadState state;
    ASSERT_EQ(backEnd.GetStandardPadState(1, state), kInputResultOk) << "the waiting pad takes the freed slot";
    EXPECT_EQ(state.m_nButtons, eStandardPad_Y);

    std::vector<SInputDeviceInstance> devices;
    ASSERT_TRUE(backEnd.EnumerateDevices(devices));
    ASSERT_EQ(devices.size(), 6u);
}

TEST(InputBackEnd, BusyMotorsAnswerBusyUntilTheyTakeTheRequest) {
    ScriptedInputBackEnd backEnd;
    ASSERT_TRUE(backEnd.Start());
    const int32_t pad = backEnd.PlugStandardPad(0x045E, 0x028E, "Pad");
    backEnd.Update();
    backEnd.SetBusyRumbles(2);
    SStandardPadVibration vibration;
    vibration.m_nLeftMotorSpeed = 7;
    EXPECT_EQ(backEnd.SetStandardPadVibration(0, vibration), kInputResultBusy);
    EXPECT_EQ(backEnd.SetStandardPadVibration(0, vibration), kInputResultBusy);
    EXPECT_EQ(backEnd.SetStandardPadVibration(0, vibration), kInputResultOk);
    EXPECT_EQ(backEnd.GetRumble(pad, 0), 7);
    EXPECT_EQ(backEnd.GetRumbleCount(pad), 1);
    EXPECT_EQ(backEnd.SetStandardPadVibration(3, vibration), kInputResultNotConnected);
}

TEST(InputBackEnd, AMakersPadOfAnotherProductIsAStandardPad) {
    ScriptedInputBackEnd backEnd;
    ASSERT_TRUE(backEnd.Start());
    backEnd.PlugStandardPad(0x054C, 0x0DF2, "Other");
    backEnd.PlugStandardPad(0x054C, 0x0CE6, "Five");
    backEnd.Update();
    std::vector<SInputDeviceInstance> devices;
    ASSERT_TRUE(backEnd.EnumerateDevices(devices));
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_TRUE(devices[2].m_bStandardPad);
    EXPECT_FALSE(devices[3].m_bStandardPad);
    EXPECT_TRUE(InputBackEndCommon::IsSonyPadProduct(0x054C, 0x0BA0));
    EXPECT_FALSE(InputBackEndCommon::IsSonyPadProduct(0x054D, 0x0BA0));
}

TEST(InputBackEnd, TheFootControllerKitIsThereOnlyWhenScripted) {
    ScriptedInputBackEnd backEnd;
    ASSERT_TRUE(backEnd.Start());
    EXPECT_NE(backEnd.LoadFootControllerKit(512), 0);
    backEnd.SetFootControllerKit(true);
    EXPECT_NE(backEnd.LoadFootControllerKit(511), 0);
    ASSERT_EQ(backEnd.LoadFootControllerKit(512), 0);
    backEnd.StartFootControllerKit();
    backEnd.SetFootController(true, 6, 0.5f, -1.0f, 0.25f);
    EXPECT_EQ(backEnd.CountFootControllers(), 1);
    float axes[4];
    ASSERT_TRUE(backEnd.ReadFootControllerAxes(0, 0, axes));
    EXPECT_FLOAT_EQ(axes[1], -1.0f);
    EXPECT_FLOAT_EQ(axes[3], 0.25f);
    EXPECT_FALSE(backEnd.ReadFootControllerAxes(1, 0, axes));
}

TEST(InputBackEnd, ProductIdentifiersHaveThePidVidForm) {
    const SInputGuid guid = MakeInputProductGuid(0x054C, 0x0CE6);
    EXPECT_EQ(guid.m_nData1, 0x0CE6054Cu);
    EXPECT_EQ(guid.m_aData4[2], 'P');
    EXPECT_EQ(guid.m_aData4[7], 'D');
    uint16_t vendor = 0, product = 0;
    ASSERT_TRUE(GetInputProductIds(guid, vendor, product));
    EXPECT_EQ(vendor, 0x054C);
    EXPECT_EQ(product, 0x0CE6);
    SInputGuid other = guid;
    other.m_aData4[0] = 1;
    EXPECT_FALSE(GetInputProductIds(other, vendor, product));
}

TEST(InputBackEnd, KeyTextFollowsTheLayoutAndShift) {
    // Without a layout: the US one.
    EXPECT_EQ(TranslateKeyText(0x1E, false), U'a');
    EXPECT_EQ(TranslateKeyText(0x1E, true), U'A');
    EXPECT_EQ(TranslateKeyText(0x03, true), U'@');
    EXPECT_EQ(TranslateKeyText(0x39, false), U' ');
    EXPECT_EQ(TranslateKeyText(0x01, false), 0u) << "escape types nothing";
    EXPECT_EQ(TranslateKeyText(0x300, false), 0u);

    ScriptedKeyboardLayout layout;
    layout.SetKey(0x15, "Z", U'z');   // a German layout's Z key
    layout.SetKey(0x03, "2", U'2');
    layout.SetKey(0x0C, "ß", U'\u00DF');
    layout.SetKey(0x27, "Ö", U'\u00F6');
    ScriptedKeyboardLayout* previous = InstallScriptedKeyboardLayout(&layout);
    EXPECT_EQ(TranslateKeyText(0x15, false), U'z');
    EXPECT_EQ(TranslateKeyText(0x15, true), U'Z');
    EXPECT_EQ(TranslateKeyText(0x27, true), U'\u00D6');
    EXPECT_EQ(TranslateKeyText(0x0C, true), U'\u00DF') << "a key the US layout types otherwise keeps its character";
    EXPECT_EQ(TranslateKeyText(0x03, true), U'@');
    EXPECT_EQ(TranslateKeyText(0x1E, false), 0u) << "a key the layout lists no character for";
    InstallScriptedKeyboardLayout(previous);
}

} // namespace
