#include "runtime/input/InputFrameStep.h"

#include <atomic>

#include "runtime/input/IInputDeviceManager.h"

namespace {

LastUsedDeviceChangedHook g_pLastUsedDeviceChanged = nullptr;
std::atomic<uint32_t> g_nMainThreadId{0};

} // namespace

uint32_t GetInputMainThreadId() { return g_nMainThreadId.load(std::memory_order_acquire); }

void SetInputMainThreadId(uint32_t threadId) { g_nMainThreadId.store(threadId, std::memory_order_release); }

LastUsedDeviceChangedHook SetLastUsedDeviceChangedHook(LastUsedDeviceChangedHook hook) {
    LastUsedDeviceChangedHook previous = g_pLastUsedDeviceChanged;
    g_pLastUsedDeviceChanged = hook;
    return previous;
}

void ApplicationInputStep(IInputDeviceManager& manager, SApplicationInputState& state, const SInputFrameClock& clock) {
    GetInputFrameClock() = clock;
    manager.Update();
    const bool active = state.m_bWindowActive;
    if ((state.m_bResetRequested && !active) || active != state.m_bLastWindowActive ||
        state.m_bPadsPermitted != state.m_bLastPadsPermitted)
        manager.ResetAllDevices(true);
    if (active) {
        manager.PollDevicesOfType(eInputDevice_Keyboard, state.m_bResetRequested);
        state.m_bResetRequested = false;
        manager.PollDevicesOfType(eInputDevice_Mouse, false);
    }
    manager.PollDevicesOfType(eInputDevice_Combo, false);
    if (state.m_bPadsPermitted) manager.PollDevicesOfType(eInputDevice_GameController, false);
    manager.UpdateLastUsedDevice();
    if (manager.HasLastUsedDeviceChanged() && g_pLastUsedDeviceChanged != nullptr) g_pLastUsedDeviceChanged();
    manager.EndUpdate();
    state.m_bLastWindowActive = active;
    state.m_bLastPadsPermitted = state.m_bPadsPermitted;
}
