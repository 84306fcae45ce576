#pragma once
// ZGameControlWindowsOpenVR: the second VR runtime's hand controllers as one standard pad, read
// through the runtime's action system: the action set "/actions/main" with 13 input actions
// (sticks, triggers, clicks, grips, face buttons, start) and two haptic outputs, named in the
// action manifest "steamvr_actions.json" beside the program. Each poll updates the action state,
// reads the actions (sticks through the radial dead zone), and triggers a 0.1 s haptic pulse of
// its amplitude on both hands. On the engine's main thread it also refreshes the origin
// information of its actions (GetOriginInfo): all 13 at the first poll, then one per poll in
// turn; a block keeps at most 8 origins and 8 bindings.
//
// Active only while that runtime runs with a system (VRRuntimeState kind 2). 14 buttons, 8 axes;
// rank 0. The runtime's interfaces are cached process-wide and dropped when its init token
// changes.
#include <cstdint>

#include "platform/vr/VrInput.h"
#include "runtime/input/SInputOriginInfo.h"
#include "runtime/input/ZGameControlDeviceWindows.h"

class ZGameControlWindowsOpenVR final : public ZGameControlDeviceWindows {
public:
    static constexpr int32_t kInputActions = 13;
    static constexpr int32_t kActions = 15;
    static constexpr uint32_t kOriginsLookedAt = 64;
    static const char* const kActionPaths[kActions];

    ZGameControlWindowsOpenVR();

    // Names the manifest, finds the action set and the 15 actions; always true.
    bool Open(bool background) override;
    bool IsActive() const override;
    bool IsConnected() const override;
    bool HasInputPresence() const override { return IsConnected(); }
    bool IsOpenVR() const override { return true; }
    int32_t GetRank() const override { return 0; }
    // Motor 0: the amplitude, clamped to [0, 1]; other motors are ignored.
    void SetVibration(int32_t motor, float value) override;
    float GetVibration(int32_t motor) const override { return motor == 0 ? m_fAmplitude : 0.0f; }
    const SInputOriginInfo& GetOriginInfo(int32_t slot) const override;
    void Poll(bool blocked) override;

    int32_t GetNextActionToRefresh() const { return m_nNextRefresh; }
    bool IsRefreshAllPending() const { return m_bRefreshAll; }

    // The runtime's interfaces (null without a runtime).
    static platform::VrActionInput* GetActionInterface();
    static platform::VrSystemQueries* GetSystemInterface();

private:
    void RefreshOriginInfo(platform::VrActionInput& input, platform::VrSystemQueries* system, int32_t action);

    uint64_t m_nActionSet = 0;
    uint64_t m_anActions[kActions] = {};
    float m_fAmplitude = 0.0f;
    SInputOriginInfo m_aOrigins[kInputActions];
    int32_t m_nNextRefresh = 0;
    bool m_bRefreshAll = true;
};
