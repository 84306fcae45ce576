#pragma once
// Shared by the tests of the PC devices: the scripted input layer and an in-memory settings store
// installed for a test, and the frame clock under the test's control.
#include <cstdint>

#include "platform/input/ScriptedInputBackEnd.h"
#include "platform/settings/MemorySettingsStore.h"
#include "runtime/input/InputFrameStep.h"
#include "runtime/input/SInputFrameClock.h"

class ZScopedInputLayer {
public:
    ZScopedInputLayer() : m_Layer(&m_Scripted), m_Store(&m_Settings), m_PreviousClock(GetInputFrameClock()) {
        GetInputFrameClock() = SInputFrameClock();
        SetNow(int64_t(1) << 20);
    }
    ~ZScopedInputLayer() { GetInputFrameClock() = m_PreviousClock; }

    platform::ScriptedInputBackEnd& Layer() { return m_Scripted; }
    platform::MemorySettingsStore& Settings() { return m_Settings; }

    // The frame clock's current time.
    static void SetNow(int64_t now) {
        SInputFrameClock& clock = GetInputFrameClock();
        clock.m_tPrevious = clock.m_tNow;
        clock.m_tRealStep = now - clock.m_tNow;
        clock.m_tGameStep = clock.m_tRealStep;
        clock.m_tNow = now;
    }
    static void Advance(int64_t ticks) { SetNow(GetInputFrameClock().m_tNow + ticks); }
    static int64_t Now() { return GetInputFrameClock().m_tNow; }

    // One frame of the application's input step at the current time plus `ticks`.
    void RunFrame(IInputDeviceManager& manager, int64_t ticks = 1 << 14) {
        SInputFrameClock clock = GetInputFrameClock();
        clock.m_tPrevious = clock.m_tNow;
        clock.m_tNow += ticks;
        clock.m_tRealStep = ticks;
        clock.m_tGameStep = ticks;
        m_State.m_bWindowActive = true;
        m_State.m_bLastWindowActive = true;
        ApplicationInputStep(manager, m_State, clock);
    }

private:
    platform::ScriptedInputBackEnd m_Scripted;
    platform::ScopedInputBackEnd m_Layer;
    platform::MemorySettingsStore m_Settings;
    platform::ScopedSettingsStore m_Store;
    SInputFrameClock m_PreviousClock;
    SApplicationInputState m_State;
};
