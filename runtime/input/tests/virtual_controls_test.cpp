// The virtual pad and the combo device: the combo device's bindings in the settings store (written
// whole, validated, reset), its reads and capture, and the virtual pad's dead zones, binding
// buttons, vibration and capture.
#include <gtest/gtest.h>

#include "runtime/input/ControllerPresentation.h"
#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/ZGameControlVirtualWindows.h"
#include "runtime/input/ZGameControlWindowsX360.h"
#include "runtime/input/ZKeyboardWindows.h"
#include "runtime/input/ZMouseWindows.h"
#include "runtime/input/ZVirtualControlWindows.h"
#include "runtime/input/tests/InputTestSupport.h"

namespace {

using namespace platform;

int32_t Value(MemorySettingsStore& store, const char* name) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_TRUE(store.ReadNumber(kInputSettingsKeyPath, name, value)) << name;
    return int32_t(value);
}

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Input.Layer().Start());
        m_Keyboard.Open(false);
        m_Keyboard.Activate();
        m_Mouse.Open(false);
        m_Mouse.Activate();
    }
    MemorySettingsStore& Store() { return m_Input.Settings(); }

    ZScopedInputLayer m_Input;
    ZKeyboardWindows m_Keyboard{InputBackEndCommon::KeyboardInstanceGuid(), nullptr, "Keyboard", "Keyboard"};
    ZMouseWindows m_Mouse{InputBackEndCommon::MouseInstanceGuid(), nullptr, "Mouse", "Mouse"};
};

TEST_F(ComboTest, AnEmptyStoreGetsAll128ValuesWritten) {
    ZVirtualControlWindows combo;
    combo.SetKeyboard(&m_Keyboard);
    combo.SetMouse(&m_Mouse);
    ASSERT_TRUE(combo.Open(false));
    EXPECT_EQ(Store().CountValues(), 128u);
    EXPECT_EQ(Value(Store(), "move_up_0_nr"), 17);
    EXPECT_EQ(Value(Store(), "move_up_0_dev"), 1);
    EXPECT_EQ(Value(Store(), "aim_0_nr"), 1);
    EXPECT_EQ(Value(Store(), "aim_0_dev"), 0);
    EXPECT_EQ(Value(Store(), "holster_1_nr"), 2);
    EXPECT_EQ(Value(Store(), "holster_1_dev"), 0);
    EXPECT_EQ(Value(Store(), "move_up_1_dev"), -1);
    EXPECT_EQ(Value(Store(), "notebook_map_1_dev"), -1);
    EXPECT_EQ(combo.GetType(), eInputDevice_Combo);
    EXPECT_EQ(combo.GetBindingCount(), 32);
}

TEST_F(ComboTest, ABrokenStoredBindingPutsAll128ValuesBackToTheDefaults) {
    const struct {
        const char* m_pName;
        uint32_t m_nValue;
    } kBroken[] = {
        {"move_up_0_dev", 2},     // no such device
        {"use_0_nr", 300},        // beyond the keyboard's keys
        {"shoot_0_nr", 0xFFFFFFFB},  // a negative key
        {"reload_0_nr", 17},      // shares W with move_up, whose defaults share nothing
    };
    for (const auto& broken : kBroken) {
        Store().Clear();
        {
            ZVirtualControlWindows first;
            first.SetBinding(6, 0, SComboBinding::kKeyboard, 200);  // a valid change of its own
            first.SaveBindings();
        }
        ASSERT_TRUE(Store().WriteNumber(kInputSettingsKeyPath, broken.m_pName, broken.m_nValue));
        ZVirtualControlWindows combo;
        combo.SetKeyboard(&m_Keyboard);
        combo.SetMouse(&m_Mouse);
        combo.Open(false);
        EXPECT_EQ(Store().CountValues(), 128u);
        EXPECT_EQ(Value(Store(), "move_up_0_dev"), 1) << broken.m_pName;
        EXPECT_EQ(Value(Store(), "use_0_nr"), 18) << broken.m_pName;
        EXPECT_EQ(Value(Store(), "reload_0_nr"), 19) << broken.m_pName;
        EXPECT_EQ(Value(Store(), "pickup_0_nr"), 33) << "the whole set reverts: " << broken.m_pName;
    }
}

