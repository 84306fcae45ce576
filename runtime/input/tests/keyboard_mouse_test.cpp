// The PC keyboard and mouse over the scripted input layer: key states by key code, Alt+Tab and
// Alt+Enter kept from the game, Right Shift from the system, text key events with their repeat,
// the text key table, and the mouse's buttons, motion, wheel and cursor.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/window/KeyboardLayout.h"
#include "runtime/input/ZKeyboardWindows.h"
#include "runtime/input/ZMouseWindows.h"
#include "runtime/input/tests/InputTestSupport.h"

namespace {

using platform::InputBackEndCommon;

struct STextLog {
    std::vector<std::pair<int32_t, int32_t>> m_aKeys;
    static int32_t Listener(int32_t key, int32_t modifiers, void* context, IInputDevice*) {
        static_cast<STextLog*>(context)->m_aKeys.emplace_back(key, modifiers);
        return 1;
    }
};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Input.Layer().Start());
        ASSERT_TRUE(m_Keyboard.Open(false));
        m_Keyboard.Activate();
    }
    void Key(uint32_t key, bool down) { m_Input.Layer().QueueKey(key, down, 0); }

    ZScopedInputLayer m_Input;
    ZKeyboardWindows m_Keyboard{InputBackEndCommon::KeyboardInstanceGuid(), nullptr, "Keyboard", "Keyboard"};
    STextLog m_Text;
};

TEST_F(KeyboardTest, KeysUpdateByKeyCodeStampedWithTheFrameClock) {
    EXPECT_TRUE(m_Keyboard.IsConnected());
    Key(0x1E, true);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Keyboard.IsButtonDown(m_Keyboard.GetButtonId("a")), 1);
    EXPECT_EQ(m_Keyboard.GetButtonTime(0x1E, 0), ZScopedInputLayer::Now());
    ZScopedInputLayer::Advance(100);
    Key(0x1E, false);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Keyboard.IsButtonDown(0x1E), 0);
    EXPECT_EQ(m_Keyboard.GetButtonTime(0x1E, 1), ZScopedInputLayer::Now() - 100);
}

TEST_F(KeyboardTest, TabAndEnterAreDroppedWhileAltIsHeldAndRightShiftComesFromTheSystem) {
    Key(56, true);  // left Alt
    Key(15, true);
    Key(28, true);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Keyboard.IsButtonDown(15), 0);
    EXPECT_EQ(m_Keyboard.IsButtonDown(28), 0);
    Key(15, false);
    Key(28, false);
    Key(56, false);
    m_Keyboard.Poll(false);
    Key(15, true);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Keyboard.IsButtonDown(15), 1) << "Tab alone is reported";

    Key(54, true);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Keyboard.IsButtonDown(54), 1);
}

TEST_F(KeyboardTest, AHeldKeyRepeatsAfterAFifthOfASecondThenEveryThirtyMilliseconds) {
    ASSERT_TRUE(m_Keyboard.AddTextListener(&STextLog::Listener, &m_Text, false));
    Key(0x1E, true);
    m_Keyboard.Poll(false);
    ASSERT_EQ(m_Text.m_aKeys.size(), 1u);
    EXPECT_EQ(m_Text.m_aKeys[0], std::make_pair(int32_t('a'), 0x200));

    ZScopedInputLayer::Advance(ZKeyboardWindows::kFirstRepeatTicks - 1);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Text.m_aKeys.size(), 1u);
    ZScopedInputLayer::Advance(1);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Text.m_aKeys.size(), 2u);
    ZScopedInputLayer::Advance(ZKeyboardWindows::kRepeatTicks - 1);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Text.m_aKeys.size(), 2u);
    ZScopedInputLayer::Advance(1);
    m_Keyboard.Poll(false);
    ASSERT_EQ(m_Text.m_aKeys.size(), 3u);
    EXPECT_EQ(m_Text.m_aKeys[2].first, int32_t('a'));

    Key(42, true);  // any new key event stops the repeat; Shift types nothing
    m_Keyboard.Poll(false);
    ZScopedInputLayer::Advance(ZKeyboardWindows::kFirstRepeatTicks);
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Text.m_aKeys.size(), 3u);

    Key(0x1E, false);
    m_Keyboard.Poll(false);
    ASSERT_EQ(m_Text.m_aKeys.size(), 4u);
    EXPECT_EQ(m_Text.m_aKeys[3].first, int32_t('A')) << "released with Shift held";
    EXPECT_EQ(m_Text.m_aKeys[3].second, 0x1 | 0x4) << "a release lacks 0x200";
}

TEST_F(KeyboardTest, BlockedPollsUpdateKeysButSendNoText) {
    ASSERT_TRUE(m_Keyboard.AddTextListener(&STextLog::Listener, &m_Text, false));
    Key(0x1E, true);
    m_Keyboard.Poll(true);
    EXPECT_EQ(m_Keyboard.IsButtonDown(0x1E), 1);
    ZScopedInputLayer::Advance(ZKeyboardWindows::kFirstRepeatTicks);
    m_Keyboard.Poll(true);
    EXPECT_TRUE(m_Text.m_aKeys.empty());
}

