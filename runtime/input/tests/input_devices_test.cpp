// The device base, the keyboard's modifiers and edge query, and the mouse's cursor requests.
#include <gtest/gtest.h>

#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/ZKeyboardDevice.h"
#include "runtime/input/ZMouseDevice.h"
#include "runtime/input/ZScriptedInputDevices.h"

namespace {

constexpr int32_t kA = 30;
constexpr int32_t kLeftShift = 42;
constexpr int32_t kRightShift = 54;
constexpr int32_t kRightCtrl = 157;

class ZNamedKeyboard : public ZKeyboardDevice {
public:
    ZNamedKeyboard() { SetButtonNames(kKeyboardKeyNames); }
};

TEST(InputDevice, StartsNamedUnknownInactiveAndEmpty) {
    ZInputDevice device(eInputDevice_Combo, 4, 2);
    EXPECT_STREQ(device.GetName(), "Unknown");
    EXPECT_FALSE(device.IsActive());
    EXPECT_EQ(device.GetButtonCount(), 4);
    EXPECT_EQ(device.GetAxisCount(), 2);
    EXPECT_TRUE(device.HasDevice());
    EXPECT_EQ(device.GetButtonId("a"), -1);  // no name table
    EXPECT_EQ(device.GetButtonName(0), nullptr);
    device.Activate();
    EXPECT_TRUE(device.IsActive());
}

TEST(InputDevice, IndexesOutsideTheCountsReadNeutralAndChangeNothing) {
    ZInputDevice device(eInputDevice_GameController, 4, 2);
    device.SetButtonState(3, true, 100);
    device.SetAxisState(1, 0.5f, 0.6f);
    for (int32_t index : {-1, 4, 5, 1000, INT32_MAX}) {
        device.SetButtonState(index, true, 200);
        device.SetButtonTime(index, 300);
        device.ClearButton(index);
        EXPECT_EQ(device.IsButtonDown(index), 0) << index;
        EXPECT_EQ(device.GetButtonTime(index, 0), 0) << index;
    }
    for (int32_t axis : {-1, 2, 3, 99}) {
        EXPECT_EQ(device.GetAxisValue(axis), 0.0f) << axis;
        EXPECT_EQ(device.GetAxisRawValue(axis), 0.0f) << axis;
        EXPECT_EQ(device.GetAxisDelta(axis), 0.0f) << axis;
    }
    EXPECT_EQ(device.GetButtonTime(3, 2), 0);  // only the last two changes are kept
    EXPECT_EQ(device.IsButtonDown(3), 1);
    EXPECT_EQ(device.GetButtonTime(3, 0), 100);
    EXPECT_FLOAT_EQ(device.GetAxisValue(1), 0.5f);
}

TEST(InputDevice, AZeroCountDeviceHasNoArrays) {
    ZInputDevice device(eInputDevice_Mouse, 0, 0);
    device.Reset(true);
    device.ClearButton(0);
    EXPECT_EQ(device.IsButtonDown(0), 0);
    EXPECT_FALSE(device.HasLatches());
}

TEST(InputDevice, SetButtonStateKeepsTheLastTwoChanges) {
    ZInputDevice device(eInputDevice_Keyboard, 8, 0);
    device.SetButtonState(2, true, 100);
    device.SetButtonState(2, true, 150);  // no change, no stamp
    EXPECT_EQ(device.GetButtonTime(2, 0), 100);
    EXPECT_EQ(device.GetButtonTime(2, 1), 0);
    device.SetButtonState(2, false, 200);
    EXPECT_EQ(device.GetButtonTime(2, 0), 200);
    EXPECT_EQ(device.GetButtonTime(2, 1), 100);
    EXPECT_EQ(device.IsButtonDown(2), 0);
}

TEST(InputDevice, ALatchedButtonReadsUpUntilReleased) {
    ZInputDevice device(eInputDevice_Keyboard, 8, 0);
    device.SetButtonState(1, true, 100);
    device.LatchButton(1);
    EXPECT_TRUE(device.IsButtonLatched(1));
    EXPECT_EQ(device.IsButtonDown(1), 0);
    EXPECT_EQ(device.GetButtonTime(1, 0), 0);
    device.SetButtonState(1, true, 200);  // still held
    EXPECT_EQ(device.IsButtonDown(1), 0);
    device.SetButtonState(1, false, 300);  // released: the latch clears
    EXPECT_FALSE(device.IsButtonLatched(1));
    device.SetButtonState(1, true, 400);
    EXPECT_EQ(device.IsButtonDown(1), 1);
    EXPECT_EQ(device.GetButtonTime(1, 0), 400);
}

TEST(InputDevice, ResetWithoutClearingKeepsStatesAndZeroesTheRest) {
    ZInputDevice device(eInputDevice_GameController, 4, 2);
    device.SetButtonState(0, true, 100);
    device.SetAxisState(0, 0.5f, 0.5f);
    device.Reset(false);
    EXPECT_EQ(device.IsButtonDown(0), 1);
    EXPECT_EQ(device.GetButtonTime(0, 0), 0);
    EXPECT_EQ(device.GetAxisValue(0), 0.0f);
    device.Reset(true);
    EXPECT_EQ(device.IsButtonDown(0), 0);
}

int32_t CountingListener(int32_t key, int32_t, void* context, IInputDevice*) {
    auto* calls = static_cast<int32_t*>(context);
    ++*calls;
    return key == 0 ? 0 : 7;  // key 0 asks to be removed
}

TEST(InputDevice, TextListenersHaveTwoPlacesAndAnExclusiveOne) {
    ZInputDevice device(eInputDevice_Keyboard, 8, 0);
    int32_t first = 0;
    int32_t second = 0;
    EXPECT_TRUE(device.AddTextListener(&CountingListener, &first, false));
    EXPECT_TRUE(device.AddTextListener(&CountingListener, &second, false));
    EXPECT_FALSE(device.AddTextListener(&CountingListener, &second, true));
    device.NotifyTextListeners(65, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    device.NotifyTextListeners(0, 0);  // both answer 0 and are removed
    EXPECT_FALSE(device.HasTextListeners());
    EXPECT_TRUE(device.AddTextListener(&CountingListener, &first, true));
    EXPECT_TRUE(device.HasExclusiveTextListener());
    EXPECT_EQ(device.NotifyTextListeners(65, 0), 7);
    EXPECT_TRUE(device.RemoveTextListener(&CountingListener));
    EXPECT_FALSE(device.HasExclusiveTextListener());
    EXPECT_FALSE(device.RemoveTextListener(&CountingListener));
}

TEST(KeyboardDevice, KeyNamesAreCaseSensitive) {
    ZNamedKeyboard keyboard;
    EXPECT_EQ(keyboard.GetButtonId("a"), kA);
    EXPECT_EQ(keyboard.GetButtonId("A"), -1);
    EXPECT_EQ(keyboard.GetButtonId("LSHIFT"), -1);
    EXPECT_EQ(keyboard.GetButtonId(nullptr), -1);
    EXPECT_STREQ(keyboard.GetButtonName(kA), "a");
}

TEST(KeyboardDevice, ModifiersMustMatchExactly) {
    ZNamedKeyboard keyboard;
    keyboard.SetButtonState(kA, true, 10);
    EXPECT_TRUE(keyboard.IsKeyDown("a", 0));
    keyboard.SetButtonState(kLeftShift, true, 10);
    EXPECT_EQ(keyboard.GetModifierFlags(), uint32_t(eKeyMod_LeftShift));
    EXPECT_FALSE(keyboard.IsKeyDown("a", 0));
    EXPECT_TRUE(keyboard.IsKeyDown("a", eKeyMod_EitherShift));
    EXPECT_TRUE(keyboard.IsKeyDown("a", eKeyMod_LeftShift));
    EXPECT_FALSE(keyboard.IsKeyDown("a", eKeyMod_RightShift));
    EXPECT_TRUE(keyboard.IsKeyDown("a", eKeyMod_Ignore));
    EXPECT_TRUE(keyboard.IsKeyDown(nullptr, eKeyMod_EitherShift));
    EXPECT_FALSE(keyboard.IsKeyDown(nullptr, eKeyMod_Ignore));
    keyboard.SetButtonState(kLeftShift, false, 20);
    keyboard.SetButtonState(kRightShift, true, 20);
    EXPECT_TRUE(keyboard.IsKeyDown("a", eKeyMod_EitherShift));
    keyboard.SetButtonState(kRightCtrl, true, 20);
    EXPECT_FALSE(keyboard.IsKeyDown("a", eKeyMod_EitherShift));
    EXPECT_TRUE(keyboard.IsKeyDown("a", eKeyMod_EitherShift | eKeyMod_EitherCtrl));
    EXPECT_EQ(keyboard.GetModifierFlags(), uint32_t(eKeyMod_RightShift | eKeyMod_RightCtrl));
    EXPECT_FALSE(keyboard.IsKeyDown("nosuchkey", eKeyMod_Ignore));
}

TEST(KeyboardDevice, PressedSinceAskedReportsEachPressOnce) {
    ZNamedKeyboard keyboard;
    const uint32_t asked = eKeyMode_PressedSinceAsked | eKeyMod_Ignore;
    keyboard.SetButtonState(kA, true, 10);
    keyboard.Reset(false);  // keeps the key down, forgets its times
    keyboard.SetButtonState(kA, false, 15);
    keyboard.SetButtonState(kA, true, 20);
    EXPECT_FALSE(keyboard.IsKeyDown("a", asked));  // the first query after a reset
    keyboard.SetButtonState(kA, false, 30);
    EXPECT_FALSE(keyboard.IsKeyDown("a", asked));
    keyboard.SetButtonState(kA, true, 40);
    EXPECT_TRUE(keyboard.IsKeyDown("a", asked));
    EXPECT_FALSE(keyboard.IsKeyDown("a", asked));
    // A release and a new press with no query in between are not reported.
    keyboard.SetButtonState(kA, false, 50);
    keyboard.SetButtonState(kA, true, 60);
    EXPECT_FALSE(keyboard.IsKeyDown("a", asked));
}

class ZFixedRequest : public IMouseDeviceCursorPositionRequest {
public:
    ZFixedRequest(bool has, int32_t x) : m_bHas(has), m_nX(x) {}
    bool GetCursorPosition(int32_t& x, int32_t& y) override {
        x = m_nX;
        y = 2 * m_nX;
        return m_bHas;
    }
    bool m_bHas;
    int32_t m_nX;
};

TEST(MouseDevice, CursorRequestsAreAskedInOrder) {
    ZMouseDevice mouse(kMouseButtonCount, kMouseAxisCount);
    ZFixedRequest none(false, 1);
    ZFixedRequest first(true, 10);
    ZFixedRequest second(true, 20);
    mouse.AddCursorPositionRequest(&none);
    mouse.AddCursorPositionRequest(&first);
    mouse.AddCursorPositionRequest(&first);
    mouse.AddCursorPositionRequest(&second);
    EXPECT_EQ(mouse.GetCursorPositionRequests().Size(), 3u);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(mouse.GetRequestedCursorPosition(x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    mouse.RemoveCursorPositionRequest(&first);
    mouse.RemoveCursorPositionRequest(&first);
    ASSERT_TRUE(mouse.GetRequestedCursorPosition(x, y));
    EXPECT_EQ(x, 20);
    EXPECT_FALSE(mouse.IsCursorVisible());
}

TEST(GameControlDevice, ProductGuidsUseThePidVidForm) {
    const ZGuid guid = ZGameControlDevice::MakeProductGuid(0x054C, 0x0CE6);
    EXPECT_EQ(guid._a, 0x0CE6054Cu);
    EXPECT_EQ(guid._b, 0);
    EXPECT_EQ(guid._c, 0);
    const uint8_t expected[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(guid.Bytes()[i], expected[i]);
    EXPECT_TRUE(ZGameControlDevice::IsProduct(guid, 0x054C, 0x0CE6));
    EXPECT_FALSE(ZGameControlDevice::IsProduct(guid, 0x054C, 0x09CC));
}

} // namespace