TEST_F(ComboTest, DefaultsThatShareAKeyStayValidAndAStoredChangeSurvives) {
    {
        ZVirtualControlWindows first;
        first.SetBinding(0, 0, SComboBinding::kKeyboard, 200);  // move_up on the Up key
        ASSERT_TRUE(first.SaveBindings());
    }
    const int32_t writes = Store().GetWriteCount();
    ZVirtualControlWindows combo;
    combo.SetKeyboard(&m_Keyboard);
    combo.SetMouse(&m_Mouse);
    EXPECT_TRUE(combo.ValidateBindings());
    combo.Open(false);
    EXPECT_TRUE(combo.ValidateBindings());
    EXPECT_EQ(combo.GetBinding(0).m_nKey0, 200) << "nothing was reset";
    EXPECT_EQ(Store().GetWriteCount(), writes + 128) << "saved once, not reset and saved again";
    EXPECT_TRUE(combo.BindingsShareKey(5, 25)) << "use2 and surrender on X";
    EXPECT_TRUE(combo.BindingsShareKey(12, 20)) << "run and precisionaim on Left Shift";
    EXPECT_TRUE(combo.BindingsShareKey(23, 28)) << "dropitem and previous_ammo on Z";
    EXPECT_FALSE(combo.BindingsShareKey(0, 1));
    EXPECT_FALSE(combo.BindingsShareKey(-1, 0));
    EXPECT_FALSE(combo.BindingsShareKey(0, 32));
}

TEST_F(ComboTest, ASlotMissingItsDeviceValueTakesItsDefaultDeviceAndKey) {
    {
        ZVirtualControlWindows first;
        first.SetBinding(19, 1, SComboBinding::kKeyboard, 36);  // holster's second slot on J
        first.SaveBindings();
    }
    ASSERT_TRUE(Store().DeleteValue(kInputSettingsKeyPath, "holster_1_dev"));
    ZVirtualControlWindows combo;
    combo.Open(false);
    EXPECT_EQ(combo.GetBinding(19).m_nDevice1, SComboBinding::kMouse);
    EXPECT_EQ(combo.GetBinding(19).m_nKey1, 2);
    EXPECT_EQ(Value(Store(), "holster_1_dev"), 0);
}

TEST_F(ComboTest, BindingsFollowTheirKeysAndButtons) {
    ZVirtualControlWindows combo;
    combo.SetKeyboard(&m_Keyboard);
    combo.SetMouse(&m_Mouse);
    combo.Open(false);
    combo.Activate();
    m_Input.Layer().QueueKey(35, true, 0);  // H: holster's first slot
    m_Input.Layer().SetMouseButton(1, true);  // aim
    m_Keyboard.Poll(false);
    m_Mouse.Poll(false);
    combo.Poll(false);
    EXPECT_EQ(combo.IsButtonDown(combo.GetButtonId("holster")), 1);
    EXPECT_EQ(combo.IsButtonDown(combo.GetButtonId("aim")), 1);
    EXPECT_EQ(combo.IsButtonDown(combo.GetButtonId("shoot")), 0);
    EXPECT_STREQ(combo.GetButtonDisplayName(13), "mb2");
    EXPECT_STREQ(combo.GetButtonDisplayName(40), "");
}

TEST_F(ComboTest, AMouseAttachedAfterTheCheckNeverReadsBeyondItsButtons) {
    {
        ZVirtualControlWindows first;
        first.SetBinding(14, 0, SComboBinding::kMouse, 200);
        first.SaveBindings();
    }
    ZVirtualControlWindows combo;
    combo.SetKeyboard(&m_Keyboard);  // no mouse yet: key 200 is not checked against it
    combo.Open(false);
    EXPECT_EQ(combo.GetBinding(14).m_nKey0, 200);
    combo.SetMouse(&m_Mouse);
    combo.Activate();
    for (int32_t button = 0; button < 8; ++button) m_Input.Layer().SetMouseButton(button, true);
    m_Mouse.Poll(false);
    combo.Poll(false);
    EXPECT_EQ(combo.IsButtonDown(14), 0);
}

TEST_F(ComboTest, ACaptureReportsTheNextKeyOnce) {
    ZVirtualControlWindows combo;
    combo.SetKeyboard(&m_Keyboard);
    combo.SetMouse(&m_Mouse);
    combo.Activate();
    static std::vector<std::pair<int32_t, int32_t>> s_Captured;
    s_Captured.clear();
    combo.SetCaptureDelegate(ComboCaptureDelegate(+[](int32_t kind, int32_t id) { s_Captured.emplace_back(kind, id); }));
    combo.Poll(false);
    EXPECT_TRUE(s_Captured.empty());
    m_Input.Layer().SetMouseButton(2, true);
    m_Input.Layer().QueueKey(0x99, true, 0);  // a key without a name
    m_Keyboard.Poll(false);
    m_Mouse.Poll(false);
    combo.Poll(false);
    combo.Poll(false);
    ASSERT_EQ(s_Captured.size(), 1u);
    EXPECT_EQ(s_Captured[0], std::make_pair(1, -1)) << "the keyboard first";
    EXPECT_FALSE(combo.IsCapturing());
}

// ---- virtual pad ----

class VirtualPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Input.Layer().Start());
        m_nPad = m_Input.Layer().PlugStandardPad(0x045E, 0x028E, "Pad");
        m_Input.Layer().Update();
        m_Physical.Open(false);
        m_Physical.Activate();
        m_Virtual.Activate();
        ResetPadBindingButtons();
    }
    void TearDown() override {
        ResetPadBindingButtons();
        ZGameControlVirtualWindows::SetPadCaptureDelegate(PadCaptureDelegate());
    }
    void Press(uint32_t buttons) {
        SPadSnapshot snapshot;
        snapshot.m_nStandardButtons = buttons;
        m_Input.Layer().SetPadSnapshot(m_nPad, snapshot);
        m_Input.Layer().Update();
        m_Virtual.Poll(false);
    }

    ZScopedInputLayer m_Input;
    int32_t m_nPad = 0;
    ZGameControlWindowsX360 m_Physical{0};
    ZGameControlVirtualWindows m_Virtual;
};

TEST_F(VirtualPadTest, WithoutALinkItReportsNoPresenceAndAnXboxPad) {
    EXPECT_FALSE(m_Virtual.HasInputPresence());
    EXPECT_FALSE(m_Virtual.HasDevice());
    EXPECT_TRUE(m_Virtual.IsXInput());
    EXPECT_FALSE(m_Virtual.IsOculus());
    EXPECT_TRUE(m_Virtual.IsConnected());
    EXPECT_FALSE(m_Virtual.Open(false));
    EXPECT_EQ(m_Virtual.GetProductGuid(), ZGameControlDevice::MakeProductGuid(0x045E, 0x028E));
    EXPECT_EQ(m_Virtual.GetButtonCount(), 26);
    EXPECT_EQ(m_Virtual.GetButtonId("camera_shoulder"), 25);
    EXPECT_EQ(m_Virtual.GetRank(), 2);
    m_Virtual.Poll(false);  // keeps its state, touches nothing
}

TEST_F(VirtualPadTest, BindingButtonsFollowThePadBindingTable) {
    m_Virtual.SetLinkedPad(&m_Physical);
    GetPadBindingButtons()[0].m_nSourceButton = ePadButton_A;  // melee_use on a
    Press(1u << platform::ePadControl_A);
    EXPECT_EQ(m_Virtual.IsButtonDown(10), 1);
    EXPECT_EQ(m_Virtual.IsButtonDown(14), 1);
    EXPECT_EQ(m_Virtual.IsButtonDown(15), 1) << "agility_disguise defaults to a";
    Press(1u << platform::ePadControl_X);
    EXPECT_EQ(m_Virtual.IsButtonDown(14), 0);
    EXPECT_EQ(m_Virtual.IsButtonDown(12), 1);
}

TEST_F(VirtualPadTest, SticksGetTheEnginesDeadZonesAndVibrationIsClampedAndHandedOn) {
    m_Virtual.SetLinkedPad(&m_Physical);
    SPadSnapshot snapshot;
    snapshot.m_anStandardAxes[2] = 32767;
    m_Input.Layer().SetPadSnapshot(m_nPad, snapshot);
    m_Input.Layer().Update();
    m_Virtual.SetVibration(0, 2.0f);
    m_Virtual.SetVibration(1, -1.0f);
    m_Virtual.Poll(false);
    EXPECT_FLOAT_EQ(m_Virtual.GetAxisValue(2), 1.0f);
    EXPECT_FLOAT_EQ(m_Virtual.GetVibration(0), 1.0f);
    EXPECT_FLOAT_EQ(m_Physical.GetVibration(0), 1.0f);
    EXPECT_FLOAT_EQ(m_Physical.GetVibration(1), 0.0f);
    EXPECT_EQ(m_Input.Layer().GetRumble(m_nPad, 0), 65535);
}

TEST_F(VirtualPadTest, ACaptureIgnoresStartAndBackAndReportsAButtonWhenReleased) {
    m_Virtual.SetLinkedPad(&m_Physical);
    static std::vector<int32_t> s_Captured;
    s_Captured.clear();
    ZGameControlVirtualWindows::SetPadCaptureDelegate(PadCaptureDelegate(+[](int32_t button) { s_Captured.push_back(button); }));
    Press((1u << platform::ePadControl_Start) | (1u << platform::ePadControl_Back));
    EXPECT_EQ(m_Virtual.GetPendingCaptureButton(), -1);
    Press(1u << platform::ePadControl_Y);
    EXPECT_EQ(m_Virtual.GetPendingCaptureButton(), ePadButton_Y);
    Press(1u << platform::ePadControl_Y);
    EXPECT_TRUE(s_Captured.empty()) << "not while held";
    Press(0);
    ASSERT_EQ(s_Captured.size(), 1u);
    EXPECT_EQ(s_Captured[0], ePadButton_Y);
    EXPECT_TRUE(ZGameControlVirtualWindows::GetPadCaptureDelegate().IsEmpty());
    Press(1u << platform::ePadControl_A);
    Press(0);
    EXPECT_EQ(s_Captured.size(), 1u);
}

} // namespace
