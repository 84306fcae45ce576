// The device directory: names, lookups, queries by index, blocking, text listeners, latching; the
// scripted manager's last-used device and pad presence; and the frame's input step in its order.
#include <gtest/gtest.h>

#include "runtime/input/InputFrameStep.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"

namespace {

constexpr int64_t P = 1048576;

TEST(DeviceManager, NamesAndLookupsOfEveryType) {
    ZScriptedInputDeviceManager manager;
    manager.AddComboDevice();
    ZScriptedGameControl* pads[3] = {manager.AddGameControl(), manager.AddGameControl(), manager.AddGameControl()};
    manager.AddKeyboard("Second board");
    manager.AddKeyboard("Third board");
    manager.AddMouse();
    EXPECT_EQ(manager.GetDeviceName(0), "cb"_zs);
    EXPECT_EQ(manager.GetDeviceName(1), "gc"_zs);
    EXPECT_EQ(manager.GetDeviceName(2), "gc1"_zs);
    EXPECT_EQ(manager.GetDeviceName(3), "gc2"_zs);
    EXPECT_EQ(manager.GetDeviceName(4), "kb"_zs);
    EXPECT_EQ(manager.GetDeviceName(5), "Third board"_zs);
    EXPECT_EQ(manager.GetDeviceName(6), "ms"_zs);
    EXPECT_EQ(manager.GetDeviceName(-1), "Undefined"_zs);
    EXPECT_EQ(manager.GetDeviceName(7), "Undefined"_zs);
    struct SCase {
        const char* m_pName;
        int32_t m_nIndex;
    };
    for (const SCase& c : {SCase{"gc2", 3}, SCase{"gc", 1}, SCase{"gc0", 1}, SCase{"gc01", 2}, SCase{"gc123", -1},
                           SCase{"gcx", -1}, SCase{"gc3", -1}, SCase{"kb", 4}, SCase{"keyboard", 4},
                           SCase{"Third board", 5}, SCase{"ms", 6}, SCase{"mouse", 6}, SCase{"cb", 0},
                           SCase{"combodevice", 0}, SCase{"KB", -1}, SCase{"", -1}}) {
        EXPECT_EQ(manager.FindDeviceByName(c.m_pName), c.m_nIndex) << c.m_pName;
    }
    EXPECT_EQ(manager.FindDeviceByName(nullptr), -1);
    manager.SetDefaultGameControl(1);
    EXPECT_EQ(manager.FindDeviceByName("gc"), 2);
    EXPECT_EQ(manager.FindDeviceByName("gc0"), 1);
    EXPECT_EQ(manager.CountDevicesOfType(eInputDevice_GameController), 3);
    EXPECT_EQ(manager.CountConnectedGameControls(), 3);
    EXPECT_EQ(manager.GetNthDeviceOfType(eInputDevice_GameController, 2), pads[2]);
    EXPECT_EQ(manager.GetNthDeviceOfType(eInputDevice_GameController, 3), nullptr);
    EXPECT_EQ(manager.FindDeviceOfType(eInputDevice_GameController, -1), -1);
    EXPECT_EQ(manager.GetDeviceType(6), eInputDevice_Mouse);
    EXPECT_EQ(manager.GetDeviceType(-1), -1);
    EXPECT_EQ(manager.GetDeviceType(40), -1);
}

TEST(DeviceManager, FindButtonWithoutTheDeviceLeavesTheButtonUnwritten) {
    ZScriptedInputDeviceManager manager;
    int32_t device = 7;
    int32_t button = 7;
    EXPECT_FALSE(manager.FindButton("kb", "a", device, button));
    EXPECT_EQ(device, -1);
    EXPECT_EQ(button, 7);
    manager.AddKeyboard();
    EXPECT_TRUE(manager.FindButton("kb", "a", device, button));
    EXPECT_EQ(button, 30);
    EXPECT_FALSE(manager.FindButton("kb", "A", device, button));
    EXPECT_EQ(button, -1);
    manager.AddMouse();
    EXPECT_TRUE(manager.FindAxis("ms", "wheel", device, button));
    EXPECT_EQ(device, 1);
    EXPECT_EQ(button, 2);
}

TEST(DeviceManager, QueriesCheckEveryIndex) {
    ZScopedInputEnvironment input;
    ZScriptedGameControl* pad = input.Devices().AddGameControl();
    pad->SetButton("y", true);
    pad->SetAxis("righty", 0.5f);
    input.RunFrame(P);
    ZScriptedInputDeviceManager& manager = input.Devices();
    EXPECT_EQ(manager.IsButtonDown(0, 13), 1);
    EXPECT_FLOAT_EQ(manager.GetAxisValue(0, 3), 0.5f);
    for (int32_t index : {-1, 14, 200}) EXPECT_EQ(manager.IsButtonDown(0, index), 0) << index;
    for (int32_t index : {-1, 6, 200}) {
        EXPECT_EQ(manager.GetAxisValue(0, index), 0.0f) << index;
        EXPECT_EQ(manager.GetAxisDelta(0, index), 0.0f) << index;
    }
    for (int32_t device : {-1, 1, 31, 32, 1000}) {
        EXPECT_EQ(manager.GetDevice(device), nullptr) << device;
        EXPECT_EQ(manager.IsButtonDown(device, 0), 0) << device;
        EXPECT_EQ(manager.GetAxisValue(device, 0), 0.0f) << device;
    }
}

int32_t AcceptText(int32_t, int32_t, void*, IInputDevice*) { return 1; }

TEST(DeviceManager, AnExclusiveTextListenerHidesTheButtons) {
    ZScopedInputEnvironment input;
    ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
    keyboard->PressKey("a");
    input.RunFrame(P);
    ZScriptedInputDeviceManager& manager = input.Devices();
    EXPECT_EQ(manager.IsButtonDown(0, 30), 1);
    EXPECT_TRUE(manager.AddTextListener(0, &AcceptText, nullptr, true));
    EXPECT_EQ(manager.IsButtonDown(0, 30), 0);
    EXPECT_TRUE(manager.AddTextListener(0, &AcceptText, nullptr, false));
    EXPECT_FALSE(manager.AddTextListener(0, &AcceptText, nullptr, false));
    EXPECT_FALSE(manager.AddTextListener(3, &AcceptText, nullptr, false));
    EXPECT_TRUE(manager.RemoveTextListener(0, &AcceptText));
    EXPECT_EQ(manager.IsButtonDown(0, 30), 1);
    EXPECT_FALSE(manager.RemoveTextListener(5, &AcceptText));
}

TEST(DeviceManager, BlockingATypeBlocksEveryDeviceUnlessAPadWasLastUsed) {
    ZScriptedInputDeviceManager manager;
    ZScriptedKeyboard* keyboard = manager.AddKeyboard();
    ZScriptedGameControl* pad = manager.AddGameControl();
    EXPECT_FALSE(manager.IsAnyDeviceBlocked());
    manager.SetDeviceTypeBlocked(eInputDevice_Keyboard, true);
    EXPECT_EQ(manager.GetBlockedDeviceMask(), 1u);
    EXPECT_TRUE(manager.IsDeviceBlocked(0));
    EXPECT_TRUE(manager.IsDeviceBlocked(1));  // the mask is only tested for being non-zero
    EXPECT_FALSE(manager.IsDeviceBlocked(-1));
    manager.SetLastUsedDevice(pad);
    EXPECT_FALSE(manager.IsDeviceBlocked(0));
    manager.SetLastUsedDevice(keyboard);
    EXPECT_TRUE(manager.IsDeviceBlocked(1));
    manager.SetDeviceTypeBlocked(eInputDevice_Keyboard, false);
    EXPECT_FALSE(manager.IsDeviceBlocked(1));
}

TEST(DeviceManager, BlockedDevicesSuppressTheirActions) {
    ZScopedInputEnvironment input;
    ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
    ASSERT_TRUE(input.Parse("A=hold(kb,a);C=true;"));
    keyboard->PressKey("a");
    input.RunFrame(P);
    SActionHandle a("A");
    SActionHandle c("C");
    EXPECT_TRUE(input.Actions().IsActionActive(a, -1));
    input.Devices().SetDeviceTypeBlocked(eInputDevice_Keyboard, true);
    EXPECT_FALSE(input.Actions().IsActionActive(a, -1));
    EXPECT_TRUE(input.Actions().IsActionActive(c, -1));  // bound to no device
}

TEST(DeviceManager, FindAnyUsedButtonAfterAReset) {
    ZScopedInputEnvironment input;
    ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
    ZScriptedGameControl* pad = input.Devices().AddGameControl();
    keyboard->PressKey("b");
    input.RunFrame(P);
    keyboard->ReleaseKey("b");
    input.RunFrame(P + 100);
    int32_t device = 0;
    int32_t button = 0;
    ASSERT_TRUE(input.Devices().FindAnyUsedButton(device, button));  // pressed and released
    EXPECT_EQ(device, 0);
    EXPECT_EQ(button, 48);
    input.Devices().ResetAllDevices(true);
    EXPECT_FALSE(input.Devices().FindAnyUsedButton(device, button));
    EXPECT_EQ(device, -1);
    EXPECT_EQ(button, -1);
    pad->SetButton("x", true);
    input.RunFrame(P + 200);
    ASSERT_TRUE(input.Devices().FindAnyUsedButton(device, button));
    EXPECT_EQ(device, 1);
    EXPECT_EQ(button, 12);
}

TEST(DeviceManager, ResetListenersAreCalledOnceEach) {
    ZScriptedInputDeviceManager manager;
    static int32_t s_calls = 0;
    static bool s_clear = false;
    s_calls = 0;
    const InputResetListener listener([](bool clear) {
        ++s_calls;
        s_clear = clear;
    });
    manager.AddResetListener(listener);
    manager.AddResetListener(listener);
    manager.ResetAllDevices(true);
    EXPECT_EQ(s_calls, 1);
    EXPECT_TRUE(s_clear);
    manager.RemoveResetListener(listener);
    manager.ResetAllDevices(false);
    EXPECT_EQ(s_calls, 1);
}

TEST(DeviceManager, LatchedButtonsStayIgnoredUntilReleased) {
    ZScopedInputEnvironment input;
    ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
    ASSERT_TRUE(input.Parse("H=hold(kb,a);"));
    keyboard->PressKey("a");
    input.RunFrame(P);
    input.Devices().LatchHeldButtons();
    input.RunFrame(P + 100);
    SActionHandle hold("H");
    EXPECT_FALSE(input.Actions().IsActionActive(hold, -1));
    keyboard->ReleaseKey("a");
    input.RunFrame(P + 200);
    keyboard->PressKey("a");
    input.RunFrame(P + 300);
    EXPECT_TRUE(input.Actions().IsActionActive(hold, -1));
}

TEST(DeviceManager, PollAllAndTheOtherBaseAnswers) {
    ZScriptedInputDeviceManager manager;
    EXPECT_TRUE(manager.PollAll(false));
    EXPECT_TRUE(manager.IsKeyboardQueryEnabled() == false);
    EXPECT_EQ(manager.GetClipboardText(), nullptr);
    manager.SetClipboardText(std::string(2000, 'x').c_str());
    EXPECT_EQ(std::strlen(manager.GetClipboardText()), 1023u);
    EXPECT_FALSE(manager.IsKeyboardAvailable());
    manager.AddKeyboard();
    EXPECT_TRUE(manager.IsKeyboardAvailable());
    EXPECT_FALSE(manager.IsAnyPadConnected());
}

TEST(DeviceManager, KeyboardQueriesAnswerOnlyTheFullStopUntilEnabled) {
    ZScopedInputEnvironment input;
    ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
    keyboard->PressKey("a");
    keyboard->PressKey(".");
    input.RunFrame(P);
    EXPECT_FALSE(input.Devices().IsKeyboardKeyDown("a", 0));
    EXPECT_TRUE(input.Devices().IsKeyboardKeyDown(".", 0));
    EXPECT_EQ(input.Devices().GetKeyboardModifiers(), 0u);
}

bool g_bToggleAsked = false;
bool CountingToggleCheck(IInputDeviceManager& manager) {
    g_bToggleAsked = true;
    return manager.IsKeyboardKeyDown(".", eKeyMode_PressedSinceAsked | eKeyMod_Ignore);
}

TEST(DeviceManager, PollingAsksTheToggleCheckUnlessLocked) {
    ZScopedInputEnvironment input;
    input.Devices().AddKeyboard();
    const KeyboardToggleCheck previous = SetKeyboardToggleCheck(&CountingToggleCheck);
    g_bToggleAsked = false;
    input.Devices().PollDevicesOfType(eInputDevice_Keyboard, false);
    EXPECT_TRUE(g_bToggleAsked);
    g_bToggleAsked = false;
    input.Devices().SetKeyboardQueryToggleLocked(true);
    input.Devices().PollDevicesOfType(eInputDevice_Keyboard, false);
    EXPECT_FALSE(g_bToggleAsked);
    SetKeyboardToggleCheck(previous);
}

TEST(DeviceManager, TheLastUsedDeviceFollowsInputThatInvolvesAPad) {
    ZScopedInputEnvironment input;
    ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
    ZScriptedMouse* mouse = input.Devices().AddMouse();
    ZScriptedGameControl* pad0 = input.Devices().AddGameControl();
    ZScriptedGameControl* pad1 = input.Devices().AddGameControl();
    static int32_t s_events = 0;
    s_events = 0;
    input.Devices().AddLastUsedDeviceListener(InputDeviceListener([] { ++s_events; }));
    keyboard->PressKey("a");
    input.RunFrame(P);
    EXPECT_EQ(input.Devices().GetLastUsedDevice(), keyboard);
    EXPECT_EQ(s_events, 1);  // from none
    keyboard->ReleaseKey("a");
    mouse->Move(3.0f, 0.0f);
    input.RunFrame(P + 100);
    EXPECT_EQ(input.Devices().GetLastUsedDevice(), mouse);
    EXPECT_EQ(s_events, 1);  // keyboard to mouse is not reported
    EXPECT_FALSE(input.Devices().HasLastUsedDeviceChanged());
    mouse->Move(1.0f, -1.0f);  // jitter
    keyboard->PressKey("b");
    input.RunFrame(P + 200);
    EXPECT_EQ(input.Devices().GetLastUsedDevice(), keyboard);
    keyboard->ReleaseKey("b");
    mouse->SetCursorPosition(300.0f, 200.0f);  // the cursor position never counts
    input.RunFrame(P + 300);
    EXPECT_EQ(input.Devices().GetLastUsedDevice(), keyboard);
    pad1->SetAxis("leftx", 0.5f);  // not the current pad
    input.RunFrame(P + 400);
    EXPECT_EQ(input.Devices().GetLastUsedDevice(), keyboard);
    pad0->SetAxis("leftx", 0.5f);
    input.RunFrame(P + 500);
    EXPECT_EQ(input.Devices().GetLastUsedDevice(), pad0);
    EXPECT_EQ(s_events, 2);
    EXPECT_TRUE(input.Devices().HasLastUsedDeviceChanged());
}

TEST(DeviceManager, PadPresenceFlipsWhenTheFirstPadAppearsOrTheLastGoes) {
    ZScopedInputEnvironment input;
    static int32_t s_events = 0;
    s_events = 0;
    input.Devices().AddPadPresenceListener(InputDeviceListener([] { ++s_events; }));
    input.RunFrame(P);
    EXPECT_EQ(s_events, 0);
    ZScriptedGameControl* pad = input.Devices().AddGameControl();
    input.RunFrame(P + 100);
    EXPECT_EQ(s_events, 1);
    EXPECT_TRUE(input.Devices().IsAnyPadConnected());
    pad->GetScript().SetConnected(false);
    input.RunFrame(P + 200);
    EXPECT_EQ(s_events, 2);
    EXPECT_FALSE(input.Devices().IsAnyPadConnected());
}

bool g_bRefreshed = false;
void RecordRefresh() { g_bRefreshed = true; }

TEST(InputFrameStep, PollsInTheFixedOrder) {
    ZScopedInputEnvironment input;
    ZScriptedGameControl* pad = input.Devices().AddGameControl();
    const LastUsedDeviceChangedHook previous = SetLastUsedDeviceChangedHook(&RecordRefresh);
    g_bRefreshed = false;
    pad->SetButton("a", true);
    input.Devices().ClearCallLog();
    input.State().m_bResetRequested = true;
    input.RunFrame(P);
    using C = SInputManagerCall;
    const std::vector<C> expected = {
        {C::eUpdate},           {C::ePollDevicesOfType, 1, true},   {C::eResetAllDevices, -1, true},
        {C::ePollDevicesOfType, 0, false}, {C::ePollDevicesOfType, 4, false}, {C::ePollDevicesOfType, 2, false},
        {C::eUpdateLastUsedDevice}, {C::eHasLastUsedDeviceChanged}, {C::eEndUpdate},
    };
    EXPECT_EQ(input.Devices().GetCallLog(), expected);
    EXPECT_TRUE(g_bRefreshed);
    EXPECT_FALSE(input.State().m_bResetRequested);
    SetLastUsedDeviceChangedHook(previous);
}

TEST(InputFrameStep, AnInactiveWindowSkipsKeyboardsAndMiceAndPadsNeedPermission) {
    ZScopedInputEnvironment input;
    input.State().m_bWindowActive = false;
    input.State().m_bPadsPermitted = false;
    input.Devices().ClearCallLog();
    input.RunFrame(P);
    using C = SInputManagerCall;
    std::vector<C> expected = {
        {C::eUpdate}, {C::eResetAllDevices, -1, true}, {C::ePollDevicesOfType, 4, false},
        {C::eUpdateLastUsedDevice}, {C::eHasLastUsedDeviceChanged}, {C::eEndUpdate},
    };
    EXPECT_EQ(input.Devices().GetCallLog(), expected);
    // Nothing changed since: no reset, unless one is pending while inactive.
    input.Devices().ClearCallLog();
    input.RunFrame(P + 100);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(input.Devices().GetCallLog(), expected);
    input.State().m_bResetRequested = true;
    input.Devices().ClearCallLog();
    input.RunFrame(P + 200);
    EXPECT_EQ(input.Devices().GetCallLog()[1], C({C::eResetAllDevices, -1, true}));
    EXPECT_TRUE(input.State().m_bResetRequested);  // cleared by the next active keyboard poll
}

TEST(InputFrameStep, PublishesTheFrameClock) {
    ZScopedInputEnvironment input;
    input.RunFrame(5 * P, true);
    EXPECT_EQ(GetInputFrameClock().m_tNow, 5 * P);
    EXPECT_EQ(GetInputFrameClock().m_tRealStep, 5 * P);
    EXPECT_EQ(GetInputFrameClock().m_tGameStep, 0);
}

} // namespace
