// The scripted input device: identity, state within its counts, and vibration written back.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/input/ScriptedInputDevice.h"

namespace {

using platform::EInputDeviceKind;
using platform::ScriptedInputDevice;

TEST(ScriptedInputDevice, StateWithinItsCounts) {
    ScriptedInputDevice pad(EInputDeviceKind::GameController, 14, 6);
    EXPECT_EQ(pad.GetKind(), EInputDeviceKind::GameController);
    EXPECT_TRUE(pad.SetButton(13, true));
    EXPECT_TRUE(pad.IsButtonDown(13));
    EXPECT_TRUE(pad.SetAxis(5, 0.5f, 0.6f));
    EXPECT_FLOAT_EQ(pad.GetAxisValue(5), 0.5f);
    EXPECT_FLOAT_EQ(pad.GetAxisRawValue(5), 0.6f);
    for (int32_t index : {-1, 14, 1000}) {
        EXPECT_FALSE(pad.SetButton(index, true));
        EXPECT_FALSE(pad.IsButtonDown(index));
    }
    for (int32_t index : {-1, 6}) {
        EXPECT_FALSE(pad.SetAxis(index, 1.0f));
        EXPECT_EQ(pad.GetAxisValue(index), 0.0f);
    }
    pad.ReleaseAll();
    EXPECT_FALSE(pad.IsButtonDown(13));
    EXPECT_EQ(pad.GetAxisRawValue(5), 0.0f);
    ScriptedInputDevice empty(EInputDeviceKind::Mouse, -3, -1);
    EXPECT_EQ(empty.GetButtonCount(), 0);
    EXPECT_EQ(empty.GetAxisCount(), 0);
}

TEST(ScriptedInputDevice, IdentityAndVibration) {
    ScriptedInputDevice pad(EInputDeviceKind::GameController, 14, 6);
    pad.SetName("A name much longer than thirty-one characters");
    EXPECT_EQ(std::strlen(pad.GetName()), 31u);
    pad.SetName(nullptr);
    EXPECT_STREQ(pad.GetName(), "");
    pad.SetProduct(0x054C, 0x0CE6);
    EXPECT_EQ(pad.GetVendorId(), 0x054C);
    EXPECT_EQ(pad.GetProductId(), 0x0CE6);
    EXPECT_TRUE(pad.IsConnected());
    pad.SetXInput(true);
    EXPECT_TRUE(pad.IsXInput());
    EXPECT_FALSE(pad.IsOculus());
    pad.SetVibration(1, 0.75f);
    pad.SetVibration(2, 1.0f);
    EXPECT_FLOAT_EQ(pad.GetVibration(1), 0.75f);
    EXPECT_EQ(pad.GetVibration(2), 0.0f);
    EXPECT_EQ(pad.GetVibrationWriteCount(), 1);
}

} // namespace
