// Message boxes: the capture back end, nesting of captures, and the console back end that serves
// when no display exists.
#include <gtest/gtest.h>

#include "platform/os/tests/EnvironmentGuard.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageBoxCapture.h"

namespace {

TEST(MessageBox, CaptureRecordsBoxesAndNestedCapturesRestoreTheOuterOne) {
    platform::MessageBoxCapture outer;
    {
        platform::MessageBoxCapture inner;
        EXPECT_EQ(platform::GetMessageBoxBackEnd(), platform::EMessageBoxBackEnd::Capture);
        EXPECT_EQ(platform::ShowMessageBox("Caption", "inner text", platform::EMessageBoxIcon::Warning),
                  platform::EMessageBoxBackEnd::Capture);
        ASSERT_EQ(inner.Boxes().size(), 1u);
        EXPECT_EQ(inner.Boxes()[0].m_sCaption, "Caption");
        EXPECT_EQ(inner.Boxes()[0].m_sText, "inner text");
        EXPECT_EQ(inner.Boxes()[0].m_eIcon, platform::EMessageBoxIcon::Warning);
    }
    platform::ShowMessageBox(nullptr, nullptr, platform::EMessageBoxIcon::Error);
    ASSERT_EQ(outer.Boxes().size(), 1u);
    EXPECT_EQ(outer.Boxes()[0].m_sCaption, "");
    EXPECT_EQ(outer.Boxes()[0].m_sText, "");
}

TEST(MessageBox, WithoutADisplayTheTextGoesToStandardError) {
    platform_test::EnvironmentGuard environment{"DISPLAY", "WAYLAND_DISPLAY"};
    platform_test::EnvironmentGuard::Set("DISPLAY", nullptr);
    platform_test::EnvironmentGuard::Set("WAYLAND_DISPLAY", "");
    EXPECT_FALSE(platform::HasDisplay());
    EXPECT_EQ(platform::GetMessageBoxBackEnd(), platform::EMessageBoxBackEnd::Console);

    testing::internal::CaptureStderr();
    const auto backEnd = platform::ShowMessageBox("VANTOR 3", "Ä failure", platform::EMessageBoxIcon::Error);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(backEnd, platform::EMessageBoxBackEnd::Console);
    EXPECT_EQ(written, "VANTOR 3: Ä failure\n");
}

TEST(MessageBox, ADisplayVariableSelectsTheDesktopBox) {
    platform_test::EnvironmentGuard environment{"DISPLAY", "WAYLAND_DISPLAY"};
    platform_test::EnvironmentGuard::Set("DISPLAY", nullptr);
    platform_test::EnvironmentGuard::Set("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(platform::HasDisplay());
    EXPECT_EQ(platform::GetMessageBoxBackEnd(), platform::EMessageBoxBackEnd::Desktop);
}

} // namespace
