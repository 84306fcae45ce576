#pragma once
// ZInputDeviceManager: the engine's directory of input devices. It owns every keyboard, mouse,
// game controller and combo device, gives each a stable index (its place in the array), resolves
// the device names the action-map language uses ("kb", "ms", "gc", "gc1", "cb" ...), answers
// button and axis queries by index and polls the devices by type when the application's input
// step asks. A platform's manager derives from it, creates the devices and tracks the last-used
// device (ZScriptedInputDeviceManager until the platform's own arrives).
//
// Queries check every index: -1, a negative index, an index beyond the array or the device's
// counts, or an empty entry give the neutral answer (null, -1, 0, false). Main thread only.
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/input/IInputDeviceManager.h"

class ZInputDevice;

class ZInputDeviceManager : public IInputDeviceManager {
public:
    static constexpr int32_t kMaxDevices = 32;

    ZInputDeviceManager() = default;
    // Deletes every device of the array.
    ~ZInputDeviceManager() override;
    ZInputDeviceManager(const ZInputDeviceManager&) = delete;
    ZInputDeviceManager& operator=(const ZInputDeviceManager&) = delete;

    // IComponentInterface: one process-wide object, not reference counted.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // IInputDeviceManager.
    bool PollDevicesOfType(int32_t type, bool blocked) override;
    bool PollAll(bool blocked) override;
    void ResetAllDevices(bool clearStates) override;
    void AddResetListener(const InputResetListener& listener) override;
    void RemoveResetListener(const InputResetListener& listener) override { m_ResetEvent.RemoveListener(listener); }
    ZInputDevice* GetDevice(int32_t index) override;
    ZString GetDeviceName(int32_t index) override;
    int32_t FindDeviceByName(const char* name) override;
    int32_t FindDeviceOfType(int32_t type, int32_t n) override;
    void SetDefaultGameControl(int32_t number) override { m_nDefaultGameControl = number; }
    int32_t GetDefaultGameControl() override { return m_nDefaultGameControl; }
    int32_t CountDevicesOfType(int32_t type) override;
    int32_t CountConnectedGameControls() override;
    int32_t GetDeviceType(int32_t index) override;
    int32_t FindFirstDeviceOfType(int32_t type) override { return FindDeviceOfType(type, 0); }
    ZInputDevice* GetFirstDeviceOfType(int32_t type) override { return GetDevice(FindDeviceOfType(type, 0)); }
    ZInputDevice* GetNthDeviceOfType(int32_t type, int32_t n) override { return GetDevice(FindDeviceOfType(type, n)); }
    bool FindButton(const char* deviceName, const char* buttonName, int32_t& device, int32_t& button) override;
    bool FindAxis(const char* deviceName, const char* axisName, int32_t& device, int32_t& axis) override;
    float GetAxisValue(int32_t device, int32_t axis) override;
    float GetAxisDelta(int32_t device, int32_t axis) override;
    int32_t IsButtonDown(int32_t device, int32_t button) override;
    void DeactivateAllDevices() override;
    void ActivateAllDevices() override;
    void DeactivateDevice(const char* name) override;
    void ActivateDevice(const char* name) override;
    bool AddTextListener(int32_t device, InputTextCallback callback, void* context, bool exclusive) override;
    bool RemoveTextListener(int32_t device, InputTextCallback callback) override;
    bool FindAnyUsedButton(int32_t& device, int32_t& button) override;
    bool IsKeyboardKeyDown(const char* keyName, uint32_t flags) override;
    uint32_t GetKeyboardModifiers() override;
    bool IsKeyboardQueryEnabled() override { return m_bKeyboardQueries; }
    void SetFirstPadVibrationEnabled(bool enabled) override;
    void LatchHeldButtons() override;
    void SetKeyboardQueryToggleLocked(bool locked) override { m_bKeyboardQueryToggleLocked = locked; }
    void SetDeviceTypeBlocked(int32_t type, bool blocked) override;
    bool IsDeviceBlocked(int32_t index) override;
    bool IsAnyDeviceBlocked() override { return m_nBlockedDeviceMask != 0; }
    bool IsAnyPadConnected() override { return true; }

    // Appends a device to the array; the manager owns it from then on. Its index, or -1 when the
    // array is full or the device is null (the caller keeps it then).
    int32_t AddDevice(ZInputDevice* device);
    int32_t GetDeviceCount() const { return m_nDeviceCount; }
    uint32_t GetBlockedDeviceMask() const { return m_nBlockedDeviceMask; }

    static TypeID StaticTypeID() { return TypeOf<ZInputDeviceManager>(); }

protected:
    // What a platform's manager shares with the others in tracking the last-used device and the
    // pads' presence:
    // A device that exists, is active and connected, and is not a game controller or reports
    // input.
    static bool IsUsablePad(ZInputDevice* device);
    // The game controllers of the array that are usable.
    int32_t CountUsablePads();
    // The first device of the array that produced input this frame, the combo device and every
    // game controller but the current one (GetDefaultGameControl) skipped: a button down; else,
    // for the mouse, an axis delta beyond [-1, 1] on any axis but the cursor position (3, 4);
    // for the others any axis delta, and for a game controller that is not `lastUsed` any axis
    // value. Null when none did.
    ZInputDevice* FindDeviceWithInput(const ZInputDevice* lastUsed);
    // Whether a change of the last-used device is reported: either side is null or a game
    // controller (a change between keyboard and mouse is not).
    static bool IsReportedChange(const ZInputDevice* from, const ZInputDevice* to);
    // Makes the device the last-used one; a change IsReportedChange reports sets the changed flag
    // and raises the last-used-device event.
    void ChangeLastUsedDevice(ZInputDevice* device);

    // The last-used device and the two events of a platform's manager (the base's operations
    // leave them alone).
    ZInputDevice* m_pLastUsedDevice = nullptr;
    bool m_bLastUsedChanged = false;
    ZEvent<void()> m_LastUsedDeviceEvent;
    ZEvent<void()> m_PadPresenceEvent;

    ZInputDevice* m_apDevices[kMaxDevices] = {};
    int32_t m_nDeviceCount = 0;
    bool m_bKeyboardQueries = false;
    int32_t m_nDefaultGameControl = 0;
    bool m_bKeyboardQueryToggleLocked = false;
    uint32_t m_nBlockedDeviceMask = 0;
    ZEvent<void(bool)> m_ResetEvent;
};

// The check PollDevicesOfType makes after each poll: whether the "." key was pressed on any
// keyboard since it was last asked. The game module provides it (KeyboardDotToggleCheck); while
// none is installed no check is made. Returns the previous one.
using KeyboardToggleCheck = bool (*)(IInputDeviceManager& manager);
KeyboardToggleCheck SetKeyboardToggleCheck(KeyboardToggleCheck check);
