#pragma once
// ZGameControlDeviceWindows: the common shape of the PC build's game controllers (the standard
// pad, the generic joystick pad, the maker's pad, the foot controller, the VR controllers and the
// virtual pads). Besides the product and instance GUIDs of ZGameControlDevice it holds what the
// virtual pads read of any controller: this poll's buttons in the standard pad order (1 = down,
// without latches) and the six analog values (left x, left y, right x, right y, left trigger,
// right trigger) as the class hands them on. Every poll clears both first.
//
// It also gives the dead-zone rules of the input subsystem and the hooks by which the raw device
// manager refreshes a controller that came back (its standard pad slot, pad handle or port).
#include <cstdint>

#include "runtime/input/ZGameControlDevice.h"

class ZGameControlDeviceWindows : public ZGameControlDevice {
public:
    static constexpr int32_t kMappedButtonCount = 14;
    static constexpr int32_t kAnalogValueCount = 6;
    static constexpr float kStickDeadZone = 0.25f;
    static constexpr float kTriggerDeadZone = 0.05f;

    ZGameControlDeviceWindows(int32_t buttonCount, int32_t axisCount);

    const uint8_t* GetMappedButtons() const { return m_aMappedButtons; }
    const float* GetAnalogValues() const { return m_afAnalogValues; }

    // Refreshed by the raw device manager when the controller's instance comes back; nothing for
    // the classes that have none.
    virtual void SetXInputSlot(int32_t /*slot*/) {}
    virtual void SetPadHandle(int32_t /*handle*/) {}
    virtual void SetPort(int32_t /*port*/) {}
    // Whether a generic pad assigned its axes by the fallback layout (false for the others).
    virtual bool UsesFallbackLayout() const { return false; }

    // The radial stick dead zone: magnitude m of (x, y) below the threshold gives (0, 0); at 1 or
    // more (x, y) / m; otherwise (x, y) scaled so the magnitude grows from 0 at the threshold to
    // 1 at full deflection. `magnitude` < 0: computed from x and y.
    static void ApplyRadialDeadZone(float x, float y, float threshold, float& outX, float& outY,
                                    float magnitude = -1.0f);
    // The trigger dead zone (threshold 0.05 unless given).
    static float ApplyTriggerDeadZone(float value, float threshold = kTriggerDeadZone);

protected:
    // The current time of the frame clock stamped, mapped buttons and analog values cleared.
    void BeginPoll();
    // Buttons 0 to `count` - 1 through the button update from the mapped buttons.
    void ApplyMappedButtons(int32_t count);
    // Six analog values become axes 0-5: the stick dead zone (threshold 0.25) on both sticks and
    // the trigger dead zone on both triggers, each raw value the analog value. The stick dead-zone
    // field becomes 0.25.
    void SetAxesWithDeadZones(const float* analog);

    uint8_t m_aMappedButtons[kMappedButtonCount] = {};
    float m_afAnalogValues[kAnalogValueCount] = {};
};
