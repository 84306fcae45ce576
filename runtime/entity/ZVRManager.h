#pragma once
// The VR manager: whether the game runs in VR. It combines the start-up switch (use VR), the VR
// mode, the player's choice in the VR setup flow and the readiness the VR device reports, tells
// listeners when any of these changes, and switches bit 0x10000 of the active platform mask (the
// VR variants of template properties) and the resource manager's install budget (3 ms while VR is
// enabled) with it.
//
// The VR device layer is not part of the program: no headset is ever available and the device is
// never ready, so VR is active only in mode 1 (on).
//
// Main thread only.
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/entity/TProcessComponent.h"

class ZVRManager final : public TProcessComponent<ZVRManager> {
public:
    enum EVRMode : int32_t {
        VR_MODE_OFF = 0,
        VR_MODE_ON = 1,
        VR_MODE_PLAYER_CHOICE = 2,
    };
    static constexpr int32_t kPlayerChoosesVR = 2;
    static constexpr uint32_t kVRPlatformMaskBit = 0x10000;
    static constexpr float kVRInstallBudget = 3.0f;

    // Use VR: the application option "UseVR" (default true) and not "START_BENCHMARK" (default
    // false).
    ZVRManager();
    ~ZVRManager() override = default;

    // Use VR and no non-game application; then mode 1, or mode 2 with the player's choice to play
    // in VR and the device ready.
    bool IsVRActive() const;
    // As IsVRActive without the device's readiness: mode 2 needs only the player's choice.
    bool IsVREnabled() const;
    // Stores the mode (0 without use VR, 2 in a non-game application), raising the mode-changed
    // event when it changed; re-evaluates the VR state in every case.
    void SetVRMode(int32_t mode);
    // Sets the platform mask bit (raising the entity manager's platform-mask-changed event when the
    // mask changed) and the resource manager's install budget from IsVREnabled.
    void UpdateVRState();

    ZEvent<void(int32_t)> m_evModeChanged;
    ZEvent<void(bool)> m_evDeviceAvailabilityChanged;
    ZEvent<void(bool)> m_evDeviceReadinessChanged;
    ZEvent<void()> m_evDeviceChanged;
    int32_t m_nVRMode = VR_MODE_PLAYER_CHOICE;
    bool m_bUseVR = true;
    bool m_bVRAllowed = true;       // written by the VR setup flow
    bool m_bHeadsetAvailable = false; // written by the VR device layer
    bool m_bDeviceReady = false;      // written by the VR device layer
    int32_t m_nPlayerChoice = 0;      // written by the VR setup flow; 2: play in VR
};
