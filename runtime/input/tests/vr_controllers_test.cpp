// The VR controllers over the VR layer's simulated second runtime and scripted first-runtime
// functions: sticks through the dead zone, buttons, haptic pulses and vibration samples (clamped
// before they become amplitudes), and the origin information with its room for eight origins.
#include <gtest/gtest.h>

#include "platform/os/Thread.h"
#include "platform/vr/VrInput.h"
#include "runtime/input/InputFrameStep.h"
#include "runtime/input/ZGameControlWindowsOculus.h"
#include "runtime/input/ZGameControlWindowsOpenVR.h"
#include "runtime/render/VRRuntimeState.h"

namespace {

using namespace platform;

class OpenVRTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPrevious = InstallSimulatedVrInput(&m_Runtime);
        VRRuntimeState state;
        state.m_nKind = eVRRuntime_OpenVR;
        state.m_pHandle = &m_Runtime;
        PublishVRRuntimeState(state);
        SetInputMainThreadId(GetCurrentThreadId());
        ASSERT_TRUE(m_Pad.Open(false));
        m_Pad.Activate();
    }
    void TearDown() override {
        PublishVRRuntimeState(VRRuntimeState());
        InstallSimulatedVrInput(m_pPrevious);
        SetInputMainThreadId(0);
    }

    SimulatedVrInput m_Runtime;
    SimulatedVrInput* m_pPrevious = nullptr;
    ZGameControlWindowsOpenVR m_Pad;
};

TEST_F(OpenVRTest, OpeningNamesTheManifestAndTheActions) {
    EXPECT_NE(m_Runtime.GetManifestPath().find("/steamvr_actions.json"), std::string::npos);
    EXPECT_TRUE(m_Pad.IsActive());
    EXPECT_TRUE(m_Pad.HasInputPresence());
    EXPECT_TRUE(m_Pad.IsOpenVR());
    EXPECT_EQ(m_Pad.GetRank(), 0);
    PublishVRRuntimeState(VRRuntimeState());
    EXPECT_FALSE(m_Pad.IsActive()) << "only while the runtime runs";
}

TEST_F(OpenVRTest, SticksGoThroughTheDeadZoneAndButtonsFollowTheirActions) {
    m_Runtime.SetAnalogAction("/actions/main/in/LeftStick", 0.2f, 0.0f);
    m_Runtime.SetAnalogAction("/actions/main/in/RightStick", 0.625f, 0.0f);
    m_Runtime.SetAnalogAction("/actions/main/in/RightTrigger", 0.75f, 0.0f);
    m_Runtime.SetDigitalAction("/actions/main/in/ButtonA", true);
    m_Runtime.SetDigitalAction("/actions/main/in/ButtonStart", true);
    m_Pad.Poll(false);
    EXPECT_EQ(m_Runtime.GetActionStateUpdates(), 1);
    EXPECT_FLOAT_EQ(m_Pad.GetAxisValue(0), 0.0f);
    EXPECT_FLOAT_EQ(m_Pad.GetAxisRawValue(0), 0.2f);
    EXPECT_FLOAT_EQ(m_Pad.GetAxisValue(2), 0.5f);
    EXPECT_FLOAT_EQ(m_Pad.GetAxisValue(5), 0.75f);
    EXPECT_EQ(m_Pad.IsButtonDown(10), 1);
    EXPECT_EQ(m_Pad.IsButtonDown(4), 1);
    EXPECT_EQ(m_Pad.IsButtonDown(0), 0) << "the d-pad is never pressed";
    EXPECT_EQ(m_Pad.GetMappedButtons()[10], 1);
}

TEST_F(OpenVRTest, EachPollPulsesBothHandsWithTheClampedAmplitude) {
    m_Pad.SetVibration(0, 0.5f);
    m_Pad.SetVibration(1, 0.9f);
    m_Pad.Poll(false);
    const auto& pulses = m_Runtime.GetHapticPulses();
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_EQ(pulses[0].m_sAction, "/actions/main/out/HapticsLeft");
    EXPECT_EQ(pulses[1].m_sAction, "/actions/main/out/HapticsRight");
    EXPECT_FLOAT_EQ(pulses[0].m_fDuration, 0.1f);
    EXPECT_FLOAT_EQ(pulses[0].m_fFrequency, 1.0f);
    EXPECT_FLOAT_EQ(pulses[1].m_fAmplitude, 0.5f);
    m_Pad.SetVibration(0, 3.0f);
    EXPECT_FLOAT_EQ(m_Pad.GetVibration(0), 1.0f);
    m_Pad.SetVibration(0, -1.0f);
    EXPECT_FLOAT_EQ(m_Pad.GetVibration(0), 0.0f);
}

