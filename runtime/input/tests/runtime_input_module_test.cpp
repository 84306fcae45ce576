// The "Runtime.Input" module: what its registration constructs and installs, and its shutdown.
#include <gtest/gtest.h>

#include "platform/window/KeyboardLayout.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/input/ControllerPresentation.h"
#include "runtime/input/ZInputActionManager.h"
#include "runtime/input/ZRuntimeInputModule.h"
#include "runtime/input/ZScancodeNameProvider.h"
#include "runtime/input/ZInputDeviceManagerWindows.h"

namespace {

ZActionMapTextRegistration g_ModuleText("ModuleTestMap={ModuleTestAction=hold(kb,a);};");

TEST(RuntimeInputModule, RegistrationConstructsAndInstallsTheInputObjects) {
    ZScopedTestApplication application;
    application.SetOption("UseWindowsInputHotplugging"_zs, "no"_zs);
    platform::ScriptedKeyboardLayout layout;
    layout.SetNumericPadKeyCode(platform::ENumericPadKey::Divide, 0x35);
    platform::ScriptedKeyboardLayout* previous = platform::InstallScriptedKeyboardLayout(&layout);

    ZRuntimeInputModule module;
    EXPECT_EQ(module.GetName(), "Runtime.Input"_zs);
    ASSERT_TRUE(module.Initialize());
    ZInputDeviceManagerWindows* devices = ZRuntimeInputModule::GetDeviceManager();
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(GetInputDeviceManager(), devices);
    EXPECT_FALSE(devices->IsHotplugEnabled());
    EXPECT_TRUE(devices->IsAsynchronousEnumeration());
    EXPECT_FALSE(devices->IsInitialized()) << "the application initialises it with its window";
    ASSERT_NE(ZRuntimeInputModule::GetScancodeNameProvider(), nullptr);
    EXPECT_EQ(GetScancodeNameProvider(), ZRuntimeInputModule::GetScancodeNameProvider());
    EXPECT_FALSE(GetScancodeNameProvider()->IsBuilt());
    ZInputActionManager* actions = ZRuntimeInputModule::GetActionManager();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(GetInputActionManager(), actions);
    EXPECT_EQ(actions->m_tResetTime, 0);
    EXPECT_NE(ZInputActionManager::FindActionNode(actions->GetRoot(), "ModuleTestAction"), nullptr);
    EXPECT_EQ(GetNumericPadScancodes()[0].m_nVirtualKey, 0x60u);
    EXPECT_EQ(GetNumericPadScancodes()[0].m_nScancode, 0x52u);
    EXPECT_EQ(GetNumericPadScancodes()[7].m_nScancode, 0x47u);
    EXPECT_EQ(GetNumericPadScancodes()[10].m_nVirtualKey, 0x6Eu);
    EXPECT_EQ(GetNumericPadScancodes()[11].m_nScancode, 0x35u);
    EXPECT_EQ(module.GetComponentCount(), 0);

    module.Shutdown();
    EXPECT_EQ(GetInputDeviceManager(), nullptr);
    EXPECT_EQ(GetInputActionManager(), nullptr);
    EXPECT_EQ(GetScancodeNameProvider(), nullptr);
    EXPECT_EQ(ZRuntimeInputModule::GetDeviceManager(), nullptr);
    platform::InstallScriptedKeyboardLayout(previous);
}

TEST(RuntimeInputModule, HotPluggingIsOnByDefaultAndTheNumericPadIsEmptyWithoutALayout) {
    ZScopedTestApplication application;
    ZRuntimeInputModule module;
    ASSERT_TRUE(module.Initialize());
    EXPECT_TRUE(ZRuntimeInputModule::GetDeviceManager()->IsHotplugEnabled());
    for (int32_t i = 0; i < kNumericPadScancodeCount; ++i) EXPECT_EQ(GetNumericPadScancodes()[i].m_nScancode, 0u);
    module.Shutdown();
}

} // namespace
