#pragma once
// The application's input step: once a frame, on the main thread, the application has the device
// manager update and poll its devices in a fixed order:
//   Update; ResetAllDevices(true) when a reset is pending while the window is inactive, or the
//   window's activity or the pad permission changed since the last frame; while the window is
//   active, the keyboards (blocked while a reset is pending, which is then cleared) and the mice;
//   the combo device; while pads are permitted, the game controllers; UpdateLastUsedDevice;
//   HasLastUsedDeviceChanged (when true the hero's input refreshes its bindings); EndUpdate.
#include <cstdint>

#include "runtime/input/SInputFrameClock.h"

class IInputDeviceManager;

// What the application keeps between its input steps.
struct SApplicationInputState {
    bool m_bResetRequested = false;  // the devices' state must be dropped (set by the application)
    bool m_bWindowActive = false;
    bool m_bPadsPermitted = true;
    bool m_bLastWindowActive = false;
    bool m_bLastPadsPermitted = true;
};

// Publishes the frame clock (GetInputFrameClock) and runs the step.
void ApplicationInputStep(IInputDeviceManager& manager, SApplicationInputState& state, const SInputFrameClock& clock);

// The engine's main thread, as the device manager recorded it when the application initialised
// it (0 before); the VR controllers refresh their origin information only on it.
uint32_t GetInputMainThreadId();
void SetInputMainThreadId(uint32_t threadId);

// Called when the last-used device changed in a way that matters for prompts; the game module
// installs the hero's bindings refresh (HeroInputBindingsRefresh). Returns the previous one.
using LastUsedDeviceChangedHook = void (*)();
LastUsedDeviceChangedHook SetLastUsedDeviceChangedHook(LastUsedDeviceChangedHook hook);
