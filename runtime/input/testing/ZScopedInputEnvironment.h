#pragma once
// A test helper: a scripted device manager and a fresh action manager installed as the process's
// input while it lives, with the input clock under the test's control. Game-code tests use it to
// script keyboards, mice and pads, parse their action maps and run frames:
//
//   ZScopedInputEnvironment input;
//   ZScriptedKeyboard* keyboard = input.Devices().AddKeyboard();
//   input.Parse("M={Jump=downedge(kb,space);};");
//   keyboard->PressKey("space");
//   input.RunFrame(1 << 20);            // the frame's input step at that time
//   SActionHandle jump("Jump");
//   EXPECT_TRUE(input.Actions().IsActionActive(jump, -1));
//
// The previous managers and clock come back when it is destroyed.
#include <cstdint>

#include "runtime/input/ActionMapLanguage.h"
#include "runtime/input/InputFrameStep.h"
#include "runtime/input/SInputFrameClock.h"
#include "runtime/input/ZInputActionManager.h"
#include "runtime/input/ZScriptedInputDeviceManager.h"

class ZScopedInputEnvironment {
public:
    ZScopedInputEnvironment()
        : m_pPreviousDevices(SetInputDeviceManager(&m_Devices)),
          m_pPreviousActions(SetInputActionManager(&m_Actions)),
          m_PreviousClock(GetInputFrameClock()) {
        GetInputFrameClock() = SInputFrameClock();
        m_State.m_bWindowActive = true;
        m_State.m_bLastWindowActive = true;
    }
    ~ZScopedInputEnvironment() {
        SetInputActionManager(m_pPreviousActions);
        SetInputDeviceManager(m_pPreviousDevices);
        GetInputFrameClock() = m_PreviousClock;
    }
    ZScopedInputEnvironment(const ZScopedInputEnvironment&) = delete;
    ZScopedInputEnvironment& operator=(const ZScopedInputEnvironment&) = delete;

    ZScriptedInputDeviceManager& Devices() { return m_Devices; }
    ZInputActionManager& Actions() { return m_Actions; }
    SApplicationInputState& State() { return m_State; }
    SInputFrameClock& Clock() { return GetInputFrameClock(); }

    // Parses an action-map text into the environment's tree; false when it does not parse.
    bool Parse(const char* text) { return TryParseActionMapText(m_Actions, text); }

    // Sets the clock to `now` (steps measured from the last frame; game time runs unless
    // `paused`) and runs the application's input step.
    void RunFrame(int64_t now, bool paused = false) {
        SInputFrameClock clock = GetInputFrameClock();
        clock.m_tPrevious = clock.m_tNow;
        clock.m_tRealStep = now - clock.m_tNow;
        clock.m_tGameStep = paused ? 0 : clock.m_tRealStep;
        clock.m_tNow = now;
        ApplicationInputStep(m_Devices, m_State, clock);
    }
    // RunFrame at the current time plus `ticks`.
    void Advance(int64_t ticks, bool paused = false) { RunFrame(GetInputFrameClock().m_tNow + ticks, paused); }

private:
    ZScriptedInputDeviceManager m_Devices;
    ZInputActionManager m_Actions;
    IInputDeviceManager* m_pPreviousDevices;
    ZInputActionManager* m_pPreviousActions;
    SInputFrameClock m_PreviousClock;
    SApplicationInputState m_State;
};