TEST_F(OpenVRTest, OriginsAreRefreshedAllAtFirstThenOneActionPerPoll) {
    SVrBindingInfo binding;
    std::memcpy(binding.m_szDevicePathName, "/user/hand/left", 16);
    std::memset(binding.m_szModeName, 'm', sizeof binding.m_szModeName);  // fills its field
    m_Runtime.SetActionBindings("/actions/main/in/ButtonA", {binding});
    m_Runtime.SetActionOrigins("/actions/main/in/ButtonA", {{0x77, 3}});
    m_Runtime.SetTrackedDeviceProperty(3, kVrPropertyManufacturerName, "Maker");
    m_Runtime.SetTrackedDeviceProperty(3, kVrPropertyRenderModelName, "model");
    m_Pad.Poll(false);
    EXPECT_FALSE(m_Pad.IsRefreshAllPending());
    EXPECT_EQ(m_Runtime.GetOriginQueries(), ZGameControlWindowsOpenVR::kInputActions);
    const SInputOriginInfo& info = m_Pad.GetOriginInfo(8);
    ASSERT_EQ(info.GetOriginCount(), 1);
    EXPECT_STREQ(info.m_aOrigins[0].m_szManufacturer, "Maker");
    EXPECT_STREQ(info.m_aOrigins[0].m_szRenderModel, "model");
    ASSERT_EQ(info.GetBindingCount(), 1);
    EXPECT_STREQ(info.m_aBindings[0].m_szDevicePath, "/user/hand/left");
    EXPECT_EQ(info.m_aBindings[0].m_szMode[127], 'm');

    for (int32_t poll = 0; poll < 12; ++poll) m_Pad.Poll(false);
    EXPECT_EQ(m_Pad.GetNextActionToRefresh(), 12);
    m_Runtime.SetTrackedDeviceProperty(3, kVrPropertyManufacturerName, "Other");
    m_Pad.Poll(false);  // refreshes action 12
    EXPECT_STREQ(m_Pad.GetOriginInfo(8).m_aOrigins[0].m_szManufacturer, "Maker");
    for (int32_t poll = 0; poll < 9; ++poll) m_Pad.Poll(false);  // actions 0 to 8
    EXPECT_STREQ(m_Pad.GetOriginInfo(8).m_aOrigins[0].m_szManufacturer, "Other");
    EXPECT_EQ(m_Pad.GetOriginInfo(13).GetOriginCount(), 0);
}

TEST_F(OpenVRTest, AnActionWithMoreOriginsThanItsBlockHoldsKeepsEight) {
    std::vector<SimulatedVrInput::SOrigin> origins;
    for (uint64_t i = 0; i < 40; ++i) origins.push_back({0x100 + i, uint32_t(i)});
    m_Runtime.SetActionOrigins("/actions/main/in/LeftStick", origins);
    m_Pad.Poll(false);
    EXPECT_EQ(m_Pad.GetOriginInfo(0).m_nOriginCount, SInputOriginInfo::kMaxRecords);
}

TEST_F(OpenVRTest, OffTheMainThreadNoOriginIsRefreshed) {
    SetInputMainThreadId(GetCurrentThreadId() + 1);
    m_Pad.Poll(false);
    EXPECT_TRUE(m_Pad.IsRefreshAllPending());
    EXPECT_EQ(m_Runtime.GetOriginQueries(), 0);
}

// ---- first runtime ----

struct SOculusScript {
    static SVrTouchInputState s_State;
    static std::vector<std::pair<uint32_t, uint8_t>> s_Samples;
    static int32_t GetInputState(void*, uint32_t, SVrTouchInputState* state) {
        *state = s_State;
        return 0;
    }
    static int32_t Submit(void*, uint32_t controller, const SVrHapticsBuffer* buffer) {
        s_Samples.emplace_back(controller, buffer->m_pSamples[0]);
        return 0;
    }
};
SVrTouchInputState SOculusScript::s_State;
std::vector<std::pair<uint32_t, uint8_t>> SOculusScript::s_Samples;

class OculusTest : public ::testing::Test {
protected:
    void SetUp() override {
        VRRuntimeState state;
        state.m_nKind = eVRRuntime_Oculus;
        state.m_pHandle = this;
        PublishVRRuntimeState(state);
        ASSERT_TRUE(m_Pad.Open(false));
        m_Pad.Activate();
    }
    void TearDown() override {
        PublishVRRuntimeState(VRRuntimeState());
        SetOculusRuntimeFunctions(OculusRuntimeFunctions());
    }
    ZGameControlWindowsOculus m_Pad;
};

TEST_F(OculusTest, WithoutTheRuntimesFunctionsInputReadsAsZero) {
    EXPECT_EQ(GetOculusRuntimeFunctions().ovr_GetInputState, nullptr) << "none here";
    m_Pad.SetVibration(0, 0.5f);
    m_Pad.Poll(false);
    EXPECT_TRUE(m_Pad.IsActive());
    EXPECT_FLOAT_EQ(m_Pad.GetAxisValue(0), 0.0f);
}

TEST_F(OculusTest, GripsPressTheBumpersAboveHalfAndVibrationSamplesAreClampedBytes) {
    OculusRuntimeFunctions functions;
    functions.ovr_GetInputState = &SOculusScript::GetInputState;
    functions.ovr_SubmitControllerVibration = &SOculusScript::Submit;
    SetOculusRuntimeFunctions(functions);
    SOculusScript::s_State = SVrTouchInputState();
    SOculusScript::s_State.m_afHandTrigger[0] = 0.5f;
    SOculusScript::s_State.m_afHandTrigger[1] = 0.51f;
    SOculusScript::s_State.m_afThumbstick[1][1] = 0.625f;
    SOculusScript::s_State.m_nButtons = (1u << 0) | (1u << 20);
    SOculusScript::s_Samples.clear();
    m_Pad.SetVibration(0, 0.5f);
    m_Pad.Poll(false);
    EXPECT_EQ(m_Pad.IsButtonDown(8), 0);
    EXPECT_EQ(m_Pad.IsButtonDown(9), 1);
    EXPECT_EQ(m_Pad.IsButtonDown(10), 1);
    EXPECT_EQ(m_Pad.IsButtonDown(4), 1);
    EXPECT_FLOAT_EQ(m_Pad.GetAxisValue(3), 0.5f);
    ASSERT_EQ(SOculusScript::s_Samples.size(), 2u);
    EXPECT_EQ(SOculusScript::s_Samples[0], std::make_pair(1u, uint8_t(127)));
    EXPECT_EQ(SOculusScript::s_Samples[1], std::make_pair(2u, uint8_t(127)));
    m_Pad.SetVibration(0, 1.5f);
    EXPECT_EQ(m_Pad.GetAmplitude(), 255) << "clamped, not wrapped";
}

} // namespace
