#pragma once
// ZGameControlWindowsOculus: the first VR runtime's two touch controllers as one standard pad.
// It reads the runtime's input state (sticks through the radial dead zone, index triggers as the
// triggers, the button word and the hand triggers as buttons) and sends its vibration amplitude
// as one sample to both controllers every poll, through the runtime's functions (a missing
// function is skipped: input reads as zero, no vibration). Active only while that runtime runs
// with a session (VRRuntimeState kind 1). 14 buttons, 8 axes; rank 0.
#include <cstdint>

#include "runtime/input/ZGameControlDeviceWindows.h"

class ZGameControlWindowsOculus final : public ZGameControlDeviceWindows {
public:
    ZGameControlWindowsOculus();

    bool Open(bool background) override;
    bool IsActive() const override;
    bool IsConnected() const override;
    bool HasInputPresence() const override { return IsConnected(); }
    bool IsOculus() const override { return true; }
    int32_t GetRank() const override { return 0; }
    // Motor 0: the amplitude, clamped to [0, 1] and kept as a byte; other motors are ignored.
    void SetVibration(int32_t motor, float value) override;
    float GetVibration(int32_t motor) const override;
    void Poll(bool blocked) override;

    uint8_t GetAmplitude() const { return m_nAmplitude; }

private:
    uint8_t m_nAmplitude = 0;
};
