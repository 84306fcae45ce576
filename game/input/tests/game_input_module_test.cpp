// The "game.input" module: its objects, VR tracking between the game loop's start and stop with
// a simulated headset, and the main game module's input hooks it installs.
#include <gtest/gtest.h>

#include "game/input/ZGameInputManager.h"
#include "game/input/ZGameInputModule.h"
#include "game/input/ZVRInput.h"
#include "game/main/gamemodule/InputHooks.h"
#include "platform/vr/VrDevice.h"
#include "runtime/entity/FrameUpdateRegistry.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"
#include "runtime/render/ZRenderVRDeviceBase.h"

namespace {

constexpr int64_t P = 1048576;

class GameInputModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPreviousHeadset = platform::InstallSimulatedVrDevice(&m_Headset);
        m_pPreviousDevice = SetRenderVRDevice(&m_Device);
        ASSERT_TRUE(m_Module.Initialize());
    }
    void TearDown() override {
        m_Module.Shutdown();
        SetRenderVRDevice(m_pPreviousDevice);
        platform::InstallSimulatedVrDevice(m_pPreviousHeadset);
    }

    platform::SimulatedVrDevice m_Headset;
    ZRenderVRDeviceBase m_Device;
    ZGameInputModule m_Module;
    platform::SimulatedVrDevice* m_pPreviousHeadset = nullptr;
    ZRenderVRDeviceBase* m_pPreviousDevice = nullptr;
};

platform::SVrPose HeadsetPose(float x, float y, float z) {
    platform::SVrPose pose;
    pose.m_afPosition[0] = x;
    pose.m_afPosition[1] = y;
    pose.m_afPosition[2] = z;
    return pose;
}

TEST(GameInputModuleObject, IsOneObjectNamedGameInput) {
    EXPECT_EQ(GetGameInputModule(), GetGameInputModule());
    EXPECT_EQ(GetGameInputModule()->GetName(), "game.input"_zs);
}

TEST_F(GameInputModuleTest, TracksTheHeadsetBetweenStartAndStop) {
    ZVRInput* vr = ZGameInputModule::GetVRInput();
    ASSERT_NE(vr, nullptr);
    ASSERT_NE(ZGameInputModule::GetManager(), nullptr);
    m_Headset.SetPose(platform::EVrTrackedDevice::Head, HeadsetPose(0.0f, 0.0f, 1.7f));
    m_Headset.SetPose(platform::EVrTrackedDevice::FirstController, HeadsetPose(0.3f, 0.0f, 1.0f));
    m_Headset.SetPose(platform::EVrTrackedDevice::SecondController, HeadsetPose(-0.3f, 0.0f, 1.0f));
    platform::SVrExtra extra;
    extra.m_afFirst[0] = 0.5f;
    m_Headset.SetExtra(platform::EVrTrackedDevice::SecondController, extra);

    m_Device.UpdateTracking();  // not a client before the game loop starts
    EXPECT_EQ(vr->GetRawPose(ZVRInput::eTracked_Head).m_vPosition.z, 0.0f);

    ZGameInputModule::GetManager()->OnGameLoopStart();
    EXPECT_TRUE(vr->IsTracking());
    ASSERT_EQ(m_Device.GetTrackingClients().Size(), 1u);
    m_Device.UpdateTracking();
    EXPECT_FLOAT_EQ(vr->GetWorldPose(ZVRInput::eTracked_Head).m_vPosition.z, 1.7f);
    EXPECT_FLOAT_EQ(vr->GetWorldPose(ZVRInput::eTracked_FirstHand).m_vPosition.x, 0.3f);
    EXPECT_FLOAT_EQ(vr->GetWorldPose(ZVRInput::eTracked_SecondHand).m_vPosition.x, -0.3f);
    EXPECT_FLOAT_EQ(vr->GetExtra(ZVRInput::eTracked_SecondHand).m_vFirst.x, 0.5f);

    // An untracked controller keeps its last pose.
    m_Headset.ClearPose(platform::EVrTrackedDevice::FirstController);
    m_Headset.SetPose(platform::EVrTrackedDevice::Head, HeadsetPose(0.0f, 1.0f, 1.6f));
    m_Device.UpdateTracking();
    EXPECT_FLOAT_EQ(vr->GetWorldPose(ZVRInput::eTracked_Head).m_vPosition.y, 1.0f);
    EXPECT_FLOAT_EQ(vr->GetWorldPose(ZVRInput::eTracked_FirstHand).m_vPosition.x, 0.3f);

    ZGameInputModule::GetManager()->OnGameLoopStop();
    EXPECT_FALSE(vr->IsTracking());
    EXPECT_EQ(m_Device.GetTrackingClients().Size(), 0u);
}