TEST_F(KeyboardTest, KeysPressedWhileInactiveAreNotReported) {
    m_Keyboard.Deactivate();
    Key(0x1E, true);
    m_Keyboard.Poll(false);
    m_Keyboard.Activate();
    m_Keyboard.Poll(false);
    EXPECT_EQ(m_Keyboard.IsButtonDown(0x1E), 0);
}

TEST(KeyboardText, TextKeyCodesByKey) {
    // Without a layout the US one types.
    const struct {
        int32_t m_nKey;
        bool m_bShift;
        int32_t m_nText;
    } kCases[] = {
        {201, false, 0},   {209, false, 1},   {199, false, 3},  {207, false, 4},  {200, false, 5},
        {208, false, 6},   {203, false, 7},   {205, false, 8},  {156, false, 9},  {41, false, 10},
        {211, false, 11},  {210, false, 30},  {59, false, 15},  {68, false, 24},  {87, false, 25},
        {88, false, 26},   {71, false, '7'},  {82, true, '0'},  {83, false, '.'}, {14, false, 12},
        {15, false, 14},   {28, false, 9},    {0x2B, false, 10}, {0x1E, false, 'a'}, {0x1E, true, 'A'},
        {0x03, true, '@'}, {0x39, false, ' '}, {1, false, -1},  {58, false, -1},  {29, false, -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ZKeyboardWindows::TranslateTextKey(c.m_nKey, c.m_bShift), c.m_nText) << "key " << c.m_nKey;

    platform::ScriptedKeyboardLayout layout;
    layout.SetKey(0x1A, "Ü", U'\u00FC');
    layout.SetKey(0x0D, "´", 0);  // a dead key types nothing
    platform::ScriptedKeyboardLayout* previous = platform::InstallScriptedKeyboardLayout(&layout);
    EXPECT_EQ(ZKeyboardWindows::TranslateTextKey(0x1A, false), 0xFC);
    EXPECT_EQ(ZKeyboardWindows::TranslateTextKey(0x1A, true), 0xDC);
    EXPECT_EQ(ZKeyboardWindows::TranslateTextKey(0x0D, false), -1);
    EXPECT_EQ(ZKeyboardWindows::TranslateTextKey(0x2B, false), -1) << "the layout types nothing on it";
    platform::InstallScriptedKeyboardLayout(previous);
}

TEST_F(KeyboardTest, DisplayNamesComeFromTheLayoutOrTheEnglishTable) {
    EXPECT_STREQ(m_Keyboard.GetButtonDisplayName(0x1C), "Enter");
    EXPECT_STREQ(m_Keyboard.GetButtonDisplayName(0x36), "Right Shift");
    ZKeyboardWindows closed(InputBackEndCommon::KeyboardInstanceGuid(), nullptr, "Keyboard", "Keyboard");
    EXPECT_STREQ(closed.GetButtonDisplayName(0x1C), "") << "no device";
}

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Input.Layer().Start());
        ASSERT_TRUE(m_Mouse.Open(false));
        m_Mouse.Activate();
    }

    ZScopedInputLayer m_Input;
    ZMouseWindows m_Mouse{InputBackEndCommon::MouseInstanceGuid(), nullptr, "Mouse", "Mouse"};
};

TEST_F(MouseTest, OneWheelNotchPressesWheelUpForOnePoll) {
    m_Input.Layer().AddMouseWheel(120);
    m_Mouse.Poll(false);
    EXPECT_TRUE(m_Mouse.IsAcquired()) << "acquired by its first poll";
    EXPECT_EQ(m_Mouse.IsButtonDown(8), 1);
    EXPECT_EQ(m_Mouse.IsButtonDown(9), 0);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisValue(2), 120.0f);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisDelta(2), 120.0f);
    m_Mouse.Poll(false);
    EXPECT_EQ(m_Mouse.IsButtonDown(8), 0);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisDelta(2), 0.0f);
    m_Input.Layer().AddMouseWheel(-240);
    m_Mouse.Poll(false);
    EXPECT_EQ(m_Mouse.IsButtonDown(9), 1);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisValue(2), -120.0f);
}

TEST_F(MouseTest, MotionAddsUpAndTheCursorIsInClientCoordinates) {
    m_Input.Layer().AddMouseMotion(5, -3);
    m_Input.Layer().SetCursorPosition(200, 100);
    m_Input.Layer().SetMouseButton(1, true);
    m_Mouse.Poll(false);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisDelta(0), 5.0f);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisDelta(1), -3.0f);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisValue(3), 200.0f);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisValue(4), 100.0f);
    EXPECT_EQ(m_Mouse.IsButtonDown(m_Mouse.GetButtonId("right")), 1);
    m_Input.Layer().AddMouseMotion(2, 0);
    m_Input.Layer().SetCursorPosition(202, 100);
    m_Mouse.Poll(false);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisValue(0), 7.0f);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisDelta(3), 2.0f);
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisDelta(4), 0.0f);
    EXPECT_STREQ(m_Mouse.GetButtonDisplayName(0), "mb1");
}

TEST_F(MouseTest, WithoutTheLayerNothingIsRead) {
    m_Input.Layer().Stop();
    m_Input.Layer().AddMouseMotion(5, 5);
    m_Mouse.Poll(false);
    EXPECT_FALSE(m_Mouse.IsAcquired());
    EXPECT_FLOAT_EQ(m_Mouse.GetAxisValue(0), 0.0f);
}

} // namespace
