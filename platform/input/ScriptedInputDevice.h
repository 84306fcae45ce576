#pragma once
// A scripted input device: a keyboard, mouse, game controller or combo device whose state a test
// (or a tool driving the program) sets, and which the engine's devices read when they are polled.
//
// The state is what a device reports in one poll: a down flag per button, and a value and an
// unprocessed value per axis. The identity is what the engine asks of a pad to pick its artwork
// and mapping: the name, the USB vendor and product ids and the flags that tell an XInput pad,
// an Oculus or an OpenVR controller apart. Vibration travels the other way: the engine writes
// the two motor speeds, and the test reads them back.
//
// Indexes outside the device's counts are refused (false, or 0 when read). Main thread only, as
// the input that reads it.
#include <cstdint>
#include <vector>

namespace platform {

// The device kinds, numbered as the engine's device type words.
enum class EInputDeviceKind : int32_t {
    Mouse = 0,
    Keyboard = 1,
    GameController = 2,
    Combo = 4,
};

class ScriptedInputDevice {
public:
    static constexpr int32_t kMaxNameLength = 31;

    // Counts below 0 count as 0.
    ScriptedInputDevice(EInputDeviceKind kind, int32_t buttonCount, int32_t axisCount);

    EInputDeviceKind GetKind() const { return m_eKind; }
    int32_t GetButtonCount() const { return int32_t(m_aButtons.size()); }
    int32_t GetAxisCount() const { return int32_t(m_aAxes.size()); }

    // ---- identity ----
    // At most kMaxNameLength characters are kept; null keeps the empty name.
    void SetName(const char* name);
    const char* GetName() const { return m_szName; }
    void SetProduct(uint16_t vendorId, uint16_t productId) {
        m_nVendorId = vendorId;
        m_nProductId = productId;
    }
    uint16_t GetVendorId() const { return m_nVendorId; }
    uint16_t GetProductId() const { return m_nProductId; }
    void SetXInput(bool value) { m_bXInput = value; }
    bool IsXInput() const { return m_bXInput; }
    void SetOculus(bool value) { m_bOculus = value; }
    bool IsOculus() const { return m_bOculus; }
    void SetOpenVR(bool value) { m_bOpenVR = value; }
    bool IsOpenVR() const { return m_bOpenVR; }
    // A connected device reports input; a disconnected one keeps its last state unread. Connected
    // as made.
    void SetConnected(bool connected) { m_bConnected = connected; }
    bool IsConnected() const { return m_bConnected; }

    // ---- state (set by the script) ----
    bool SetButton(int32_t button, bool down);
    bool IsButtonDown(int32_t button) const;
    // The unprocessed value equals the value.
    bool SetAxis(int32_t axis, float value) { return SetAxis(axis, value, value); }
    bool SetAxis(int32_t axis, float value, float rawValue);
    float GetAxisValue(int32_t axis) const;
    float GetAxisRawValue(int32_t axis) const;
    // Every button up and every axis 0.
    void ReleaseAll();

    // ---- vibration (written by the engine) ----
    // Motors 0 (low frequency, left) and 1 (high frequency, right); other motors are ignored.
    void SetVibration(int32_t motor, float value);
    float GetVibration(int32_t motor) const;
    // Number of SetVibration calls on motors 0 and 1 so far.
    int32_t GetVibrationWriteCount() const { return m_nVibrationWrites; }

private:
    EInputDeviceKind m_eKind;
    char m_szName[kMaxNameLength + 1] = {};
    uint16_t m_nVendorId = 0;
    uint16_t m_nProductId = 0;
    bool m_bXInput = false;
    bool m_bOculus = false;
    bool m_bOpenVR = false;
    bool m_bConnected = true;
    std::vector<uint8_t> m_aButtons;
    std::vector<float> m_aAxes;
    std::vector<float> m_aRawAxes;
    float m_afMotors[2] = {0.0f, 0.0f};
    int32_t m_nVibrationWrites = 0;
};

} // namespace platform
