// The keyboard-layout queries: nothing on the null back end, a scripted layout's answers.
#include <gtest/gtest.h>

#include "platform/window/KeyboardLayout.h"
#include "platform/window/Window.h"

namespace {

using namespace platform;

TEST(KeyboardLayout, TheNullBackEndHasNoLayout) {
    ASSERT_TRUE(UseNullWindowBackEnd());
    EXPECT_FALSE(HasKeyboardLayout());
    char16_t name[8] = {u'x'};
    EXPECT_EQ(GetKeyboardKeyName(0x1E, name, 8), 0);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(GetKeyboardKeyCharacter(0x1E), 0u);
    EXPECT_EQ(GetNumericPadKeyCode(ENumericPadKey::Digit0), 0u);
}

TEST(KeyboardLayout, AScriptedLayoutAnswersInPlaceOfTheBackEnd) {
    ScriptedKeyboardLayout layout;
    ScriptedKeyboardLayout* previous = InstallScriptedKeyboardLayout(&layout);
    layout.SetKey(0x1A, "\xC3\x9C", U'\u00FC');
    layout.SetKey(0x3A, "FESTSTELLTASTE", 0);
    EXPECT_TRUE(HasKeyboardLayout());
    char16_t name[8];
    EXPECT_EQ(GetKeyboardKeyName(0x1A, name, 8), 1);
    EXPECT_EQ(name[0], u'\u00DC');
    EXPECT_EQ(GetKeyboardKeyName(0x3A, name, 8), 7);  // cut to the buffer, zero-terminated
    EXPECT_EQ(std::u16string(name), u"FESTSTE");
    EXPECT_EQ(GetKeyboardKeyName(0x3A, name, 0), 0);
    EXPECT_EQ(GetKeyboardKeyName(0x3A, nullptr, 8), 0);
    EXPECT_EQ(GetKeyboardKeyName(0x1000, name, 8), 0);
    EXPECT_EQ(GetKeyboardKeyCharacter(0x1A), U'\u00FC');
    EXPECT_EQ(GetKeyboardKeyCharacter(0x1E), 0u);
    EXPECT_EQ(GetNumericPadKeyCode(ENumericPadKey::Digit0), 0x52u);
    EXPECT_EQ(GetNumericPadKeyCode(ENumericPadKey::Decimal), 0x53u);
    EXPECT_EQ(GetNumericPadKeyCode(ENumericPadKey::Divide), 0xB5u);
    EXPECT_EQ(GetNumericPadKeyCode(ENumericPadKey(12)), 0u);
    layout.SetNumericPadKeyCode(ENumericPadKey::Divide, 0x35);
    EXPECT_EQ(GetNumericPadKeyCode(ENumericPadKey::Divide), 0x35u);
    EXPECT_EQ(InstallScriptedKeyboardLayout(previous), &layout);
    EXPECT_FALSE(HasKeyboardLayout());
}

} // namespace
