// The vibration mixer: envelopes, effect durations, requests, floors, the paused game, the
// last-used device and the outputs.
#include <gtest/gtest.h>

#include "runtime/input/ZHapticsBase.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"

namespace {

constexpr int64_t P = 1048576;

float Envelope(int32_t effect, int32_t motor, float x) {
    ZGameControlDevice pad(14, 6);
    return pad.GetHaptics()->GetPreset(effect).m_aMotors[motor].Evaluate(x);
}

TEST(Haptics, EnvelopesOfThePresets) {
    struct SCase {
        int32_t m_nEffect;
        int32_t m_nMotor;
        float m_fX;
        float m_fValue;
    };
    const SCase cases[] = {
        {3, 0, 0.01f, 0.666667f}, {3, 0, 0.0275f, 0.5f}, {3, 0, 0.1f, 0.414286f}, {3, 0, 0.5f, 0.0f},
        {6, 0, 0.045f, 0.5f},     {6, 1, 0.045f, 0.55f}, {1, 1, 0.0f, 1.0f},      {1, 1, 0.036f, 1.0f},
        {1, 0, 0.01f, 0.0f},      {1, 1, 0.037f, 0.0f},  {3, 0, -0.01f, 0.0f},    {6, 0, -0.5f, 0.0f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(Envelope(c.m_nEffect, c.m_nMotor, c.m_fX), c.m_fValue, 1e-5f)
            << "effect " << c.m_nEffect << " motor " << c.m_nMotor << " at " << c.m_fX;
}

TEST(Haptics, EffectDurations) {
    ZGameControlDevice pad(14, 6);
    EXPECT_NEAR(pad.GetHaptics()->GetEffectDuration(6), 0.92f, 1e-6f);
    EXPECT_NEAR(pad.GetHaptics()->GetEffectDuration(8), 0.36f, 1e-6f);
    EXPECT_NEAR(pad.GetHaptics()->GetEffectDuration(1), 0.05f, 1e-6f);
    EXPECT_EQ(pad.GetHaptics()->GetEffectDuration(0), 0.0f);
    EXPECT_EQ(pad.GetHaptics()->GetEffectDuration(13), 0.0f);
}

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPad = m_Input.Devices().AddGameControl();
        m_Input.RunFrame(P);
    }
    ZHapticsBase& Haptics() { return *m_pPad->GetHaptics(); }
    float Motor(int32_t motor) { return m_pPad->GetScript().GetVibration(motor); }

    ZScopedInputEnvironment m_Input;
    ZScriptedGameControl* m_pPad = nullptr;
};

TEST_F(HapticsTest, ASixthRequestIsRefusedAndEffectZeroClears) {
    for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(m_pPad->PlayHapticEffect(2, 0.0f, 1.0f, i == 0));
    EXPECT_FALSE(m_pPad->PlayHapticEffect(2, 0.0f, 1.0f, false));
    EXPECT_EQ(Haptics().GetRequestCount(), 5);
    EXPECT_EQ(Haptics().GetImportantCount(), 1);
    EXPECT_FALSE(m_pPad->PlayHapticEffect(0, 0.0f, 1.0f, false));  // full: even effect 0 is refused
    Haptics().Stop();
    EXPECT_TRUE(m_pPad->PlayHapticEffect(2, 0.0f, 1.0f, false));
    EXPECT_TRUE(m_pPad->PlayHapticEffect(0, 0.0f, 1.0f, false));
    EXPECT_EQ(Haptics().GetRequestCount(), 0);
}

TEST_F(HapticsTest, AnEffectPlaysItsEnvelopesAndEnds) {
    ASSERT_TRUE(m_pPad->PlayHapticEffect(1, 0.0f, 1.0f, false));
    EXPECT_NEAR(Haptics().GetRequest(0).m_fDuration, 0.05f, 1e-6f);
    m_Input.Advance(10000);  // the envelope is read one frame step back: x = 0
    EXPECT_EQ(Motor(0), 0.0f);
    EXPECT_EQ(Motor(1), 1.0f);
    m_Input.Advance(80000);
    EXPECT_EQ(Haptics().GetRequestCount(), 0);  // its end has passed
}

TEST_F(HapticsTest, ADelayedEffectDoesNotVibrateBeforeItStarts) {
    ASSERT_TRUE(m_pPad->PlayHapticEffect(3, 0.5f, 1.0f, false));
    m_Input.Advance(10000);
    EXPECT_EQ(Motor(0), 0.0f);
    EXPECT_EQ(Motor(1), 0.0f);
    for (int32_t frame = 0; frame < 55; ++frame) m_Input.Advance(10000);  // past its start at 1.5 s
    EXPECT_FLOAT_EQ(Motor(0), 0.5f);
}

TEST_F(HapticsTest, OnlyTheFirstRequestsEnvelopesAdvance) {
    ASSERT_TRUE(m_pPad->PlayHapticEffect(6, 0.0f, 1.0f, false));
    ASSERT_TRUE(m_pPad->PlayHapticEffect(9, 0.0f, 1.0f, false));
    m_Input.Advance(10000);
    m_Input.Advance(40000);
    EXPECT_GT(Haptics().GetRequest(0).m_afMotors[0], 0.0f);
    EXPECT_EQ(Haptics().GetRequest(1).m_afMotors[0], 0.0f);
    EXPECT_EQ(Haptics().GetRequest(1).m_afMotors[1], 0.0f);
}

TEST_F(HapticsTest, WhilePausedOnlyImportantRequestsVibrateAndFloorsWait) {
    ASSERT_TRUE(m_pPad->PlayHapticEffect(4, 0.0f, 1.0f, false));
    m_Input.Advance(10000, true);
    EXPECT_EQ(Motor(0), 0.0f);
    Haptics().Stop();
    ASSERT_TRUE(m_pPad->PlayHapticEffect(4, 0.0f, 1.0f, true));
    m_Input.Advance(10000, true);
    EXPECT_GT(Motor(0), 0.0f);
    Haptics().Stop();
    m_pPad->SetHapticsFloor(0.3f, 0.0f);
    m_Input.Advance(10000, true);
    EXPECT_EQ(Motor(0), 0.0f);
    EXPECT_FLOAT_EQ(Haptics().GetFloor(0), 0.3f);  // kept while paused
    m_Input.Advance(10000);
    EXPECT_FLOAT_EQ(Motor(0), 0.3f);
    EXPECT_EQ(Haptics().GetFloor(0), 0.0f);
    m_Input.Advance(10000);
    EXPECT_EQ(Motor(0), 0.0f);
}

TEST_F(HapticsTest, AKeyboardPressSilencesThePad) {
    ZScriptedKeyboard* keyboard = m_Input.Devices().AddKeyboard();
    m_pPad->SetButton("a", true);
    m_Input.Advance(1000);
    ASSERT_EQ(m_Input.Devices().GetLastUsedDevice(), m_pPad);
    ASSERT_TRUE(m_pPad->PlayHapticEffect(5, 0.0f, 1.0f, false));
    m_Input.Advance(1000);
    EXPECT_GT(Motor(0), 0.0f);
    m_pPad->SetButton("a", false);
    keyboard->PressKey("a");
    m_Input.Advance(1000);  // the pads are polled before the last-used device moves
    m_Input.Advance(1000);
    EXPECT_EQ(m_Input.Devices().GetLastUsedDevice(), keyboard);
    EXPECT_EQ(Motor(0), 0.0f);
    EXPECT_EQ(Motor(1), 0.0f);
    EXPECT_FALSE(m_pPad->PlayHapticEffect(5, 0.0f, 1.0f, false));
}

TEST_F(HapticsTest, DisabledVibrationAndSuspensionAreSilent) {
    m_pPad->SetVibrationEnabled(false);
    EXPECT_FALSE(m_pPad->PlayHapticEffect(5, 0.0f, 1.0f, false));
    m_pPad->SetVibrationEnabled(true);
    ASSERT_TRUE(m_pPad->PlayHapticEffect(5, 0.0f, 1.0f, false));
    Haptics().Suspend();
    m_Input.Advance(1000);
    EXPECT_EQ(Motor(0), 0.0f);
}

float g_afOutput[2] = {};
int32_t g_nFlushes = 0;
void SetOutput(int32_t motor, float value) { g_afOutput[motor & 1] = value; }
float GetOutput(int32_t motor) { return g_afOutput[motor & 1]; }
void Flush() { ++g_nFlushes; }

TEST_F(HapticsTest, NewOutputsTakeOverTheCurrentVibration) {
    g_afOutput[0] = g_afOutput[1] = 0.0f;
    g_nFlushes = 0;
    ASSERT_TRUE(m_pPad->PlayHapticEffect(4, 0.0f, 1.0f, false));
    m_Input.Advance(1000);
    EXPECT_EQ(Motor(0), 1.0f);
    m_pPad->SetHapticsOutputs(&SetOutput, &GetOutput, &Flush);
    EXPECT_EQ(Motor(0), 0.0f);
    EXPECT_EQ(Motor(1), 0.0f);
    EXPECT_EQ(g_afOutput[0], 1.0f);
    EXPECT_EQ(g_afOutput[1], 1.0f);
    EXPECT_EQ(g_nFlushes, 1);
    m_Input.Advance(1000);  // the mixer now drives the new outputs
    EXPECT_EQ(Motor(0), 0.0f);
    EXPECT_GT(g_afOutput[1], 0.9f);
    m_pPad->ResetHapticsOutputs();
    EXPECT_EQ(g_nFlushes, 2);  // the old outputs' flush, before the switch
    EXPECT_EQ(g_afOutput[0], 0.0f);
    EXPECT_GT(Motor(1), 0.9f);
}

TEST_F(HapticsTest, AfterAStopTheSameEffectVibratesAgain) {
    // Outputs whose flush does not poll the pads: nothing but the mixer itself remembers what the
    // motors run at.
    m_pPad->SetHapticsOutputs(&SetOutput, &GetOutput, &Flush);
    ASSERT_TRUE(m_pPad->PlayHapticEffect(5, 0.0f, 1.0f, false));
    m_Input.Advance(1000);
    EXPECT_EQ(g_afOutput[0], 1.0f);
    m_pPad->StopHaptics();
    EXPECT_EQ(g_afOutput[0], 0.0f);
    ASSERT_TRUE(m_pPad->PlayHapticEffect(5, 0.0f, 1.0f, false));
    m_Input.Advance(1000);
    EXPECT_EQ(g_afOutput[0], 1.0f);
}

} // namespace
