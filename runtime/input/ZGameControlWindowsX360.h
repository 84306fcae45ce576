#pragma once
// ZGameControlWindowsX360: a pad with the standard layout, read through a standard pad slot of
// the input layer (0-3): the button word, the sticks with the radial dead zone (0.25, magnitude
// from the 16-bit values), the triggers with the trigger dead zone, and the two motors, sent
// every poll. A pad that loses its gamepad capability is reset once and read as neutral until
// its packet number changes (so no stale press crosses a reconnection). Named "XInput Gamepad";
// rank 1.
//
// Destruction stops the motors; while the layer answers busy it waits 10 ms and tries again, at
// most kStopAttempts times.
#include <cstdint>

#include "platform/input/InputBackEnd.h"
#include "runtime/input/ZGameControlDeviceWindows.h"

class ZGameControlWindowsX360 final : public ZGameControlDeviceWindows {
public:
    static constexpr int32_t kStopAttempts = 20;

    explicit ZGameControlWindowsX360(int32_t slot);
    ~ZGameControlWindowsX360() override;

    // The base reset, then neutral until the packet number changes.
    void Reset(bool clearStates) override;
    // Motor 0 (left, low frequency) or 1 (right); the value clamped to [0, 1].
    void SetVibration(int32_t motor, float value) override;
    float GetVibration(int32_t motor) const override;
    bool IsConnected() const override { return true; }
    bool Open(bool background) override;
    bool Close() override { return true; }
    void Poll(bool blocked) override;
    bool Acquire() override { return true; }
    bool AcquireWithRetries(int32_t) override { return true; }
    bool Unacquire() override { return true; }
    bool IsXInput() const override { return true; }
    int32_t GetRank() const override { return 1; }
    bool HasInputPresence() const override { return m_bConnected; }
    void SetXInputSlot(int32_t slot) override { m_nSlot = slot; }

    int32_t GetXInputSlot() const { return m_nSlot; }
    bool IsResetPending() const { return m_bResetPending; }

private:
    int32_t m_nSlot;
    uint32_t m_nLastPacket = 0;
    uint16_t m_anRequested[2] = {};
    platform::SStandardPadVibration m_Vibration;
    bool m_bResetPending = false;
    bool m_bConnected = false;
};