TEST(GameInputModuleGameLoop, TheGameLoopsStartAndStopSwitchTrackingAndTheFrameUpdateIsRegistered) {
    ZGameLoopManager loop;
    ASSERT_EQ(ZGameLoopManager::GetInstance(), &loop);
    ZRenderVRDeviceBase device;
    ZRenderVRDeviceBase* previous = SetRenderVRDevice(&device);
    ZGameInputModule module;
    ASSERT_TRUE(module.Initialize());
    EXPECT_EQ(loop.GetListenerCount("Start"_zs), 1u);
    EXPECT_EQ(loop.GetListenerCount("Stop"_zs), 1u);
    EXPECT_EQ(loop.GetFrameUpdateRegistry()->GetRegistrationCount(ZGameInputManager::kFrameUpdatePriority,
                                                                   eUpdateMode_Always),
              1u);
    ZVRInput* vr = ZGameInputModule::GetVRInput();

    loop.SetPlayMode(ePlayMode_Paused);  // started: "Start" is raised
    EXPECT_TRUE(vr->IsTracking());
    EXPECT_EQ(device.GetTrackingClients().Size(), 1u);
    loop.SetPlayMode(ePlayMode_Stopped);
    EXPECT_FALSE(vr->IsTracking());
    EXPECT_EQ(device.GetTrackingClients().Size(), 0u);

    module.Shutdown();
    EXPECT_EQ(loop.GetListenerCount("Start"_zs), 0u);
    EXPECT_EQ(loop.GetListenerCount("Stop"_zs), 0u);
    EXPECT_EQ(loop.GetFrameUpdateRegistry()->GetRegistrationCount(ZGameInputManager::kFrameUpdatePriority,
                                                                   eUpdateMode_Always),
              0u);
    SetRenderVRDevice(previous);
}

TEST_F(GameInputModuleTest, ShuttingDownWhileTrackingLeavesNoClientBehind) {
    ZGameInputModule::GetManager()->OnGameLoopStart();
    ASSERT_EQ(m_Device.GetTrackingClients().Size(), 1u);
    m_Module.Shutdown();
    EXPECT_EQ(m_Device.GetTrackingClients().Size(), 0u);
    EXPECT_EQ(ZGameInputModule::GetVRInput(), nullptr);
    EXPECT_EQ(GetVRInput(), nullptr);
    ASSERT_TRUE(m_Module.Initialize());  // TearDown shuts it down again
}

TEST_F(GameInputModuleTest, TheDotKeyIsConsumedByThePollsToggleCheck) {
    ZScopedInputEnvironment input;
    ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
    keyboard->PressKey(".");
    input.RunFrame(P);  // the keyboard poll's check consumes the press
    EXPECT_FALSE(KeyboardDotToggleCheck(input.Devices()));
    keyboard->ReleaseKey(".");
    input.RunFrame(P + 100);
    keyboard->PressKey(".");
    // Polled without the check (locked): the press is still there to be seen once.
    input.Devices().SetKeyboardQueryToggleLocked(true);
    input.RunFrame(P + 200);
    EXPECT_TRUE(KeyboardDotToggleCheck(input.Devices()));
    EXPECT_FALSE(KeyboardDotToggleCheck(input.Devices()));
}

TEST_F(GameInputModuleTest, ThePadTakingOverRefreshesTheHeroBindings) {
    ZScopedInputEnvironment input;
    ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
    ZScriptedGameControl* pad = input.Devices().AddGameControl();
    static int32_t s_refreshes = 0;
    s_refreshes = 0;
    const ZDelegate<void()> listener([] { ++s_refreshes; });
    GetHeroInputBindingsRefreshEvent().AddListener(listener);
    keyboard->PressKey("w");
    input.RunFrame(P);
    EXPECT_EQ(s_refreshes, 1);  // from no device
    keyboard->ReleaseKey("w");
    pad->SetButton("a", true);
    input.RunFrame(P + 100);
    EXPECT_EQ(s_refreshes, 2);
    input.RunFrame(P + 200);
    EXPECT_EQ(s_refreshes, 2);
    GetHeroInputBindingsRefreshEvent().RemoveListener(listener);
}

} // namespace
